-- Element layers follow the user's edits of their objects (fixtures/element_layers.json, made
-- by the add-on's own code): a three-layer wall 4 m long and 2.5 m high standing along x from
-- the origin, its master the inner layer, and a one-layer wall 3 m long at y = 5 that the user
-- mirrored. A stretch of a layer's box (what the part's hotspot drag writes: iXMax and
-- iLastModPar) moves its polygon's edge and its box parameters follow, in the user's undo
-- step; a stretch below 1e-5 changes nothing; an edit of iPolygon itself is taken whole; on a
-- mirrored layer the stretch of its end grows the unmirrored polygon at its start and the
-- layer is saved unmirrored.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

wox.open_project("fixtures/element_layers.json")
h.start_english()

local master, mirrored, all = nil, nil, {}
for _, g in ipairs(wox.elements()) do
  all[#all + 1] = g
  if wox.element(g).mirrored then
    mirrored = g
  elseif wox.params(g).iElemTypeIdShow == "TF145-3" then
    master = g
  end
end
wox.check(#all == 4 and master ~= nil and mirrored ~= nil, "three layers and a mirrored one")

-- The polygon's rows and their box.
local function polygon(g)
  local cells, rows = wox.params(g).iPolygon, {}
  local box = {xmin = math.huge, ymin = math.huge, xmax = -math.huge, ymax = -math.huge}
  for i = 1, #cells, 3 do
    local x, y = cells[i], cells[i + 1]
    rows[#rows + 1] = string.format("%.12g %.12g %.12g", x, y, cells[i + 2])
    box.xmin, box.xmax = math.min(box.xmin, x), math.max(box.xmax, x)
    box.ymin, box.ymax = math.min(box.ymin, y), math.max(box.ymax, y)
  end
  return rows, box
end

local function near(a, b) return math.abs(a - b) < 1e-9 end

-- What a reader checks of a layer: its polygon, box parameters, placement and add-on data.
local function lines(name, g)
  local p, e = wox.params(g), wox.element(g)
  local rows = polygon(g)
  local out = {name .. " iPolygon " .. table.concat(rows, " / ")}
  out[#out + 1] = string.format("%s box %.12g %.12g %.12g %.12g prev %.12g %.12g %.12g %.12g thickness %.12g tilt %.12g",
    name, p.iXMin, p.iXMax, p.iYMin, p.iYMax, p.iPrevXMin, p.iPrevXMax, p.iPrevYMin, p.iPrevYMax, p.iThickness,
    p.iTiltAngle)
  out[#out + 1] = string.format("%s at %.12g %.12g level %.12g angle %.12g mirrored %s", name, e.points[1][1],
    e.points[1][2], e.level, e.angle, tostring(e.mirrored))
  out[#out + 1] = name .. " data " .. tostring(wox.userdata(g))
  return table.concat(out, "\n") .. "\n"
end

local start = h.snapshot(all)
local depth = wox.undo_depth()

-- 1. The user drags the master's end 0.5 m further.
wox.set_params(master, {iXMax = 4.5, iLastModPar = "iXMax"})
local _, box = polygon(master)
wox.check(near(box.xmin, 0) and near(box.xmax, 4.5) and near(box.ymax, 2.5), "the end edge moved 0.5 m")
local p = wox.params(master)
wox.check(near(p.iXMax, 4.5) and near(p.iPrevXMax, 4.5) and near(p.iXMin, 0) and near(p.iYMax, 2.5),
  "the box parameters follow")
wox.check(near(p.iThickness, 0.048), "the inner layer keeps its entry's thickness")
local e = wox.element(master)
wox.check(near(e.points[1][1], 0) and near(e.points[1][2], 0) and not e.mirrored, "the layer stays where it was")
h.check_golden_text("element_layers_stretch.txt", lines("master", master), "the stretched master layer")
wox.check(wox.undo_depth() == depth + 1, "the user's edit and the layer's update are one step")
local stretched = h.snapshot(all)
wox.check(wox.undo(), "undo the stretch")
wox.check(h.same(h.snapshot(all), start), "one undo restores object and add-on data")
wox.check(wox.redo(), "redo the stretch")
wox.check(h.same(h.snapshot(all), stretched), "redo brings back the edit with the layer's update")
wox.check(wox.undo(), "undo it again")

-- 2. A stretch of 5e-6 m leaves polygon and data as they are.
local data = wox.userdata(master)
wox.set_params(master, {iXMax = 4 + 5e-6, iLastModPar = "iXMax"})
_, box = polygon(master)
wox.check(near(box.xmax, 4), "a stretch below 1e-5 moves no edge")
wox.check(wox.userdata(master) == data, "and writes nothing")
wox.check(math.abs(wox.params(master).iXMax - (4 + 5e-6)) < 1e-12, "the user's value stays")
wox.check(wox.undo(), "undo the small stretch")

-- 3. An edit of the polygon itself is taken whole: a box starting at (1, 0.5) moves the layer
--    1 m along its x axis and 0.5 m up, and the polygon starts at (0, 0).
wox.set_params(master, {iPolygon = {1, 0.5, 0, 5, 0.5, 0, 5, 3, 0, 1, 3, -1}, iLastModPar = "iPolygon"})
_, box = polygon(master)
e, p = wox.element(master), wox.params(master)
wox.check(near(box.xmin, 0) and near(box.ymin, 0) and near(box.xmax, 4) and near(box.ymax, 2.5),
  "the polygon is normalised")
wox.check(near(e.points[1][1], 1) and near(e.points[1][2], 0) and near(e.level, 0.5), "the layer moved to the box")
wox.check(near(p.iXMax, 4) and near(p.iYMax, 2.5), "the box parameters follow the polygon")
wox.check(wox.undo(), "undo the polygon edit")
wox.check(h.same(h.snapshot(all), start), "undo restores it")

-- 4. The mirrored layer: its object's end is the unmirrored layer's start, at x 0. The
--    stretch grows the polygon there, and the layer is saved unmirrored, now from x -0.5.
wox.set_params(mirrored, {iXMax = 3.5, iLastModPar = "iXMax"})
_, box = polygon(mirrored)
e, p = wox.element(mirrored), wox.params(mirrored)
wox.check(near(box.xmin, 0) and near(box.xmax, 3.5), "the polygon grew by 0.5 m")
wox.check(not e.mirrored, "saved unmirrored")
wox.check(near(e.points[1][1], -0.5) and near(e.points[1][2], 5) and near(e.angle, 0), "it starts 0.5 m earlier")
wox.check(near(p.iXMin, 0) and near(p.iXMax, 3.5), "its box parameters")
h.check_golden_text("element_layers_mirrored.txt", lines("mirrored", mirrored), "the stretched mirrored layer")
for _, line in ipairs(wox.report()) do
  wox.check(not line:find("xception") and not line:find("failed"), "nothing failed: " .. line)
end
