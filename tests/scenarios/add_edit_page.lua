-- The "Add and edit planks" page of the plank palette as the user drives it. Adding: a table
-- of cases, each with the page's values, the clicks and the plank it must give (one undo
-- step each), the rubber band, cancelling, Alt held at the click, a drawing plane picked
-- from a plank's face, a column clicked in a section window, and a hidden layer the user will
-- not have. Editing: three planks and
-- two walls selected, one field at a time, presets, "Swap dir" and the Alt+7 and Alt+8
-- dumps.

local PAL, PAGE = 31200, 31209
local ADD, TYPE, WIDTH, HEIGHT, MAXLEN, ANCHOR, LEVEL, LENGTH = 1, 3, 5, 7, 9, 11, 13, 15
local LEVELREF, TILT, ROTATION, LAYER, USAGE, TYPETEXT = 17, 19, 21, 23, 26, 28
local STATUS, PICK, PLANE, RESET, LEVELPOINT, FORCE, FORCEDID, PRESETS = 32, 36, 37, 39, 42, 43, 44, 45
local deg = math.pi / 180

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
h.open_plank_page(1, PAGE, "add and edit")

local function item(id) return wox.item(PAGE, id) end
local function near(a, b, tol) return math.abs(a - b) < (tol or 1e-7) end
local function newest()
  local all = wox.elements()
  return all[#all]
end
local function contains(haystack, needle) return string.find(haystack, needle, 1, true) ~= nil end
local function logged(text)
  for _, line in ipairs(wox.report()) do
    if contains(line, text) then return true end
  end
  return false
end

-- A plank's bottom line as its stored form gives it: it starts at the object's position and
-- level and runs by (iBeg .. iEnd) turned in plan by the object's angle.
local function line(g)
  local e, p = wox.element(g), wox.params(g)
  local a = e.angle
  local dx, dy, dz = p.iEndX - p.iBegX, p.iEndY - p.iBegY, p.iEndZ - p.iBegZ
  local b = {e.points[1][1], e.points[1][2], e.level}
  local v = {math.cos(a) * dx - math.sin(a) * dy, math.sin(a) * dx + math.cos(a) * dy, dz}
  local len = math.sqrt(dx * dx + dy * dy + dz * dz)
  return {b = b, e = {b[1] + v[1], b[2] + v[2], b[3] + v[3]}, len = len, p = p, layer = e.layer,
          tilt = math.atan2(dz, math.sqrt(dx * dx + dy * dy))}
end
-- The plank's height direction by its stored rotation: turned from the vertical plane through
-- its axis about the axis, then with the object's angle in plan.
local function heightAxis(g)
  local e, p = wox.element(g), wox.params(g)
  local d = {p.iEndX - p.iBegX, p.iEndY - p.iBegY, p.iEndZ - p.iBegZ}
  local len = math.sqrt(d[1] ^ 2 + d[2] ^ 2 + d[3] ^ 2)
  local dir = {d[1] / len, d[2] / len, d[3] / len}
  local h = math.sqrt(dir[1] ^ 2 + dir[2] ^ 2)
  local n1 = {dir[2] / h, -dir[1] / h, 0}
  local n2 = {n1[2] * dir[3] - n1[3] * dir[2], n1[3] * dir[1] - n1[1] * dir[3], n1[1] * dir[2] - n1[2] * dir[1]}
  local r = p.iRotAngle + math.pi / 2
  local u = {}
  for i = 1, 3 do u[i] = math.cos(r) * n1[i] + math.sin(r) * n2[i] end
  local a = e.angle
  return {math.cos(a) * u[1] - math.sin(a) * u[2], math.sin(a) * u[1] + math.cos(a) * u[2], u[3]}
end
local function sameParams(a, b)
  for k, v in pairs(a) do
    local w = b[k]
    if type(v) == "number" and type(w) == "number" then
      if not near(v, w, 1e-9) then return false, k end
    elseif type(v) ~= "table" and v ~= w then
      return false, k
    end
  end
  return true
end
local function at(v, want, what)
  for i = 1, 3 do
    wox.check(near(v[i], want[i], 1e-6), string.format("%s: (%.6f %.6f %.6f), (%g %g %g) expected", what,
      v[1], v[2], v[3], want[1], want[2], want[3]))
  end
end

-- The page's values of a case: set as the user sets them, in this order.
local ORDER = {TYPE, TILT, ROTATION, LENGTH, ANCHOR, LEVELPOINT, LEVEL}
local function setup(values)
  for _, id in ipairs(ORDER) do
    if values[id] ~= nil then wox.set_value(PAGE, id, values[id]) end
  end
end

-- Stud 45x195 C24 is entry 7 of the materials.
local STUD = 7
local W, H = 0.045, 0.195
local t30 = math.tan(30 * deg)

local cases = {
  {name = "default record, Level 0.5 above project zero",
   values = {[TYPE] = STUD, [LEVEL] = 0.5}, clicks = {{0, 0}, {3, 0}},
   b = {0, 0, 0.5}, e = {3, 0, 0.5}, width = W, height = H, tilt = 0},
  {name = "tilt 90: a column of the length, one click",
   values = {[TILT] = 90 * deg, [LENGTH] = 2.5, [LEVELPOINT] = 1, [LEVEL] = 0}, clicks = {{1, 2}},
   b = {1, 2, 0}, e = {1, 2, 2.5}, width = W, height = H, zzyzx = 2.5, tilt = 90 * deg},
  {name = "anchor 2: the top middle on the clicked line",
   values = {[TILT] = 0, [LEVELPOINT] = 3, [ANCHOR] = 2, [LEVEL] = 0}, clicks = {{0, 5}, {4, 5}},
   b = {0, 5, -H}, e = {4, 5, -H}, width = W, height = H, tilt = 0},
  {name = "level point 3 with a tilted plank: the end's base point at the level",
   values = {[TILT] = 30 * deg, [ANCHOR] = 8, [LEVELPOINT] = 3, [LEVEL] = 1.0}, clicks = {{0, 8}, {2, 8}},
   b = {0, 8, 1.0 - 2 * t30}, e = {2, 8, 1.0}, width = W, height = H, tilt = 30 * deg},
  {name = "level point 1 with the same plank, turned by 20 degrees: the begin's base point at the level",
   values = {[LEVELPOINT] = 1, [ROTATION] = 20 * deg}, clicks = {{0, 10}, {2, 10}},
   b = {0, 10, 1.0}, e = {2, 10, 1.0 + 2 * t30}, width = W, height = H, tilt = 30 * deg, rotation = 20 * deg},
}

-- The page starts from what the configuration kept of an earlier run: every value the cases
-- rely on is set first.
wox.set_value(PAGE, LEVELREF, 1)
wox.set_value(PAGE, FORCE, false)
wox.set_value(PAGE, LAYER, 1)
wox.set_value(PAGE, PLANE, 1)
if item(RESET).enabled then wox.press(PAGE, RESET) end
setup({[TYPE] = STUD, [TILT] = 0, [ROTATION] = 0, [LENGTH] = 1, [ANCHOR] = 8, [LEVELPOINT] = 3, [LEVEL] = 0})

local made = {}
for _, c in ipairs(cases) do
  setup(c.values)
  local depth = wox.undo_depth()
  for i, p in ipairs(c.clicks) do
    wox.answer_point(p, i == 1 and {prompt = "Enter line for the object"} or nil)
  end
  wox.press(PAGE, ADD)
  wox.check(wox.undo_depth() == depth + 1, c.name .. ": one undo step")
  local g = newest()
  made[#made + 1] = g
  local l = line(g)
  at(l.b, c.b, c.name .. ", begin")
  at(l.e, c.e, c.name .. ", end")
  wox.check(near(l.p.iWidth, c.width) and near(l.p.iHeight, c.height),
    string.format("%s: section %g x %g", c.name, l.p.iWidth, l.p.iHeight))
  wox.check(l.p.iMatId == "C24-45x195" and l.p.iMatIdBase == "", c.name .. ": the material")
  wox.check(near(l.p.iMaxLen, 5.4), c.name .. ": the material's maximum length")
  if c.zzyzx then wox.check(near(l.p.zzyzx, c.zzyzx), c.name .. ": zzyzx " .. l.p.zzyzx) end
  wox.check(near(l.p.iTiltAngle, c.tilt, 1e-6), c.name .. ": iTiltAngle " .. l.p.iTiltAngle / deg)
  wox.check(near(l.p.iRotAngle, c.rotation or 0, 1e-6), c.name .. ": iRotAngle " .. l.p.iRotAngle / deg)
  wox.check(l.layer == 1, c.name .. ": the record's layer")
end

-- The rubber band: nothing while the first point is asked, twelve lines (the section's four
-- long edges and both ends' four) at each cursor position after it.
setup({[TILT] = 0, [ROTATION] = 0, [LEVEL] = 0, [LEVELPOINT] = 3})
local depth = wox.undo_depth()
wox.answer_point(false, {moves = {{1, 1}, {2, 1}}})
wox.press(PAGE, ADD)
wox.check(#wox.rubber_lines() == 0, "no rubber band before the first click")
wox.check(wox.undo_depth() == depth, "a cancelled first click: no step")
-- Cancel at the second click: nothing, no undo step; at each cursor position the band shows
-- the plank the click would make from (0, 12): its four long edges from corner to corner and
-- both ends' four edges, every corner half the width beside the line, at height 0 or H.
local count = #wox.elements()
for _, q in ipairs({{2, 12}, {3, 13}, {-1, 9}}) do
  local name = string.format("the cursor at (%g, %g)", q[1], q[2])
  wox.answer_point({0, 12})
  wox.answer_point(false, {moves = {q}})
  wox.press(PAGE, ADD)
  local lines = wox.rubber_lines()
  wox.check(#lines == 12, name .. ": twelve rubber lines, " .. #lines)
  local dx, dy = q[1], q[2] - 12
  local len = math.sqrt(dx * dx + dy * dy)
  local px, py = -dy / len * W / 2, dx / len * W / 2
  local ends = {{0, 12}, q}
  local function corner(p)
    for _, base in ipairs(ends) do
      for _, sgn in ipairs({1, -1}) do
        if near(p[1], base[1] + sgn * px, 1e-6) and near(p[2], base[2] + sgn * py, 1e-6) and
           (near(p[3], 0, 1e-6) or near(p[3], H, 1e-6)) then return base end
      end
    end
  end
  local long = 0
  for _, r in ipairs(lines) do
    local a, b = corner(r.from), corner(r.to)
    wox.check(a ~= nil and b ~= nil, name .. ": a rubber line from corner to corner")
    if a ~= b then long = long + 1 end
  end
  wox.check(long == 4, name .. ": four long edges, " .. long)
end
wox.check(wox.undo_depth() == depth and #wox.elements() == count, "a cancelled second click: nothing")

-- Clicks closer than 1e-4: no plank, no step.
wox.answer_point({5, 12})
wox.answer_point({5, 12.00005})
wox.press(PAGE, ADD)
wox.check(wox.undo_depth() == depth and #wox.elements() == count, "points too close: nothing")

-- Alt held at the second click: the new plank is selected and the page shows it.
wox.set_value(PAGE, LENGTH, 1)
wox.answer_point({0, 14})
wox.answer_point({2.5, 14})
wox.set_key(0x12, true)
wox.press(PAGE, ADD)
wox.set_key(0x12, false)
local altPlank = newest()
local sel = wox.selection()
wox.check(#sel == 1 and sel[1] == altPlank, "Alt selects the new plank")
wox.check(near(item(LENGTH).value, 2.5), "the page shows the new plank's length")
wox.check(not item(ADD).enabled, "with a plank selected Add is disabled")
wox.deselect()
wox.check(item(ADD).enabled, "with nothing selected Add is enabled")

-- The record's layer hidden: Cancel to the question stops the add before any click is
-- asked for (no click is queued: asking would fail the scenario); OK shows the layer and
-- the plank lands on it.
local layer = wox.create_attribute("layer", {name = "Planks"})
wox.set_value(PAGE, LAYER, layer)
wox.set_attribute("layer", "Planks", {hidden = true})
count = #wox.elements()
depth = wox.undo_depth()
wox.answer_message("cancel", "Layer Planks is hidden.")
wox.press(PAGE, ADD)
wox.check(wox.undo_depth() == depth and #wox.elements() == count, "Cancel to the layer question: nothing")
wox.check(wox.attribute("layer", "Planks").hidden, "the layer stays hidden")
wox.answer_message("ok", "Layer Planks is hidden.")
wox.answer_point({0, 16})
wox.answer_point({2, 16})
wox.press(PAGE, ADD)
wox.check(not wox.attribute("layer", "Planks").hidden, "OK shows the layer")
wox.check(wox.element(newest()).layer == layer, "the plank lands on the record's layer")
wox.check(wox.undo_depth() == depth + 1, "one step for the plank")
wox.set_value(PAGE, LAYER, 1)
-- An edit stops the same way: the plank's new layer hidden and Cancel leave it as it was.
wox.set_attribute("layer", "Planks", {hidden = true})
wox.select({made[1]})
depth = wox.undo_depth()
wox.answer_message("cancel", "Layer Planks is hidden.")
wox.set_value(PAGE, LAYER, layer)
wox.check(wox.undo_depth() == depth and wox.element(made[1]).layer == 1, "Cancel stops the edit")
wox.deselect()
wox.set_value(PAGE, LAYER, 1)

-- A drawing plane of 30 degrees, picked from the top face of a plank tilted by 30 degrees.
setup({[TILT] = 30 * deg, [ANCHOR] = 8, [LEVELPOINT] = 1, [LEVEL] = 0})
wox.answer_point({20, 0})
wox.answer_point({22, 0})
wox.press(PAGE, ADD)
local slope = newest()
wox.select({slope})
wox.set_value(PAGE, PLANE, 1)
wox.press(PAGE, PICK)
wox.check(contains(item(STATUS).text, "Plane angle 30"), "status: " .. item(STATUS).text)
wox.check(#wox.selection() == 0, "the one plank picked from is deselected")
wox.check(item(RESET).enabled and not item(LEVELREF).visible, "a plane set: Reset, no level reference")
wox.check(contains(item(16).text, "Level is perpendicular to drawing plane"), "the level label says so")
-- The plane's normal, rising towards -x: (-sin 30, 0, cos 30), through the slope plank's top.
local n = {-math.sin(30 * deg), 0, math.cos(30 * deg)}
local sl = line(slope)
local top = {sl.b[1] + H * n[1], sl.b[2], sl.b[3] + H * n[3]}
local function dist(p) return n[1] * (p[1] - top[1]) + n[2] * (p[2] - top[2]) + n[3] * (p[3] - top[3]) end
-- (Selecting the sloped plank showed its tilt.)
wox.set_value(PAGE, TILT, 0)
wox.set_value(PAGE, LEVEL, 0.1)
depth = wox.undo_depth()
-- Across the slope: level in plan, its height direction leaning with the plane.
wox.answer_point({24, 3})
wox.answer_point({24, 5})
wox.press(PAGE, ADD)
local onPlane = newest()
local l = line(onPlane)
wox.check(wox.undo_depth() == depth + 1, "one step on the plane")
wox.check(near(dist(l.b), 0.1, 1e-6) and near(dist(l.e), 0.1, 1e-6),
  string.format("both clicks lifted onto the plane raised by Level: %.6f %.6f", dist(l.b), dist(l.e)))
wox.check(near(l.b[1], 24) and near(l.b[2], 3) and near(l.e[1], 24) and near(l.e[2], 5),
  "lifted vertically")
at(heightAxis(onPlane), n, "the height direction is the plane's normal")
-- Tilt 90 with a drawing plane is no column: the second click is taken, and the plank
-- stands square to the plane, its end over that click.
wox.set_value(PAGE, TILT, 90 * deg)
wox.answer_point({28, 3})
wox.answer_point({29, 3})
wox.press(PAGE, ADD)
wox.check(wox.undo_depth() == depth + 2, "tilt 90 on a plane: one step")
local sq = line(newest())
at({sq.e[1] - sq.b[1], sq.e[2] - sq.b[2], sq.e[3] - sq.b[3]}, {1, 0, -n[3] / -n[1]},
  "the end over the second click, square to the plane")
-- Tilt and rotation of a selected plank are written relative to the plane.
wox.select({onPlane})
wox.set_value(PAGE, TILT, 10 * deg)
local tp = line(onPlane)
local rise = ((tp.e[1] - tp.b[1]) * n[1] + (tp.e[2] - tp.b[2]) * n[2] + (tp.e[3] - tp.b[3]) * n[3]) / tp.len
wox.check(near(math.asin(rise), 10 * deg, 1e-6), "tilted 10 degrees from the plane: " .. math.asin(rise) / deg)
at(tp.b, l.b, "the begin stays")
wox.set_value(PAGE, ROTATION, 15 * deg)
wox.select({onPlane})
wox.check(near(item(TILT).value, 10 * deg, 1e-6) and near(item(ROTATION).value, 15 * deg, 1e-6),
  string.format("read back from the plane: %g %g", item(TILT).value / deg, item(ROTATION).value / deg))
wox.deselect()
wox.press(PAGE, RESET)
wox.check(item(STATUS).text == "Drawing plane cleared", "reset: " .. item(STATUS).text)
wox.check(not item(RESET).enabled and item(LEVELREF).visible, "the level reference is back")
-- A three-click plane cancelled: nothing done.
wox.set_value(PAGE, PLANE, 7)
wox.answer_point(false)
wox.press(PAGE, PICK)
wox.check(item(STATUS).text == "Nothing done", "a cancelled three-click plane: " .. item(STATUS).text)
wox.set_value(PAGE, PLANE, 1)

-- A column clicked in a section window: the click goes onto the section's plane (window x runs
-- against the line, y is the height) and the band shows it standing up the window.
local section = wox.place_section_line{from = {50, 5}, to = {60, 5}}
wox.set_window(2, section)
setup({[TILT] = 90 * deg, [LENGTH] = 1.5, [LEVEL] = 0, [LEVELPOINT] = 1})
depth = wox.undo_depth()
wox.answer_point({-53, 0.4}, {moves = {{-52, 0.3}}})
wox.press(PAGE, ADD)
wox.check(wox.undo_depth() == depth + 1, "one step for the column")
local col = line(newest())
at(col.b, {53, 5, 0.4}, "the column's foot where the window was clicked")
at(col.e, {53, 5, 1.9}, "its top the length above")
local bandLines = wox.rubber_lines()
wox.check(#bandLines == 12, "twelve rubber lines in the section window: " .. #bandLines)
local tall = 0
for _, r in ipairs(bandLines) do
  for _, p in ipairs({r.from, r.to}) do
    wox.check((near(p[2], 0.4, 1e-6) or near(p[2], 1.9, 1e-6)) and math.abs(p[1] + 53) <= H + 1e-6,
      string.format("a rubber point in window coordinates: (%g, %g)", p[1], p[2]))
  end
  if math.abs(r.to[2] - r.from[2]) > 1 then tall = tall + 1 end
end
wox.check(tall == 4, "four edges up the window")
wox.set_window(1)
setup({[TILT] = 0, [LENGTH] = 1, [LEVEL] = 0, [LEVELPOINT] = 3})

-- Editing: three planks and two walls selected.
local p1, p2, p3 = made[1], made[3], altPlank
local w1 = wox.place_wall{from = {0, -5}, to = {5, -5}}
local w2 = wox.place_wall{from = {0, -8}, to = {5, -8}}
wox.select({p1, p2, w1, w2, p3})
wox.check(not item(ADD).enabled, "Add is disabled while elements are selected")
-- The anchor popup changes only the Level item.
local before, levels = {}, {}
for _, g in ipairs({p1, p2, p3, made[4]}) do before[g], levels[g] = wox.params(g), wox.element(g).level end
depth = wox.undo_depth()
local levelBefore = item(LEVEL).value
wox.set_value(PAGE, ANCHOR, 1)
wox.check(wox.undo_depth() == depth, "the anchor popup makes no step")
wox.check(near(item(LEVEL).value, levelBefore + H), "the Level item shows the new anchor's height")
local function unmoved(what)
  wox.check(wox.undo_depth() == depth, what .. ": no step")
  for _, g in ipairs({p1, p2, p3, made[4]}) do
    local same, key = sameParams(before[g], wox.params(g))
    wox.check(same and near(wox.element(g).level, levels[g]), what .. ": the planks stay, " .. tostring(key))
  end
end
-- The level point and the level reference popups likewise, over a plank rising 2 * tan 30
-- from its begin to its end (the last selected).
unmoved("the anchor popup")
wox.select({p1, made[4]})
wox.set_reference_levels("Sea level", 1.0, "Reference level", 1.0)
depth = wox.undo_depth()
local popups = {
  {LEVELPOINT, 1, 0, "level point: the begin"},
  {LEVELPOINT, 3, 2 * t30, "level point: the end"},
  {LEVELREF, 2, 2 * t30 - 1.0, "level reference: a reference level 1 m up"},
  {LEVELREF, 1, 2 * t30, "level reference: project zero"},
}
local levelAtBegin
for _, c in ipairs(popups) do
  wox.set_value(PAGE, c[1], c[2])
  levelAtBegin = levelAtBegin or item(LEVEL).value
  wox.check(near(item(LEVEL).value - levelAtBegin, c[3], 1e-6),
    string.format("%s: Level %g", c[4], item(LEVEL).value))
  unmoved(c[4])
end
wox.set_reference_levels("Sea level", 0, "Reference level", 0)
wox.select({p1, p2, w1, w2, p3})
-- A forced type ID: the planks keep their material as base and show the forced ID.
wox.set_value(PAGE, FORCE, true)
wox.set_text(PAGE, FORCEDID, "STUD-W")
for _, g in ipairs({p1, p2, p3}) do
  local p = wox.params(g)
  wox.check(p.iMatId == "STUD-W" and p.iMatIdBase == "C24-45x195", "the forced type ID")
end
wox.check(item(FORCE).value == true or item(FORCE).value == 1, "the page shows the switch on")
-- Each of width, height, plank type and the force switch goes into the three planks, each
-- anchor point (anchor 1: half the width to the side, the height up) kept.
local function anchorOf(g)
  local q = line(g)
  local u = heightAxis(g)
  local d = {(q.e[1] - q.b[1]) / q.len, (q.e[2] - q.b[2]) / q.len, (q.e[3] - q.b[3]) / q.len}
  local w = {u[2] * d[3] - u[3] * d[2], u[3] * d[1] - u[1] * d[3], u[1] * d[2] - u[2] * d[1]}
  local r = {}
  for i = 1, 3 do r[i] = q.b[i] + w[i] * q.p.iWidth / 2 + u[i] * q.p.iHeight end
  return r
end
wox.set_params(p1, {iUsageId = "ELSE"})
local edits = {
  {"a typed width", function() wox.set_value(PAGE, WIDTH, 0.06) end,
   function(p) return near(p.iWidth, 0.06) end},
  {"a typed height", function() wox.set_value(PAGE, HEIGHT, 0.25) end,
   function(p) return near(p.iHeight, 0.25) and near(p.iWidth, 0.06) end},
  -- Switched off, the switch applies the material again: sizes, id, maximum length, type text.
  {"the force switch off", function() wox.set_value(PAGE, FORCE, false) end,
   function(p) return near(p.iWidth, W) and near(p.iHeight, H) and p.iMatId == "C24-45x195" and
     near(p.iMaxLen, 5.4) and p.iUsageId == item(TYPETEXT).text end},
  {"another plank type", function() wox.set_value(PAGE, TYPE, 9) end,
   function(p) return p.iMatId ~= "C24-45x195" and not near(p.iWidth, W) end},
  {"the plank type back", function() wox.set_value(PAGE, TYPE, STUD) end,
   function(p) return p.iMatId == "C24-45x195" and near(p.iWidth, W) end},
}
for _, c in ipairs(edits) do
  local anchors = {}
  for _, g in ipairs({p1, p2, p3}) do anchors[g] = anchorOf(g) end
  depth = wox.undo_depth()
  c[2]()
  wox.check(wox.undo_depth() == depth + 1, c[1] .. ": one step")
  for _, g in ipairs({p1, p2, p3}) do
    local p = wox.params(g)
    wox.check(c[3](p), string.format("%s: written (%g x %g, %s, %s)", c[1], p.iWidth, p.iHeight, p.iMatId, p.iUsageId))
    at(anchorOf(g), anchors[g], c[1] .. ": the anchor point stays")
  end
  if c[1] == "a typed width" then
    wox.check(logged("Only Wox-planks were edited. Selection contained 5 elements, of which 3 pcs were edited."),
      "the log tells what was edited")
  end
end
-- Tilt and rotation are written relative to the level plane; begin and length stay.
wox.select({p1})
local b1 = line(p1)
wox.set_value(PAGE, TILT, 20 * deg)
local t1 = line(p1)
at(t1.b, b1.b, "the begin stays when tilted")
wox.check(near(t1.len, b1.len) and near(t1.tilt, 20 * deg, 1e-6), "tilted by 20 degrees: " .. t1.tilt / deg)
local a1 = anchorOf(p1)
wox.set_value(PAGE, ROTATION, 15 * deg)
wox.check(near(wox.params(p1).iRotAngle, 15 * deg, 1e-6), "rotated by 15 degrees: " .. wox.params(p1).iRotAngle)
at(anchorOf(p1), a1, "turned about the anchor point")
-- A plank standing square to the level plane: the x axis is the reference direction.
local column = made[2]
wox.select({column})
wox.set_value(PAGE, ROTATION, 30 * deg)
wox.select({column})
wox.check(near(item(ROTATION).value, 30 * deg, 1e-6) and near(item(TILT).value, 90 * deg, 1e-6),
  "the column's rotation reads back: " .. item(ROTATION).value / deg)
local cl = line(column)
wox.check(near(cl.e[1], cl.b[1]) and near(cl.e[2], cl.b[2]) and near(cl.len, 2.5), "the column still stands")

-- The type text, a usage type and the forced type ID send their change even with nothing
-- selected: a command that changes nothing.
wox.deselect()
wox.set_value(PAGE, FORCE, true)
local always = {
  {"the type text", function() wox.set_text(PAGE, TYPETEXT, "T1") end},
  {"a usage type", function() wox.set_value(PAGE, USAGE, 1) end},
  {"the forced type ID", function() wox.set_text(PAGE, FORCEDID, "F1") end},
}
for _, c in ipairs(always) do
  count, depth = #wox.elements(), wox.undo_depth()
  c[2]()
  wox.check(wox.undo_depth() == depth + 1 and #wox.elements() == count, c[1] .. ": one command, nothing changed")
end
wox.check(item(TYPETEXT).text == "WALL", "the usage type's id in the type text: " .. item(TYPETEXT).text)

-- Presets.
local function presetNames()
  local t = wox.panel_text(PAGE)
  local names = {}
  local inPresets = false
  for l in t:gmatch("[^\n]+") do
    if l:match("^  45 ") then inPresets = true
    elseif l:match("^  %d+ ") then inPresets = false
    elseif inPresets then names[#names + 1] = l:match('"(.*)"') end
  end
  table.remove(names, 1)
  table.remove(names)
  return names
end
local function savePreset(name)
  wox.set_value(PAGE, FORCE, true)
  wox.set_text(PAGE, FORCEDID, name)
  wox.set_value(PAGE, PRESETS, item(PRESETS).count)
  wox.check(item(PRESETS).value == 1, "the preset popup returns to its first entry")
end
local kept = #presetNames()
savePreset("")
wox.check(#presetNames() == kept, "an empty forced type ID saves nothing")
for i = 1, 21 do
  wox.set_value(PAGE, WIDTH, 0.01 * i)
  savePreset("P" .. i)
end
local names = presetNames()
wox.check(#names == 20 and names[1] == "P21" and names[20] == "P2", "a 21st drops the oldest")
savePreset("P5")
names = presetNames()
local fives = 0
for _, name in ipairs(names) do
  if name == "P5" then fives = fives + 1 end
end
wox.check(#names == 20 and names[1] == "P5" and names[2] == "P21" and names[20] == "P2" and fives == 1,
  "an existing name moves to the front")
-- Choosing a preset applies its values but not its plank type.
wox.set_value(PAGE, TYPE, 9)
wox.set_value(PAGE, PRESETS, 3)  -- the second preset, P21
wox.check(item(TYPE).value == 9, "a preset never changes the plank type popup")
wox.check(item(FORCEDID).text == "P21" and near(item(WIDTH).value, 0.21), "the preset's values: " .. item(FORCEDID).text .. " " .. item(WIDTH).value)
wox.check(presetNames()[1] == "P21", "the chosen preset moves to the front")
wox.check(item(PRESETS).value == 1, "the popup returns to its first entry")
wox.set_value(PAGE, FORCE, false)
wox.set_value(PAGE, TYPE, STUD)

-- "Swap dir" (Alt+4) over two planks and a log.
local log = wox.place_object("Woxbuilder Log", {pos = {40, 0}})
local s1, s2 = line(made[4]), line(made[5])
wox.select({made[4], made[5], log})
depth = wox.undo_depth()
wox.check(wox.hotkey(PAL, "Alt+4"), "Alt+4 swaps")
wox.check(item(STATUS).text == "Swapped 2, skipped 1", "status: " .. item(STATUS).text)
wox.check(wox.undo_depth() == depth + 1, "one step for the swap")
at(line(made[4]).b, s1.e, "the begin is the old end")
at(line(made[5]).e, s2.b, "the end is the old begin")

-- The dumps of Alt+7 and Alt+8.
wox.select({made[1]})
wox.check(wox.hotkey(PAL, "Alt+7"), "Alt+7")
wox.check(logged("iWidth=0.0450") and logged("iMatId=C24-45x195"), "the parameter dump")
wox.check(logged("  [1][1]="), "arrays by row and column")
wox.check(wox.hotkey(PAL, "Alt+8"), "Alt+8")
wox.check(logged("Plank guid=") and logged("total 0 pcs"), "the reference dump")

-- "Give IDs..." on the selected plank: the renumber dialog counts the selection and the
-- plank takes the starting ID in one undo step; the page writes no result.
depth = wox.undo_depth()
wox.answer_dialog(function(d)
  wox.check(wox.item(d, 4).text == "ArchiCAD selection(1 elements)", "targets: " .. wox.item(d, 4).text)
  wox.set_text(d, 6, "G-7")
  wox.press(d, 1)
end, "Woxbuilder renumber")
wox.press(PAGE, 33)
wox.check(wox.element_id(made[1]) == "G-7", "the plank's ID: " .. wox.element_id(made[1]))
wox.check(item(STATUS).text == "", "no result text: " .. item(STATUS).text)
wox.check(wox.undo_depth() == depth + 1, "one step for the IDs")

-- The hip rafter with one plank selected: told in a message box, nothing changes.
depth = wox.undo_depth()
wox.answer_message("ok", "Please select two elements defining the two slopes.")
wox.set_value(PAGE, 41, 3)
wox.check(item(41).value == 1, "the tools menu returns to its first entry")
-- The shipped script tool runs its script and shows its status.
wox.set_value(PAGE, 41, 4)
wox.check(item(STATUS).text == "Groove the sill logs with the groove tool (depth 10 mm).", "status: " .. item(STATUS).text)
wox.check(wox.undo_depth() <= depth + 1, "the script tool changes nothing")
