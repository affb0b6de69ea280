-- The cut and join dialog's edit mode on fixtures/op_cut_scarf.json (made by
-- OpCutFixture.ScenarioFixture in tests/ui/machining/: S1 and S2, the halves of a plank 4 long
-- split at x = 2 by a simple scarf (A 0.4, B 0.05, two drills 0.012 across) that maintains the
-- machinings, S1 holding the main cut operation; P, a plain plank 2 long at y 2).
-- Selecting a cut operation in the list shows icon 1 with the operation's values, the apply
-- button reads "Edit (Alt+3)", Join and the cut-type radios are disabled. A changed A applied
-- with Alt+3 is one undo step that re-makes the joint on both halves and leaves P as it was;
-- the list is made anew and the dialog is back in its new mode. Undo gives back the joint as
-- it was. Selecting both halves' operations edits the same joint once.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, LIST, TOOLS, CUT = 31236, 31240, 31241, 31242, 31244
local CTRL = 0x11
local CUT_BUTTON, JOIN_BUTTON, JOINT_TYPE, CLICK, DRAW_LINE, GAP, STATUS = 1, 2, 4, 6, 7, 8, 10
local A_EDIT, B_EDIT, DRILLS, DRILL_DIA = 16, 18, 20, 22

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.open_project("fixtures/op_cut_scarf.json")
wox.project_event("input_finished")
local g = wox.elements()
wox.check(#g == 3, "the fixture's three pieces")
local S1, S2, P = g[1], g[2], g[3]
wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)

-- The tree item with the label.
local function node(label)
  local id = wox.panel_text(LIST):match('node (%d+) "' .. label .. '" bold')
  wox.check(id ~= nil, "the list shows " .. label .. ":\n" .. wox.panel_text(LIST))
  return tonumber(id)
end
local function joint() return h.piece_lines("S1", S1) .. h.piece_lines("S2", S2) end
local function checked_icon()
  local on = {}
  for i = 1, 8 do
    if wox.item(TOOLS, i).value == 1 then on[#on + 1] = i end
  end
  return table.concat(on, ",")
end

-- A groove dialog shown first: selecting a cut operation switches to icon 1.
wox.press(TOOLS, 6)
wox.check(checked_icon() == "6", "icon 6")
wox.select({ S1, S2 })
local before, p_before = joint(), h.piece_lines("P", P)

local rows = {
  { name = "the main cut operation", items = { "Joint end" } },
  { name = "the linked cut operation", items = { "Joint begin" } },
  { name = "both", items = { "Joint begin", "Joint end" } },
}
local edited
for _, r in ipairs(rows) do
  local ids = {}
  for _, label in ipairs(r.items) do ids[#ids + 1] = node(label) end
  wox.select_tree(LIST, 1, ids)
  wox.check(checked_icon() == "1", r.name .. ": icon 1 is on")
  wox.check(h.is_open(CUT), r.name .. ": the cut and join dialog")
  wox.check(wox.item(CUT, CUT_BUTTON).text == "Edit (Alt+3)", r.name .. ": the apply caption")
  for _, id in ipairs({ JOIN_BUTTON, CLICK, DRAW_LINE }) do
    wox.check(not wox.item(CUT, id).enabled, r.name .. ": item " .. id .. " disabled in the edit mode")
  end
  for _, id in ipairs({ CUT_BUTTON, JOINT_TYPE, GAP, A_EDIT, B_EDIT, DRILLS, DRILL_DIA }) do
    wox.check(wox.item(CUT, id).enabled, r.name .. ": item " .. id .. " enabled")
  end
  wox.check(wox.item(CUT, JOINT_TYPE).value == 3 and wox.item(CUT, A_EDIT).value == 0.4 and
            wox.item(CUT, B_EDIT).value == 0.05 and wox.item(CUT, DRILLS).value == 2 and
            wox.item(CUT, DRILL_DIA).value == 0.012, r.name .. ": the operation's values:\n" .. wox.panel_text(CUT))
  -- A changed and applied with the hot key: one undo step, both halves follow, P does not.
  local steps = wox.undo_depth()
  wox.set_value(CUT, A_EDIT, 0.6)
  wox.check(wox.hotkey(MC, "Alt+3"), r.name .. ": Alt+3 applies")
  wox.check(wox.undo_depth() == steps + 1, r.name .. ": one undo step")
  wox.check(h.piece_lines("P", P) == p_before, r.name .. ": P unchanged")
  wox.check(wox.item(CUT, STATUS).text == "", r.name .. ": an edit writes no result text")
  wox.check(wox.item(CUT, CUT_BUTTON).text == "Cut (Alt+3)" and wox.item(CUT, JOIN_BUTTON).enabled,
            r.name .. ": the list made anew, the dialog is back in its new mode")
  local after = joint()
  wox.check(after ~= before, r.name .. ": the joint changed")
  if edited == nil then edited = after end
  wox.check(after == edited, r.name .. ": the same joint whichever operation was edited")
  wox.check(wox.undo(), "undone")
  wox.check(joint() == before, r.name .. ": undo gives the joint back")
  wox.check(h.piece_lines("P", P) == p_before, r.name .. ": P unchanged after undo")
end
h.check_golden_text("op_cut_edit.txt", "== before\n" .. before .. "== A 0.6\n" .. edited, "the joint before and after the edit")
