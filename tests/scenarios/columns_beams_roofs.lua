-- Columns, beams and plane roofs with everything a scenario can set of them: rectangular
-- cores with veneer, slanted columns, beam offsets, rotations, slants and profiles, roofs on
-- either side of their pivot line; read back, kept by project files, refused when wrong.

local function near(a, b) return math.abs(a - b) < 1e-12 end

local column = wox.place_column{pos = {1, 2}, width = 0.2, depth = 0.3, veneer = 0.01, height = 2.4,
                                level = 0.5, angle = 0.3}
local leaning = wox.place_column{pos = {4, 2}, size = 0.25, slant = 1.2, slantDirection = 0.5}
local c = wox.element(column)
wox.check(c.thickness == 0.2 and c.depth == 0.3 and c.veneer == 0.01 and c.angle == 0.3, "the column's core")
wox.check(c.slant == nil, "an upright column has no slant")
local l = wox.element(leaning)
wox.check(l.thickness == 0.25 and l.depth == 0.25 and l.slant == 1.2 and l.slantDirection == 0.5,
          "size gives a square core; slant makes it lean")

wox.create_attribute("profile", {name = "Tee", drawing = {
    {line = {{-3, -3}, {3, 3}}},
    {polygon = {{-0.5, -3}, {0.5, -3}, {0.5, 0}, {2, 0}, {2, 1}, {-2, 1}, {-2, 0}, {-0.5, 0}}, pen = 4},
}})
local tee = wox.attribute("profile", "Tee")
wox.check(#tee.drawing == 2 and tee.drawing[1].line ~= nil and #tee.drawing[2].polygon == 8 and
          tee.drawing[2].pen == 4, "a profile keeps its drawing in drawing order")

local beam = wox.place_beam{from = {0, 0}, to = {4, 0}, width = 0.2, height = 0.4, level = 3, offset = 0.1,
                            rotation = 0.2, slant = -0.3, profile = "Tee"}
local plain = wox.place_beam{from = {0, 1}, to = {4, 1}}
local b = wox.element(beam)
wox.check(b.offset == 0.1 and b.rotation == 0.2 and b.slant == -0.3 and b.profile == tee.index,
          "the beam's offset, rotation, slant and profile")
wox.check(wox.elem_attributes(beam).structure == "profile", "a profile makes the structure a profile")
local p = wox.element(plain)
wox.check(p.offset == 0 and p.slant == nil and p.profile == nil, "a plain beam")
wox.set_elem_attributes(plain, {profile = tee.index})
wox.check(wox.elem_attributes(plain).structure == "profile", "a profile given later")
wox.set_elem_attributes(plain, {structure = "basic"})
wox.check(wox.element(plain).profile == nil, "back to the basic structure")

local left = wox.place_roof{polygon = {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, angle = 0.5}
local right = wox.place_roof{polygon = {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, angle = 0.5, side = "right",
                             pivot = {{0, 1}, {4, 1}}}
wox.check(wox.element(left).side == "left" and wox.element(left).pivot[2][1] == 4, "a roof rises to the left")
local r = wox.element(right)
wox.check(r.side == "right" and r.pivot[1][2] == 1 and r.pivot[2][2] == 1, "side and pivot as given")

-- Mirroring turns the column's axis and lean, the beam's offset and rotation, the roof's side.
wox.mirror({column, beam, right}, {0, 0}, {0, 1})
wox.check(near(wox.element(column).angle, math.pi - 0.3), "the column's axis is mirrored")
wox.check(wox.element(beam).offset == -0.1 and wox.element(beam).rotation == -0.2, "the beam's sides change")
wox.check(wox.element(right).side == "left", "the roof rises to the other side")
wox.check(wox.undo(), "undo the mirror")
wox.check(wox.element(column).angle == 0.3 and wox.element(right).side == "right", "undo brings them back")

-- Project files keep every field (attributes are not kept: the profile index stays).
local saved = wox.save_project("columns_beams_roofs.json")
wox.open_project(saved)
local c2, l2, b2, r2 = wox.element(column), wox.element(leaning), wox.element(beam), wox.element(right)
wox.check(c2.depth == 0.3 and c2.veneer == 0.01 and l2.slant == 1.2 and l2.slantDirection == 0.5,
          "the columns come back")
wox.check(b2.offset == 0.1 and b2.rotation == 0.2 and b2.slant == -0.3 and b2.profile == tee.index,
          "the beam comes back")
wox.check(r2.side == "right" and r2.pivot[1][2] == 1, "the roof comes back")

-- What the scenario gets wrong is refused, and nothing is placed.
local count = #wox.elements()
local wrong = {
    {wox.place_column, {pos = {0, 0}, depth = 0}, "positive width and depth"},
    {wox.place_column, {pos = {0, 0}, veneer = -0.01}, "veneer not below 0"},
    {wox.place_column, {pos = {0, 0}, slant = 0}, "'slant' must lie between"},
    {wox.place_beam, {from = {0, 0}, to = {1, 0}, slant = 1.6}, "'slant' must lie between"},
    {wox.place_beam, {from = {0, 0}, to = {1, 0}, profile = "Angle"}, "must name a profile"},
    {wox.place_roof, {polygon = {{0, 0}, {1, 0}, {1, 1}}, side = "up"}, "\"left\" or \"right\""},
    {wox.place_roof, {polygon = {{0, 0}, {1, 0}, {1, 1}}, pivot = {{0, 0}, {0, 0}}}, "two distinct points"},
}
for _, w in ipairs(wrong) do
    local ok, err = pcall(w[1], w[2])
    wox.check(not ok and tostring(err):find(w[3], 1, true), tostring(err))
end
local ok, err = pcall(wox.create_attribute, "profile", {name = "Lines", drawing = {{line = {{0, 0}, {1, 0}}}}})
wox.check(not ok and err:find("not valid"), tostring(err))
ok, err = pcall(wox.create_attribute, "profile", {name = "Short", drawing = {{polyline = {{0, 0}}}}})
wox.check(not ok and err:find("too few points"), tostring(err))
ok, err = pcall(wox.set_elem_attributes, beam, {structure = "composite"})
wox.check(not ok and err:find("\"basic\" or \"profile\""), tostring(err))
wox.check(#wox.elements() == count, "nothing was placed")
