-- The element palette's add and edit page on an elements file of the data folder's own: a
-- type without "tolist", one with "tolist" 0 (not listed) and a three-layer type whose core's
-- second anchor lies where the outer layer's first anchor is. The main palette's element
-- button opens the palette; the user picks types and sees the anchors, reads and restores a
-- marquee, switches the update automation with Alt+0, and opens and cancels "More settings...".

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PALETTE, PAGE = 31235, 31236, 31215, 31216
local TYPE, ANCHOR, STATUS, SHOW, DIMS = 5, 28, 23, 3, 36

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
f:write([[
<woxbuilder><elem><elemtypes>
  <elemtype id="A" name="Wall A"><layers><layer type="core" thickness="0.2" anchorname1="Inside" anchorname2="Outside"/></layers></elemtype>
  <elemtype id="HIDDEN" tolist="0"><layers><layer type="core" thickness="0.1"/></layers></elemtype>
  <elemtype id="L3" tolist="1"><layers>
    <layer type="in" thickness="0.05" anchorname1="Board"/>
    <layer type="core" thickness="0.15" anchorname1="Core in" anchorname2="Core out"/>
    <layer type="out" thickness="0.03" anchorname1="Cladding" anchorname2="Face"/>
  </layers></elemtype>
</elemtypes></elem></woxbuilder>
]])
f:close()

-- A configuration left by an earlier run of this scenario would hold its page record.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(MAIN, 1)
wox.press(LAUNCHER, 3)
wox.check(h.is_open(PAGE), "the element button opens the add and edit page")
wox.check(wox.panel_text(PALETTE):find('"Wox elements, Alt+Shift+F1 Help"', 1, true), "titled Wox elements")

local function has(text) return wox.panel_text(PAGE):find(text, 1, true) ~= nil end
local function status() return wox.item(PAGE, STATUS).text end

-- The type popup: the own types entry, the separator, the listed types, "Unknown".
wox.check(has('item 1 "Own element types..."') and has('item 3 "Wall A"') and has('item 4 "L3"') and
          has('item 5 "Unknown"'), "the listed types")
wox.check(not has("HIDDEN"), "a type with tolist 0 is not listed")
wox.check(wox.item(PAGE, TYPE).value == 5, "nothing stored: Unknown")

-- L3: its five anchors; the stored position 0 is the first.
wox.set_value(PAGE, TYPE, 4)
wox.check(has('"Board (0.000)"') and has('"Core out (0.200)"') and has('"Cladding (0.200)"') and
          has('"Face (0.230)"'), "the anchors of L3 with their positions")
wox.check(wox.item(PAGE, ANCHOR).value == 1 and status() == "", "the stored position is an anchor")
-- The user takes "Core out" (read at the next save: "Use grid" switched on and off), so the
-- record keeps 0.2, where "Cladding" (an anchorname1) is too.
wox.set_value(PAGE, ANCHOR, 3)
wox.press(PAGE, 35)
wox.press(PAGE, 35)
wox.set_value(PAGE, TYPE, 3)
wox.check(has('"Inside (0.000)"') and has('"Outside (0.200)"'), "the anchors of Wall A")
wox.check(wox.item(PAGE, ANCHOR).value == 2 and status() == "", "0.2 is Wall A's outside")
wox.set_value(PAGE, TYPE, 4)
wox.check(wox.item(PAGE, ANCHOR).value == 4, "back on L3 the later anchorname1 at 0.2 is taken")
-- Unknown keeps the anchors.
wox.set_value(PAGE, TYPE, 5)
wox.check(has('"Cladding (0.200)"'), "no type: the anchors stay")

-- Get marquee with nothing, then with a marquee; Show puts it back.
wox.check(wox.item(PAGE, SHOW).text == "Empty" and not wox.item(PAGE, SHOW).enabled, "no marquee stored")
wox.hotkey(PALETTE, "Alt+2")
wox.check(status() == "Worked on 0 element(s).", "nothing to read")
wox.set_marquee{min = {0, 0}, max = {4, 3}}
wox.press(PAGE, 2)
wox.check(status() == "Worked on 1 element(s).", "the marquee is read")
wox.check(wox.item(PAGE, SHOW).text == "Show", "and can be shown")
wox.set_marquee()
wox.press(PAGE, SHOW)

-- Alt+0: the automation off and back on, in every palette's title.
wox.hotkey(PALETTE, "Alt+0")
wox.check(wox.panel_text(PALETTE):find('"Update automation off - Wox elements, Alt+Shift+F1 Help"', 1, true),
          "the element palette's title")
wox.check(wox.panel_text(MAIN):find('"Update automation off - Woxbuilder, Alt+Shift+F1 Help"', 1, true),
          "the main palette's title")
wox.hotkey(PALETTE, "Alt+0")
wox.check(wox.panel_text(PALETTE):find('"Wox elements, Alt+Shift+F1 Help"', 1, true), "on again")

-- "Update dimension lines" is on while the dimension lines are recreated.
wox.check(wox.item(PAGE, DIMS).value == 1, "on by default")

-- "More settings..." opens the element settings dialog; Cancel changes nothing.
local before = #wox.elements()
wox.answer_dialog(function() return false end, "Element's settings")
wox.press(PAGE, 19)
wox.check(#wox.elements() == before, "nothing was made")
wox.print_panel(PAGE)
wox.quit()
