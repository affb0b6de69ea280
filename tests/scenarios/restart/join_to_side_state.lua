-- The "Join to side" page keeps its record "TBSI" through two host runs with one
-- configuration folder. Run 1: the user chooses a dovetail with its values and a shoe, then
-- selects something (the record follows every selection change), and the host quits.
-- Run 2: the page looks as it was left.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, PLANKS, PAGE = 31236, 31200, 31203
local TYPE, LENGTH, TOP, BOT, SIDES_TEXT, SIDES, ANGLE, SHOE = 10, 12, 14, 16, 17, 18, 28, 31

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
-- The palettes open at the end of the first run come back with the project; the plank
-- palette shows its last page.
local function open_page()
  if not h.is_open(31235) then wox.invoke_menu() end
  if not h.is_open(PLANKS) then wox.press(LAUNCHER, 2) end
  return h.is_open(PAGE)
end
local function near(a, b) return math.abs(a - b) < 1e-9 end

if run == 1 then
  local g = wox.place_object("Woxbuilder Plank", {pos = {0, 0}})
  open_page()
  wox.press(PLANKS, 6)
  wox.set_value(PAGE, TYPE, 3)
  wox.set_value(PAGE, SHOE, 3)
  wox.set_value(PAGE, TYPE, 2)
  wox.set_value(PAGE, LENGTH, 0.07)
  wox.set_value(PAGE, TOP, 0.02)
  wox.set_value(PAGE, BOT, 0.03)
  wox.set_value(PAGE, SIDES, 0.08)
  wox.set_value(PAGE, ANGLE, 15 * math.pi / 180)
  wox.select({g})
  wox.quit()
else
  wox.check(open_page(), "the plank palette opens on the join to side page")
  local function item(id) return wox.item(PAGE, id) end
  wox.check(item(TYPE).value == 2 and item(SIDES_TEXT).text == "Dovetail width:", "a dovetail")
  wox.check(near(item(LENGTH).value, 0.07) and near(item(TOP).value, 0.02) and near(item(BOT).value, 0.03),
    "the length and borders")
  wox.check(near(item(SIDES).value, 0.08), "the dovetail width")
  wox.check(near(item(ANGLE).value, 15 * math.pi / 180), "the broadening angle")
  wox.check(item(SHOE).value == 3, "the shoe chosen")
end
