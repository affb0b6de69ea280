-- Writes examples/house/house.json: the one-storey house of the main job, drawn through the
-- scenario API as a user would draw it in the host. Run it again after a change:
--
--   build/bin/woxhost run examples/house/make_house.lua
--
-- The house is 8 m by 6.4 m outside. Its two long walls (8 m) run through; its two short
-- walls (6 m) stand between them, so that no two walls share a corner square. Every wall is
-- 0.2 thick and 2.7 high, drawn clockwise with its reference line on the outer face and its
-- thickness to the right, inwards. An interior wall meets the south wall in a T.
--
--   south  S  from (8, 0)     to (0, 0)      8 m  window 1.2 x 1.2, sill 0.9, centre 2.0 from its start
--   west   W  from (0, 0.2)   to (0, 6.2)    6 m  no opening
--   north  N  from (0, 6.4)   to (8, 6.4)    8 m  window 1.0 x 1.2, sill 0.9, centre 0.8 from its start
--                                                  (0.3 from the wall's end: the window near a wall end)
--   east   E  from (8, 6.2)   to (8, 0.2)    6 m  door 0.9 x 2.1, centre 3.0 from its start
--   inner  I  from (5, 0.2)   to (5, 4.2)    4 m  the T on the south wall's inner face
--
-- A floor slab 0.25 thick under the outline and a gable roof of two planes (30 degrees, eaves
-- at 2.7 with 0.5 overhang, ridge along x at y = 3.2, on the layer "Roofs") complete it.

local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
if here:sub(1, 1) ~= "/" then here = os.getenv("PWD") .. "/" .. here end

wox.new_project()
local function wall(id, from, to)
  local g = wox.place_wall{from = from, to = to, thickness = 0.2, height = 2.7}
  wox.set_element_id(g, id)
  return g
end
local south = wall("S", {8, 0}, {0, 0})
wall("W", {0, 0.2}, {0, 6.2})
local north = wall("N", {0, 6.4}, {8, 6.4})
local east = wall("E", {8, 6.2}, {8, 0.2})
wall("I", {5, 0.2}, {5, 4.2})

wox.place_window{wall = south, at = 2.0, width = 1.2, height = 1.2, sill = 0.9, part = "Window"}
wox.place_window{wall = north, at = 0.8, width = 1.0, height = 1.2, sill = 0.9, part = "Window"}
wox.place_door{wall = east, at = 3.0, width = 0.9, height = 2.1, part = "Door"}

wox.place_slab{polygon = {{0, 0}, {8, 0}, {8, 6.4}, {0, 6.4}}, thickness = 0.25, level = 0}

-- The roof on the host's layer "Roofs", so that a plan can be shown without it.
local roofs
for i, name in ipairs(wox.attributes("layer")) do
  if name == "Roofs" then roofs = i end
end
local slope = math.rad(30)
wox.place_roof{polygon = {{-0.5, -0.5}, {8.5, -0.5}, {8.5, 3.2}, {-0.5, 3.2}}, angle = slope, level = 2.7,
  thickness = 0.3, layer = roofs}
wox.place_roof{polygon = {{8.5, 6.9}, {-0.5, 6.9}, {-0.5, 3.2}, {8.5, 3.2}}, angle = slope, level = 2.7,
  thickness = 0.3, layer = roofs}

local path = wox.save_project(here .. "house.json")
print("written: " .. path)
