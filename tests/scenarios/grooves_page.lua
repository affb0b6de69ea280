-- The "Grooves" page of the plank palette as the user drives it: nothing selected, the
-- oversizes (the right one repeating the left until "R:" is ticked), forced dimensions, a run
-- that changes nothing, the popups that start afresh, and "Do I-beam": an I-beam with
-- fillets split into its flanges and web as three new planks, each grooved, the I-beam
-- itself unchanged; Cancel in its dialog changes nothing.

local PLANK_PALETTE, GRO, IGRO = 31200, 31206, 31282
local TARGETS, GET_OPERATORS, OPERATORS, BY_OVERSIZE, TOP, BOTTOM, LEFT, FORCED = 1, 2, 4, 8, 10, 12, 14, 15
local WIDTH, HEIGHT, DO, STATUS, SEARCH, RIGHT_GIVEN, RIGHT, SURFACE, GROOVE_TYPE, DO_IBEAM =
  17, 19, 25, 29, 30, 36, 37, 39, 41, 42

-- The page's first look is checked: no configuration left by an earlier run of this scenario.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local function plank(x0, y0, x1, y1, z, w, ht, extra)
  local p = {iEndX = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2), iWidth = w, iHeight = ht}
  for k, v in pairs(extra or {}) do p[k] = v end
  return wox.place_object("Woxbuilder Plank", {pos = {x0, y0}, level = z, angle = math.atan2(y1 - y0, x1 - x0), params = p})
end
local function near(a, b) return math.abs(a - b) < 1e-9 end
local function item(id) return wox.item(GRO, id) end
local function grooves(g) return h.stored_of(g, 301) end
local same = h.same

h.open_plank_page(8, GRO, "grooves")

-- A new page: dimensioning by oversize, "Automatic" and "Normal", nothing selected.
wox.check(item(BY_OVERSIZE).value == 1 and not item(WIDTH).enabled and not item(HEIGHT).enabled,
  "dimensioning by oversize, the forced sizes disabled")
wox.check(item(SURFACE).value == 1 and item(SURFACE).count == 7, "target surface: Automatic and the six sides")
wox.check(item(GROOVE_TYPE).value == 1 and item(GROOVE_TYPE).count == 4, "groove type: Normal of four")
wox.check(item(TARGETS).text == "Please select target elements", "targets line: " .. item(TARGETS).text)
wox.check(item(OPERATORS).text == "Not selected - searching all Wox planks intersecting targets",
  "operators line: " .. item(OPERATORS).text)

-- Nothing selected, no operators and nothing in the model: the user is told, no step is made.
local depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.press(GRO, DO)
wox.check(wox.undo_depth() == depth, "no step without targets")

-- A joist 0.1 x 0.2 along x, and a batten 0.05 x 0.1 across it sunk 0.05 into its top.
local joist = plank(0, 0, 3, 0, 0, 0.1, 0.2)
local batten = plank(1.5, -0.5, 1.5, 0.5, 0.15, 0.05, 0.1)
-- A batten far from everything.
local away = plank(10, -0.5, 10, 0.5, 0.15, 0.05, 0.1)
-- An I-beam 0.1 x 0.2 with flanges 0.02 thick, a web 0.01 thick and fillets of 0.01 drawn as
-- two chords each: eight height levels, split at 0.03 and 0.17 into three parts.
local c = 0.01 * (1 - math.sqrt(0.5))
local outline = {
  {-0.05, 0}, {0.05, 0}, {0.05, 0.02}, {0.015, 0.02}, {0.005 + c, 0.02 + c}, {0.005, 0.03}, {0.005, 0.17},
  {0.005 + c, 0.18 - c}, {0.015, 0.18}, {0.05, 0.18}, {0.05, 0.2}, {-0.05, 0.2}, {-0.05, 0.18}, {-0.015, 0.18},
  {-0.005 - c, 0.18 - c}, {-0.005, 0.17}, {-0.005, 0.03}, {-0.005 - c, 0.02 + c}, {-0.015, 0.02}, {-0.05, 0.02},
}
local profile = {}
for _, p in ipairs(outline) do
  for _, v in ipairs({p[1], p[2], 15}) do profile[#profile + 1] = v end
end
for _, v in ipairs({outline[1][1], outline[1][2], -1}) do profile[#profile + 1] = v end
local ibeam = plank(0, 2, 3, 2, 0, 0.1, 0.2, {iMatProfileTbl = profile})
-- A batten sunk 0.005 into the top flange, one 0.005 into the bottom flange, and a plank
-- along the web pressed 0.002 into its side.
local onTop = plank(1, 1.5, 1, 2.5, 0.195, 0.05, 0.1)
local below = plank(2, 1.5, 2, 2.5, -0.095, 0.05, 0.1)
local beside = plank(1, 1.977, 2, 1.977, 0.08, 0.04, 0.04)


-- The right oversize repeats the left one until "R:" is ticked.
wox.set_value(GRO, LEFT, 0.005)
wox.check(near(item(RIGHT).value, 0.005) and not item(RIGHT).enabled, "the right oversize follows the left")
wox.set_value(GRO, RIGHT_GIVEN, true)
wox.check(item(RIGHT).enabled, "\"R:\" lets the right oversize be given")
wox.set_value(GRO, RIGHT, 0.002)
wox.set_value(GRO, LEFT, 0.004)
wox.check(near(item(RIGHT).value, 0.002), "a given right oversize stays")
wox.set_value(GRO, RIGHT_GIVEN, false)
wox.check(near(item(RIGHT).value, 0.004), "unticked, the right oversize is the left one again")
wox.set_value(GRO, LEFT, 0.005)

-- The batten taken as operator, the joist selected: one groove in the joist where the batten
-- sits, as deep as the batten reaches (0.05), one step; undo restores the joist.
wox.select({batten})
wox.press(GRO, GET_OPERATORS)
wox.check(item(OPERATORS).text == "1 elements", "operators line: " .. item(OPERATORS).text)
wox.select({joist})
local before = {params = wox.params(joist), data = wox.userdata(joist)}
depth = wox.undo_depth()
wox.press(GRO, DO)
wox.check(item(STATUS).text == "Male joints 1, female joints 0", "status: " .. item(STATUS).text)
wox.check(wox.undo_depth() == depth + 1, "one step a run")
local g = grooves(joist)
wox.check(#g == 1 and near(g[1][6], 0.05) and near(g[1][7], 0.05), "a groove 0.05 deep and wide")
wox.check(wox.userdata(batten) ~= nil and wox.userdata(joist) ~= nil, "both pieces store the groove operation")
wox.check(wox.undo(), "undone")
wox.check(same(wox.params(joist), before.params) and wox.userdata(joist) == before.data, "undo restores the joist")

-- The top oversize lets the groove run 0.01 beyond the joist's top: 0.06 deep.
wox.set_value(GRO, TOP, 0.01)
wox.hotkey(PLANK_PALETTE, "Alt+3")
g = grooves(joist)
wox.check(#g == 1 and near(g[1][6], 0.06), "the top oversize deepens the groove")
wox.check(wox.undo(), "undone")

-- Forced dimensions: the oversizes give way to the forced size of the joist, here 0.22 high,
-- through which the groove runs 0.07 deep.
wox.press(GRO, FORCED)
wox.check(not item(TOP).enabled and not item(LEFT).enabled and not item(RIGHT_GIVEN).enabled and
  not item(SEARCH).enabled and item(WIDTH).enabled and item(HEIGHT).enabled, "forced dimensions' items")
wox.set_value(GRO, HEIGHT, 0.22)
wox.press(GRO, DO)
g = grooves(joist)
wox.check(#g == 1 and near(g[1][6], 0.07), "the forced height sizes the groove")
wox.check(wox.undo(), "undone")
-- The page shows what it last ran with.
wox.check(item(FORCED).value == 1, "forced dimensions as last run")
wox.set_value(GRO, BY_OVERSIZE, true)

-- A batten that meets nothing: the user is told that nothing changed.
wox.select({away})
wox.press(GRO, GET_OPERATORS)
wox.select({joist})
wox.answer_message("ok", "Operation did not affect any element.")
wox.press(GRO, DO)

-- The popups start at "Automatic" and "Normal" whenever the page is made, the rest as left.
wox.set_value(GRO, SURFACE, 2)
wox.set_value(GRO, GROOVE_TYPE, 3)
wox.press(PLANK_PALETTE, 7)
wox.press(PLANK_PALETTE, 8)
wox.check(item(SURFACE).value == 1 and item(GROOVE_TYPE).value == 1, "the popups start afresh")
wox.check(near(item(TOP).value, 0.01) and near(item(LEFT).value, 0.005), "the oversizes are as they were left")
wox.set_value(GRO, TOP, 0)

wox.select({onTop, below, beside})
wox.press(GRO, GET_OPERATORS)
wox.select({ibeam})
local ibeamBefore = {params = wox.params(ibeam), element = wox.element(ibeam)}

-- Cancel: nothing changes, no step.
local count, steps = #wox.elements(), wox.undo_depth()
wox.answer_dialog(function() return false end, "I-Beam grooves")
wox.press(GRO, DO_IBEAM)
wox.check(#wox.elements() == count and wox.undo_depth() == steps, "Cancel changes nothing")

-- OK with a top oversize 0.01 for the top part and a left oversize 0.002 for the bottom part
-- (its right one repeating it): three new planks, each grooved; the I-beam stays as it was.
wox.answer_dialog(function(d)
  wox.check(wox.item(d, 10).enabled == false, "the top part's right oversize waits for \"R:\"")
  wox.set_value(d, 4, 0.01)
  wox.set_value(d, 26, 0.002)
  wox.check(near(wox.item(d, 28).value, 0.002), "the bottom part's right oversize repeats its left one")
  wox.press(d, 1)
end, "I-Beam grooves")
wox.press(GRO, DO_IBEAM)
wox.check(item(STATUS).text == "Male joints 3, female joints 0", "status: " .. item(STATUS).text)
wox.check(wox.undo_depth() == steps + 1, "one step")
local parts = {}
for _, e in ipairs(wox.elements()) do
  if e ~= joist and e ~= batten and e ~= away and e ~= ibeam and e ~= onTop and e ~= below and e ~= beside then
    parts[#parts + 1] = e
  end
end
wox.check(#parts == 3, "three new planks: " .. #parts)
wox.check(same(wox.params(ibeam), ibeamBefore.params) and same(wox.element(ibeam), ibeamBefore.element),
  "the I-beam is unchanged")
-- Each part by its level: width, height and the groove it got (hand-computed from the
-- profile and the dialog's oversizes; the page's own side oversizes, 0.005, still let each
-- groove run that far beyond the part's side faces).
local want = {
  {level = 0, width = 0.104, height = 0.03, depth = 0.005},    -- bottom flange and fillets
  {level = 0.03, width = 0.01, height = 0.14, depth = 0.007},  -- web, pressed 0.002 from its side
  {level = 0.17, width = 0.1, height = 0.04, depth = 0.015},   -- top flange, 0.01 higher
}
table.sort(parts, function(a, b) return wox.element(a).level < wox.element(b).level end)
for i, w in ipairs(want) do
  local p, e = wox.params(parts[i]), wox.element(parts[i])
  wox.check(near(e.level, w.level) and near(p.iWidth, w.width) and near(p.iHeight, w.height),
    string.format("part %d: level %.6g, %.6g x %.6g", i, e.level, p.iWidth, p.iHeight))
  local pg = grooves(parts[i])
  wox.check(#pg == 1 and near(pg[1][6], w.depth), string.format("part %d is grooved %.6g deep", i, w.depth))
end
wox.check(wox.undo(), "undone")
wox.check(#wox.elements() == count, "undo takes the parts away")

-- A host beam whose profile attribute is an I (drawn hanging below the beam's axis at 0.2)
-- stands for the plank it would be converted into: its three parts become new planks, the
-- beam stays as it was. The dialog offers the oversizes of the last run (the top flange 0.01
-- higher), and OK keeps them.
local outlineI = {
  {-0.05, -0.2}, {0.05, -0.2}, {0.05, -0.18}, {0.005, -0.18}, {0.005, -0.02}, {0.05, -0.02}, {0.05, 0},
  {-0.05, 0}, {-0.05, -0.02}, {-0.005, -0.02}, {-0.005, -0.18}, {-0.05, -0.18},
}
local profileI = wox.create_attribute("profile", {name = "I 100x200", drawing = {{polygon = outlineI}}})
local beam = wox.place_beam{from = {0, 4}, to = {3, 4}, width = 0.1, height = 0.2, level = 0.2, profile = profileI}
local beamBefore = wox.element(beam)
wox.select({beam})
count = #wox.elements()
wox.answer_dialog(function() return true end, "I-Beam grooves")
wox.press(GRO, DO_IBEAM)
wox.check(#wox.elements() == count + 3, "the beam's three parts are new planks")
wox.check(same(wox.element(beam), beamBefore), "the beam is unchanged")
local levels = {}
for i = count + 1, #wox.elements() do
  local e = wox.elements()[i]
  levels[#levels + 1] = {wox.element(e).level, wox.params(e).iHeight}
end
table.sort(levels, function(a, b) return a[1] < b[1] end)
for i, w in ipairs({{0, 0.02}, {0.02, 0.16}, {0.18, 0.03}}) do
  wox.check(near(levels[i][1], w[1]) and near(levels[i][2], w[2]),
    string.format("beam part %d at %.6g, %.6g high", i, levels[i][1], levels[i][2]))
end
