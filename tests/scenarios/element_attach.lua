-- Pieces the user copies in an element with a front view. The fixture
-- (fixtures/element_attach.json, made by ElemAttachTest.ScenarioFixture): a two-layer wall
-- element along x, its core layer with two plates and three short studs (0.5 long along x,
-- beginning at x = 0.6, 1.8 and 3.0 at z = 1.2), and a front view of projection copies of the
-- planks with the layer origin drawn at (20, 10).
--
-- golden/element_attach.txt holds, after each copy, the pieces' places, host groups and
-- references, checked by hand: the copied stud (1.2, level 1.2) has 1003 to the core layer
-- and 1002 (projection 1) to its one projection copy, which is drawn at (20 + 1.2, 10 + 1.2)
-- and has 2000 (1) to the stud and 2002 (1) to the core layer; the core layer gains 4000 to
-- the stud; the projection copy and the copy it was modelled on (the stud's at 0.6), neither
-- in a group, are grouped together. The copied projection becomes the new stud's projection
-- with the same references, and no other copy is made.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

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

-- The element references an element holds (its add-on data's block "WXRE": after the block's
-- 24-byte head, a count, a format word and 36-byte entries of kind, value, flags, two zero
-- bytes, the target GUID and three values), as {kind, value, flags, guid text}.
local function u32(hex, byte) -- little-endian, byte counted from 0
  local v = 0
  for k = 3, 0, -1 do v = v * 256 + tonumber(hex:sub((byte + k) * 2 + 1, (byte + k) * 2 + 2), 16) end
  return v
end
local function guid_at(hex, byte)
  local b = function(k) return hex:sub((byte + k) * 2 + 1, (byte + k) * 2 + 2) end
  return string.format("%s%s%s%s-%s%s-%s%s-%s%s-%s%s%s%s%s%s", b(3), b(2), b(1), b(0), b(5), b(4), b(7), b(6),
    b(8), b(9), b(10), b(11), b(12), b(13), b(14), b(15))
end
local function refs(g)
  local hex = wox.userdata(g)
  local out = {}
  if hex == nil then return out end
  local at = 1
  while true do
    local i = hex:find("57585245", at, true)
    if i == nil then return out end
    if (i - 1) % 2 == 0 then
      local base = (i - 1) / 2 + 24
      for e = 0, u32(hex, base) - 1 do
        local r = base + 8 + 36 * e
        out[#out + 1] = {u32(hex, r), tonumber(hex:sub((r + 4) * 2 + 1, (r + 4) * 2 + 2), 16),
          tonumber(hex:sub((r + 5) * 2 + 1, (r + 5) * 2 + 2), 16), guid_at(hex, r + 8)}
      end
      return out
    end
    at = i + 1
  end
end

-- What the golden file holds of an element: its plan position and level, its host group (by
-- label) and its references (targets by label).
local names = {}
local lines = {}
local function dump(label, g)
  local e = wox.element(g)
  local group, members = wox.group_of(g), {}
  for _, m in ipairs(group and wox.group_members(group) or {}) do members[#members + 1] = names[m:upper()] or m end
  table.sort(members)
  lines[#lines + 1] = string.format("%s: at %.4f %.4f level %.4f group %s", label, e.points[1][1], e.points[1][2],
    e.level, group and "{" .. table.concat(members, ", ") .. "}" or "none")
  local rows = {}
  for _, r in ipairs(refs(g)) do
    rows[#rows + 1] = string.format("  ref %d value %d flags %d -> %s", r[1], r[2], r[3], names[r[4]:upper()] or r[4])
  end
  table.sort(rows)
  for _, r in ipairs(rows) do lines[#lines + 1] = r end
end
local function name(label, g) if g ~= nil then names[g:upper()] = label end end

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
for _, g in ipairs(f.layers) do
  name(near(wox.element(g).points[1][2], 0) and "core layer" or "second layer", g)
end
-- The fixture's planks by where they stand, their projections by where they are drawn.
for _, g in ipairs(wox.elements()) do
  local p, level = pos(g), wox.element(g).level
  for _, x in ipairs({0.6, 1.8, 3.0}) do
    if near(p[1], x) and near(p[2], 0) then name(string.format("stud at %.1f", x), g) end
    if near(p[1], 20 + x) and near(p[2], 11.2) then name(string.format("projection of the stud at %.1f", x), g) end
  end
  if near(p[1], 0) and near(p[2], 0) and wox.params(g).iElemTypeId == nil then
    name(near(level, 0) and "bottom plate" or "top plate", g)
  end
  if near(p[1], 20) then name(near(p[2], 10) and "projection of the bottom plate" or "projection of the top plate", g) end
end
name("copy", copy)
name("copy's projection", views[1])
lines[#lines + 1] = "-- the stud copied 0.6 along the wall"
dump("copy", copy)
dump("copy's projection", views[1])
dump("stud at 0.6", f.stud)
dump("projection of the stud at 0.6", f.view)
for _, g in ipairs(f.layers) do if names[g:upper()] == "core layer" then dump("core layer", g) end end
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
name("new stud", studs[1])
name("user's copy", user)
lines[#lines + 1] = "-- the stud's projection copied 0.6 along the view"
dump("new stud", studs[1])
dump("user's copy", user)
dump("projection of the stud at 0.6", f.view)
for _, g in ipairs(f.layers) do if names[g:upper()] == "core layer" then dump("core layer", g) end end
h.check_golden_text("element_attach.txt", table.concat(lines, "\n") .. "\n", "the copies and their references")
