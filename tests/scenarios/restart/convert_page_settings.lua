-- The "Convert" page keeps its settings through two host runs with one configuration folder.
-- Run 1: the user sets every item of the page and the host quits.
-- Run 2: the page looks as it was left; the layer is found again by its name, although it
-- has another index in this project.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, PLANKS, CONVERT = 31236, 31200, 31204
local TYPE, HEIGHT, DELETE, OWN_LAYER, CHOSEN_LAYER, LAYER, SMALLER, GREATER = 3, 5, 6, 7, 8, 9, 10, 11

wox.set_host_language(1033)
wox.start_addon()
-- In the second run another layer comes first: "Frames" gets another index than in the first.
if run == 2 then wox.create_attribute("layer", {name = "Other"}) end
local frames = wox.create_attribute("layer", {name = "Frames"})
wox.project_event("input_finished")

local function popup_entry(id, wanted)
  local text = wox.panel_text(CONVERT)
  local from = text:find("\n  " .. id .. " popup", 1, true)
  for n, t in text:sub(from):gmatch('item (%d+) "([^"]*)"') do
    if t == wanted then return tonumber(n) end
  end
  wox.fail("no entry " .. wanted)
end
local function is_open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end
-- The palettes open at the end of the first run come back with the project; the plank
-- palette shows its last page.
local function open_page()
  if not is_open(31235) then wox.invoke_menu() end
  if not is_open(PLANKS) then wox.press(LAUNCHER, 2) end
  return is_open(CONVERT)
end

if run == 1 then
  open_page()
  wox.press(PLANKS, 2)
  wox.set_value(CONVERT, TYPE, popup_entry(TYPE, "C24-50x225"))
  wox.set_value(CONVERT, HEIGHT, 2)
  wox.set_value(CONVERT, LAYER, frames)
  wox.set_value(CONVERT, SMALLER, true)
  wox.set_value(CONVERT, DELETE, true)
  wox.press(CONVERT, OWN_LAYER)
  wox.quit()
else
  wox.check(open_page(), "the plank palette opens on the convert page")
  local function item(id) return wox.item(CONVERT, id) end
  wox.check(item(TYPE).value == popup_entry(TYPE, "C24-50x225"), "the plank type")
  wox.check(item(HEIGHT).value == 2, "\"Middle\"")
  wox.check(item(DELETE).value == 1, "\"Delete original elements\"")
  wox.check(item(OWN_LAYER).value == 1 and item(OWN_LAYER).enabled and item(CHOSEN_LAYER).value == 0,
    "onto the sources' own layers")
  wox.check(item(LAYER).value == frames and not item(LAYER).enabled, "the layer, by its name")
  wox.check(item(SMALLER).value == 1 and item(GREATER).value == 0, "the smaller measure to width")
  wox.print_panel(CONVERT)
end
