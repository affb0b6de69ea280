-- The element corners page (page 2 of the element palette) on an elements file of the data
-- folder's own. Corner types: "LAP" (sides missing: left and right) whose Set names the
-- neighbour element (its layer's GUID written into the script once the element exists) in
-- gtblConn with "LAP" at corner 2; "BUTT" (bottom "1", top "2": bottom only besides the
-- sides); "TOPONLY" (sides "0", top "1"); one without "id"; "FAIL" whose Set fails; "GROW"
-- whose Set raises the top by 0.01 (so that the scenario counts its runs); "ODD" whose
-- gtblConn names corners 7 and 1e300. Elements: E1 and E2 one layer each, E3 two layers.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PALETTE, ADDEDIT, PAGE = 31235, 31236, 31215, 31216, 31225
local LEFT, LEFTP, RIGHT, RIGHTP, REPLANK, STATUS, APPLY, TOP, TOPP, BOTTOM, BOTTOMP = 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local function writeFile(neighbour)
  local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
  f:write([[<woxbuilder><elem><corners>
    <corner id="LAP" name="Lap joint"><script>
      function Set(t, g, n) gtblConn = {{guidother = "]] .. neighbour .. [[", idother = "LAP", cornerother = 2}} end
    </script></corner>
    <corner id="BUTT" name="Butt" bottom="1" top="2"><script>function Set(t, g, n) end</script></corner>
    <corner id="TOPONLY" name="Top only" sides="0" top="1"><script>function Set(t, g, n) end</script></corner>
    <corner name="No id"><script>function Set(t, g, n) end</script></corner>
    <corner id="FAIL" name="Failing"><script>function Set(t, g, n) error("corner broke") end</script></corner>
    <corner id="GROW" name="Grow"><script>function Set(t, g, n) qp_request("elem_moveside", 4, 0.01) end</script></corner>
    <corner id="ODD" name="Odd"><script>
      function Set(t, g, n) gtblConn = {{guidother = g, idother = "ODD", cornerother = 7},
                                       {guidother = g, idother = "ODD", cornerother = 1e300},
                                       {guidother = g, idother = "ODD", cornerother = 0/0}} end
    </script></corner>
  </corners><elemtypes>
    <elemtype id="W1" name="Log wall"><layers><layer type="core" thickness="0.145"/></layers></elemtype>
    <elemtype id="W2" name="Clad wall"><layers><layer type="core" thickness="0.145"/><layer type="out" thickness="0.02"/></layers></elemtype>
  </elemtypes></elem></woxbuilder>]])
  f:close()
end
writeFile("00000000-0000-0000-0000-000000000000")

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(MAIN, 1)
wox.press(LAUNCHER, 3)

local function makeElem(y, entry)
  local wall = wox.place_wall{from = {0, y}, to = {4, y}, thickness = 0.2, height = 2.5}
  wox.deselect()
  wox.select({wall})
  wox.set_value(ADDEDIT, 5, entry)
  local count = #wox.elements()
  wox.press(ADDEDIT, 20)
  local all, made = wox.elements(), {}
  for i = count + 1, #all do
    if wox.element(all[i]).part == "WoxElement" then made[#made + 1] = all[i] end
  end
  return made
end
local e1, e2, e3 = makeElem(0, 3)[1], makeElem(3, 3)[1], makeElem(6, 4)
wox.check(#e3 == 2, "E3 has two layers")
wox.deselect()
-- LAP's script names E2 from now on.
wox.advance_clock(2000)
writeFile(e2)
wox.press(PALETTE, 2)
wox.check(h.is_open(PAGE), "the corners page is open")

local function item(id) return wox.item(PAGE, id) end
local function shows(text) return wox.panel_text(PAGE):find(text, 1, true) ~= nil end
local function corners(g)
  local hex = wox.userdata(g)
  return (hex:gsub("%x%x", function(c) return string.char(tonumber(c, 16)) end))
end
local function near(a, b) return math.abs(a - b) < 1e-6 end

-- 1. The candidate lists: LAP, BUTT, "No id", FAIL, GROW, ODD for the sides; BUTT for the
-- bottom; TOPONLY for the top ("top" "2" is not "1").
wox.check(item(LEFTP).count == 7 and item(RIGHTP).count == 7, "six side types after the remove entry")
wox.check(item(BOTTOMP).count == 2 and item(TOPP).count == 2, "one bottom type, one top type")
wox.check(shows('item 1 "Remove definition/missing"') and shows('item 2 "Lap joint"') and shows('item 4 "No id"'),
          "the side list")
wox.check(shows('10 popup 1 "Remove definition/missing" of 2') and shows('item 2 "Top only"'), "the top list")
-- Nothing stored yet: every corner unchecked, entry 1; box 6 checked.
for _, id in ipairs({LEFT, RIGHT, TOP, BOTTOM}) do wox.check(item(id).value == 0, "unchecked " .. id) end
wox.check(item(REPLANK).value == 1 and item(LEFTP).value == 1, "replank on, entry 1")

-- 2. The default corners: left LAP, right BUTT, both checked; kept in WESE when the page is
-- built again.
wox.set_value(PAGE, LEFT, true)
wox.set_value(PAGE, LEFTP, 2)
wox.set_value(PAGE, RIGHT, true)
wox.set_value(PAGE, RIGHTP, 3)
wox.set_value(PAGE, REPLANK, false)
wox.press(PALETTE, 1)
wox.press(PALETTE, 2)
wox.check(item(LEFT).value == 1 and item(LEFTP).value == 2 and item(RIGHT).value == 1 and item(RIGHTP).value == 3,
          "the default corners kept")
wox.check(item(TOP).value == 0 and item(TOPP).value == 1, "the top as stored: nothing")
wox.check(item(REPLANK).value == 1, "box 6 lives in the page only")

-- 3. E1 selected: nothing stored on it, all plain.
wox.select({e1})
wox.check(not item(LEFT).bold and not item(RIGHT).bold, "all plain")

-- 4. Apply on E1 (box 6 checked; elements without a drawing): E1 gets LAP left and BUTT
-- right, LAP's script gives E2 LAP at its right corner.
local depth = wox.undo_depth()
wox.press(PAGE, APPLY)
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.check(item(LEFT).bold and item(RIGHT).bold and not item(TOP).bold, "E1's corners bold")
wox.deselect()
wox.check(item(LEFT).bold == false, "nothing selected: plain")
wox.select({e2})
wox.check(item(RIGHT).bold and item(RIGHTP).value == 2 and not item(LEFT).bold, "E2: LAP at its right corner")
-- Nothing selected, all plain, the popups as they were.
wox.deselect()

-- 5. Entry 1 on E1's checked right corner removes it; the unchecked top stays as stored.
wox.select({e1})
wox.set_value(PAGE, RIGHTP, 1)
wox.set_value(PAGE, LEFT, false)
wox.press(PAGE, APPLY)
wox.deselect()
wox.select({e1})
wox.check(not item(RIGHT).bold and item(LEFT).bold and item(LEFTP).value == 2, "right removed, left kept")

-- 6. Both layers of E3 selected: GROW's Set runs once (its master 0.01 higher).
wox.deselect()
wox.select(e3)
wox.set_value(PAGE, RIGHT, true)
wox.set_value(PAGE, RIGHTP, 6)
local function height(g) local p = wox.params(g) return p.iYMax - p.iYMin end
local before = {height(e3[1]), height(e3[2])}
wox.press(PAGE, APPLY)
local grown = height(e3[1]) - before[1] + height(e3[2]) - before[2]
wox.check(near(grown, 0.01), "GROW ran once: " .. grown)

-- 6b. E1 and E2 with left LAP and right BUTT: LAP's script, run for each, gives E2 LAP at its
-- right corner. E2's own choice (BUTT) follows the connections of its own script and of an
-- element before it, but a later element's script overrides it: the order of selection.
for _, c in ipairs({{sel = {e1, e2}, right = "BUTT"}, {sel = {e2, e1}, right = "LAP"}}) do
  wox.deselect()
  wox.select(c.sel)
  wox.set_value(PAGE, LEFT, true)
  wox.set_value(PAGE, LEFTP, 2)
  wox.set_value(PAGE, RIGHT, true)
  wox.set_value(PAGE, RIGHTP, 3)
  wox.press(PAGE, APPLY)
  wox.check(corners(e2):find('<corner2 id="' .. c.right .. '"', 1, true) ~= nil,
            "E2's right corner " .. c.right .. ": " .. corners(e2))
  wox.check(corners(e1):find('<corner2 id="BUTT"', 1, true) ~= nil, "E1's right corner BUTT")
end
wox.set_value(PAGE, LEFT, false)

-- 7. A failing Set and a type without "id": the exception box, the model as it was, no step.
local cases = {{entry = 5, text = "Lua: "}, {entry = 4, text = "XML-Attribute id missing."}}
for _, c in ipairs(cases) do
  wox.deselect()
  wox.select({e2})
  wox.set_value(PAGE, RIGHTP, c.entry)
  local d, kept = wox.undo_depth(), corners(e2)
  wox.answer_message("ok", c.text)
  wox.press(PAGE, APPLY)
  wox.check(wox.undo_depth() == d and corners(e2) == kept, c.text .. ": nothing changed")
end

-- 8. ODD's connections for corners 7, 1e300 and NaN are skipped: only ODD's own corner is
-- written.
wox.deselect()
wox.select({e2})
wox.set_value(PAGE, RIGHTP, 7)
wox.press(PAGE, APPLY)
local text = corners(e2)
wox.check(text:find("corner2", 1, true) and text:find('"ODD"', 1, true), "ODD at the right corner")
wox.check(not text:find("corner7", 1, true) and not text:find("corner-", 1, true) and not text:find("corner0", 1, true),
          "no other corner written")

-- 9. Nothing selected: only the default is stored.
wox.deselect()
wox.press(PAGE, APPLY)
wox.check(item(STATUS).text == "", "no result")
wox.quit()

-- The default corners reach the configuration file: the left corner LAP, unchecked since 5.
local cfg = h.read_file(wox.config_dir() .. "/WoxbuilderMain.cfg")
local at = cfg:find("WESE", 1, true)
wox.check(at ~= nil, "WESE is stored")
wox.check(cfg:find('<corner1 id="LAP" state="0"', at, true) ~= nil, "the left corner in WESE")
