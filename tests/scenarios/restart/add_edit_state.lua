-- The add and edit page through two host runs with one configuration folder: the page looks
-- in the second run as it was left in the first, presets included.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local PAGE = 31209
local deg = math.pi / 180

wox.set_host_language(1033)
wox.start_addon()
-- The layer the page was left on exists in both runs' projects before the palettes come back.
local layer = wox.create_attribute("layer", {name = "Joists"})
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
h.open_plank_page(1, PAGE, "add and edit")

-- What the user leaves on the page, by item: a value, or a text for the text edits.
local values = {
  {3, 9}, {9, 4.2}, {11, 4}, {42, 2}, {15, 2.2}, {19, 15 * deg}, {21, 5 * deg}, {13, 0.3}, {17, 3},
  {37, 3}, {23, layer}, {43, true},
}
local texts = {{28, "FLOOR"}, {44, "X9"}}

if run == 1 then
  for _, v in ipairs(values) do wox.set_value(PAGE, v[1], v[2]) end
  wox.set_value(PAGE, 5, 0.07)
  wox.set_value(PAGE, 7, 0.11)
  for _, t in ipairs(texts) do wox.set_text(PAGE, t[1], t[2]) end
  -- One preset: the current values under the forced type ID.
  wox.set_value(PAGE, 45, wox.item(PAGE, 45).count)
  wox.quit()
else
  local function same(a, b)
    if type(a) == "boolean" then b = (b == true or b == 1) end
    if type(a) == "number" then return math.abs(a - b) < 1e-9 end
    return a == b
  end
  for _, v in ipairs(values) do
    local got = wox.item(PAGE, v[1]).value
    wox.check(same(v[2], got), string.format("item %d: %s, %s expected", v[1], tostring(got), tostring(v[2])))
  end
  wox.check(math.abs(wox.item(PAGE, 5).value - 0.07) < 1e-9 and math.abs(wox.item(PAGE, 7).value - 0.11) < 1e-9,
    "the forced sizes")
  for _, t in ipairs(texts) do
    wox.check(wox.item(PAGE, t[1]).text == t[2], string.format("item %d: %s", t[1], wox.item(PAGE, t[1]).text))
  end
  wox.check(wox.item(PAGE, 45).count == 3 and wox.panel_text(PAGE):find('item 2 "X9"', 1, true),
    "the preset is kept")
  -- The configuration holds the whole record.
  local f = io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "rb")
  local bytes = f:read("*a")
  f:close()
  wox.check(bytes:find("TBAE", 1, true) ~= nil, "the record is stored")
end
