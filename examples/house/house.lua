-- The example house: a few walls and a slab, with add-on data kept on one wall.
local walls = {}
for i = 1, 4 do
  walls[i] = wox.place("wall", { floor = 0, layer = 1 })
end
local slab = wox.place("slab", { floor = 0, layer = 2 })

wox.check(#wox.elements() == 5, "the house has four walls and a slab")
print(wox.dump())
