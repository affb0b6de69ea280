-- The user's grouping and ungrouping are undo steps: after group, move and ungroup, undo
-- brings back the group the wall names, and redo dissolves it again. The user's own edits
-- are made on locked and hidden layers too: only the add-on's edits are refused there.

local a = wox.place_wall{from = {0, 0}, to = {4, 0}}
local b = wox.place_wall{from = {4, 0}, to = {4, 3}}
local g = wox.group{a, b}
wox.move({a, b}, 1, 0)
wox.ungroup(a)
wox.check(wox.group_of(a) == nil, "ungrouped")

wox.check(wox.undo(), "undo the ungrouping")
wox.check(wox.group_of(a) == g and wox.group_of(b) == g, "both walls are in the group again")
wox.check(#wox.group_members(g) == 2, "the group they name exists")
wox.check(wox.undo(), "undo the move")
wox.check(wox.element(a).points[1][1] == 0, "the move is undone")
wox.check(wox.group_of(a) == g, "still grouped before the move")
wox.check(wox.undo(), "undo the grouping")
wox.check(wox.group_of(a) == nil, "no group before the grouping")

wox.check(wox.redo(), "redo the grouping")
wox.check(wox.group_of(a) == g, "the same group again")
wox.check(wox.redo() and wox.redo(), "redo the move and the ungrouping")
wox.check(wox.group_of(a) == nil and wox.element(a).points[1][1] == 1, "moved and ungrouped")

-- A change of a layer made outside the steps stays when an earlier step is undone.
wox.set_attribute("layer", "Timber", {locked = true})
local locked = wox.place_wall{from = {0, 5}, to = {4, 5}, layer = wox.attribute("layer", "Timber").index}
wox.check(wox.undo(), "undo placing the wall")
wox.check(wox.attribute("layer", "Timber").locked, "the lock stays")
wox.check(wox.redo(), "redo placing the wall")

-- The user moves, copies and deletes on a locked layer.
wox.move(locked, 0, 1)
wox.check(wox.element(locked).points[1][2] == 6, "moved on a locked layer")
local copy = wox.copy(locked)
wox.check(wox.delete(copy), "deleted on a locked layer")
