-- The machining palette's join-to-side dialog (Tools icon 4) as the user drives it, on a sill
-- 4 long along +x (0.1 wide, 0.2 high) and a post 0.1 x 0.1 standing on it at x = 1, sunk
-- 0.05 into it, up to z = 1.
-- A tenon 0.04 long with borders 0.02 top and bottom and 0.03 at the sides: the sill taken by
-- "Get operators/female (Alt+1)", the post selected, Alt+3 gives "Male joints 1, female
-- joints 1" in one undo step (the pieces golden). The tenon operation selected in the
-- machining list switches from the cut and join dialog to icon 4 with its values, "Edit
-- (Alt+3)" and the type popup disabled; a new length applied is one undo step that makes the
-- joint again with only the length replaced (golden). "Hidden shoe" shows the shoe items
-- instead of the tenon's.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, LIST, TOOLS, JOIN = 31236, 31240, 31241, 31242, 31247
local CTRL = 0x11
local TYPE, LENGTH, BORDER_BOT, BORDER_TOP, BORDER_SIDES, DO_NEW, STATUS = 4, 8, 10, 12, 14, 49, 50
local SHOE, TOPMOST, ANCHOR_SIDE, OPERATORS = 48, 52, 61, 58

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local SILL = wox.place_object("Woxbuilder Plank", {pos = {0, 0}, params = {iEndX = 4, iWidth = 0.1, iHeight = 0.2}})
local POST = wox.place_object("Woxbuilder Plank",
  {pos = {1, 0}, level = 0.15, params = {iEndX = 0, iEndZ = 0.85, iWidth = 0.1, iHeight = 0.1}})
wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.press(TOOLS, 4)
wox.check(h.is_open(JOIN), "icon 4 shows the join to side dialog")
local function item(id) return wox.item(JOIN, id) end
local function near(a, b) return math.abs(a - b) < 1e-9 end
local function pieces() return h.piece_lines("sill", SILL) .. h.piece_lines("post", POST) end

wox.check(item(TYPE).value == 1 and item(DO_NEW).text == "Do New (Alt+3)", "tenon and mortise, the new caption")
wox.set_value(JOIN, LENGTH, 0.04)
wox.set_value(JOIN, BORDER_TOP, 0.02)
wox.set_value(JOIN, BORDER_BOT, 0.02)
wox.set_value(JOIN, BORDER_SIDES, 0.03)
wox.select({ SILL })
wox.check(wox.hotkey(MC, "Alt+1"), "Alt+1 takes the sill")
wox.check(item(OPERATORS).text == "1 elements", "one operator: " .. item(OPERATORS).text)
wox.select({ POST })
local steps = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 joins the post")
wox.check(wox.undo_depth() == steps + 1, "one undo step")
wox.check(item(STATUS).text == "Male joints 1, female joints 1", "status: " .. item(STATUS).text)
local made = pieces()

-- The edit: the cut and join dialog shown first, the tenon operation selected in the list.
wox.set_value(JOIN, LENGTH, 0.07)
wox.press(TOOLS, 1)
local id = wox.panel_text(LIST):match('node (%d+) "Tenon&Mortise[^"]*" bold')
wox.check(id ~= nil, "the list shows the tenon operation:\n" .. wox.panel_text(LIST))
wox.select_tree(LIST, 1, { tonumber(id) })
wox.check(wox.item(TOOLS, 4).value == 1 and h.is_open(JOIN), "selecting it switches to icon 4")
wox.check(item(DO_NEW).text == "Edit (Alt+3)", "the edit caption")
wox.check(not item(TYPE).enabled, "the type is not the edit's to change")
wox.check(near(item(LENGTH).value, 0.04) and near(item(BORDER_SIDES).value, 0.03),
  "the operation's values:\n" .. wox.panel_text(JOIN))
wox.set_value(JOIN, LENGTH, 0.05)
steps = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 applies the edit")
wox.check(wox.undo_depth() == steps + 1, "the edit is one undo step")
local edited = pieces()
wox.check(edited ~= made, "the joint made again")
wox.check(wox.undo(), "undone")
wox.check(pieces() == made, "undo gives the joint back")
h.check_golden_text("op_join_to_side.txt", "== the tenon\n" .. made .. "== length 0.05\n" .. edited,
  "the joint and its edit")

-- Nothing selected in the list: the new mode; a hidden shoe shows its own items.
wox.select({})
wox.check(item(DO_NEW).text == "Do New (Alt+3)" and item(TYPE).enabled, "the new mode again")
wox.set_value(JOIN, TYPE, 3)
wox.check(item(SHOE).visible and item(TOPMOST).visible and item(ANCHOR_SIDE).visible and not item(LENGTH).visible,
  "the shoe's items instead of the tenon's")
