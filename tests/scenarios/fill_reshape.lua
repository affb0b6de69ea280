-- The user reshapes a fill by dragging its vertices: one undo step, reported as a change with
-- the fill as it was; any other element refuses.

wox.start_addon()

local fill = wox.place_fill { polygon = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } } }
local wall = wox.place_wall { from = { 0, 10 }, to = { 5, 10 } }
local depth = wox.undo_depth()
local before = wox.dump()

wox.reshape(fill, { polygon = { { 0, 0 }, { 6, 0 }, { 6, 3 }, { 0, 3 } }, holes = { { { 1, 1 }, { 2, 1 }, { 2, 2 } } } })
wox.check(wox.undo_depth() == depth + 1, "one undo step")
local after = wox.dump():gsub("%s", "")
wox.check(after:find('"coords":[[0.0,0.0],[0.0,0.0],[6.0,0.0],[6.0,3.0],[0.0,3.0],[0.0,0.0],[1.0,1.0],[2.0,1.0],[2.0,2.0],[1.0,1.0]],"ends":[0,5,9]', 1, true) ~= nil,
          "the new outline and its hole")
wox.check(wox.element(fill).type == 18, "still a fill")

local ok, err = pcall(wox.reshape, wall, { polygon = { { 0, 0 }, { 1, 0 }, { 1, 1 } } })
wox.check(not ok and tostring(err):find("is not a fill", 1, true) ~= nil, "a wall refuses: " .. tostring(err))
wox.check(tostring(err):find(wall, 1, true) ~= nil, "the message names the element")
wox.check(wox.undo_depth() == depth + 1, "nothing done")

ok = pcall(wox.reshape, fill, { polygon = { { 0, 0 }, { 1, 0 } } })
wox.check(not ok, "a contour needs three points")

wox.undo()
wox.check(wox.dump() == before, "undo brings the fill back as it was")
