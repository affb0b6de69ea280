-- Edits as a user makes them: walls with windows and doors, moving, mirroring, undo and
-- redo, the selection and the marquee.

local wall = wox.place_wall{from = {0, 0}, to = {6, 0}, thickness = 0.3}
local door = wox.place_door{wall = wall, at = 2}
local window = wox.place_window{wall = wall, at = 4.5}
local slab = wox.place_slab{polygon = {{0, 0}, {6, 0}, {6, 4}, {0, 4}}}
local roof = wox.place_roof{polygon = {{0, 0}, {6, 0}, {6, 4}, {0, 4}}, angle = 0.5, level = 2.7}

wox.move(door, 0.5, 3)
wox.check(wox.element(door).points[1][1] == 2.5, "a door moves along its wall")
wox.mirror(slab, {0, 5}, {1, 5})
wox.check(wox.element(slab).points[4][2] == 10, "the slab is mirrored on y = 5")
wox.check(wox.undo(), "undo the mirror")
wox.check(wox.element(slab).points[1][2] == 0, "undo puts the slab back")
wox.check(wox.redo(), "redo the mirror")
wox.check(wox.element(slab).points[4][2] == 10, "redo mirrors it again")

wox.delete(wall)
wox.check(#wox.elements() == 2, "the wall went with its door and window")
wox.check(wox.undo(), "undo the deletion")
wox.check(#wox.elements() == 5, "undo brings them back")

wox.select({slab, roof})
wox.check(#wox.selection() == 2, "two selected")
wox.deselect(slab)
wox.check(wox.selection()[1] == roof, "the roof stays selected")
wox.set_marquee{min = {0, 0}, max = {1, 1}, angle = 0.3}
wox.select(slab, true)
wox.deselect()
wox.check(#wox.selection() == 0, "cleared")

local saved = wox.save_project("edits.json")
wox.open_project(saved)
wox.check(wox.element(door).points[1][1] == 2.5, "the project file keeps the door's place")
