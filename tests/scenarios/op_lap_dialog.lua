-- The machining palette's lap joint dialog (Tools icon 7) as the user drives it, on two
-- planks 2 long, 0.1 wide and 0.2 high at level 0 crossing at (1, 0): X along +x from the
-- origin, Y along +y from (1, -1).
-- Nothing selected: "Please select targets with ArchiCAD selection tool" and no undo step.
-- Both selected, no operators: one undo step lapping the two with each other, "Worked on 2
-- element(s).", the laps golden. The lap operation selected in the machining list switches
-- from the groove dialog to icon 7 with its values and "Edit (Alt+3)"; only C changed and
-- applied is one undo step that makes the laps again with C replaced (golden). "Get
-- operators/female (Alt+1)" with nothing selected empties the list: "Select" disabled,
-- "Select operators.".

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, LIST, TOOLS, LAP = 31236, 31240, 31241, 31242, 31245
local CTRL = 0x11
local A, B, C, D, E, SIDE, MAINTAIN, DO_NEW, STATUS, NO_ADJUSTING = 3, 5, 7, 9, 11, 13, 14, 15, 16, 19
local SELECT, OPERATORS = 24, 25

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local function piece(x, y, angle)
  return wox.place_object("Woxbuilder Plank",
    {pos = {x, y}, angle = angle, params = {iEndX = 2, iWidth = 0.1, iHeight = 0.2}})
end
local X = piece(0, 0, 0)
local Y = piece(1, -1, math.pi / 2)
wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.press(TOOLS, 7)
wox.check(h.is_open(LAP), "icon 7 shows the lap joint dialog")
local function item(id) return wox.item(LAP, id) end
local function near(a, b) return math.abs(a - b) < 1e-9 end
local function laps() return h.piece_lines("X", X) .. h.piece_lines("Y", Y) end

wox.check(item(SIDE).value == 1 and item(MAINTAIN).value == 1 and item(NO_ADJUSTING).value == 1,
  "the first look: Top, maintain on, no adjusting")
wox.check(item(DO_NEW).text == "Do New (Alt+3)", "the apply caption")

-- Nothing selected.
local before = laps()
local steps = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 with nothing selected")
wox.check(wox.undo_depth() == steps, "no undo step")
wox.check(laps() == before, "nothing changed")

-- Both selected: lapped with each other, A 0.01 lower, B 0.005 wider.
wox.set_value(LAP, A, 0.01)
wox.set_value(LAP, B, 0.005)
wox.select({ X, Y })
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 laps the selected planks")
wox.check(wox.undo_depth() == steps + 1, "one undo step")
wox.check(item(STATUS).text == "Worked on 2 element(s).", "status: " .. item(STATUS).text)
wox.check(#h.stored_of(X, 301) == 1 and #h.stored_of(Y, 301) == 1, "a lap groove in each")
local made = laps()

-- The edit: the groove dialog shown first, the lap operation selected in the list.
wox.set_value(LAP, C, 0.03)
wox.press(TOOLS, 6)
local id = wox.panel_text(LIST):match('node (%d+) "Lap[^"]*" bold')
wox.check(id ~= nil, "the list shows a lap operation:\n" .. wox.panel_text(LIST))
wox.select_tree(LIST, 1, { tonumber(id) })
wox.check(wox.item(TOOLS, 7).value == 1 and h.is_open(LAP), "selecting it switches to icon 7")
wox.check(item(DO_NEW).text == "Edit (Alt+3)", "the edit caption")
wox.check(near(item(A).value, 0.01) and near(item(B).value, 0.005) and item(C).value == 0 and item(D).value == 0 and
  item(E).value == 0 and item(SIDE).value == 1, "the operation's values:\n" .. wox.panel_text(LAP))
wox.set_value(LAP, C, 0.02)
steps = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 applies the edit")
wox.check(wox.undo_depth() == steps + 1, "the edit is one undo step")
wox.check(item(STATUS).text == "", "an edit writes no result text")
local edited = laps()
wox.check(edited ~= made, "the laps made again")
wox.check(wox.undo(), "undone")
wox.check(laps() == made, "undo gives the laps back")
h.check_golden_text("op_lap_dialog.txt", "== the laps\n" .. made .. "== C 0.02\n" .. edited, "the laps and their edit")

-- Operators picked with nothing selected: the list emptied.
wox.select({ Y })
wox.check(wox.hotkey(MC, "Alt+1"), "Alt+1 takes the operators")
wox.check(item(OPERATORS).text == "1 elements" and item(SELECT).enabled, "one operator")
wox.select({})
wox.check(wox.hotkey(MC, "Alt+1"), "Alt+1 with nothing selected")
wox.check(item(OPERATORS).text == "Select operators." and not item(SELECT).enabled, "the list emptied")
