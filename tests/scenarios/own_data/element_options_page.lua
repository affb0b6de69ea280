-- The element options page (page 3 of the element palette) on an elements file of the data
-- folder's own. Its options leave marks on the element that the scenario reads back: "WIDE"
-- moves the element's right side out by 0.1 (Reset back) and answers Has from the saved
-- width; "NOTE" moves the top up by 0.05 (its Reset leaves it), is carried by wide elements
-- (Has), has a Settings script appending "+" to its text (a third "+" is refused) and a name
-- showing the text; "SAME" takes NOTE's text
-- ("idsettings"); "NARROW" switches WIDE off ("autoreset"); "TRIM" is a button whose Set
-- takes 0.05 off the bottom and asks to stop ("gbCancel") on a wide element; "BAD"
-- fails in Set. Every width and height can be checked by hand from the wall 4 long.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PALETTE, ADDEDIT, PAGE = 31235, 31236, 31215, 31216, 31224
local AUTO, APPLY, STATUS, SEP = 2, 3, 4, 5

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local OPTIONS = [[
  <option id="WIDE" name="Wider"><script>
    function Has() local x = ac_getobjparam(gGuidElem, "iXMax", 0, 0) if x == nil then return -1 end
      if x > 4.05 then return 1 end return 0 end
    function Set(t) qp_request("elem_moveside", 2, 0.1) end
    function Reset(t) qp_request("elem_moveside", 2, -0.1) end
  </script></option>
  <option id="NOTE" name="Note"><script>
    function GetName(p, n) if p ~= nil and p ~= "" then return n .. " " .. p end return n end
    function Settings(t) if t == "+++" then return nil end return t .. "+" end
    function Has() if ac_getobjparam(gGuidElem, "iXMax", 0, 0) > 4.05 then return 1 end return 0 end
    function Set(t) qp_request("elem_moveside", 4, 0.05) end
    function Reset(t) end
  </script></option>
  <option id="SAME" name="Same" idsettings="NOTE"><script>
    function GetName(p, n) if p ~= nil and p ~= "" then return n .. " " .. p end return n end
    function Settings(t) return t end
  </script></option>
  <option id="NARROW" name="Narrow" autoreset="WIDE"><script>
    function Set(t) end
    function Reset(t) end
  </script></option>
  <option id="TRIM" name="Trim" type="button"><script>
    function OnPreSet() gbCancel = false end
    function Set(t)
      if ac_getobjparam(gGuidElem, "iXMax", 0, 0) > 4.05 then gbCancel = true return end
      qp_request("elem_moveside", 3, -0.05)
    end
  </script></option>
  <option id="BAD" name="Bad"><script>function Set(t) error("bad option") end function Reset(t) end</script></option>
]]
local function writeOptions(options)
  local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
  f:write([[<woxbuilder><elem><options>]] .. options .. [[</options><elemtypes>
    <elemtype id="W1" name="Log wall"><layers><layer type="core" thickness="0.145"/></layers></elemtype>
    <elemtype id="W2" name="Clad wall"><layers><layer type="core" thickness="0.145"/><layer type="out" thickness="0.02"/></layers></elemtype>
  </elemtypes></elem></woxbuilder>]])
  f:close()
end
writeOptions(OPTIONS)

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(MAIN, 1)
wox.press(LAUNCHER, 3)

-- Two elements along walls at y = 0 and y = 3 (4 long, 2.5 high), made on page 1.
local function makeElem(y, entry)
  local wall = wox.place_wall{from = {0, y}, to = {4, y}, thickness = 0.2, height = 2.5}
  wox.deselect()
  wox.select({wall})
  wox.set_value(ADDEDIT, 5, entry or 3)
  local count = #wox.elements()
  wox.press(ADDEDIT, 20)
  local all, made = wox.elements(), {}
  for i = count + 1, #all do
    if wox.element(all[i]).part == "WoxElement" then made[#made + 1] = all[i] end
  end
  wox.check(#made >= 1, "layers made")
  return made[1], made
end
local e1, e2 = makeElem(0), makeElem(3)
local _, e3 = makeElem(6, 4)
wox.check(#e3 == 2, "two layers")
wox.deselect()
wox.press(PALETTE, 3)
wox.check(h.is_open(PAGE), "the options page is open")

local function item(id) return wox.item(PAGE, id) end
local function find(text) return wox.find_item(PAGE, text) end
local function status() return item(STATUS).text end
local function near(a, b) return math.abs(a - b) < 1e-6 end
local function size(g)
  local p = wox.params(g)
  return p.iXMax - p.iXMin, p.iYMax - p.iYMin
end

-- The rows: a check box a row (TRIM a button), settings buttons under NOTE only; the fixed
-- items below the last row. Rows from 30: WIDE 28, NOTE 51, SAME, NARROW, TRIM, BAD 28 each:
-- 30 + 28 + 51 + 4 * 28 = 221, so the fixed items move by 221 - 70 = 151.
local rows = {"Wider", "Note", "Same", "Narrow", "Trim", "Bad"}
local tops = {32, 60, 111, 139, 167, 195}
for i, name in ipairs(rows) do
  local it = item(find(name))
  wox.check(it.y == tops[i] and it.x == 10 and it.width == 235 and it.height == 18 and it.fontsize == 4,
            name .. " at " .. it.y)
  wox.check(it.kind == (name == "Trim" and "button" or "checkbox"), name .. " is a " .. it.kind)
end
local settings, reset = item(find("Settings...")), item(find("Reset"))
wox.check(settings.y == 81 and settings.x == 5 and reset.x == 128, "NOTE's settings buttons")
wox.check(item(AUTO).y == 80 + 151 and item(APPLY).y == 104 + 151 and item(SEP).y == 72 + 151, "the fixed items moved")
wox.check(item(AUTO).value == 1 and not item(APPLY).enabled, "apply automatically")
wox.check(not reset.enabled, "no settings text: Reset disabled")
-- The stored defaults (none): every option on.
for _, name in ipairs({"Wider", "Note", "Same", "Narrow", "Bad"}) do
  wox.check(item(find(name)).value == 1, name .. " on by default")
end

-- An element selected: its states from Has (WIDE: 0) and from its stored states (none: off).
wox.select({e1})
wox.check(item(find("Wider")).value == 0 and item(find("Note")).value == 0, "the element carries nothing")
wox.check(not item(find("Wider")).bold, "plain")

-- Apply automatically: WIDE on sets it (one step), the element 4.1 wide; "Worked on 1".
local depth = wox.undo_depth()
wox.press(PAGE, find("Wider"))
wox.check(status() == "Worked on 1 element(s).", status())
wox.check(wox.undo_depth() == depth + 1, "one undo step")
local w, hgt = size(e1)
wox.check(near(w, 4.1), "wider: " .. w)
wox.check(not item(find("Wider")).bold, "applied: plain again")
-- Selected again: Has answers 1.
wox.deselect()
wox.select({e1})
wox.check(item(find("Wider")).value == 1, "Has: wide")

-- "Apply (Alt+3)": automatic off, NARROW on switches WIDE off (both bold); one apply resets
-- WIDE and sets NARROW.
wox.press(PAGE, AUTO)
wox.check(item(APPLY).enabled, "Apply enabled")
wox.press(PAGE, find("Narrow"))
wox.check(item(find("Narrow")).value == 1 and item(find("Wider")).value == 0, "autoreset")
wox.check(item(find("Narrow")).bold and item(find("Wider")).bold, "both changed")
wox.check(near(size(e1), 4.1), "not applied yet")
wox.hotkey(PALETTE, "Alt+3")
wox.check(near(size(e1), 4.0) and status() == "Worked on 1 element(s).", "WIDE reset: " .. size(e1))
wox.check(not item(find("Narrow")).bold, "plain after the apply")

-- Settings... on NOTE (nothing selected): stored in WESE, the label and SAME's show "+".
wox.deselect()
wox.press(PAGE, find("Settings..."))
wox.check(item(find("Note +")).kind == "checkbox" and item(find("Same +")).kind == "checkbox", "the text shown on NOTE and SAME")
wox.check(item(find("Reset")).enabled and item(find("Reset")).bold, "Reset enabled, the buttons bold")
wox.press(PAGE, find("Settings..."))
wox.press(PAGE, find("Settings..."))
wox.check(item(find("Note +++")).kind == "checkbox", "three times")
wox.press(PAGE, find("Settings..."))
wox.check(item(find("Note +++")).kind == "checkbox", "the fourth refused: nothing stored")
wox.press(PAGE, find("Reset"))
wox.check(item(find("Note")).kind == "checkbox" and not item(find("Reset")).enabled, "Reset empties the text")
wox.press(PAGE, find("Settings..."))

-- The button: TRIM on both elements, each 0.05 lower; on a wide first element it stops
-- at once: count 0.
wox.press(PAGE, AUTO)
wox.select({e1, e2})
local _, h1 = size(e1)
wox.press(PAGE, find("Trim"))
wox.check(status() == "Worked on 2 element(s).", status())
local _, h1b = size(e1)
local _, h2b = size(e2)
wox.check(near(h1 - h1b, 0.05) and near(h1 - h2b, 0.05), "both trimmed: " .. h1 .. " " .. h1b .. " " .. h2b)
wox.deselect()
wox.select({e1})
wox.set_value(PAGE, find("Wider"), true)
wox.check(near(size(e1), 4.1), "e1 wide")
wox.select({e1, e2})
wox.press(PAGE, find("Trim"))
wox.check(status() == "Worked on 0 element(s).", "gbCancel on the first: " .. status())

-- A Lua error in Set: logged, the model unchanged, no undo step.
wox.deselect()
wox.select({e2})
local before, d2 = wox.params(e2), wox.undo_depth()
if item(find("Bad")).value == 1 then wox.press(PAGE, find("Bad")) end
d2 = wox.undo_depth()
before = wox.params(e2)
wox.press(PAGE, find("Bad"))
wox.check(wox.undo_depth() == d2 and h.same(wox.params(e2), before), "no step, nothing changed")
local logged = false
for _, line in ipairs(wox.report()) do
  if line:find("bad option", 1, true) then logged = true end
end
wox.check(logged, "the error in the log window")

-- Two layers of one element selected: the element is worked on once, one Set.
wox.deselect()
wox.select(e3)
local widths = {}
for i = 1, 2 do widths[i] = size(e3[i]) end
wox.press(PAGE, find("Wider"))
wox.check(status() == "Worked on 1 element(s).", status())
local grown = 0
for i = 1, 2 do grown = grown + (size(e3[i]) - widths[i]) end
wox.check(near(grown, 0.1), "one Set: grown by " .. grown)

-- The page built again (page 1 and back): NOTE's stored text "+" shown from WESE.
wox.deselect()
wox.press(PALETTE, 1)
wox.press(PALETTE, 3)
wox.check(item(find("Note +")).kind == "checkbox" and item(find("Reset")).enabled, "the stored text shown again")

-- Only the settings text changed, automatic apply: the wide e1 carries NOTE (Has 1) and gets
-- it again (Reset keeps the top, Set raises it by 0.05); e2 (4 wide, Has 0) is not touched
-- but for its stored text. Both take the new text "+" (e1's own text was empty).
wox.select({e2, e1})
wox.check(item(find("Note")).value == 1, "NOTE shown from the wide element's Has")
local _, top1 = size(e1)
local w2, top2 = size(e2)
wox.press(PAGE, find("Settings..."))
wox.check(status() == "Worked on 2 element(s).", status())
local _, top1b = size(e1)
local w2b, top2b = size(e2)
wox.check(near(top1b - top1, 0.05), "e1 re-applied: " .. top1 .. " -> " .. top1b)
wox.check(near(top2b, top2) and near(w2b, w2), "e2 unchanged: " .. top2 .. " -> " .. top2b)
local function own(g)
  local hex = wox.userdata(g)
  return (hex:gsub("%x%x", function(c) return string.char(tonumber(c, 16)) end))
end
wox.check(own(e2):find('id="NOTE"[^>]*>%+<') ~= nil, "e2 keeps the new text")
wox.check(own(e1):find('id="NOTE"[^>]*>%+<') ~= nil, "e1 keeps the new text")
wox.deselect()

-- One option, then none: the page built again on the changed file; without options the
-- fixed items stand 40 higher than in the resource.
for _, c in ipairs({{options = [[<option id="ONE" name="One"><script>function Set(t) end</script></option>]], move = -12},
                    {options = "", move = -40}}) do
  wox.advance_clock(2000)
  writeOptions(c.options)
  wox.press(PALETTE, 1)
  wox.press(PALETTE, 3)
  wox.check(item(AUTO).y == 80 + c.move and item(APPLY).y == 104 + c.move and item(SEP).y == 72 + c.move,
            "the fixed items moved by " .. c.move .. ": " .. item(AUTO).y)
end
wox.quit()

-- The defaults reach the configuration file: NOTE's text "+" in the options half of WESE.
local cfg = h.read_file(wox.config_dir() .. "/WoxbuilderMain.cfg")
local at = cfg:find("WESE", 1, true)
wox.check(at ~= nil, "WESE is stored")
wox.check(cfg:find('id="NOTE"[^>]*>%+<', at) ~= nil, "NOTE's text in WESE")
