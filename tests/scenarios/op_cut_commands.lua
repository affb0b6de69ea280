-- The machining palette's cut and join dialog (Tools icon 1): its new commands, in turn on
-- planks the scenario places: A and B (4 long along +x at y 0 and 1), C (2 long at y 3) and D
-- (1.5 long at y 3.2, from x 2.5: beside C's line, not on it).
-- The last row cuts D where the user clicks on it.
-- Each row: the answers given, the command, then the status line, the message box, the
-- number of pieces and whether one undo step was added. (A change of window builds the
-- palette's dialog anew: its status line starts empty.)
-- Afterwards every step is undone in turn (the section's placing among them), each giving back
-- the model of the step before.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, CUT = 31236, 31240, 31244
local SHIFT, CTRL = 0x10, 0x11
local CUT_BUTTON, JOIN_BUTTON, JOINT_TYPE, CLICK, STATUS = 1, 2, 4, 6, 10
local SIDE, A_EDIT, B_EDIT, DRILLS, DRILL_DIA = 14, 16, 18, 20, 22

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local A = h.plank(0, 0, 4, 0)
local B = h.plank(0, 1, 4, 1)
local C = h.plank(0, 3, 2, 3)
local D = h.plank(2.5, 3.2, 4, 3.2)
wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.check(h.is_open(CUT), "the palette opens on the cut and join dialog")

-- The piece whose reference line starts at (x, y).
local function at(x, y)
  local found
  for _, g in ipairs(wox.elements()) do
    local e = wox.element(g)
    if e.part and math.abs(e.points[1][1] - x) < 1e-6 and math.abs(e.points[1][2] - y) < 1e-6 then
      wox.check(found == nil, "one piece at " .. x .. ", " .. y)
      found = g
    end
  end
  wox.check(found ~= nil, "a piece at " .. x .. ", " .. y)
  return found
end
local function newest()
  local all = wox.elements()
  return all[#all]
end
local function pieces()
  local n = 0
  for _, g in ipairs(wox.elements()) do
    if wox.element(g).part then n = n + 1 end
  end
  return n
end

local history = { h.snapshot(wox.elements()) }
local rows = {
  { name = "cancel at the first point", points = { false }, press = CUT_BUTTON,
    status = "", pieces = 4, step = false },
  { name = "cancel at the second point", points = { { 2, -0.5 }, false }, press = CUT_BUTTON,
    status = "", pieces = 4, step = false },
  { name = "a line over A and B, nothing selected: every plank is a candidate",
    points = { { 2, -0.5 }, { 2, 1.5 } }, press = CUT_BUTTON, status = "Cut 2 pcs", pieces = 6, step = true },
  { name = "a line past the selected D: nothing to cut",
    before = function()
      wox.select({ D })
      wox.answer_message("ok", "Cannot find any plank to cut")
    end,
    points = { { 1, 3.5 }, { 1, 4.5 } }, press = CUT_BUTTON, status = "Cut 2 pcs", pieces = 6, step = false,
    message = "Cannot find any plank to cut" },
  { name = "a line in a section with nothing selected",
    before = function()
      local section = wox.place_section_line{ from = { -1, -3 }, to = { 6, -3 } }
      wox.set_window(2, section)
      wox.answer_message("ok", "Please select operation targets in section.")
    end,
    points = { { 1, -1 }, { 1, 2 } }, press = CUT_BUTTON, status = "", pieces = 6, step = false,
    message = "Please select operation targets in section.",
    after = function() wox.set_window(1) end },
  { name = "a line 0.02 from A's begin: the sliver is deleted",
    points = { { 0.02, -0.5 }, { 0.02, 0.5 } }, press = CUT_BUTTON, status = "Cut 1 pcs", pieces = 6, step = true },
  { name = "the same on B with Shift held: the sliver stays",
    before = function() wox.set_key(SHIFT, true) end,
    points = { { 0.02, 0.5 }, { 0.02, 1.5 } }, press = CUT_BUTTON, status = "Cut 1 pcs", pieces = 7, step = true,
    after = function() wox.set_key(SHIFT, false) end },
  { name = "a simple scarf with two drills across C",
    before = function()
      wox.set_value(CUT, JOINT_TYPE, 3)
      wox.set_value(CUT, SIDE, 1)
      wox.set_value(CUT, A_EDIT, 0.4)
      wox.set_value(CUT, B_EDIT, 0.05)
      wox.set_value(CUT, DRILLS, 2)
      wox.set_value(CUT, DRILL_DIA, 0.012)
    end,
    points = { { 1, 2.5 }, { 1, 3.1 } }, press = CUT_BUTTON, status = "Cut 1 pcs", pieces = 8, step = true },
  { name = "Join of A's two halves", before = function() wox.select({ at(0.02, 0), at(2, 0) }) end,
    press = JOIN_BUTTON, status = "Joined 1 pcs", pieces = 7, step = true },
  { name = "Join of C's begin half and D, which do not line up",
    before = function()
      wox.select({ at(0, 3), D })
      wox.answer_message("ok", "Cannot find any plank to join from targets.")
    end,
    press = JOIN_BUTTON, status = "Joined 1 pcs", pieces = 7, step = false,
    message = "Cannot find any plank to join from targets." },
  { name = "a click on D (cut type Click): the piece under the click is cut there",
    before = function()
      wox.set_value(CUT, JOINT_TYPE, 1)
      wox.press(CUT, CLICK)
      local b = wox.box3d(D)
      wox.answer_point({ 3, (b.ymin + b.ymax) / 2, b.zmax }, { element = D, prompt = "Click to cutting place" })
    end,
    press = CUT_BUTTON, status = "Cut 1 pcs", pieces = 8, step = true,
    after = function() wox.check(newest() == at(3, 3.2), "D's new half starts at the click") end },
}

local scarf
for _, r in ipairs(rows) do
  local first = wox.undo_depth()
  if r.before then r.before() end
  for _, p in ipairs(r.points or {}) do wox.answer_point(p) end
  local boxes, steps = #wox.message_boxes(), wox.undo_depth()
  local model = h.snapshot(wox.elements())
  local waits = wox.wait_cursor()
  wox.press(CUT, r.press)
  local waited, shown_now = wox.wait_cursor()
  wox.check(not shown_now, r.name .. ": the cursor restored")
  if r.step then wox.check(waited > waits, r.name .. ": the wait cursor while it ran") end
  local shown = wox.message_boxes()
  wox.check(wox.item(CUT, STATUS).text == r.status, r.name .. ": the status line " .. wox.item(CUT, STATUS).text)
  wox.check(pieces() == r.pieces, r.name .. ": pieces " .. pieces())
  wox.check(wox.undo_depth() == steps + (r.step and 1 or 0), r.name .. ": undo steps " .. wox.undo_depth())
  if not r.step then
    wox.check(h.same(h.snapshot(wox.elements()), model), r.name .. ": nothing changed")
  end
  if r.message then
    wox.check(#shown == boxes + 1 and shown[#shown].text == r.message, r.name .. ": the message box")
  else
    wox.check(#shown == boxes, r.name .. ": no message box")
  end
  if r.after then r.after() end
  -- Placing the section is a step of its own.
  for _ = first + 1, wox.undo_depth() do history[#history + 1] = h.snapshot(wox.elements()) end
  if r.name:find("scarf", 1, true) then
    scarf = h.piece_lines("C begin half", at(0, 3)) .. h.piece_lines("C end half", newest())
  end
  wox.deselect()
end
-- The cut and the join that found nothing ended their commands with "nothing done", which the
-- log notes.
local log = wox.report()
wox.check(#log == 2 and log[2]:find("ERROR: ACAPI_CallUndoableCommand() returned 2, operation aborted", 1, true) == 1 and log[1]:find("ERROR: ACAPI_CallUndoableCommand() returned 2, operation aborted", 1, true) == 1,
          "the log:\n" .. table.concat(log, "\n"))
h.check_golden_text("op_cut_scarf.txt", scarf, "the scarf's machinings and operation records")

-- Every step undone in turn.
for i = #history - 1, 1, -1 do
  wox.check(wox.undo(), "undone")
  wox.check(h.same(h.snapshot(wox.elements()), history[i]), "undo gives back the model of the step before")
end
wox.check(A ~= nil and B ~= nil and C ~= nil, "the planks placed")
