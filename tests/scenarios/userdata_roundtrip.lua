-- Element user data set through the scenario API shows in the model dump, travels with a
-- copied element unchanged, and goes away when removed.

-- A serialised data-block store with one block "WXES" of 3 bytes, version 2.
local store = "01000000" .. "00000000" .. string.rep("00", 16) .. "6341634164456400"
           .. "57584553" .. "03000000" .. "02000000" .. "5757" .. "0000" .. "08000000" .. "00000000"
           .. "4142430000000000"

local wall = wox.place("wall")
local slab = wox.place("slab", { floor = 1, layer = 2 })
wox.check(wox.userdata(wall) == nil, "a new element has no user data")

wox.set_userdata(wall, store, 0)
local hex, version = wox.userdata(wall)
wox.check(hex == store and version == 0, "user data reads back as set")

local function entry(dump, guid)
  local at = dump:find('"guid": "' .. guid .. '"', 1, true)
  wox.check(at ~= nil, "the dump lists " .. guid)
  local stop = dump:find('"guid"', at + 1, true) or #dump
  return dump:sub(at, stop)
end

local dump = wox.dump()
local w = entry(dump, wall)
wox.check(w:find('"bytes": "' .. store .. '"', 1, true) ~= nil, "the dump holds the wall's user data")
wox.check(w:find('"version": 0', 1, true) ~= nil, "the dump holds the data version")
wox.check(entry(dump, slab):find('"userData"', 1, true) == nil, "the slab has no user data")

local copy = wox.copy(wall)
wox.check(wox.index(copy) > wox.index(slab), "a copy gets a new index")
wox.check(entry(wox.dump(), copy):find('"bytes": "' .. store .. '"', 1, true) ~= nil,
          "a copy carries the user data unchanged")

wox.set_userdata(wall, nil)
wox.check(wox.userdata(wall) == nil, "removed user data is gone")
wox.check(entry(wox.dump(), wall):find('"userData"', 1, true) == nil, "the dump no longer shows it")
