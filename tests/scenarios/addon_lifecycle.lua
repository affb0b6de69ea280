-- The add-on in a Finnish host: its menu in Finnish, the start-up work after a project is
-- opened, a project file saved and opened again, a broken project file refused, and the
-- configuration file written at quit.

wox.set_host_language(1035)
wox.start_addon()

local menus = wox.menus()
wox.check(#menus == 1, "one menu item")
wox.check(menus[1].id == 32500 and menus[1].position == 5 and menus[1].handled, "the Finnish menu block, handled")
wox.check(menus[1].prompt == "Woxbuilder työkalut", "the Finnish prompt: " .. menus[1].prompt)

wox.open_project("../../examples/house/house.json")
wox.check(#wox.elements() == 11, "the example house is open")
wox.project_event("input_finished")

local plank = wox.place_object("Woxbuilder Plank", { pos = { 5, 5 }, params = { iEndX = 2.5, iMatIdBase = "C24" } })
local p = wox.params(plank)
wox.check(p.iEndX == 2.5 and p.iMatIdBase == "C24" and #p.iMc == 16, "parameters as placed, defaults elsewhere")

local saved = wox.save_project("lifecycle.json")
local dump = wox.dump()
wox.new_project()
wox.check(#wox.elements() == 0, "a new project is empty")
wox.open_project(saved)
wox.check(wox.dump() == dump, "the saved project opens as it was")

local f = io.open(wox.out_dir() .. "/broken.json", "w")
f:write((dump:gsub('"thickness": 0.2,', '"thickness": "thick",', 1)))
f:close()
local ok, err = pcall(wox.open_project, wox.out_dir() .. "/broken.json")
wox.check(not ok and err:find("elements%[0%]%.geometry%.thickness: must be a number") ~= nil,
          "a broken file names the field: " .. tostring(err))
wox.check(wox.dump() == dump, "a broken file leaves the project as it was")

wox.project_event("library_changed")
wox.quit()
local cfg = io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "rb")
wox.check(cfg ~= nil, "the configuration file is written at quit")
wox.check(cfg:read("*a"):find("WXS1", 1, true) ~= nil, "it holds the preference record")
cfg:close()
