-- The default options and corners of new elements ("WESE") kept through two host runs with
-- one configuration folder, on an elements file of the data folder's own.
-- Run 1: nothing stored, every option shows on and every corner unchecked at entry 1. On the
-- options page the user gives NOTE the settings text "+" and switches OFF off; on the
-- corners page the left corner gets "Lap joint", checked, and the top "Top only", unchecked.
-- Run 2: the pages show exactly that again.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PALETTE, OPTIONS, CORNERS = 31235, 31236, 31215, 31224, 31225
local LEFT, LEFTP, RIGHT, RIGHTP, TOP, TOPP = 2, 3, 4, 5, 9, 10

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
f:write([[<woxbuilder><elem><options>
  <option id="NOTE" name="Note"><script>
    function GetName(p, n) if p ~= nil and p ~= "" then return n .. " " .. p end return n end
    function Settings(t) return t .. "+" end
    function Set(t) end
    function Reset(t) end
  </script></option>
  <option id="OFF" name="Off"><script>function Set(t) end function Reset(t) end</script></option>
</options><corners>
  <corner id="LAP" name="Lap joint"><script>function Set(t, g, n) end</script></corner>
  <corner id="TOPONLY" name="Top only" sides="0" top="1"><script>function Set(t, g, n) end</script></corner>
</corners><elemtypes>
  <elemtype id="W1" name="Log wall"><layers><layer type="core" thickness="0.145"/></layers></elemtype>
</elemtypes></elem></woxbuilder>]])
f:close()

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
-- The palettes open at the end of run 1 come back by themselves in run 2.
if not h.is_open(MAIN) then wox.invoke_menu() end
if not h.is_open(LAUNCHER) then wox.press(MAIN, 1) end
if not h.is_open(PALETTE) then wox.press(LAUNCHER, 3) end

wox.press(PALETTE, 3)
wox.check(h.is_open(OPTIONS), "the options page is open")
local function option(text) return wox.item(OPTIONS, wox.find_item(OPTIONS, text)) end
if run == 1 then
  wox.check(option("Note").value == 1 and option("Off").value == 1, "nothing stored: every option on")
  wox.press(OPTIONS, wox.find_item(OPTIONS, "Settings..."))
  wox.press(OPTIONS, wox.find_item(OPTIONS, "Off"))
end
wox.check(option("Note +").value == 1 and option("Off").value == 0, "NOTE with its text, OFF off")
wox.check(wox.item(OPTIONS, wox.find_item(OPTIONS, "Reset")).enabled, "NOTE's text can be reset")

wox.press(PALETTE, 2)
wox.check(h.is_open(CORNERS), "the corners page is open")
local function c(id) return wox.item(CORNERS, id).value end
if run == 1 then
  wox.check(c(LEFT) == 0 and c(LEFTP) == 1 and c(TOP) == 0 and c(TOPP) == 1, "nothing stored")
  wox.set_value(CORNERS, LEFT, true)
  wox.set_value(CORNERS, LEFTP, 2)
  wox.set_value(CORNERS, TOPP, 2)
end
wox.check(c(LEFT) == 1 and c(LEFTP) == 2, "left: Lap joint, checked")
wox.check(c(TOP) == 0 and c(TOPP) == 2, "top: Top only, unchecked")
wox.check(c(RIGHT) == 0 and c(RIGHTP) == 1, "right: nothing")
wox.quit()
