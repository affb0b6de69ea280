-- The "Adjust planks" page of the plank palette as the user drives it: two targets adjusted
-- to the side of a picked operator with a gap and marked on it with their IDs, one undo step;
-- without operators the whole model is searched; a drawing plane set before the page opens
-- stands in for the operators and its popup offers to remove the part above it; a plane
-- picked in the 3D window replaces the operators, and only there.

local PLANKS, ADD_EDIT, ADJUST = 31200, 31209, 31202
local STATUS, GET_OPS, SELECT, OPS, DO, RESULT = 1, 2, 3, 4, 9, 10
local ADJUST_ON, GAP, CUT, MARK, LINES, TEXT, POSX, POSY = 11, 13, 15, 16, 18, 20, 23, 25
local FONT, END_SHAPE, ALONG, PICK, SURFACE = 27, 29, 30, 31, 33
local TOP_FACE, PICK_PLANE, PLANE_CHOICE = 1, 36, 37

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local function item(id) return wox.item(ADJUST, id) end
local function text(id) return item(id).text end
local function near(a, b, tol) return math.abs(a - b) < (tol or 1e-9) end
-- The entries of a popup as the panel shows them.
local function entries(id)
  local all, out = wox.panel_text(ADJUST), {}
  local from = all:find("\n  " .. id .. " popup", 1, true)
  local to = all:find("\n  %d+ ", from + 1) or #all
  for t in all:sub(from, to):gmatch('item %d+ "([^"]*)"') do out[#out + 1] = t end
  return out
end
-- A horizontal plank from (x0, y0) to (x1, y1): 0.1 wide across its line, 0.2 high.
local function plank(x0, y0, x1, y1, level)
  local len = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2)
  return wox.place_object("Woxbuilder Plank",
    {pos = {x0, y0}, level = level or 0, angle = math.atan2(y1 - y0, x1 - x0), params = {iEndX = len}})
end
-- A plank's begin and end points in the model, from its stored form.
local function ends(g)
  local e, p = wox.element(g), wox.params(g)
  local c, s = math.cos(e.angle), math.sin(e.angle)
  local function at(x, y, z) return {e.points[1][1] + c * x - s * y, e.points[1][2] + s * x + c * y, e.level + z} end
  return at(p.iBegX, p.iBegY, p.iBegZ), at(p.iEndX, p.iEndY, p.iEndZ)
end
local function rows_of(g, code)
  local n = 0
  for _, r in ipairs(h.stored(g)) do
    if r[1] == code then n = n + 1 end
  end
  return n
end
local function has_text(g, wanted)
  for _, t in ipairs(wox.params(g).iMcStr) do
    if t == wanted then return true end
  end
  return false
end

h.open_plank_page(5, ADJUST, "adjust planks")

-- A new page: the defaults, the marking items waiting for "Mark operators".
wox.check(item(ADJUST_ON).value == 1 and item(MARK).value == 0, "adjusting on, marking off")
wox.check(item(POSX).value == 2 and item(POSY).value == 2, "the text in the centre")
wox.check(item(END_SHAPE).value == 3, "the end shape \"Angled remove old\"")
wox.check(h.same(entries(CUT), {"Cut to the operator", "Cut with upwards extrusion", "Cut with downwards extrusion",
  "Cut and keep end closer to user origin"}), "the cut choices without a plane")
wox.check(h.same(entries(SURFACE), {"Automatic", "Top", "Front", "Bottom", "Back"}), "the target surfaces")
for _, id in ipairs({GAP, CUT, END_SHAPE}) do
  wox.check(item(id).enabled, "item " .. id .. " adjusts")
end
for _, id in ipairs({LINES, TEXT, POSX, POSY, FONT, ALONG, SURFACE, 17, 21, 32}) do
  wox.check(not item(id).enabled, "item " .. id .. " waits for marking")
end
wox.press(ADJUST, MARK)
for _, id in ipairs({LINES, TEXT, POSX, POSY, FONT, ALONG, SURFACE}) do
  wox.check(item(id).enabled, "item " .. id .. " marks")
end
wox.press(ADJUST, ADJUST_ON)
wox.check(not item(GAP).enabled and not item(CUT).enabled and not item(END_SHAPE).enabled,
  "without adjusting the adjusting items rest")
wox.press(ADJUST, ADJUST_ON)

-- An empty model, nothing selected and no operators: the user is told, no step is made.
local depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.press(ADJUST, DO)
wox.check(wox.undo_depth() == depth, "no step without targets")

-- An operator along x, 0.1 wide about y = 0, and two targets along y beginning inside it.
local op = plank(0, 0, 6, 0)
local t1, t2 = plank(1, -0.02, 1, 3), plank(3, 0, 3, 3)
wox.set_element_id(t1, "T1")
wox.set_element_id(t2, "T2")
depth = wox.undo_depth()
local before = h.snapshot({op, t1, t2})

-- The operator taken with Alt+1, the targets selected; "Select" shows the operator again.
wox.select({op})
wox.check(wox.hotkey(PLANKS, "Alt+1"), "Alt+1 takes the operators")
wox.check(text(OPS) == "1 elements", "operator line: " .. text(OPS))
wox.deselect()
wox.press(ADJUST, SELECT)
wox.check(h.same(wox.selection(), {op}), "\"Select\" selects the operator")
wox.select({t1, t2})
wox.check(text(STATUS) == "ArchiCAD selection(2 elements)", "status: " .. text(STATUS))

-- Adjusted with a gap of 1 cm and marked with each target's ID: both targets begin 0.01
-- before the operator's side at y = 0.05, and the operator carries a marking of each.
wox.set_value(ADJUST, GAP, 0.01)
wox.set_text(ADJUST, TEXT, "<ID>")
wox.press(ADJUST, DO)
wox.check(text(RESULT) == "Adjusted 2 pcs, markings 2 pcs", "result: " .. text(RESULT))
wox.check(wox.undo_depth() == depth + 1, "one step a run")
for _, t in ipairs({t1, t2}) do
  local b, e = ends(t)
  wox.check(near(b[1], e[1]) and near(math.min(b[2], e[2]), 0.06) and near(math.max(b[2], e[2]), 3),
    string.format("the target runs from y = 0.06 to 3: %.9g to %.9g", b[2], e[2]))
end
wox.check(rows_of(op, 303) == 4, "two lines a target on the operator: " .. rows_of(op, 303))
wox.check(has_text(op, "T1") and has_text(op, "T2"), "the targets' IDs on the operator")
wox.check(wox.undo(), "the run is undone")
wox.check(h.same(h.snapshot({op, t1, t2}), before), "undo restores the planks exactly")

-- Again by Alt+3; a second run meets the targets where the first left them: nothing changes.
wox.select({t1, t2})
wox.check(wox.hotkey(PLANKS, "Alt+3"), "Alt+3 runs the command")
wox.check(text(RESULT) == "Adjusted 2 pcs, markings 2 pcs", "result by Alt+3: " .. text(RESULT))
local adjusted = h.snapshot({op, t1, t2})
wox.press(ADJUST, MARK)
wox.answer_message("ok", "Operation did not affect any element.")
wox.press(ADJUST, DO)
wox.check(h.same(h.snapshot({op, t1, t2}), adjusted), "a second run changes nothing")
while wox.undo_depth() > depth do wox.undo() end

-- A page switch loses the operators but keeps the settings. Without operators every piece
-- of the model is a candidate.
wox.press(PLANKS, 4)
wox.press(PLANKS, 5)
wox.check(near(item(GAP).value, 0.01) and text(TEXT) == "<ID>" and item(MARK).value == 0,
  "the settings come back with the page")
wox.check(text(OPS) == "Not selected - searching all Wox planks intersecting targets", "no operators after a switch: " .. text(OPS))
wox.select({t1, t2})
wox.press(ADJUST, DO)
-- (The operator line gave the count of candidates while the command ran; the status of
-- the page comes back when it ends.)
wox.check(text(RESULT) == "Adjusted 2 pcs, markings 0 pcs", "result: " .. text(RESULT))
for _, t in ipairs({t1, t2}) do
  local b, e = ends(t)
  wox.check(near(math.min(b[2], e[2]), 0.06), "found in the model: " .. math.min(b[2], e[2]))
end
wox.check(wox.undo(), "undone")

-- A target left shorter than 5 cm goes, unless Shift is held at "Do".
local stub = plank(5, -0.02, 5, 0.09)
local all = #wox.elements()
wox.select({stub})
wox.set_key(0x10, true)
wox.press(ADJUST, DO)
wox.set_key(0x10, false)
local sb, se = ends(stub)
wox.check(#wox.elements() == all and near(math.abs(se[2] - sb[2]), 0.03),
  "with Shift the 3 cm left stay: " .. math.abs(se[2] - sb[2]))
wox.check(wox.undo(), "undone")
wox.select({stub})
wox.press(ADJUST, DO)
wox.check(#wox.elements() == all - 1, "without Shift they go")
wox.check(wox.undo(), "undone")

-- Picking a plane needs the 3D window.
wox.check(wox.hotkey(PLANKS, "Alt+4"), "Alt+4 picks a plane")
wox.check(text(RESULT) == "Only 3D-window supported", "in the floor plan: " .. text(RESULT))

-- A drawing plane set on the add and edit page from the top of a plank at level 1 (z 1.2),
-- then a post 3 m high standing through it.
local shelf = plank(10, 3, 12, 3, 1.0)
local post = wox.place_object("Woxbuilder Plank", {pos = {10, 0}, params = {iTiltAngleConverted = 1, iEndX = 0,
  iEndY = 0, iEndZ = 3, iTiltAngle = math.pi / 2, zzyzx = 3}})
h.open_plank_page(1, ADD_EDIT, "add and edit")
wox.select({shelf})
wox.set_value(ADD_EDIT, PLANE_CHOICE, TOP_FACE)
wox.press(ADD_EDIT, PICK_PLANE)
h.open_plank_page(5, ADJUST, "adjust planks")
wox.check(text(OPS) == "Not selected and drawing plane exists - using it", "operator line: " .. text(OPS))
wox.check(entries(CUT)[2] == "Cut and remove part above drawing plane"
  and entries(CUT)[3] == "Cut and remove part below drawing plane", "the cut choices name the plane")
local count = #wox.elements()
wox.set_value(ADJUST, GAP, 0)
wox.set_value(ADJUST, CUT, 2)
wox.select({post})
depth = wox.undo_depth()
wox.press(ADJUST, DO)
-- Two ends cut: the post's, and the begin of the part split off above it, which goes.
wox.check(text(RESULT) == "Adjusted 2 pcs, markings 0 pcs", "result: " .. text(RESULT))
local pb, pe = ends(post)
wox.check(near(math.min(pb[3], pe[3]), 0) and near(math.max(pb[3], pe[3]), 1.2),
  string.format("the post ends at the plane: %.9g to %.9g", pb[3], pe[3]))
wox.check(#wox.elements() == count, "the part above is gone")
wox.check(wox.undo_depth() == depth + 1 and wox.undo(), "one step, undone")

-- In the 3D window a plane clicked on the operator's side replaces the operators taken.
wox.select({op})
wox.press(ADJUST, GET_OPS)
wox.check(text(OPS) == "1 elements", "an operator taken: " .. text(OPS))
wox.set_window(4)
wox.answer_point({2, 0.05, 0.1}, {element = op})
wox.press(ADJUST, PICK)
wox.check(text(OPS) == "Not selected and drawing plane exists - using it", "the plane replaced the operators: "
  .. text(OPS))
wox.check(not item(SELECT).enabled, "no operators to select")
