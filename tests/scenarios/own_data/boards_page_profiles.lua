-- The boards page's profiles on an elements file of the data folder's own: two panelings (P-1,
-- one panel 0.1 in a period of 0.1; P-2, two panels 0.05 wide) and "boardexploded" setting
-- iElemLocked to 1.
-- 1. P-2 chosen in the pop-up with nothing selected: entry 3, the pop-up back at "Select...".
-- 2. To fill etc. at (5, 5), the cursor passing (1, 1): the profile as rubber lines at the
--    cursor, then eight elements in two groups (the hotspots in the first), entry 72 with 8.
-- 3. Pick profile of that drawing: entry 72 with 8, the same two panels (x1/x2 0/0.05 and
--    0.05/0.1, height 0.100).
-- 4. A panel drawn by the user with an arc edge (a quarter circle): chorded at 10 degrees, nine
--    chords, in the profile picked.
-- 5. Set shape (Alt+6) on a board, Pick profile of the board with Shift: the paneling P-2
--    written to the log window.
-- 6. Nailings with only a line and a fill selected: entry 52, no dialog.
-- 7. Explode of the paneled board: its planks in the model, grouped, the board locked by
--    "boardexploded", group suspension left on; one undo takes it back.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, ELEMENTS, BOARDS = 31235, 31236, 31215, 31226
local TO_FILL, PICK_PROFILE, SET_SHAPE, PANELINGS, STATUS, NAILINGS, EXPLODE = 12, 13, 14, 15, 16, 18, 19
local pi = math.pi

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local function panel(id, x1, x2)
  return string.format([[<panel id="%s" thickness="0.0200" height="%.4f" x1="%.4f" x2="%.4f" y1="0" y2="0.02">
    <profile><point xym="%.4f 0 15"/><point xym="%.4f 0 15"/><point xym="%.4f 0.02 15"/><point xym="%.4f 0.02 -1"/></profile>
  </panel>]], id, x2 - x1, x1, x2, x1, x2, x2, x1)
end
local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
f:write([[<woxbuilder><elem><panelings>
<paneling id="P-1" name="One panel" thickness="0.0200" height="0.1000" rot="90.0">]] .. panel("A", 0, 0.1) .. [[</paneling>
<paneling id="P-2" name="Two panels" thickness="0.0200" height="0.1000" rot="90.0">]] .. panel("A", 0, 0.05) ..
  panel("B", 0.05, 0.1) .. [[</paneling>
</panelings><settings><boardexploded><objparam name="iElemLocked">1</objparam></boardexploded></settings>
</elem></woxbuilder>]])
f:close()

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(LAUNCHER, 3)
wox.press(ELEMENTS, 5)
local function status() return wox.item(BOARDS, STATUS).text end
local function new_since(before)
  local seen, r = {}, {}
  for _, g in ipairs(before) do seen[g] = true end
  for _, g in ipairs(wox.elements()) do if not seen[g] then r[#r + 1] = g end end
  return r
end
local function attr(text, name) return text:match(name .. '="([^"]*)"') end

-- 1.
wox.check(wox.item(BOARDS, PANELINGS).count == 3, "Select... and the two panelings")
wox.check(not wox.item(BOARDS, TO_FILL).enabled, "no profile yet")
wox.set_value(BOARDS, PANELINGS, 3)
wox.check(status() == "Please select targets with ArchiCAD selection tool", "nothing selected: " .. status())
wox.check(wox.item(BOARDS, PANELINGS).value == 1, "back to Select...")
wox.check(wox.item(BOARDS, TO_FILL).enabled and wox.item(BOARDS, SET_SHAPE).enabled, "the profile is held")

-- 2.
local before = wox.elements()
wox.answer_point({5, 5}, {prompt = "Enter line for the object", moves = {{1, 1}}})
wox.press(BOARDS, TO_FILL)
wox.check(status() == "Worked on 8 element(s).", "drawn: " .. status())
local lines = wox.rubber_lines()
wox.check(#lines == 6, "three rubber lines per panel: " .. #lines)
wox.check(math.abs(lines[1].from[1] - 5) < 1e-9 and math.abs(lines[1].to[1] - 5.05) < 1e-9, "at the click")
local drawn = new_since(before)
wox.check(#drawn == 8, "eight elements")
local groups, kinds = {}, {}
for _, g in ipairs(drawn) do
  local group = wox.group_of(g)
  wox.check(group ~= nil, "every element is grouped")
  groups[group] = (groups[group] or 0) + 1
  local t = wox.element(g).type
  kinds[t] = (kinds[t] or 0) + 1
end
local n = 0
for _, c in pairs(groups) do n = n + 1 end
wox.check(n == 2, "two groups")
wox.check(kinds[24] == 2 and kinds[19] == 4, "two hotspots and four lines")

-- 3.
wox.select(drawn)
wox.press(BOARDS, PICK_PROFILE)
wox.check(status() == "Worked on 8 element(s).", "the drawing picked: " .. status())

-- 4.
before = wox.elements()
local arc = {
  wox.place_fill{polygon = {{0, 20}, {0.1, 20, arc = pi / 2}, {0, 20.1}}},
  wox.place_line{from = {0, 19.9}, to = {0, 20.2}},
  wox.place_line{from = {0.1, 19.9}, to = {0.1, 20.2}},
  wox.place_hotspot{pos = {0, 20}},
  wox.place_hotspot{pos = {0.1, 20}},
}
wox.group(arc)
wox.select(arc)
wox.set_key(0x10, true)
local logged = #wox.report()
wox.press(BOARDS, PICK_PROFILE)
wox.set_key(0x10, false)
wox.check(status() == "Worked on 5 element(s).", "the arc drawing picked: " .. status())
local text = table.concat(wox.report(), "\n", logged + 1)
local points = 0
for _ in text:gmatch("<point ") do points = points + 1 end
-- The corner, the arc's start, eight points between, its end, the closing point.
wox.check(points == 12, "the quarter circle in nine chords: " .. points .. " points\n" .. text)

-- 5.
local board = wox.place_object("Woxbuilder Board", {pos = {0, 0}, params = {iPolygon = {0, 0, 0, 0, 0, 0, 0,
  0.3, 0, 0, 0, 0, 0, 0, 0.3, 0.5, 0, 0, 0, 0, 0, 0, 0.5, -1, 0, 0, 0, 0}, iTiltAngle = 0}})
wox.project_event("input_finished")
wox.set_value(BOARDS, PANELINGS, 3)
wox.select({board})
wox.hotkey(ELEMENTS, "Alt+6")
wox.check(status() == "Worked on 1 element(s).", "set shape: " .. status())
wox.check(math.abs(wox.params(board).iPanelProfDX - 0.1) < 1e-9, "the stacking height of P-2")
logged = #wox.report()
wox.set_key(0x10, true)
wox.press(BOARDS, PICK_PROFILE)
wox.set_key(0x10, false)
wox.check(status() == "Worked on 1 element(s).", "the board's profile: " .. status())
text = table.concat(wox.report(), "\n", logged + 1)
wox.check(attr(text, "id") == "P-2", "the paneling P-2 in the log window:\n" .. text)

-- 6.
local line = wox.place_line{from = {10, 0}, to = {11, 0}}
local fill = wox.place_fill{polygon = {{10, 1}, {11, 1}, {11, 2}}}
wox.select({line, fill})
wox.hotkey(ELEMENTS, "Alt+5")
wox.check(status() == "Please select target elements", "no board or plank: " .. status())

-- 7.
before = wox.elements()
wox.select({board})
wox.hotkey(ELEMENTS, "Alt+7")
wox.check(status() == "Worked on 1 element(s).", "exploded: " .. status())
local planks = new_since(before)
wox.check(#planks > 0, "the planks are in the model")
wox.check(wox.group_of(planks[1]) ~= nil, "grouped")
wox.check(wox.params(board).iElemLocked == 1, "boardexploded applied")
wox.check(wox.groups_suspended(), "group suspension on")
wox.undo()
wox.check(#new_since(before) == 0 and wox.params(board).iElemLocked == 0, "one undo step")
wox.quit()
