-- The machining palette's groove dialog (Tools icon 6) as the user drives it, on a sill 4
-- long along +x (0.1 wide, 0.2 high) and a post 0.1 x 0.1 standing on it at x = 1, sunk 0.05
-- into it, up to z = 1.
-- The dialog opens with "Maintain machinings in related planks" on, "Automatic" and "Normal",
-- and its oversizes follow the dimensioning radios and "R:" as a table. The post taken by
-- "Get operators/female (Alt+1)", the sill selected, oversizes top and bottom -0.02: Alt+3 is
-- one undo step that lets a groove 0.02 deep into the sill's top and cuts the post there
-- ("Male joints 1, female joints 1"); both hold the groove operation (golden).
-- Selecting the groove operation in the machining list switches from the lap dialog to icon
-- 6 with its values and "Edit (Alt+3)"; a forced depth applied is one undo step that changes
-- only the depth of the operation's record (golden); undo gives the joint back.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, MC, LIST, TOOLS, GRO = 31236, 31240, 31241, 31242, 31249
local CTRL = 0x11
local TARGETS, SELECT, OPERATORS, BY_OVERSIZE, ENDS, TOP, BOTTOM, LEFT, R, RIGHT, SEARCH =
  2, 4, 5, 9, 11, 13, 15, 17, 18, 19, 20
local FORCED, WIDTH, HEIGHT, DEPTH, SURFACE, GROOVE_TYPE, MAINTAIN, DO_NEW, STATUS = 21, 23, 25, 27, 35, 37, 38, 39, 41

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local function piece(x, y, z, params)
  return wox.place_object("Woxbuilder Plank", {pos = {x, y}, level = z, params = params})
end
local sill = piece(0, 0, 0, {iEndX = 4, iWidth = 0.1, iHeight = 0.2})
local post = piece(1, 0, 0.15, {iEndX = 0, iEndZ = 0.85, iWidth = 0.1, iHeight = 0.1})
wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.press(TOOLS, 6)
wox.check(h.is_open(GRO), "icon 6 shows the groove dialog")
local function item(id) return wox.item(GRO, id) end
local function near(a, b) return math.abs(a - b) < 1e-9 end
-- Both pieces: the post's reference line (begin and end heights over its level) and each
-- piece's machinings and data.
local function joint()
  local p = wox.params(post)
  return string.format("post z %.12g %.12g over %.12g\n", p.iBegZ, p.iEndZ, wox.element(post).level) ..
    h.piece_lines("sill", sill) .. h.piece_lines("post", post)
end

-- The first look.
wox.check(item(MAINTAIN).value == 1, "maintain on")
wox.check(item(SURFACE).value == 1 and item(SURFACE).count == 7, "target surface: Automatic of seven")
wox.check(item(GROOVE_TYPE).value == 1 and item(GROOVE_TYPE).count == 4, "groove type: Normal of four")
wox.check(item(DO_NEW).text == "Do New (Alt+3)", "the apply caption")
wox.check(item(OPERATORS).text == "Not selected - searching all Wox planks intersecting targets" and
  not item(SELECT).enabled, "no operators yet: " .. item(OPERATORS).text)

-- The enabling of the oversizes: the radio, R, then whether each item takes input.
local items = { ENDS, TOP, BOTTOM, LEFT, R, RIGHT, SEARCH, WIDTH, HEIGHT, DEPTH }
local rows = {
  { radio = BY_OVERSIZE, r = false, enabled = { true, true, true, true, true, false, true, false, false, true } },
  { radio = BY_OVERSIZE, r = true, enabled = { true, true, true, true, true, true, true, false, false, true } },
  { radio = FORCED, r = true, enabled = { true, false, false, false, false, false, false, true, true, true } },
  { radio = FORCED, r = false, enabled = { true, false, false, false, false, false, false, true, true, true } },
}
for _, row in ipairs(rows) do
  wox.press(GRO, BY_OVERSIZE)
  wox.set_value(GRO, R, row.r)
  wox.press(GRO, row.radio)
  for k, id in ipairs(items) do
    wox.check(item(id).enabled == row.enabled[k],
      "radio " .. row.radio .. ", R " .. tostring(row.r) .. ": item " .. id .. " enabled " .. tostring(row.enabled[k]))
  end
end
-- With R off the right oversize shows the left one.
wox.press(GRO, BY_OVERSIZE)
wox.set_value(GRO, LEFT, 0.004)
wox.check(near(item(RIGHT).value, 0.004), "R off: the right follows the left")
wox.set_value(GRO, LEFT, 0)

-- The joint.
wox.set_value(GRO, TOP, -0.02)
wox.set_value(GRO, BOTTOM, -0.02)
wox.select({ post })
wox.check(wox.hotkey(MC, "Alt+1"), "Alt+1 takes the operators")
wox.check(item(OPERATORS).text == "1 elements" and item(SELECT).enabled, "one operator")
wox.select({ sill })
local before = joint()
local steps = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 runs the groove joint")
wox.check(wox.undo_depth() == steps + 1, "one undo step")
wox.check(item(STATUS).text == "Male joints 1, female joints 1", "status: " .. item(STATUS).text)
wox.check(item(TARGETS).text == "ArchiCAD selection(1 elements)", "targets line: " .. item(TARGETS).text)
local grooves = h.stored_of(sill, 301)
wox.check(#grooves == 1 and near(grooves[1][6], 0.02) and near(grooves[1][5], 0.1), "a groove 0.02 deep in the sill")
local made = joint()

-- The edit: the lap dialog shown first, the groove operation selected in the list.
wox.press(TOOLS, 7)
local id = wox.panel_text(LIST):match('node (%d+) "Groove[^"]*" bold')
wox.check(id ~= nil, "the list shows the groove operation:\n" .. wox.panel_text(LIST))
wox.select_tree(LIST, 1, { tonumber(id) })
wox.check(wox.item(TOOLS, 6).value == 1 and h.is_open(GRO), "selecting it switches to icon 6")
wox.check(item(DO_NEW).text == "Edit (Alt+3)", "the edit caption")
wox.check(item(BY_OVERSIZE).value == 1 and near(item(TOP).value, -0.02) and near(item(BOTTOM).value, -0.02) and
  item(MAINTAIN).value == 1 and item(DEPTH).value == 0, "the operation's values:\n" .. wox.panel_text(GRO))
wox.check(item(ENDS).enabled, "the ends in the edit mode too")
wox.set_value(GRO, DEPTH, 0.01)
steps = wox.undo_depth()
wox.check(wox.hotkey(MC, "Alt+3"), "Alt+3 applies the edit")
wox.check(wox.undo_depth() == steps + 1, "the edit is one undo step")
wox.check(item(STATUS).text == "", "an edit writes no result text")
wox.check(item(DO_NEW).text == "Do New (Alt+3)", "the list made anew, the dialog back in its new mode")
local edited = joint()
wox.check(edited ~= made, "the operation changed")
wox.check(wox.undo(), "undone")
wox.check(joint() == made, "undo gives the joint back")
wox.check(wox.undo(), "the joint undone")
wox.check(joint() == before, "undo gives the pieces back")
h.check_golden_text("op_groove_dialog.txt", "== the joint\n" .. made .. "== forced depth 0.01\n" .. edited,
  "the groove joint and its edit")
