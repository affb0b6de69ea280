-- A user's edits of objects: parameters in the settings, mirroring, copies moved, rotated
-- and mirrored, copies of grouped elements, and the clipboard. Each edit is one undo step.

local function near(a, b) return math.abs(a - b) < 1e-9 end
local function at(guid) return wox.element(guid).points[1] end
local function steps() return (wox.undo_depth()) end

-- A fresh host starts with an empty clipboard.
local ok, err = pcall(wox.paste)
wox.check(not ok and err:find("clipboard is empty", 1, true), "nothing to paste yet")

local plank = wox.place_object("Woxbuilder Plank", {pos = {1, 2}, angle = 0.25, params = {iEndX = 3}})

-- Parameters as the user sets them (a hotspot drag passes what the drag writes).
local n = steps()
wox.set_params(plank, {iEndX = 4.5, iMatIdBase = "C24"})
wox.check(wox.params(plank).iEndX == 4.5 and wox.params(plank).iMatIdBase == "C24", "the parameters are set")
wox.check(steps() == n + 1, "one step")
wox.check(wox.undo() and wox.params(plank).iEndX == 3 and wox.params(plank).iMatIdBase == "", "undo")
wox.check(wox.redo() and wox.params(plank).iEndX == 4.5, "redo")
for _, bad in ipairs{{{iNope = 1}, "has no parameter 'iNope'"}, {{iMc = {1, 2}}, "takes whole rows of 16 values"},
                     {{iEndX = "long"}, "wants a number"}} do
  ok, err = pcall(wox.set_params, plank, bad[1])
  wox.check(not ok and err:find(bad[2], 1, true), "refused: " .. bad[2])
end
wox.check(wox.params(plank).iEndX == 4.5 and steps() == n + 1, "a refused change changes nothing")
local slab = wox.place_slab{polygon = {{0, 0}, {1, 0}, {1, 1}}}
ok, err = pcall(wox.set_params, slab, {iEndX = 1})
wox.check(not ok and err:find("no parameters", 1, true), "a slab has no parameters")

-- Mirroring an object turns it over and reflects its angle: on x = 0 the angle 0.25
-- becomes 2·(π/2) + π - 0.25, on y = 0 that becomes π + 0.25 again, not mirrored.
wox.mirror(plank, {0, 0}, {0, 1})
local e = wox.element(plank)
wox.check(e.mirrored and near(e.angle, 2 * math.pi - 0.25) and near(at(plank)[1], -1), "mirrored on x = 0")
wox.mirror(plank, {0, 0}, {1, 0})
e = wox.element(plank)
wox.check(not e.mirrored and near(e.angle, math.pi + 0.25) and near(at(plank)[2], -2), "mirrored back on y = 0")
wox.check(wox.undo() and wox.element(plank).mirrored, "undo the second mirror")
wox.check(wox.redo() and not wox.element(plank).mirrored, "redo it")
ok, err = pcall(wox.mirror, plank, {1, 1}, {1, 1})
wox.check(not ok and err:find("two distinct points", 1, true), "a mirror line of one point")

-- Copies: with an offset, and moved, rotated or mirrored; the original stays.
local store = "01000000" .. "00000000" .. string.rep("00", 16) .. "6341634164456400"
           .. "57584553" .. "03000000" .. "02000000" .. "5757" .. "0000" .. "08000000" .. "00000000"
           .. "4142430000000000"
wox.set_userdata(plank, store, 0)
local x, y = at(plank)[1], at(plank)[2]
n = steps()
local c = wox.copy(plank, 2, 0)
wox.check(near(at(c)[1], x + 2) and near(at(c)[2], y), "a copy 2 m aside")
wox.check(wox.userdata(c) == store and wox.params(c).iEndX == 4.5, "with its add-on data and parameters")
local moved = wox.move(plank, 0, 1, {copy = true})
wox.check(#moved == 1 and near(at(moved[1])[2], y + 1) and near(at(plank)[2], y), "a moved copy")
local turned = wox.rotate({plank}, {0, 0}, math.pi / 2, {copy = true})
wox.check(near(at(turned[1])[1], -y) and near(wox.element(turned[1]).angle, math.pi * 1.5 + 0.25), "a rotated copy")
local flipped = wox.mirror(plank, {0, 0}, {0, 1}, {copy = true})
wox.check(wox.element(flipped[1]).mirrored and not wox.element(plank).mirrored, "a mirrored copy")
wox.check(steps() == n + 4, "each copy one step")
wox.check(wox.undo(), "undo the mirrored copy")
ok = pcall(wox.element, flipped[1])
wox.check(not ok, "undo removes the copy")
wox.check(wox.redo(), "redo it")

-- A copy of some members of a group is in no group; copies of a whole group form a new one.
local w1 = wox.place_wall{from = {0, 10}, to = {4, 10}}
local w2 = wox.place_wall{from = {4, 10}, to = {4, 14}}
local door = wox.place_door{wall = w1, at = 1.5}
local g = wox.group{w1, w2}
local one = wox.copy(w1, 0, 6)
wox.check(wox.group_of(one) == nil, "a copy of one member belongs to no group")
local both = wox.copy({w1, w2, door}, 0, 6)
local g2 = wox.group_of(both[1])
wox.check(g2 ~= nil and g2 ~= g and wox.group_of(both[2]) == g2, "copies of the whole group form a new group")
wox.check(near(at(both[3])[1], 1.5), "the door's copy keeps its place in the wall's copy")

-- The clipboard keeps elements as they were; a paste makes new ones, in no group.
wox.clipboard_copy({plank, w1, door})
wox.set_params(plank, {iEndX = 9})
n = steps()
local pasted = wox.paste(10, 0)
wox.check(#pasted == 3 and steps() == n + 1, "three new elements in one step")
wox.check(wox.params(pasted[1]).iEndX == 4.5 and wox.userdata(pasted[1]) == store, "as they were when copied")
wox.check(near(at(pasted[1])[1], x + 10), "moved by the offset")
wox.check(wox.group_of(pasted[2]) == nil, "a pasted wall is in no group")
wox.check(wox.undo() and not pcall(wox.element, pasted[1]), "undo the paste")
pasted = wox.paste()
wox.check(#pasted == 3 and near(at(pasted[1])[1], x), "the clipboard is still there")
ok, err = pcall(wox.clipboard_copy, {door})
wox.check(not ok and err:find("with its wall", 1, true), "a door goes to the clipboard with its wall")
