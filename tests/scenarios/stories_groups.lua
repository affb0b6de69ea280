-- Stories, groups, the grid and the user origin set by the scenario travel through a saved
-- project; ungrouping puts the members back into no group.

wox.set_stories({ { index = -1, level = -2.5, name = "Basement" }, { index = 0, level = 0, name = "Ground" },
                  { index = 1, level = 3, name = "1st floor" } })
wox.check(#wox.stories() == 3, "three stories")
wox.check(wox.current_story() == 0, "the current story stays")
wox.go_to_story(1)

local a = wox.place_wall { from = { 0, 0 }, to = { 4, 0 } }
local b = wox.place_wall { from = { 4, 0 }, to = { 4, 3 } }
local obj = wox.place_object("Woxbuilder Plank", { pos = { 1, 1 }, mirrored = true })
local g = wox.group { a, b }
wox.check(wox.group_of(a) == g and wox.group_of(b) == g, "both walls are in the group")
wox.check(wox.group_of(obj) == nil, "the object is in no group")
wox.check(#wox.group_members(g) == 2, "the group has two members")
wox.suspend_groups(true)
wox.check(wox.groups_suspended(), "group suspension on")
wox.set_grid { origin = { 1, 2 }, step = { 0.6, 0.6 }, angle = 0.1, rotated = true }
wox.set_user_origin { 5, 6, 7 }

local path = wox.save_project("stories.json")
wox.open_project(path)
wox.check(wox.current_story() == 1, "the current story is kept")
wox.check(wox.stories()[1].name == "Basement", "the stories are kept")
wox.check(wox.group_of(a) == g, "the group is kept")
local dump = wox.dump()
wox.check(dump:find('"angle": 0.1', 1, true) ~= nil, "the grid is kept")
wox.check(dump:find('"userOrigin": [\n    5.0,', 1, true) ~= nil, "the user origin is kept")

wox.ungroup(a)
wox.check(wox.group_of(a) == nil and wox.group_of(b) == nil, "ungrouped")
