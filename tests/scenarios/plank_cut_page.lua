-- The plank palette's cut and join page (page 3) on two planks 3 m long along x, A at y = 0
-- and B at y = 2 (the part's section, 0.1 wide and 0.2 high). Every command that cuts or
-- joins is one undo step, undone in turn; a cancel, a section without a selection and a join
-- of planks that do not line up leave no step and change nothing.
-- 1. "Click" on A's top 1.2 from its begin: "Cut 1 pcs", A from 0 to 1.2 and a new plank from
--    1.2 to 3 (a square cut, no gap).
-- 2. "Draw line" across both planks at x = 1 with nothing selected: every plank of the floor
--    plan is cut, "Cut 2 pcs", four planks.
-- 3. The same line with the point input cancelled, then with the line's end cancelled:
--    nothing, no message.
-- 4. A line in a section window with nothing selected: "Please select operation targets in
--    section.", nothing cut.
-- 5. A click 0.03 from A's end: the piece left there is too small to use and goes (two
--    planks); with Shift held while the command runs both pieces stay (three).
-- 6. A cut into halves at 1.5, then Join of the two halves: "Joined 1 pcs", A 3 long again;
--    Join of a half and B, which do not line up: "Cannot find any plank to join from
--    targets.", nothing changed.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local PAGE = 31210
local CUT, JOIN, JOINT_TYPE, CLICK, DRAW_LINE, GAP, TARGETS, STATUS = 1, 2, 4, 6, 7, 8, 11, 12
local SHIFT = 0x10

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local A, B = h.plank(0, 0, 3, 0), h.plank(0, 2, 3, 2)
wox.project_event("input_finished")
h.open_plank_page(3, PAGE, "cut and join")

local function near(a, b, what) wox.check(math.abs(a - b) < 1e-6, string.format("%s: %.6f, %.6f expected", what, a, b)) end
local function status() return wox.item(PAGE, STATUS).text end
local function planks()
  local r = {}
  for _, g in ipairs(wox.elements()) do
    if wox.element(g).part == "Woxbuilder Plank" then r[#r + 1] = g end
  end
  return r
end
-- The planks' spans along x, sorted, as "x1-x2 at y" texts.
local function spans()
  local r = {}
  for _, g in ipairs(planks()) do
    local b = wox.box3d(g)
    r[#r + 1] = string.format("%.3f-%.3f@%d", b.xmin, b.xmax, math.floor(b.ymin + 0.5))
  end
  table.sort(r)
  return table.concat(r, " ")
end
local function top(g, x)
  local b = wox.box3d(g)
  return {x, (b.ymin + b.ymax) / 2, b.zmax}
end
local whole = spans()
local function unchanged(what, depth)
  wox.check(spans() == whole, what .. ": nothing changed: " .. spans())
  wox.check(wox.undo_depth() == depth, what .. ": no undo step")
end
local function undone(what, depth)
  wox.check(wox.undo_depth() == depth + 1, what .. ": one undo step")
  wox.undo()
  wox.check(spans() == whole, what .. ": undone whole: " .. spans())
end

wox.check(wox.item(PAGE, CUT).text == "Cut (Alt+3)" and wox.item(PAGE, JOIN).text == "Join (Alt+4)", "the buttons")
wox.check(wox.item(PAGE, JOINT_TYPE).count == 2 and wox.item(PAGE, JOINT_TYPE).value == 1,
          "the first two joint types, a perpendicular cut chosen")
wox.check(wox.item(PAGE, DRAW_LINE).value == 1 and wox.item(PAGE, CLICK).value == 0, "draw line by default")
near(wox.item(PAGE, GAP).value, 0, "no gap")
wox.check(wox.item(PAGE, TARGETS).text == "Searching all planks from the cutting place", "no selection: " ..
          wox.item(PAGE, TARGETS).text)
wox.select({A})
wox.check(wox.item(PAGE, TARGETS).text == "Cut or join selected planks", "a selection: " .. wox.item(PAGE, TARGETS).text)
wox.deselect()

-- 1.
wox.press(PAGE, CLICK)
local depth = wox.undo_depth()
wox.answer_point(top(A, 1.2), {element = A, prompt = "Click to cutting place"})
wox.hotkey(31200, "Alt+3")
wox.check(status() == "Cut 1 pcs", "a click: " .. status())
wox.check(spans() == "0.000-1.200@0 0.000-3.000@2 1.200-3.000@0", "A cut at the click: " .. spans())
undone("the click", depth)

-- 2.
wox.press(PAGE, DRAW_LINE)
depth = wox.undo_depth()
wox.answer_point({1, -1}, {prompt = "Click to cutting place"})
wox.answer_point({1, 3})
wox.press(PAGE, CUT)
wox.check(status() == "Cut 2 pcs", "the line over both: " .. status())
wox.check(#planks() == 4, "four planks")
undone("the line", depth)

-- 3.
depth = wox.undo_depth()
local boxes = #wox.message_boxes()
wox.answer_point(false)
wox.press(PAGE, CUT)
unchanged("the point cancelled", depth)
wox.answer_point({1, -1})
wox.answer_point(false)
wox.press(PAGE, CUT)
unchanged("the line's end cancelled", depth)
wox.check(#wox.message_boxes() == boxes, "no message")

-- 4.
local section = wox.place_section_line{from = {-1, -3}, to = {6, -3}}
whole = spans()
depth = wox.undo_depth()
wox.set_window(2, section)
wox.answer_point({1, 0.1})
wox.answer_point({1, 0.5})
wox.answer_message("ok", "Please select operation targets in section.")
wox.press(PAGE, CUT)
wox.set_window(1)
unchanged("a section without a selection", depth)

-- 5.
wox.press(PAGE, CLICK)
depth = wox.undo_depth()
wox.answer_point(top(A, 2.97), {element = A})
wox.press(PAGE, CUT)
wox.check(status() == "Cut 1 pcs", "near the end: " .. status())
wox.check(#planks() == 2, "the piece too small to use goes: " .. spans())
undone("near the end", depth)
wox.answer_point(top(A, 2.97), {element = A})
wox.set_key(SHIFT, true)
wox.press(PAGE, CUT)
wox.set_key(SHIFT, false)
wox.check(#planks() == 3, "with Shift both pieces stay: " .. spans())
undone("near the end with Shift", depth)

-- 6.
wox.answer_point(top(A, 1.5), {element = A})
wox.press(PAGE, CUT)
local halves = {}
for _, g in ipairs(planks()) do
  if g ~= B then halves[#halves + 1] = g end
end
wox.check(#halves == 2, "two halves")
local cut = spans()
depth = wox.undo_depth()
wox.select({halves[1], B})
boxes = #wox.message_boxes()
wox.answer_message("ok", "Cannot find any plank to join from targets.")
wox.press(PAGE, JOIN)
wox.check(spans() == cut and wox.undo_depth() == depth, "planks not on one line: nothing joined, no step")
wox.check(#wox.message_boxes() == boxes + 1, "one message")
wox.deselect()
wox.select(halves)
wox.hotkey(31200, "Alt+4")
wox.check(status() == "Joined 1 pcs", "the halves: " .. status())
wox.check(spans() == whole, "A whole again: " .. spans())
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.undo()
wox.check(spans() == cut, "the join undone: " .. spans())
wox.undo()
wox.check(spans() == whole, "the cut undone: " .. spans())
wox.quit()
