-- Slabs with holes and windows with oversize parameters, as the host keeps them: placed,
-- read back, seen in the 3D box, kept by project files.

local function near(a, b) return math.abs(a - b) < 1e-9 end

local slab = wox.place_slab{polygon = {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, holes = {{{1, 1}, {2, 1}, {2, 2}, {1, 1}}},
                            thickness = 0.2, level = 3}
local s = wox.element(slab)
wox.check(#s.holes == 1 and #s.holes[1] == 3 and s.holes[1][3][1] == 2, "the hole without its closing repeat")
wox.check(not pcall(wox.place_slab, {polygon = {{0, 0}, {1, 0}, {1, 1}}, holes = {{{0.2, 0.2}, {0.5, 0.2}}}}),
          "a hole of two points is refused")

local wall = wox.place_wall{from = {0, 5}, to = {4, 5}, thickness = 0.2, height = 2.5}
local window = wox.place_window{wall = wall, at = 2, part = "Window"}
local door = wox.place_door{wall = wall, at = 0.6, part = "Door"}
wox.check(wox.element(window).part == "Window" and wox.element(door).part == "Door", "the parts")
local p = wox.params(window)
wox.check(p.gs_left_oversize == 0 and p.gs_upper_oversize == 0, "the window has the oversize parameters")
wox.set_params(window, {gs_upper_oversize = 0.1, gs_lower_oversize = 0.05})
wox.check(near(wox.params(window).gs_upper_oversize, 0.1), "the user's oversize")
wox.check(not pcall(wox.place_window, {wall = wall, at = 3, part = "Door"}), "a door part is no window")
wox.check(not pcall(wox.place_window, {wall = wall, at = 3, part = "Nothing"}), "a part that is not loaded")

local saved = wox.save_project("slab_holes_oversizes.json")
wox.open_project(saved)
s = wox.element(slab)
wox.check(#s.holes == 1 and near(s.holes[1][2][1], 2) and near(s.holes[1][2][2], 1), "the hole kept by the file")
p = wox.params(window)
wox.check(near(p.gs_upper_oversize, 0.1) and near(p.gs_lower_oversize, 0.05), "the oversizes kept by the file")
wox.check(wox.element(window).part == "Window", "the window's part kept by the file")
