-- The "Adjust planks" page keeps its settings through two host runs with one configuration
-- folder. Run 1: the user sets every item of the page and the host quits. Run 2: the page
-- looks as it was left.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local MAIN, LAUNCHER, PLANKS, ADJUST = 31235, 31236, 31200, 31202
local ADJUST_ON, GAP, CUT, MARK, LINES, TEXT, POSX, POSY = 11, 13, 15, 16, 18, 20, 23, 25
local FONT, END_SHAPE, ALONG, SURFACE = 27, 29, 30, 33

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
-- The palettes open at the end of the first run come back; the plank palette shows its
-- last page.
local function open_page()
  if not h.is_open(MAIN) then wox.invoke_menu() end
  if not h.is_open(PLANKS) then wox.press(LAUNCHER, 2) end
  return h.is_open(ADJUST)
end

local values = {[GAP] = 0.02, [CUT] = 4, [LINES] = 2, [POSX] = 3, [POSY] = 1, [FONT] = 2.5, [END_SHAPE] = 5,
  [SURFACE] = 3}
if run == 1 then
  open_page()
  wox.press(PLANKS, 5)
  wox.press(ADJUST, MARK)
  wox.press(ADJUST, ALONG)
  for id, v in pairs(values) do wox.set_value(ADJUST, id, v) end
  wox.set_text(ADJUST, TEXT, "<ID> / <L>")
  wox.press(ADJUST, ADJUST_ON)
  wox.quit()
else
  wox.check(open_page(), "the plank palette opens on the adjust page")
  local function item(id) return wox.item(ADJUST, id) end
  for id, v in pairs(values) do
    wox.check(math.abs(item(id).value - v) < 1e-12, "item " .. id .. ": " .. item(id).value)
  end
  wox.check(item(TEXT).text == "<ID> / <L>", "the marking text")
  wox.check(item(MARK).value == 1 and item(ALONG).value == 1 and item(ADJUST_ON).value == 0, "the check boxes")
  wox.check(not item(GAP).enabled and item(LINES).enabled, "the groups follow them")
end
