-- Edits in the Manual edit section of the machining palette as the user makes them. Each
-- case places two planks 4 m long (0.045 wide, 0.195 high), P and Q, each with one machining,
-- selects both, selects their machinings in the list (the raw dialog loads P's), touches some
-- items and presses "Edit" (one undo step). The machinings of P and Q afterwards (code and
-- par1 to par15, then the text) are compared with golden/manual_edit_edits.txt, whose values
-- were written by hand from these rules:
-- - only the touched values change, in every selected machining; the others stay as stored;
-- - a check box standing for a bit changes only that bit in every machining (the marking's
--   "Line" box is inverted: unchecking sets bit 2 of par10; the nail line's and nail group's
--   "Both sides" box bit 0 of par6 and par9, their "Woxbuilder manages" bit 1 untouched);
-- - the joint type writes the loaded par7 with new low three bits into every joint ending;
-- - the tenon length of an older-form tenon to side (par12 bit 0 clear: length par3 + par6,
--   width par4 + par7, no rotation) brings the tenon into the current form first (par3 the
--   length, par4 the width, par6 the rotation 0, par7 0, par12 1) and then writes the length;
--   a tenon already in the current form gets the length only;
-- - a reinforcement preset writes what it sets (the shipped "Steel plate 8x100": Y-Pos 0,
--   width 0.1, height 0.2, thickness 0.008, inside, the material "Metal*", which is the
--   project's material 9 "Metal - Steel") and its id as the text, disabling the height, the
--   thickness and "Inside the plank"; "Custom" again writes an empty text and nothing else;
-- - "Material:" unchecked writes par9 0.
-- Last, on fixtures/mc_palette.json: "Edit" with nothing touched on plank A's groove, made by
-- the groove operation of post PA, changes no value but stops the operation following: the
-- post dragged 0.05 along A leaves the groove where it was; undone, the same drag takes the
-- groove along.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local LAUNCHER, MC, LIST = 31236, 31240, 31241
local GROOVE, MARKING, TENON_SIDE, REINFORCE, JOINT, NAIL_GROUP, NAIL_LINE = 31264, 31266, 31267, 31269, 31272,
  31274, 31275
local CTRL = 0x11
local EDIT = 1

-- A first look: no configuration left by an earlier run.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()

local function open_palette()
  if h.is_open(MC) then return end
  if not h.is_open(31235) then wox.invoke_menu() end
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.check(h.is_open(MC), "Ctrl-click on the plank item opens the machining palette")
end

-- One machining as a table parameter row, the zero row after it.
local function rows(row)
  local flat = {}
  for k = 1, 16 do flat[k] = row[k] or 0 end
  for k = 17, 32 do flat[k] = 0 end
  return flat
end

-- The list shows the pieces in the order of their GUIDs' bytes (the first three fields
-- lie little-endian).
local function list_key(guid)
  local x = guid:gsub("-", "")
  return x:sub(7, 8) .. x:sub(5, 6) .. x:sub(3, 4) .. x:sub(1, 2) .. x:sub(11, 12) .. x:sub(9, 10) .. x:sub(15, 16)
    .. x:sub(13, 14) .. x:sub(17)
end

-- Two planks, P listed first, with their machinings.
local y = 0
local function planks(p_row, q_row, texts)
  local made = {}
  for i = 1, 2 do
    y = y + 1
    made[i] = wox.place_object("Woxbuilder Plank",
      {pos = {0, y}, angle = 0, params = {iEndX = 4, iWidth = 0.045, iHeight = 0.195}})
  end
  table.sort(made, function(a, b) return list_key(a) < list_key(b) end)
  wox.set_params(made[1], {iMc = rows(p_row), iMcStr = {texts[1] or "", ""}})
  wox.set_params(made[2], {iMc = rows(q_row), iMcStr = {texts[2] or "", ""}})
  wox.project_event("input_finished")
  return made[1], made[2]
end

-- The list's machinings (not the operations, which are bold) whose line starts with the text.
local function pick(prefix)
  local ids = {}
  for id, label, rest in wox.panel_text(LIST):gmatch('node (%d+) "(.-)"([^\n]*)') do
    if label:sub(1, #prefix) == prefix and not rest:find("bold", 1, true) then ids[#ids + 1] = tonumber(id) end
  end
  wox.check(#ids > 0, "the list shows " .. prefix .. ":\n" .. wox.panel_text(LIST))
  wox.select_tree(LIST, 1, ids)
end

-- A piece's machinings as lines "NAME code par1 .. par15 "text"".
local function dump(name, guid)
  local out, texts = {}, wox.params(guid).iMcStr
  for i, row in ipairs(h.stored(guid)) do
    local v = {}
    for k = 1, 16 do v[k] = string.format("%.12g", row[k] + 0) end  -- (-0 + 0 is 0)
    out[#out + 1] = name .. " " .. table.concat(v, " ") .. " " .. string.format("%q", texts[i] or "") .. "\n"
  end
  return table.concat(out)
end

local golden = {}
-- Places P and Q, selects them and their machinings, lets `touch` play the user on the
-- loaded dialog and presses "Edit".
local function edit(name, dialog, p_row, q_row, prefix, touch, texts)
  local P, Q = planks(p_row, q_row, texts or {})
  wox.select({P, Q})
  pick(prefix)
  wox.check(wox.item(dialog, EDIT).text == "Edit", name .. ": the dialog edits")
  touch(dialog)
  local steps = wox.undo_depth()
  wox.press(dialog, EDIT)
  wox.check(wox.undo_depth() == steps + 1, name .. ": one undo step")
  golden[#golden + 1] = "== " .. name .. "\n" .. dump("P", P) .. dump("Q", Q)
  return P, Q
end

open_palette()

edit("two grooves, depth only", GROOVE,
  {301, 0.5, 0.01, 1.5, 0.03, 0.02, 0.03, 0, 1, 0, 0, 1},
  {301, 1, 0, 2, 0, 0.03, 0.04, 0, 2},
  "Groove", function(d) wox.set_value(d, 12, 0.025) end)

edit("the marking's Line box", MARKING,
  {303, 1, 0, 2, 0, 2, 2, 0, 1, 0, 1},
  {303, 1, 0, 3, 0, 1, 3, 0, 1, 0, 8},
  "Marking", function(d)
    wox.check(wox.item(d, 22).value == 1, "the line is drawn: Line checked")
    wox.press(d, 22)
  end, {"A", "B"})

edit("nail lines, one managed, one by hand, Both sides only", NAIL_LINE,
  {307, 0.1, 0.1, 0.5, 0.1, 0.05, 2, 2},
  {307, 0.2, 0.08, 0.6, 0.08, 0.1, 0, 2},
  "Nail line", function(d) wox.press(d, 15) end)

edit("nail groups, one managed, one by hand, Both sides only", NAIL_GROUP,
  {306, 0.1, 0.05, 2, 3, 0, 90, 0.05, 0.05, 2, 2},
  {306, 0.2, 0.06, 1, 2, 0, 90, 0.05, 0.05, 0, 2},
  "Nail group", function(d) wox.press(d, 21) end)

edit("the joint type of two joint endings", JOINT,
  {113, 1, 0, 0.5, 0.05, 0.012, 2, 8 + 2},
  {113, 2, 0, 0.4, 0.04, 0.012, 2, 16 + 1},
  "Joint", function(d)
    wox.check(math.abs(wox.item(d, 6).value - 0.5) < 1e-9, "P's joint ending is loaded")
    wox.set_value(d, 11, 1)
  end)

edit("the length of an older-form tenon to side", TENON_SIDE,
  {400, 1, 0.05, 0.04, 0.08, 0.1, 0.01, 0.02, 0.0225, 2, 1, 0, 0},
  {400, 2, 0.05, 0.05, 0.1, 0.1, 30, 0, 0.0225, 2, 1, 0, 1},
  "Joint to side", function(d)
    wox.check(math.abs(wox.item(d, 8).value - 1) < 1e-9, "P's tenon is loaded")
    wox.check(math.abs(wox.item(d, 12).value - 0.05) < 1e-9, "the older form's length shows par3 + par6")
    wox.set_value(d, 12, 0.06)
  end)

local P, Q = edit("a reinforcement preset with height and thickness", REINFORCE,
  {304, 1, 0.05, 0.5, 0.2, 0.01, 2, 1},
  {304, 2, 0.06, 0.4, 0.25, 0.012, 2, 0},
  "Reinforcement", function(d)
    wox.check(math.abs(wox.item(d, 6).value - 1) < 1e-9, "P's reinforcement is loaded")
    wox.check(wox.item(d, 4).value == 1, "a text matching no preset shows Custom")
    wox.set_value(d, 4, 2)
    for _, i in ipairs({12, 14, 15}) do
      wox.check(not wox.item(d, i).enabled, "item " .. i .. " is the preset's: disabled")
    end
    for _, i in ipairs({6, 8, 10, 18, 20}) do
      wox.check(wox.item(d, i).enabled, "item " .. i .. " stays enabled")
    end
  end, {"unknown", "unknown"})
wox.select({P, Q})
pick("Reinforcement")
wox.check(wox.item(REINFORCE, 4).value == 2, "the preset is shown")
wox.set_value(REINFORCE, 4, 1)
wox.check(wox.item(REINFORCE, 12).enabled and wox.item(REINFORCE, 14).enabled, "Custom enables the edits")
wox.press(REINFORCE, EDIT)
golden[#golden + 1] = "== Custom again\n" .. dump("P", P) .. dump("Q", Q)

edit("Material: unchecked", REINFORCE,
  {304, 1, 0.05, 0.5, 0.2, 0.01, 2, 1, 0, 3},
  {304, 2, 0.05, 0.5, 0.2, 0.01, 2, 1, 0, 5, 0, 1},
  "Reinforcement", function(d)
    wox.press(d, 19)
    wox.check(not wox.item(d, 20).enabled, "the chooser follows the box")
  end)

-- "Edit" with nothing touched on a groove an operation made.
wox.close_panel(MC)
wox.open_project("fixtures/mc_palette.json")
wox.project_event("input_finished")
local g = wox.elements()
local A, PA = g[1], g[3]
local function grooves() return h.stored_of(A, 301) end
local made = grooves()
wox.check(#made == 1, "A holds the groove of PA's operation")
local function drag_post(what)
  wox.move(PA, 0.05, 0)
  golden[#golden + 1] = "== " .. what .. "\n" .. dump("A", A)
end
open_palette()
wox.select({A})
pick("Groove top 1.000")
local steps = wox.undo_depth()
wox.press(GROOVE, EDIT)
wox.check(wox.undo_depth() == steps + 1, "one undo step")
h.same_rows("the groove after an Edit with nothing touched", grooves(), made)
golden[#golden + 1] = "== Edit with nothing touched\n" .. dump("A", A)
drag_post("the post dragged after the edit")
wox.check(wox.undo() and wox.undo(), "the drag and the edit undone")
drag_post("the post dragged without the edit")

h.check_golden_text("manual_edit_edits.txt", table.concat(golden, "\n"), "the edited machinings")
