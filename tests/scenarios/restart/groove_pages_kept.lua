-- The "Balk joints" and "Grooves" pages through two host runs with one configuration folder:
-- each page shows in the second run what it last ran with in the first, the I-beam dialog's
-- oversizes included; the grooves page's popups start at "Automatic" and "Normal".

local run = tonumber(os.getenv("WOX_RUN") or "1")
local BALK, GRO, IGRO = 31205, 31206, 31282

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local function near(a, b) return math.abs(a - b) < 1e-9 end

-- A joist and a batten sunk into its top, the joist selected.
local joist = wox.place_object("Woxbuilder Plank", {pos = {0, 0}, params = {iEndX = 3, iWidth = 0.1, iHeight = 0.2}})
wox.place_object("Woxbuilder Plank",
  {pos = {1.5, -0.5}, level = 0.15, angle = math.pi / 2, params = {iEndX = 1, iWidth = 0.05, iHeight = 0.1}})

-- What each page is left with, by item.
local grooves = {{10, 0.003}, {14, 0.004}, {36, true}, {37, 0.006}, {35, 0.002}, {30, true}, {33, true}, {32, 0.007}}
local balk = {{25, false}, {10, 2}, {20, 0.005}, {22, 0.001}, {24, 0.003}, {28, true}}

local function check_page(page, values)
  for _, v in ipairs(values) do
    local got = wox.item(page, v[1]).value
    local want = v[2] == true and 1 or v[2] == false and 0 or v[2]
    wox.check(near(got, want), string.format("page %d item %d: %s, %s expected", page, v[1], tostring(got), tostring(want)))
  end
end

if run == 1 then
  h.open_plank_page(8, GRO, "grooves")
  for _, v in ipairs(grooves) do wox.set_value(GRO, v[1], v[2]) end
  wox.set_value(GRO, 39, 3)
  wox.select({joist})
  -- "Do I-beam" on a plank that is no I-beam grooves it whole, and keeps the oversizes.
  wox.answer_dialog(function(d)
    wox.set_value(d, 4, 0.01)
    wox.set_value(d, 18, true)
    wox.set_value(d, 19, 0.002)
    return true
  end, "I-Beam grooves")
  wox.press(GRO, 42)
  wox.check(wox.item(GRO, 29).text == "Male joints 1, female joints 0", "grooved: " .. wox.item(GRO, 29).text)

  h.open_plank_page(7, BALK, "balk joints")
  for _, v in ipairs(balk) do wox.set_value(BALK, v[1], v[2]) end
  wox.select({joist})
  wox.press(BALK, 8)
  wox.check(wox.item(BALK, 26).text == "Male joints 1, female joints 0", "jointed: " .. wox.item(BALK, 26).text)
else
  h.open_plank_page(8, GRO, "grooves")
  check_page(GRO, grooves)
  wox.check(wox.item(GRO, 39).value == 1, "the target surface starts at Automatic")
  wox.answer_dialog(function(d)
    check_page(d, {{4, 0.01}, {18, true}, {19, 0.002}, {27, false}})
    return false
  end, "I-Beam grooves")
  wox.select({joist})
  wox.press(GRO, 42)
  h.open_plank_page(7, BALK, "balk joints")
  check_page(BALK, balk)
end
