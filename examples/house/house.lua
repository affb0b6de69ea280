-- The example house: the host starts the add-on, opens the house project, lets the add-on
-- finish its start-up work, opens the main palette with the add-on's menu item, saves the
-- project and quits. The add-on keeps its preferences (and which palettes were open) in
-- "WoxbuilderMain.cfg" in the configuration folder; a second run with the same folder reads
-- them back.

local cfg = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function read_file(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local bytes = f:read("*a")
  f:close()
  return bytes
end

local before = read_file(cfg)
if before then
  print("configuration found: " .. #before .. " bytes")
  wox.check(before:find("WXS1", 1, true) ~= nil, "the configuration file holds the preference record")
else
  print("no configuration yet: the defaults apply")
end

wox.set_host_language(1033)  -- an English host
wox.start_addon()

local menus = wox.menus()
wox.check(#menus == 1 and menus[1].id == 32550, "the add-on registered its menu from the English menu block")
print("menu: " .. menus[1].text .. " -- " .. menus[1].prompt)

wox.open_project("house.json")
wox.check(#wox.elements() == 7, "the house has four walls, a slab and two planks")
for _, guid in ipairs(wox.elements()) do
  local e = wox.element(guid)
  if e.part ~= nil then
    local p = wox.params(guid)
    print(string.format("%s: %s from (%g, %g) to (%g, %g)", guid, e.part, p.iBegX, p.iBegY, p.iEndX, p.iEndY))
  end
end

wox.project_event("input_finished")  -- the add-on's start-up work after opening

-- The one menu item toggles the main palette; a second run opens it by itself when it was
-- open at the last quit (the open palettes are kept in the configuration file).
local function main_palette_open()
  for _, p in ipairs(wox.panels()) do
    if p.resource == 31235 then return true end
  end
  return false
end
if not main_palette_open() then
  wox.invoke_menu()
end
wox.check(main_palette_open(), "the main palette is open")
wox.print_panel(31235)
wox.save_project("house-saved.json")
wox.quit()                           -- the add-on writes its configuration file here

local after = read_file(cfg)
wox.check(after ~= nil and after:find("WXS1", 1, true) ~= nil, "the configuration file holds \"WXS1\"")
wox.check(read_file(cfg .. ".bad") == nil, "no configuration file was found damaged")
print("configuration written: " .. #after .. " bytes")
