-- Attributes of a new project, made and changed by a scenario.
wox.new_project()

local pens = wox.attributes("pen")
wox.check(#pens == 255, "a new project has pens 1 to 255")
wox.check(#wox.attributes("layer") >= 3, "a new project has layers")
local brick = wox.attribute("buildingmaterial", "Brick")
wox.check(brick ~= nil and brick.surface == wox.attribute("material", "Brick - Red").index,
          "Brick shows its surface material")

local oak = wox.create_attribute("material", {name = "Wood - Oak", color = {0.6, 0.45, 0.25}})
local oakBm = wox.create_attribute("buildingmaterial", {name = "Timber - Oak", fill = "Timber", surface = oak})
local wall = wox.create_attribute("composite", {name = "Oak Log Wall", skins = {
    {material = "Timber - Oak", thickness = 0.2},
    {material = "Gypsum Board", thickness = 0.013},
}})
local c = wox.attribute("composite", wall)
wox.check(#c.skins == 2 and c.skins[1].material == oakBm, "composite skins as given")
wox.check(math.abs(c.thickness - 0.213) < 1e-9, "composite thickness is the sum of its skins")
wox.check(c.skins[1].fill == wox.attribute("fill", "Timber").index, "a skin takes its building material's fill")

local lay = wox.create_attribute("layer", {name = "Site", hidden = true, group = 0})
wox.set_attribute("layer", "Site", {hidden = false, locked = true})
local site = wox.attribute("layer", lay)
wox.check(not site.hidden and site.locked and site.group == 0, "layer flags changed")

local ok, err = pcall(wox.create_attribute, "material", {name = "wood - oak"})
wox.check(not ok and err:find("the name is taken"), "names are unique without regard to case: " .. tostring(err))
ok, err = pcall(wox.create_attribute, "composite", {name = "Bad", skins = {{material = "Nothing", thickness = 1}}})
wox.check(not ok and err:find("no buildingmaterial named 'Nothing'"), tostring(err))
ok, err = pcall(wox.create_attribute, "pen", {name = "Pen 256"})
wox.check(not ok and err:find("no room"), tostring(err))


-- Attribute fields of walls, columns and beams.
local w = wox.place("wall")
wox.set_elem_attributes(w, {buildingmaterial = "Brick", ref = "Glass", pen = 3})
local wa = wox.elem_attributes(w)
wox.check(wa.buildingmaterial == wox.attribute("buildingmaterial", "Brick").index and wa.structure == "basic",
          "wall building material")
wox.check(wa.ref == wox.attribute("material", "Glass").index and wa.opp == nil and wa.pen == 3, "wall overrides")
wox.set_elem_attributes(w, {composite = "Timber Frame Wall", ref = false})
wa = wox.elem_attributes(w)
wox.check(wa.structure == "composite" and wa.ref == nil, "a composite makes the wall composite; false clears an override")

local col = wox.place("column")
wox.set_elem_attributes(col, {core = "Concrete", veneer = "Brick", veneerthickness = 0.02, material = "Glass"})
local ca = wox.elem_attributes(col)
wox.check(ca.core == wox.attribute("buildingmaterial", "Concrete").index and ca.veneerthickness == 0.02, "column")

local beam = wox.place("beam")
wox.set_elem_attributes(beam, {buildingmaterial = "Timber - Structural", side4 = "Glass"})
wox.check(wox.elem_attributes(beam).side4 == wox.attribute("material", "Glass").index, "beam side override")

ok, err = pcall(wox.set_elem_attributes, wox.place("slab"), {pen = 1})
wox.check(not ok and err:find("not a wall, column or beam"), tostring(err))
ok, err = pcall(wox.set_elem_attributes, w, {structure = "log"})
wox.check(not ok and err:find("structure must be"), tostring(err))

wox.new_project()
wox.check(wox.attribute("material", "Wood - Oak") == nil, "a new project forgets them")
