-- The "Balk joints" page of the plank palette as the user drives it: the values from the
-- settings file's "balkborder" and "balkcut" nodes while "Use material specific defaults" is
-- ticked (a material's own node before the file's), the page's own values otherwise, two
-- crossing balks narrowed into each other with balk joint machinings, and a post through an
-- intact balk cut at the balk's faces.

local PLANK_PALETTE, BALK = 31200, 31205
local GET_OPERATORS, OPERATORS, DO, TYPE, CUT_TOP, CUT_BOTTOM, CUT_SIDES, OVER_LENGTH = 2, 4, 8, 10, 12, 14, 16, 18
local OVER_TOP, OVER_BOTTOM, OVER_SIDES, USE_MATERIAL, STATUS, SEARCH = 20, 22, 24, 25, 26, 28

-- The page's first look is checked: no configuration left by an earlier run of this scenario.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local function plank(x0, y0, z0, x1, y1, z1, w, ht, extra)
  local p = {iEndX = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2), iEndZ = z1 - z0, iWidth = w, iHeight = ht}
  for k, v in pairs(extra or {}) do p[k] = v end
  return wox.place_object("Woxbuilder Plank", {pos = {x0, y0}, level = z0, angle = math.atan2(y1 - y0, x1 - x0), params = p})
end
local same = h.same
local function near(a, b) return math.abs(a - b) < 1e-9 end
local function item(id) return wox.item(BALK, id) end
local rows = h.stored_of
local function values(list)
  local out = {}
  for _, id in ipairs(list) do out[#out + 1] = item(id).value end
  return out
end
local function check_values(list, want, what)
  local got = values(list)
  for i, w in ipairs(want) do
    wox.check(near(got[i], w), string.format("%s: item %d is %.6g, %.6g expected", what, list[i], got[i], w))
  end
end
local VALUE_ITEMS = {CUT_TOP, CUT_BOTTOM, CUT_SIDES, OVER_LENGTH, OVER_TOP, OVER_BOTTOM, OVER_SIDES}

h.open_plank_page(7, BALK, "balk joints")

-- A new page takes the settings file's "balkborder": borders 0.01, no oversizes; the values
-- can only be read.
wox.check(item(USE_MATERIAL).value == 1 and item(TYPE).value == 1, "material defaults, narrowing the balk")
check_values(VALUE_ITEMS, {0.01, 0.01, 0.01, 0, 0, 0, 0}, "balkborder")
for id = 11, 24 do wox.check(not item(id).enabled, "item " .. id .. " waits for the page's own values") end

-- Nothing selected, no operators and nothing in the model: the user is told, no step.
local depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.press(BALK, DO)
wox.check(wox.undo_depth() == depth, "no step without targets")

-- Two balks 0.1 x 0.2 crossing, the upper one sunk 0.1 into the lower; a balk with a post
-- through it; a joist of the material that has its own "balkcut".
local lower = plank(0, 0, 0, 3, 0, 0, 0.1, 0.2)
local upper = plank(1.5, -1, 0.1, 1.5, 1, 0.1, 0.1, 0.2)
local sill = plank(0, 5, 0, 3, 5, 0, 0.1, 0.2)
local post = plank(1, 5, -0.5, 1, 5, 0.7, 0.1, 0.1)
local joist = plank(0, 10, 0, 3, 10, 0, 0.05, 0.225, {iMatId = "C24-50x225"})

-- The page's own values: "Balk intact" leaves no borders and lengthens no balk joint.
wox.set_value(BALK, USE_MATERIAL, false)
for id = 11, 24 do wox.check(item(id).enabled, "item " .. id .. " takes input") end
wox.set_value(BALK, TYPE, 2)
for _, id in ipairs({CUT_TOP, CUT_BOTTOM, CUT_SIDES, OVER_LENGTH}) do
  wox.check(not item(id).enabled, "an intact balk: item " .. id .. " disabled")
end
for _, id in ipairs({OVER_TOP, OVER_BOTTOM, OVER_SIDES}) do wox.check(item(id).enabled, "item " .. id) end

-- Narrowing: the crossing balks, both selected, are each grooved by the other and marked
-- with a balk joint centred on the other, 0.1 + 2 x 0.005 long, with the three borders; each
-- stores the groove operation. One step; undo restores both.
wox.set_value(BALK, TYPE, 1)
wox.set_value(BALK, OVER_LENGTH, 0.005)
wox.select({lower, upper})
local before = {wox.params(lower), wox.userdata(lower), wox.params(upper), wox.userdata(upper)}
depth = wox.undo_depth()
wox.press(BALK, DO)
wox.check(item(STATUS).text == "Male joints 4, female joints 0", "status: " .. item(STATUS).text)
wox.check(wox.undo_depth() == depth + 1, "one step")
for _, c in ipairs({{lower, 1.5}, {upper, 1}}) do
  local balk, grooves = rows(c[1], 401), rows(c[1], 301)
  wox.check(#balk == 1 and near(balk[1][2], c[2]) and near(balk[1][3], 0.11), "a balk joint where the other sits")
  wox.check(near(balk[1][4], 0.01) and near(balk[1][5], 0.01) and near(balk[1][6], 0.01), "with the borders")
  -- The other balk reaches 0.1 into this one, less the border left at the face.
  wox.check(#grooves == 1 and near(grooves[1][6], 0.09) and grooves[1][16] ~= 0, "a groove of the stored operation")
  wox.check(wox.userdata(c[1]) ~= nil, "the operation is stored")
end
wox.check(wox.undo(), "undone")
local after = {wox.params(lower), wox.userdata(lower), wox.params(upper), wox.userdata(upper)}
for i = 1, 4 do wox.check(same(before[i], after[i]), "undo restores the balks") end

-- Balk intact: the post taken as operator is cut at the sill's faces, in two; the sill keeps
-- its whole section.
wox.set_value(BALK, TYPE, 2)
wox.select({post})
wox.press(BALK, GET_OPERATORS)
wox.check(item(OPERATORS).text == "1 elements", "operators line: " .. item(OPERATORS).text)
wox.select({sill})
local count = #wox.elements()
wox.hotkey(PLANK_PALETTE, "Alt+3")
wox.check(#wox.elements() == count + 1, "the post is cut in two")
wox.check(item(STATUS).text == "Male joints 0, female joints 1", "status: " .. item(STATUS).text)
wox.check(#h.stored(sill) == 0, "the sill stays intact")
local parts = {}
for _, g in ipairs(wox.elements()) do
  local p = wox.params(g)
  if g == post or (g ~= sill and g ~= lower and g ~= upper and g ~= joist) then
    parts[#parts + 1] = {level = wox.element(g).level, length = p.iEndZ}
  end
end
table.sort(parts, function(a, b) return a.level < b.level end)
wox.check(#parts == 2 and near(parts[1].level, -0.5) and near(parts[2].level, 0.2),
  "the parts end and begin at the sill's bottom and top")
wox.check(wox.undo(), "undone")

-- An operator that meets no target: the user is told that nothing changed.
wox.select({joist})
wox.press(BALK, GET_OPERATORS)
wox.select({sill})
wox.answer_message("ok", "Operation did not affect any element.")
wox.press(BALK, DO)

-- Material defaults with an intact balk: a plank of "C24-50x225" brings its own "balkcut"
-- (sides and length 0.002), any other plank the file's (all 0).
wox.set_value(BALK, USE_MATERIAL, true)
wox.select({joist})
check_values({OVER_SIDES, OVER_LENGTH, OVER_TOP}, {0.002, 0.002, 0}, "the material's balkcut")
wox.check(item(TYPE).value == 2 and item(SEARCH).value == 0, "the type stays; the node does not search by oversizes")
wox.select({sill})
check_values({OVER_SIDES, OVER_LENGTH, OVER_TOP}, {0, 0, 0}, "the file's balkcut")
for id = 11, 24 do wox.check(not item(id).enabled, "item " .. id .. " disabled with material defaults") end
