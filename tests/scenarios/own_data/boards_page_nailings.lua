-- "Nailings for selection..." of the boards page on the wall of fixtures/nailing_wall.json (made
-- by NailingScenarioFixture.ScenarioFixture in tests/boards/NailingRunTest.cpp; see
-- fixtures/README.md): studs and plates 0.045 wide in the core (x 0..0.045, 0.5775..0.6225,
-- 1.155..1.2; plates at the bottom and the top), one board 1.2 x 2.7 on the boarding layer, and
-- battens 0.07 wide over the studs on a layer beyond it. No configuration file: no "WENA" yet.
-- 1. The board, the battens (left to right) and the studs selected: the dialog shows the counts
--    (one board, eight framing planks), the defaults (board and plank nailing unchecked,
--    "Remove existing ..." checked, the lengths of the record's defaults) and one row per
--    element layer of the planks, both named by their element type "BW", none selected.
--    Cancel: nothing changes, no undo step.
-- 2. OK after checking "Board nailings" (18) and "Plank nailings" (19) and clicking row 1 alone
--    (the battens' layer: its planks come first in the job, and the rows of one name keep that
--    order): one undo step; the board's nail lines, worked out by hand as in nailing_cnc.lua
--    with the default spacings (edges 0.1, middle 0.2): edge rows half the 0.045 strip
--    (0.0225) inside the board's edges, starting mindist_board (0.01) in where two meet; end
--    studs' rows 2.635 long, ceil(2.635 / 0.1) = 27 gaps, (2.635 - 0.0001) / 27 = 0.097589;
--    plates' rows 1.135 long, 12 gaps, 1.1349 / 12 = 0.094575; the middle stud's row from
--    maxdist_board (0.025) to 2.675, 14 gaps of 0.2 refitted, 2.6499 / 14 = 0.189279; flags 7,
--    heads on side 4. Each batten (a target) gets its row along its middle (y 0.035 on its
--    face, flags 7, side 1); the studs and plates (not targets) get none.
-- 3. Undo takes the nails back.
-- 4. The host quits: WENA holds 376 bytes, the first 8 zero, the defaults, the target text
--    "1BW", bytes 336 to 338 set, and the two margins without dialog items at their defaults.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, ELEMENTS, BOARDS = 31235, 31236, 31215, 31226
local STATUS, NAILINGS = 16, 18
local NAIL = 307
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")
local fixtures = h.dir .. "fixtures/"
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"
local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end
os.remove(CFG)
write(dir .. "/WoxbuilderElements_custom.xml", h.read_file(fixtures .. "nailing_elements.xml"))
wox.open_project("../fixtures/nailing_wall.json")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(LAUNCHER, 3)
wox.press(ELEMENTS, 5)
wox.check(h.is_open(BOARDS), "the boards page is open")

local board, battens, studs = nil, {}, {}
for _, g in ipairs(wox.elements()) do
  local e, p = wox.element(g), wox.params(g)
  if e.part == "Woxbuilder Board" and p.iMatId == "G27" then board = g
  elseif e.part == "Woxbuilder Plank" and p.iMatId == "BAT" then battens[#battens + 1] = g
  elseif e.part == "Woxbuilder Plank" and p.iMatId == "STUD" then studs[#studs + 1] = g end
end
wox.check(board ~= nil and #battens == 3 and #studs == 5, "the wall's pieces")
local function place(g)
  local e = wox.element(g)
  return string.format("%09.4f %09.4f %09.4f", e.points[1][1], e.points[1][2], e.level)
end
table.sort(battens, function(a, b) return place(a) < place(b) end)
local selection = {board}
for _, g in ipairs(battens) do selection[#selection + 1] = g end
for _, g in ipairs(studs) do selection[#selection + 1] = g end

-- 1.
wox.select(selection)
local steps = wox.undo_depth()
local COUNTS = "Target boards:\t1 pcs\r\nFraming planks:\t8 pcs\r\nNailing lines:\t0 pcs\r\n" ..
               "Fills marking excluded areas:\t0 pcs"
local defaults = {[5] = 0.2, [7] = 0.2, [9] = 0.1, [11] = 0.01, [13] = 0.025, [15] = 0.01, [17] = 0.025,
                  [21] = 0.05, [23] = 0.2, [28] = 0, [30] = 0}
wox.answer_dialog(function(d)
  wox.check(wox.item(d, 3).text == COUNTS, "the counts: " .. wox.item(d, 3).text)
  wox.check(wox.item(d, 18).value == 0 and wox.item(d, 19).value == 0 and wox.item(d, 26).value == 1,
    "the default check boxes")
  for id, v in pairs(defaults) do
    wox.check(math.abs(wox.item(d, id).value - v) < 1e-12, "edit " .. id .. ": " .. wox.item(d, id).value)
  end
  local rows = wox.item(d, 25)
  wox.check(rows.count == 2 and #rows.selected == 0, "two rows, none selected")
  wox.check(wox.panel_text(d):find('row 1 | "BW"\n    row 2 | "BW"', 1, true) ~= nil, "both named BW")
  wox.press(d, 2)
end, "Board nailings")
wox.press(BOARDS, NAILINGS)
wox.check(wox.undo_depth() == steps, "Cancel: no undo step")
wox.check(#h.stored_of(board, NAIL) == 0, "Cancel: no nails")

-- 2.
wox.answer_dialog(function(d)
  wox.press(d, 18)
  wox.press(d, 19)
  wox.click_row(d, 25, 1)
  wox.check(table.concat(wox.item(d, 25).selected, ",") == "1", "row 1 alone")
  wox.press(d, 1)
end, "Board nailings")
wox.press(BOARDS, NAILINGS)
wox.check(wox.undo_depth() == steps + 1, "one undo step")
local want = {
  {NAIL, 0.0225, 0.0325, 0.0225, 2.6675, 2.6349 / 27, 7, 4},
  {NAIL, 0.0325, 0.0225, 1.1675, 0.0225, 1.1349 / 12, 7, 4},
  {NAIL, 0.0325, 2.6775, 1.1675, 2.6775, 1.1349 / 12, 7, 4},
  {NAIL, 0.6, 0.025, 0.6, 2.675, 2.6499 / 14, 7, 4},
  {NAIL, 1.1775, 0.0325, 1.1775, 2.6675, 2.6349 / 27, 7, 4},
}
local got = h.stored_of(board, NAIL)
table.sort(got, function(a, b) return a[2] < b[2] or (a[2] == b[2] and a[3] < b[3]) end)
wox.check(#got == #want, "the board's rows: " .. #got)
for i, w in ipairs(want) do
  for k = 1, 8 do
    local tol = k == 6 and 1e-5 or 1e-4
    wox.check(got[i] ~= nil and math.abs(got[i][k] - w[k]) < tol,
      string.format("board row %d column %d: %s, %s wanted", i, k, got[i] and tostring(got[i][k]) or "-", w[k]))
  end
end
for i, g in ipairs(battens) do
  local r = h.stored_of(g, NAIL)
  wox.check(#r >= 1, "batten " .. i .. " is nailed")
  for _, row in ipairs(r) do
    wox.check(math.abs(row[3] - 0.035) < 1e-9 and math.abs(row[5] - 0.035) < 1e-9 and row[7] == 7 and row[8] == 1,
      "batten " .. i .. ": a row along its middle, managed, side 1")
  end
end
for i, g in ipairs(studs) do
  wox.check(#h.stored_of(g, NAIL) == 0, "framing plank " .. i .. " keeps no nail")
end

-- 3.
wox.undo()
wox.check(#h.stored_of(board, NAIL) == 0 and #h.stored_of(battens[1], NAIL) == 0, "undo takes the nails back")

-- 4.
wox.quit()
local f = assert(io.open(CFG, "rb"))
local bytes = f:read("*a")
f:close()
local at = bytes:find("WENA", 1, true)
wox.check(at ~= nil, "the configuration file holds WENA")
local b1, b2 = bytes:byte(at + 4, at + 5)
wox.check(b1 + 256 * b2 == 376, "376 bytes")
local hex = bytes:sub(at + 24, at + 24 + 375):gsub(".", function(c) return string.format("%02x", c:byte()) end)
local D01, D02, D001, D0025, D005, D002 = "9a9999999999b93f", "9a9999999999c93f", "7b14ae47e17a843f",
  "9a9999999999993f", "9a9999999999a93f", "7b14ae47e17a943f"
local expected = string.rep("00", 8) .. D01 .. D02 .. D02 .. D001 .. D0025 .. D001 .. D0025 .. D005 .. D02 ..
  "314257" .. string.rep("00", 256 - 3) .. "010101" .. string.rep("00", 5) .. string.rep("00", 16) .. D002 .. D005
wox.check(#expected == 752, "the expected record is 376 bytes")
wox.check(hex == expected, "WENA:\n" .. hex .. "\nwanted\n" .. expected)
