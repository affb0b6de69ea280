-- The element palette's boards page cuts boards placed from the library in the floor plan,
-- a section and an elevation, and joins them.
-- 1. "Cut with line", "Keep both parts", one flat board 2 x 1 with the ID "B-1" crossed at
--    x = 1: "Cut 2 pcs", the halves from 0 to 1 and 1 to 2, both without ID text; one undo takes
--    the cut back.
-- 2. "Cut with polygon" before any pick: entry 158 in the status line, nothing cut.
-- 3. In a section window with nothing selected, a line cut drawn: the message box "Please select
--    operation targets in section.", nothing cut.
-- 4. An upright board 2 x 1 along x at y = 2 seen in an elevation: a marquee from height 0.5
--    to 3 picked there, "Keep left side/polygon intersection": the board keeps its upper half
--    (z from 0.5 to 1), in the elevation's plane carried onto the board.
-- 5. Three boards chained by overlaps joined: "Worked on 2 element(s).", one board from 0 to
--    4.5; one undo brings the three back.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local MAIN, LAUNCHER, ELEMENTS, BOARDS = 31235, 31236, 31215, 31226
local LINE, POLYGON, PICK, BOTH, LEFT, CUT, JOIN, STATUS = 2, 3, 4, 6, 7, 9, 10, 16
local pi = math.pi

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local function rows(w, hgt)
  return {0, 0, 0, 0, 0, 0, 0, w, 0, 0, 0, 0, 0, 0, w, hgt, 0, 0, 0, 0, 0, 0, hgt, -1, 0, 0, 0, 0}
end
local function board(x, y, w, tilt)
  return wox.place_object("Woxbuilder Board", {pos = {x, y}, level = 0,
    params = {iPolygon = rows(w, 1), iTiltAngle = tilt or 0}})
end
local function near(a, b, what) wox.check(math.abs(a - b) < 1e-6, string.format("%s: %.6f, %.6f expected", what, a, b)) end
local function status() return wox.item(BOARDS, STATUS).text end
local function boards()
  local n = 0
  for _, g in ipairs(wox.elements()) do
    local e = wox.element(g)
    if e and e.part == "Woxbuilder Board" then n = n + 1 end
  end
  return n
end

wox.invoke_menu()
wox.press(LAUNCHER, 3)
wox.press(ELEMENTS, 5)
wox.check(h.is_open(BOARDS), "icon 5 opens the boards page")

-- 1.
local flat = board(0, 0, 2)
wox.project_event("input_finished")
wox.set_element_id(flat, "B-1")
wox.project_event("input_finished")
wox.check(wox.element_id(flat) == "B-1", "the board's ID")
wox.select({flat})
wox.answer_point({1, -1}, {prompt = "Click to cutting place"})
wox.answer_point({1, 2})
wox.hotkey(ELEMENTS, "Alt+3")
wox.check(status() == "Cut 2 pcs", "the line cut: " .. status())
wox.check(boards() == 2, "two boards")
for _, g in ipairs(wox.elements()) do
  if wox.element(g).part == "Woxbuilder Board" then
    wox.check(wox.element_id(g) == "", "the cut boards lose their ID text: " .. wox.element_id(g))
  end
end
local b = wox.box3d(flat)
near(b.xmax - b.xmin, 1, "each half is 1 long")
wox.undo()
wox.check(boards() == 1, "undone in one step")
near(wox.box3d(flat).xmax, 2, "the board whole again")

-- 2.
wox.press(BOARDS, POLYGON)
wox.check(wox.item(BOARDS, PICK).enabled, "Pick with the polygon")
wox.press(BOARDS, CUT)
wox.check(status() == "Please pick the polygon from marquee or any polygon-shaped element before the operation",
          "no polygon picked: " .. status())
wox.check(boards() == 1, "nothing cut")

-- 3.
wox.press(BOARDS, LINE)
local section = wox.place_section_line{from = {-1, -3}, to = {6, -3}}
wox.set_window(2, section)
wox.deselect()
wox.answer_point({1, -1})
wox.answer_point({1, 2})
wox.answer_message("ok", "Please select operation targets in section.")
wox.press(BOARDS, CUT)
wox.check(boards() == 1, "nothing cut in the section")
wox.set_window(1)

-- 4.
local upright = board(0, 2, 2, pi / 2)
wox.project_event("input_finished")
local elevation = wox.place_section_line{from = {-1, -5}, to = {6, -5}, kind = "elevation"}
wox.set_window(10, elevation)
wox.set_marquee{min = {-20, 0.5}, max = {20, 3}}
wox.press(BOARDS, POLYGON)
wox.press(BOARDS, PICK)
wox.check(status() == "Worked on 1 element(s).", "the marquee is picked: " .. status())
wox.set_marquee()
wox.press(BOARDS, LEFT)
wox.select({upright})
wox.press(BOARDS, CUT)
wox.check(status() == "Cut 1 pcs", "the polygon cut: " .. status())
b = wox.box3d(upright)
near(b.zmin, 0.5, "the upright board keeps its upper part from")
near(b.zmax, 1, "the upright board's top")
near(b.xmax - b.xmin, 2, "its length")
wox.set_window(1)
wox.delete(upright)

-- 5.
wox.press(BOARDS, BOTH)
local second, third = board(1.5, 0, 2), board(3, 0, 1.5)
wox.project_event("input_finished")
wox.select({flat, third, second})
wox.hotkey(ELEMENTS, "Alt+4")
wox.check(status() == "Worked on 2 element(s).", "joined: " .. status())
wox.check(boards() == 1, "one board")
b = wox.box3d(flat)
near(b.xmin, 0, "the joined board from")
near(b.xmax, 4.5, "the joined board to")
wox.undo()
wox.check(boards() == 3, "the three again")
wox.quit()
