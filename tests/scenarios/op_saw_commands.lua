-- The machining palette's saw dialog (Tools icon 5): its new commands on pieces the scenario
-- places. A plane roof over (0, 0) to (4, 4), its eave at level 2, rises 45 degrees towards
-- +y, 0.2 thick: its underside is the plane z = y + 2, its top z = y + 2 + t (t = 0.2 sqrt 2).
-- A second roof over (0, 2) to (4, 6), its eave at y 6, rises towards -y: its top z = 8 + t - y
-- meets the first one's at y 3. Three rafters run along +x, 3 long from x 0.5, 0.1 wide and 0.2
-- high: R1 and R2 at y 1 and 2 with their bottoms 0.1 under the underside at their middles, so
-- that the underside runs through them lengthwise; R3 at y 3 with its bottom 0.1 under the
-- tops' meeting line, so that the two tops cut a V into it. Apart, T (2 long at y 10) with K
-- lying on it from x 0.5 to 1.5, sunk 0.05 into its top; W, as R1 at y 8 but 0.1 lower.
-- Each row: the kind, the planes picked, the pieces selected, then the status line, the saws
-- made and whether one undo step was added. A cut with no plane is refused in a message box
-- and writes nothing. The cut by cutters takes its planks to cut from "Get planks to cut"
-- and the selection as cutters. Last, the plank palette's plane pick sets the working plane,
-- which the saw page takes as plane 1 when it opens: R1's top, which runs through W.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, TOOLS, SAW = 31236, 31240, 31242, 31248
local CTRL = 0x11
local ABOVE, BELOW, GAP, PICK1, RESET1, PICK2, RESET2, CUTTERS = 1, 2, 4, 5, 6, 7, 8, 9
local RIGHT, RIGHT_VALUE, FOLLOW, ADD_NEW, STATUS, GET_PLANKS, SELECT, LIST_STATUS = 18, 19, 25, 26, 27, 28, 29, 30

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local function plank(x, y, level, len, width, height)
  return wox.place_object("Woxbuilder Plank", {pos = {x, y}, level = level,
    params = {iEndX = len, iWidth = width, iHeight = height}})
end
local t = 0.2 * math.sqrt(2)
local R = {}
for y = 1, 2 do R[y] = plank(0.5, y, y + 1.9, 3, 0.1, 0.2) end
R[3] = plank(0.5, 3, 4.9 + t, 3, 0.1, 0.2)
local roof = wox.place_roof{polygon = {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, level = 2, thickness = 0.2}
local roof2 = wox.place_roof{polygon = {{4, 6}, {0, 6}, {0, 2}, {4, 2}}, level = 2, thickness = 0.2}
local T = plank(0, 10, 0, 2, 0.1, 0.2)
local K = plank(0.5, 10, 0.15, 1, 0.3, 0.2)
local W = plank(0.5, 8, 3, 3, 0.1, 0.2)

wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.press(TOOLS, 5)
wox.check(h.is_open(SAW), "icon 5 shows the saw dialog")
wox.check(wox.item(SAW, FOLLOW).value == 1, "Automatic update on")

local function item(id) return wox.item(SAW, id) end
local function disabled()
  local off = {}
  for id = 1, 30 do
    if not item(id).enabled then off[#off + 1] = tostring(id) end
  end
  return table.concat(off, " ")
end
local function saws(g) return #h.stored_of(g, 305) end
-- The user clicks the first roof's underside, or a roof's top, for the plane.
local function underside(y) wox.answer_point({2, y, y + 2}, {element = roof, prompt = "Click the plane"}) end
local function top1() wox.answer_point({2, 2.5, 4.5 + t}, {element = roof, prompt = "Click the plane"}) end
local function top2() wox.answer_point({2, 3.5, 4.5 + t}, {element = roof2, prompt = "Click the plane"}) end

-- The items by the cut kind (no plane set yet, the list of planks to cut empty).
local kinds = {
  { radio = ABOVE, off = "6 8 10 11 12 13 14 15 16 17 18 19 20 28 29 30" },
  { radio = BELOW, off = "6 8 10 11 12 13 14 15 16 17 18 19 20 28 29 30" },
  { radio = CUTTERS, off = "3 4 5 6 7 8 19 29" },
}
for _, k in ipairs(kinds) do
  wox.press(SAW, k.radio)
  wox.check(disabled() == k.off, "kind " .. k.radio .. ": disabled " .. disabled())
end
wox.set_value(SAW, RIGHT, true)
wox.check(item(RIGHT_VALUE).enabled, "R on: the right oversize is enabled")
wox.set_value(SAW, RIGHT, false)

local rows = {
  { name = "above the picked underside", radio = ABOVE, pick = { function() underside(1) end }, target = R[1],
    status = "Worked on 1 element(s).", saws = 1, step = true },
  { name = "below the picked underside", radio = BELOW, pick = { function() underside(2) end }, target = R[2],
    status = "Worked on 1 element(s).", saws = 1, step = true },
  { name = "two planes: the roofs' tops", radio = ABOVE, pick = { top1, top2 }, target = R[3],
    status = "Worked on 1 element(s).", saws = 1, step = true },
  { name = "no plane", radio = ABOVE, pick = {}, target = R[1], status = "", saws = 1, step = false,
    message = "Please first pick at least one cutting plane" },
}
for _, r in ipairs(rows) do
  wox.press(SAW, r.radio)
  for _, reset in ipairs({ RESET1, RESET2 }) do
    if item(reset).enabled then wox.press(SAW, reset) end
  end
  for i, answer in ipairs(r.pick) do
    answer()
    wox.press(SAW, i == 1 and PICK1 or PICK2)
    wox.check(item(STATUS).text:find("Plane angle", 1, true) ~= nil, r.name .. ": the plane echoed: " .. item(STATUS).text)
    wox.check(item(i == 1 and RESET1 or RESET2).enabled, r.name .. ": its reset enabled")
  end
  wox.select({ r.target })
  local depth, before = wox.undo_depth(), h.piece_lines("R", r.target)
  local boxes = #wox.message_boxes()
  if r.message then wox.answer_message("ok", r.message) end
  wox.press(SAW, ADD_NEW)
  wox.check(item(STATUS).text == r.status, r.name .. ": status " .. item(STATUS).text)
  wox.check(saws(r.target) == r.saws, r.name .. ": " .. saws(r.target) .. " saws")
  wox.check(wox.undo_depth() == depth + (r.step and 1 or 0), r.name .. ": undo steps")
  wox.check(#wox.message_boxes() == boxes + (r.message and 1 or 0), r.name .. ": message boxes")
  if not r.step then
    wox.check(h.piece_lines("R", r.target) == before, r.name .. ": nothing written")
  end
end

-- Every side cut undone in turn gives the rafter back without its saw.
for y = 3, 1, -1 do
  wox.check(wox.undo(), "undone")
  wox.check(saws(R[y]) == 0, "R" .. y .. " without its saw after undo")
end

-- The cut by cutters: T the plank to cut (Alt+1 with T selected), K selected as the cutter.
wox.press(SAW, CUTTERS)
wox.select({ T })
wox.check(wox.hotkey(MC, "Alt+1"), "Alt+1 gets the planks to cut")
wox.check(item(SELECT).enabled and item(LIST_STATUS).text ~= "", "the list holds T: " .. item(LIST_STATUS).text)
wox.select({ K })
local depth = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 saws")
wox.check(item(STATUS).text == "Worked on 1 element(s).", "by cutters: status " .. item(STATUS).text)
wox.check(saws(T) == 1 and saws(K) == 0, "T sawn by K, K not")
wox.check(wox.undo_depth() == depth + 1, "by cutters: one undo step")
wox.press(SAW, SELECT)
local sel = wox.selection()
wox.check(#sel == 1 and sel[1] == T, "Select selects the planks to cut")

-- The working plane from the plank palette's add and edit page: the top of R1 (level 3.1).
local PAGE, PICK, PLANE = 31209, 36, 37
h.open_plank_page(1, PAGE, "add and edit")
wox.select({ R[1] })
wox.set_value(PAGE, PLANE, 1)
wox.press(PAGE, PICK)
wox.check(wox.item(PAGE, 39).enabled, "the working plane is set")
wox.press(TOOLS, 5)
wox.check(item(CUTTERS).value == 1 and not item(PICK1).enabled and not item(RESET1).enabled,
          "the page opens on kind 3, kept in the record")
wox.press(SAW, ABOVE)
wox.check(item(RESET1).enabled and not item(RESET2).enabled, "the working plane is plane 1 after the page opens")
wox.select({ W })
depth = wox.undo_depth()
wox.press(SAW, ADD_NEW)
wox.check(item(STATUS).text == "Worked on 1 element(s)." and saws(W) == 1, "W sawn by the working plane")
wox.check(wox.undo_depth() == depth + 1, "one undo step")
