-- Nails past a corner: two planks meet at an L corner, each carrying a nail line and a nail
-- group in its machinings that run on past the corner, and a drilling. The user joins their
-- ends on the "Join ends" page. The mitre trims the planks' faces, and the nails follow:
-- the nail line is pulled in to keep the minimum nail distance (0.024, "nailmindistplank")
-- from the new end's edges, the nail group keeps only the nails that hold, as one new group
-- per run of nails in a column, and every other row stays as it was.
--
-- By hand: plank A runs along x from (0, 0) to (2.05, 0), plank B along y from (2, -0.05) to
-- (2, 2); both are 0.1 wide. Their mitre is the plane x + y = 2. On A's top face (x along A,
-- y from its right side) the mitre is the line x + y = 2.05; on B's top face it is x = y.
-- A point of a face lies (its distance along the face's normal to that line) / sqrt(2) from
-- the mitre, and a nail must lie more than 0.0239 from every edge.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local JOIN_ENDS = h.JOIN_ENDS

wox.set_host_language(1033)
wox.start_addon()

local function rows(list)
  local flat = {}
  for _, row in ipairs(list) do
    for k = 1, 16 do flat[#flat + 1] = row[k] or 0 end
  end
  for _ = 1, 16 do flat[#flat + 1] = 0 end
  return flat
end
local function plank(pos, angle, length, machinings)
  return wox.place_object("Woxbuilder Plank", {pos = pos, angle = angle,
    params = {iEndX = length, A = length, iMc = rows(machinings), iMcStr = {"", "", "", ""}}})
end
-- Nail line: 307, x1, y1, x2, y2, spacing, flags, side. Nail group: 306, anchor x, y,
-- columns, rows, angle x, angle y, spacing x, spacing y, flags, side. Drill: 302, x, y,
-- diameter, depth, side.
local A = plank({0, 0}, 0, 2.05, {
  {307, 1.0, 0.05, 2.5, 0.05, 0.1, 0, 1},
  {306, 1.90, 0.03, 3, 3, 0, 90, 0.05, 0.02, 0, 1},
  {302, 0.5, 0.05, 0.012, 0, 1},
})
local B = plank({2, -0.05}, math.pi / 2, 2.05, {
  {307, -0.5, 0.05, 1.0, 0.05, 0.1, 0, 1},
  {306, 0.0, 0.03, 3, 3, 0, 90, 0.05, 0.02, 0, 1},
  {302, 1.5, 0.05, 0.012, 0, 1},
})
wox.project_event("input_finished")

h.open_join_ends()
wox.select({A, B})
wox.press(JOIN_ENDS, 1)
wox.check(wox.item(JOIN_ENDS, 11).text == "Adjusted 1 pcs", "one corner joined: " .. wox.item(JOIN_ENDS, 11).text)

local stored = h.stored
-- The rows by hand, in the list's order (the begin's ending, the face machinings along the
-- plank, the end's ending). The mitres are angled endings of 45 degrees anchored 0.05 in.
local b = 0.024 - 1e-4
local r2 = math.sqrt(2)
local golden = {
  [A] = {
    {302, 0.5, 0.05, 0.012, 0, 1},
    {307, 1.0, 0.05, 2.0 - b * r2, 0.05, 0.1, 0, 1},           -- to b from x + y = 2.05
    {306, 1.90, 0.03, 1, 3, 0, 90, 0.05, 0.02, 0, 1},          -- the first column holds
    {306, 1.95, 0.03, 1, 2, 0, 90, 0.05, 0.02, 0, 1},          -- y = 0.07 lies 0.0212 off
    {201, 45, 90, 0.05},
  },
  [B] = {
    {101, 45, 90, 0.05},
    {307, 0.05 + b * r2, 0.05, 1.0, 0.05, 0.1, 0, 1},          -- to b from x = y
    {306, 0.10, 0.03, 1, 2, 0, 90, 0.05, 0.02, 0, 1},          -- only the third column
    {302, 1.5, 0.05, 0.012, 0, 1},
  },
}
for _, guid in ipairs({A, B}) do
  local got, want = stored(guid), golden[guid]
  wox.check(#got == #want, string.format("%s: %d rows, %d expected", wox.element_id(guid), #got, #want))
  for i, row in ipairs(want) do
    for k = 1, 16 do
      local w, g = row[k] or 0, got[i][k]
      wox.check(math.abs(g - w) < 1e-7, string.format("%s row %d par%d: %.9g, %.9g expected",
        wox.element_id(guid), i, k - 1, g, w))
    end
  end
end
