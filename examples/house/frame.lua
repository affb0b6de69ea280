-- The main job: the example house framed as a user frames it, through the palettes only.
--
--  1. The host starts the add-on and opens the house (house.json, drawn by make_house.lua);
--     the user opens the main palette from the menu and the element palette from its
--     launcher.
--  2. On the element palette's add and edit page the user chooses the wall type "Frame wall
--     200, boarded both sides" and, wall by wall, selects the wall and presses "Create new
--     element from selection" (Alt+3): one element a wall, since walls at an angle do not form
--     one element. "Give IDs..." numbers the five elements from W01; "Create planks" (Alt+5)
--     makes every layer's pieces: the frame's plates, studs, trimmers, headers and sills, cut
--     where they meet, and the boards of the inner and the outer boarding.
--  3. On the boards page "Nailings for selection..." (Alt+5) nails the boards onto the frame
--     with the dialog's settings as shipped ("Board nailings" switched on).
--  4. On the plank palette's listings page, for the whole model, "Quantities..." writes the
--     material list (house_list.csv) and "CNC..." the CNC file (house.cnc) through the shipped
--     scripts into the output folder.
--  5. The project is saved (house-framed.json) and the report printed: per element its ID,
--     type and layers; per layer its planks by kind with their total length, its boards (count
--     and area) and nail rows; the house's totals; the listing's and the CNC file's names and
--     line counts.
--  6. The pictures: the plan and one elevation per wall element, as SVG files beside the
--     project.
--  7. Undo, one step per command that changed the model, brings the house back exactly as it
--     was opened.
--
-- With WOX_GOLDEN_DIR set, the saved project, the report, the listing and the CNC file are
-- compared with the golden files there (UPDATE_GOLDEN=1 writes them instead); on a difference
-- the actual file is written next to the golden one with the ending ".actual" and the run
-- fails.

local MAIN_PALETTE, LAUNCHER, PLANK_PALETTE = 31235, 31236, 31200
local ELEMENTS, ADD_EDIT, BOARDS, LISTINGS = 31215, 31216, 31226, 31218
local RENUMBER, NAILING = 31213, 31227
local TYPE_POPUP, STATUS, GIVE_IDS = 5, 23, 34
local WALL_TYPE, WALL_TYPE_NAME = "TF200", "Frame wall 200, boarded both sides"

-- The run starts from the add-on's defaults: the settings a page keeps from an earlier run
-- (the levels of new elements follow the last element selected) would make another house.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)  -- an English host
wox.start_addon()
wox.open_project("house.json")
wox.project_event("input_finished")
local opened = wox.dump()
local steps0 = wox.undo_depth()
local commands = 0          -- the commands that changed the model, one undo step each
local function changed(what, before)
  wox.check(wox.undo_depth() == before + 1, what .. ": one undo step")
  commands = commands + 1
end

-- 1. The palettes, as the user opens them (a palette open at the last quit opens again by
-- itself at the start).
local function open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end
if not open(MAIN_PALETTE) then wox.invoke_menu() end
wox.check(open(MAIN_PALETTE), "the main palette is open")
if not open(ELEMENTS) then wox.press(LAUNCHER, 3) end
wox.check(open(ELEMENTS), "the element palette is open")
wox.press(ELEMENTS, 1)
wox.check(open(ADD_EDIT), "the add and edit page is shown")

-- 2. The wall type, then one element a wall.
local function entry(panel, id, text)
  local found
  for n, t in wox.panel_text(panel):gmatch('\n%s+item (%d+) "([^"]*)"') do
    if t == text and found == nil then found = tonumber(n) end
  end
  wox.check(found ~= nil, "the popup offers " .. text)
  return found
end
wox.set_value(ADD_EDIT, TYPE_POPUP, entry(ADD_EDIT, TYPE_POPUP, WALL_TYPE_NAME))

local walls = {}
for _, g in ipairs(wox.elements()) do
  if wox.element(g).type == 1 then walls[#walls + 1] = g end  -- host walls
end
wox.check(#walls == 5, "the house has five walls")
local function layersOf(list)
  local r = {}
  for _, g in ipairs(list) do
    if wox.element(g).part == "WoxElement" then r[#r + 1] = g end
  end
  return r
end
for _, wall in ipairs(walls) do
  local count, depth = #wox.elements(), wox.undo_depth()
  wox.select({wall})
  wox.hotkey(ELEMENTS, "Alt+3")
  wox.check(wox.item(ADD_EDIT, STATUS).text == "Worked on 1 element(s).",
    "wall " .. wox.element_id(wall) .. ": " .. wox.item(ADD_EDIT, STATUS).text)
  local all, made = wox.elements(), {}
  for i = count + 1, #all do made[#made + 1] = all[i] end
  wox.check(#layersOf(made) == 3, "wall " .. wox.element_id(wall) .. ": an element of three layers")
  changed("element of wall " .. wox.element_id(wall), depth)
end
local layers = layersOf(wox.elements())

-- The elements' IDs from W01, in the order the dialog numbers them.
wox.select(layers)
local depth = wox.undo_depth()
wox.answer_dialog(function(d)
  wox.set_text(d, 6, "W01")
  return true
end, RENUMBER)
wox.press(ADD_EDIT, GIVE_IDS)
changed("Give IDs", depth)

-- "Create planks" over the selected elements: every layer's pieces in one step.
depth = wox.undo_depth()
wox.hotkey(ELEMENTS, "Alt+5")
local planked = wox.item(ADD_EDIT, STATUS).text
wox.check(planked == "Worked on 5 element(s).", "Create planks: " .. planked)
changed("Create planks", depth)

local planks, boards = {}, {}
for _, g in ipairs(wox.elements()) do
  local part = wox.element(g).part
  if part == "Woxbuilder Plank" then planks[#planks + 1] = g
  elseif part == "Woxbuilder Board" then boards[#boards + 1] = g end
end

-- 3. The boards nailed onto the frame.
wox.press(ELEMENTS, 5)
wox.check(open(BOARDS), "the boards page is shown")
local selection = {}
for _, g in ipairs(boards) do selection[#selection + 1] = g end
for _, g in ipairs(planks) do selection[#selection + 1] = g end
wox.select(selection)
depth = wox.undo_depth()
local counts
wox.answer_dialog(function(d)
  counts = wox.item(d, 3).text
  wox.press(d, 18)  -- "Board nailings"
  wox.press(d, 1)   -- OK
end, NAILING)
wox.hotkey(ELEMENTS, "Alt+5")
changed("Nailings for selection", depth)
wox.check(counts:find("Target boards:\t" .. #boards .. " pcs", 1, true) ~= nil, "the dialog counts the boards: " .. counts)

-- 4. The listings page: the material list and the CNC file of the whole model.
if not open(PLANK_PALETTE) then wox.press(LAUNCHER, 2) end
wox.press(PLANK_PALETTE, 10)
wox.check(open(LISTINGS), "the listings page is shown")
wox.press(LISTINGS, 7)  -- "Whole model"
wox.set_value(LISTINGS, 5, entry(LISTINGS, 5, "Material list"))
depth = wox.undo_depth()
wox.answer_save("c:\\woxout\\house_list.csv")
wox.press(LISTINGS, 2)
local listed = wox.item(LISTINGS, 1).text
wox.set_value(LISTINGS, 11, entry(LISTINGS, 11, "Woxbuilder CNC"))
wox.answer_save("c:\\woxout\\house.cnc")
wox.press(LISTINGS, 3)
local cncStatus = wox.item(LISTINGS, 1).text
wox.check(wox.undo_depth() == depth, "the listings change nothing in the model")

-- 5. The saved project and the report.
local saved = wox.save_project("house-framed.json")

local function fmt(v, n)
  local s = string.format("%." .. (n or 3) .. "f", v)
  if s:match("^%-0%.0*$") then s = s:sub(2) end
  return s
end

-- A layer's frame: its origin and direction in the plan, its band across (from the origin
-- towards the element's other side) and its extent along and up.
local function frame(layer)
  local e, p = wox.element(layer), wox.params(layer)
  return {guid = layer, x = e.points[1][1], y = e.points[1][2], c = math.cos(e.angle), s = math.sin(e.angle),
          level = e.level, thickness = p.iThickness, xmin = p.iXMin, xmax = p.iXMax, ymin = p.iYMin, ymax = p.iYMax,
          type = p.iElemTypeId}
end
-- A piece's box in the frame: {along min, along max, up min, up max, across middle}.
local function local_box(f, guid)
  local b = wox.box3d(guid)
  local xs, ys = {b.xmin, b.xmax}, {b.ymin, b.ymax}
  local amin, amax, cmid = math.huge, -math.huge, 0
  for _, x in ipairs(xs) do
    for _, y in ipairs(ys) do
      local dx, dy = x - f.x, y - f.y
      local along = f.c * dx + f.s * dy
      amin, amax = math.min(amin, along), math.max(amax, along)
      cmid = cmid + (f.c * dy - f.s * dx) / 4
    end
  end
  return amin, amax, b.zmin - f.level, b.zmax - f.level, cmid
end
-- The layer a piece lies in: its middle within the layer's band and extent.
local frames = {}
for _, g in ipairs(layers) do frames[#frames + 1] = frame(g) end
local function layer_of(guid)
  for _, f in ipairs(frames) do
    local amin, amax, zmin, zmax, across = local_box(f, guid)
    local mid = (amin + amax) / 2
    if across > -1e-6 and across < f.thickness + 1e-6 and mid > f.xmin - 1e-6 and mid < f.xmax + 1e-6 and
       (zmin + zmax) / 2 > f.ymin - 1e-6 and (zmin + zmax) / 2 < f.ymax + 1e-6 then
      return f
    end
  end
  return nil
end

-- The layers of the wall type, from the inner face outwards.
local LAYERS = {{name = "inner boarding", thickness = 0.015}, {name = "core", thickness = 0.145},
                {name = "outer boarding", thickness = 0.04}}

-- A plank's kind. The type's rows name them: "plate" rows along the bottom and top (a row
-- over a door, which reaches the bottom edge, is the door's header), "stud" rows along the
-- element's ends (a row beside a door is its trimmer) and every 0.6 m, "trimmer" rows beside
-- openings, "opening" rows over (header material) and under (sill material) openings.
local KINDS = {"studs", "plates", "trimmers", "headers", "sills", "other"}
local function kind_of(f, guid)
  local p = wox.params(guid)
  local group, mat = p.iElemGroup or "", p.iMatId or ""
  local amin, amax, zmin, zmax = local_box(f, guid)
  if group:match("^plate") then
    if zmin < f.ymin + 1e-4 or zmax > f.ymax - 1e-4 then return "plates" end
    return "headers"
  elseif group:match("^trimmer") then
    return "trimmers"
  elseif group:match("^opening") then
    if mat == "HEAD45x145" then return "headers" end
    if mat == "SILL45x145" then return "sills" end
    return "other"
  elseif group == "stud_y" then
    if amin < f.xmin + 1e-4 or amax > f.xmax - 1e-4 then return "studs" end
    return "trimmers"
  elseif group:match("^stud") then
    return "studs"
  end
  return "other"
end
local function length_of(guid)
  local p = wox.params(guid)
  local dx, dy, dz = p.iEndX - p.iBegX, p.iEndY - p.iBegY, p.iEndZ - p.iBegZ
  return math.sqrt(dx * dx + dy * dy + dz * dz)
end
local NAIL = 307
local function nail_rows(guid)
  local mc, n = wox.params(guid).iMc, 0
  for row = 0, #mc / 16 - 1 do
    local code = mc[row * 16 + 1]
    if code == 0 then break end
    if code == NAIL then n = n + 1 end
  end
  return n
end

local per = {}
for _, f in ipairs(frames) do
  per[f.guid] = {count = {}, length = 0, planks = 0, boards = 0, area = 0, nails = 0}
  for _, k in ipairs(KINDS) do per[f.guid].count[k] = 0 end
end
for _, g in ipairs(planks) do
  local f = layer_of(g)
  wox.check(f ~= nil, "plank " .. wox.element_id(g) .. " lies in a layer")
  local r, k = per[f.guid], kind_of(f, g)
  r.count[k] = r.count[k] + 1
  r.planks = r.planks + 1
  r.length = r.length + length_of(g)
  r.nails = r.nails + nail_rows(g)
end
for _, g in ipairs(boards) do
  local f = layer_of(g)
  wox.check(f ~= nil, "board " .. wox.element_id(g) .. " lies in a layer")
  local r = per[f.guid]
  r.boards = r.boards + 1
  r.area = r.area + wox.params(g).iArea
  r.nails = r.nails + nail_rows(g)
end

-- The wall an element was made from: the one whose band holds its core layer's origin.
local function source_of(f)
  for _, w in ipairs(walls) do
    local e = wox.element(w)
    local ax, ay, bx, by = e.points[1][1], e.points[1][2], e.points[2][1], e.points[2][2]
    local len = math.sqrt((bx - ax) ^ 2 + (by - ay) ^ 2)
    local dx, dy = (bx - ax) / len, (by - ay) / len
    local along = dx * (f.x - ax) + dy * (f.y - ay)
    local across = dx * (f.y - ay) - dy * (f.x - ax)  -- left of the line: negative inside
    if math.abs(dx * f.s - dy * f.c) < 1e-9 and along > -1e-6 and along < len + 1e-6 and across < 1e-6 and
       across > -e.thickness - 1e-6 then
      return wox.element_id(w)
    end
  end
  return "?"
end

local lines = {}
local function add(s) lines[#lines + 1] = s end
local total = {count = {}, length = 0, planks = 0, boards = 0, area = 0, nails = 0}
for _, k in ipairs(KINDS) do total.count[k] = 0 end
-- Elements in the order of their IDs; layers from the inner face outwards.
local elements, byId = {}, {}
for _, f in ipairs(frames) do
  local id = wox.element_id(f.guid)
  if not byId[id] then
    byId[id] = {}
    elements[#elements + 1] = id
  end
  table.insert(byId[id], f)
end
table.sort(elements)
for _, id in ipairs(elements) do
  local fs = byId[id]
  wox.check(#fs == #LAYERS, "element " .. id .. ": three layers")
  local names = {}
  for i, f in ipairs(fs) do
    wox.check(math.abs(f.thickness - LAYERS[i].thickness) < 1e-9, "element " .. id .. ": layer " .. i .. " is the " ..
      LAYERS[i].name)
    names[i] = string.format("%s %s", LAYERS[i].name, fmt(f.thickness))
  end
  local f1 = fs[1]
  add(string.format("element %s (wall %s): type %s (%s), %s x %s m, layers %s", id, source_of(fs[2]), f1.type,
    WALL_TYPE_NAME, fmt(f1.xmax - f1.xmin), fmt(f1.ymax - f1.ymin), table.concat(names, ", ")))
  for i, f in ipairs(fs) do
    local r = per[f.guid]
    local counts = {}
    for _, k in ipairs(KINDS) do
      counts[#counts + 1] = k .. " " .. r.count[k]
      total.count[k] = total.count[k] + r.count[k]
    end
    add(string.format("  layer %d (%s): planks %d (%s), length %s m; boards %d, area %s m2; nail rows %d", i,
      names[i], r.planks, table.concat(counts, ", "), fmt(r.length), r.boards, fmt(r.area), r.nails))
    total.planks, total.length = total.planks + r.planks, total.length + r.length
    total.boards, total.area, total.nails = total.boards + r.boards, total.area + r.area, total.nails + r.nails
  end
end
do
  local counts = {}
  for _, k in ipairs(KINDS) do counts[#counts + 1] = k .. " " .. total.count[k] end
  add(string.format("house: %d elements, planks %d (%s), length %s m; boards %d, area %s m2; nail rows %d",
    #elements, total.planks, table.concat(counts, ", "), fmt(total.length), total.boards, fmt(total.area), total.nails))
end

local function read(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end
local function line_count(s)
  local n = 0
  for _ in (s or ""):gmatch("[^\n]*\n") do n = n + 1 end
  return n
end
local listing = read(wox.out_dir() .. "/house_list.csv")
local cnc = read(wox.out_dir() .. "/house.cnc")
wox.check(listing ~= nil, "the material list was written")
wox.check(cnc ~= nil, "the CNC file was written")
add(string.format("listing: house_list.csv, %d lines (%s)", line_count(listing), listed))
add(string.format("cnc: house.cnc, %d lines (%s)", line_count(cnc), cncStatus))
add("project: house-framed.json")
local report = table.concat(lines, "\n") .. "\n"
io.write(report)

-- 6. The pictures: the plan and one elevation per wall element, each seen square to its
-- core layer.
-- The plan under the roof: the layer "Roofs" hidden while it is drawn.
wox.set_attribute("layer", "Roofs", {hidden = true})
wox.write_svg(wox.out_dir() .. "/house-plan.svg", {view = "plan", floor = 0})
wox.set_attribute("layer", "Roofs", {hidden = false})
for _, id in ipairs(elements) do
  wox.write_svg(wox.out_dir() .. "/house-" .. id .. ".svg", {view = "elevation", plane = byId[id][2].guid})
end
print("pictures: house-plan.svg and house-W01.svg ... house-" .. elements[#elements] .. ".svg")

-- The golden files.
local golden = os.getenv("WOX_GOLDEN_DIR")
if golden then
  local function write(path, s)
    local f = assert(io.open(path, "wb"))
    f:write(s)
    f:close()
  end
  local update = os.getenv("UPDATE_GOLDEN") == "1"
  local files = {["house-framed.json"] = read(saved), ["report.txt"] = report, ["house_list.csv"] = listing,
                 ["house.cnc"] = cnc}
  for _, name in ipairs({"house-framed.json", "report.txt", "house_list.csv", "house.cnc"}) do
    local path, actual = golden .. "/" .. name, files[name]
    if update then
      write(path, actual)
      print("golden file written: " .. path)
    elseif read(path) ~= actual then
      write(path .. ".actual", actual)
      wox.fail("differs from the golden file " .. path .. " (the actual output is in " .. path .. ".actual)")
    else
      os.remove(path .. ".actual")
    end
  end
end

-- 7. Undo, one step per command that changed the model: the house as it was opened.
wox.check(wox.undo_depth() == steps0 + commands, string.format("%d undo steps for %d commands",
  wox.undo_depth() - steps0, commands))
for _ = 1, commands do
  wox.check(wox.undo(), "a step to undo")
end
wox.check(wox.undo_depth() == steps0, "every step undone")
-- The host's next element index is no part of the house: indices are never reused, so undo
-- leaves it where the commands took it.
local function model(dump) return (dump:gsub('\n  "nextIndex": %d+,', "", 1)) end
wox.check(model(wox.dump()) == model(opened), "after the last undo the house is as it was opened")
print(string.format("undo: %d steps undone, the house is as it was opened", commands))
