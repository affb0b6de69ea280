-- Pieces the user copies in an element with a front view. The fixture
-- (fixtures/element_attach.json, made by ElemAttachTest.ScenarioFixture): a two-layer wall
-- element along x, its core layer with two plates and three short studs (0.5 long along x,
-- beginning at x = 0.6, 1.8 and 3.0 at z = 1.2), and a front view of projection copies of the
-- planks with the layer origin drawn at (20, 10).

local function near(a, b) return math.abs(a - b) < 1e-6 end
local function pos(g) return wox.element(g).points[1] end

local function open()
  wox.open_project("fixtures/element_attach.json")
  wox.project_event("input_finished")
  local r = { layers = {} }
  for _, g in ipairs(wox.elements()) do
    local e = wox.element(g)
    local p = e.points[1]
    if wox.params(g).iElemTypeId ~= nil then
      table.insert(r.layers, g)
    elseif near(p[1], 0.6) then
      r.stud = g
    elseif near(p[1], 20.6) and near(p[2], 11.2) then
      r.view = g
    end
  end
  wox.check(#r.layers == 2 and r.stud ~= nil and r.view ~= nil, "the fixture's pieces")
  return r
end

-- The live elements standing at (x, y), by their plan position.
local function at(x, y)
  local found = {}
  for _, g in ipairs(wox.elements()) do
    local p = pos(g)
    if near(p[1], x) and near(p[2], y) then table.insert(found, g) end
  end
  return found
end

-- The user copies a stud 0.6 along the wall: the copy and one projection copy in the front
-- view, 0.6 further along; one undo takes both.
local f = open()
wox.start_addon()
local count = #wox.elements()
local depth = wox.undo_depth()
local copy = wox.copy(f.stud, 0.6, 0)
wox.check(near(pos(copy)[1], 1.2), "the copy stands 0.6 along")
local views = at(21.2, 11.2)
wox.check(#views == 1, "one projection copy in the front view, 0.6 further along: " .. #views)
wox.check(#wox.elements() == count + 2, "the copy and its projection: " .. (#wox.elements() - count))
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.undo()
wox.check(#wox.elements() == count, "one undo takes both")
wox.check(#at(21.2, 11.2) == 0, "the projection went with the copy")

-- The user copies the stud's projection 0.6 along the view's x axis: a new stud stands 0.6
-- along the wall, and the user's copy is its projection (no second copy).
local user = wox.copy(f.view, 0.6, 0)
wox.check(#wox.elements() == count + 2, "the user's copy and a new stud: " .. (#wox.elements() - count))
local studs = at(1.2, 0)
wox.check(#studs == 1, "a new stud 0.6 along the wall")
wox.check(#at(21.2, 11.2) == 1 and at(21.2, 11.2)[1] == user, "the user's copy is its projection")
