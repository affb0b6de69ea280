-- The user mirrors a machined plank in the host: a plank carrying a V-cut end, a saw cut,
-- two markings and a reinforcement is mirrored on a line along it. The add-on folds the
-- host's mirror into the plank, so that the plank is no mirrored object and its machinings
-- lie mirrored across it; mirroring it back gives the first rows again.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

wox.start_addon()

local function rows(list)
  local flat = {}
  for _, row in ipairs(list) do
    for k = 1, 16 do flat[#flat + 1] = row[k] or 0 end
  end
  for _ = 1, 16 do flat[#flat + 1] = 0 end
  return flat
end
-- V-cut end 114: face, apex along, apex across, the planes' angles. Saw 305: side, start,
-- length, A, B, C, D. Marking 303: x1, y1, x2, y2, text x, text y, size, side, offset,
-- flags. Reinforcement 304: x, y, width, height, thickness, side, both, inside.
-- The V's planes stand upright at 45 degrees in plan through a ridge 0.06 in and 0.01 off
-- the middle: one side edge is cut right at the end, so the end already fits the V, and the
-- ridge runs straight down (par8 to par12: 0, 0, 1, 45, 45). The rows are in the list's
-- order, by position along the plank.
local first = {
  {114, 1, 0.06, 0.01, 90, 45, 90, 45, 0, 0, 1, 45, 45},
  {303, 0.3, 0.02, 0.9, 0.02, 1, 1, 0.05, 1, 0.01},
  {305, 1, 0.5, 0.4, 0.02, 0.01, 80, 95},
  {303, 1.2, 0.05, 1.2, 0.15, 2, 2, 0.05, 2, 0},
  {304, 1.5, 0.1, 0.6, 0.1, 0.04, 2},
}
local P = wox.place_object("Woxbuilder Plank", {pos = {1, 2}, angle = 0.3,
  params = {iEndX = 2.5, A = 2.5, iMc = rows(first), iMcStr = {"", "L1", "", "", "", ""}}})
wox.project_event("input_finished")

local stored = h.stored
local same = h.same_rows

-- Mirrored across the plank: the V's ridge moves to the other side of the middle and its
-- planes change places (equal here); the marking on the top runs 0.02 from the other side
-- with its offset turned; the saw cut on the top turns its B and swaps C and D; what lay on
-- side 2 lies on side 4.
local mirrored = {
  {114, 1, 0.06, -0.01, 90, 45, 90, 45, 0, 0, 1, 45, 45},
  {303, 0.3, 0.08, 0.9, 0.08, 1, 1, 0.05, 1, -0.01},
  {305, 1, 0.5, 0.4, 0.02, -0.01, 95, 80},
  {303, 1.2, 0.05, 1.2, 0.15, 2, 2, 0.05, 4, 0},
  {304, 1.5, 0.1, 0.6, 0.1, 0.04, 4},
}
local c, s = math.cos(0.3), math.sin(0.3)
wox.mirror(P, {1, 2}, {1 + c, 2 + s})
wox.project_event("input_finished")
wox.check(not wox.element(P).mirrored, "the add-on folds the mirror into the plank")
same("mirrored", stored(P), mirrored)
wox.mirror(P, {1, 2}, {1 + c, 2 + s})
wox.project_event("input_finished")
same("mirrored back", stored(P), first)
