-- "More settings..." of the element page: the dialog "Element's settings" on an elements
-- file of the data folder's own (W1, a one-layer wall without drawings). Stories 0 "Ground"
-- at 0 and 1 "Upper" at 3; the reference levels "Sea level" at -0.5 and "Datum" at 2.5.
-- With nothing selected the dialog shows the stored page record (WEAE), with an element
-- selected that element's plank settings; OK stores WEAE and gives the selected layers the
-- default plank layer, both cut planes and hand-given ids; Cancel changes nothing. The
-- enabling rules as a table; a stored story the project lost; the cut plane's reference
-- changed (the shown value kept, the stored height moved by the difference of the levels);
-- an oversize of -1; a layer name of 130 bytes. Every value can be checked by hand.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PAGE, DLG = 31235, 31236, 31216, 31230
local TYPE, STATUS, CREATE, MORE = 5, 23, 20, 19
local RAISE, FORCE, BOT, TOP, SIDES, CURSTORY, INSTORY, STORY = 5, 6, 8, 10, 12, 15, 16, 17
local LAYER, PLAN, PLANSTORY, PLANFORCE, PLANH, PLANREF = 20, 21, 22, 23, 24, 26
local PROJ, PROJSTORY, PROJFORCE, PROJH, PROJREF, MANUAL = 27, 28, 29, 30, 32, 33

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
f:write([[
<woxbuilder><elem><elemtypes>
  <elemtype id="W1" name="Log wall"><layers><layer type="core" thickness="0.145"/></layers></elemtype>
</elemtypes></elem></woxbuilder>
]])
f:close()

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.set_stories{{index = 0, level = 0, name = "Ground"}, {index = 1, level = 3, name = "Upper"}}
wox.set_reference_levels("Sea level", -0.5, "Datum", 2.5)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(MAIN, 1)
wox.press(LAUNCHER, 3)
wox.check(h.is_open(PAGE), "the element page is open")

local function near(a, b) return math.abs(a - b) < 1e-9 end
local function status() return wox.item(PAGE, STATUS).text end

-- --- reading stored records: little-endian fields of a block's payload
local function unhex(hex) return (hex:gsub("%x%x", function(c) return string.char(tonumber(c, 16)) end)) end
local function payload(bytes, tag)
  local at = bytes:find(tag, 1, true)
  wox.check(at ~= nil, "the block " .. tag .. " is there")
  return bytes:sub(at + 24)
end
local function u8(b, off) return b:byte(off + 1) end
local function i32(b, off)
  local v = b:byte(off + 1) + b:byte(off + 2) * 256 + b:byte(off + 3) * 65536 + b:byte(off + 4) * 16777216
  return v >= 2147483648 and v - 4294967296 or v
end
local function f64(b, off)
  local lo = b:byte(off + 1) + b:byte(off + 2) * 256 + b:byte(off + 3) * 65536 + b:byte(off + 4) * 16777216
  local hi = b:byte(off + 5) + b:byte(off + 6) * 256 + b:byte(off + 7) * 65536 + b:byte(off + 8) * 16777216
  local sign = hi >= 2147483648 and -1 or 1
  hi = hi % 2147483648
  local e = math.floor(hi / 1048576)
  local m = (hi % 1048576) * 4294967296 + lo
  if e == 0 then return sign * m * 2 ^ -1074 end
  return sign * (1 + m / 2 ^ 52) * 2 ^ (e - 1023)
end
local function text(b, off, size)
  local s = b:sub(off + 1, off + size)
  local z = s:find("\0", 1, true)
  wox.check(z ~= nil, "the text at " .. off .. " ends inside its field")
  return s:sub(1, z - 1)
end
local function wxes(g) return payload(unhex(wox.userdata(g)), "WXES") end

-- --- one element made with the stored defaults
wox.set_value(PAGE, TYPE, 3)
local wall = wox.place_wall{from = {0, 0}, to = {4, 0}, thickness = 0.2, height = 2.5}
wox.select({wall})
local count = #wox.elements()
wox.press(PAGE, CREATE)
wox.check(status() == "Worked on 1 element(s).", "the element is made: " .. status())
local layer = wox.elements()[count + 1]
wox.check(wox.element(layer).part == "WoxElement", "its layer object")
wox.deselect()

-- Runs the dialog: fn(d) plays the user and answers OK (true) or Cancel.
local function dialog(fn)
  wox.answer_dialog(fn, "Element's settings")
  wox.press(PAGE, MORE)
end
local function value(d, id) return wox.item(d, id).value end
local function shows(d, t) return wox.panel_text(d):find(t, 1, true) ~= nil end

-- 1. Nothing selected, nothing stored: a new record; the story popup from the highest story
-- down, the current story (0) chosen. The enabling rules, a case after another.
local ENABLED = {BOT, TOP, SIDES, STORY, PLANSTORY, PLANFORCE, PLANH, PLANREF, PROJSTORY, PROJFORCE, PROJH, PROJREF}
local cases = {
  {name = "as opened", set = {}, on = {}},
  {name = "oversizes forced", set = {{FORCE, true}}, on = {BOT, TOP, SIDES}},
  {name = "elevations in a story", set = {{INSTORY, true}}, on = {BOT, TOP, SIDES, STORY}},
  {name = "floor plan cut plane", set = {{PLAN, true}}, on = {BOT, TOP, SIDES, STORY, PLANSTORY, PLANFORCE}},
  {name = "its height forced", set = {{PLANFORCE, true}},
   on = {BOT, TOP, SIDES, STORY, PLANSTORY, PLANFORCE, PLANH, PLANREF}},
  {name = "top projection cut plane, forced", set = {{PROJ, true}, {PROJFORCE, true}},
   on = {BOT, TOP, SIDES, STORY, PLANSTORY, PLANFORCE, PLANH, PLANREF, PROJSTORY, PROJFORCE, PROJH, PROJREF}},
  {name = "floor plan off again: its force and height with it",
   set = {{PLAN, false}, {FORCE, false}, {CURSTORY, true}}, on = {PROJSTORY, PROJFORCE, PROJH, PROJREF}},
  {name = "top projection at the story's height", set = {{PROJSTORY, true}}, on = {PROJSTORY, PROJFORCE}},
}
local depth, params = wox.undo_depth(), wox.params(layer)
dialog(function(d)
  wox.check(value(d, RAISE) == 0 and value(d, FORCE) == 0 and value(d, BOT) == 0, "a new record")
  wox.check(value(d, CURSTORY) == 1 and value(d, INSTORY) == 0, "elevations in the current story")
  wox.check(wox.item(d, STORY).count == 2 and shows(d, '17 popup 2 "  0 Ground" of 2 disabled\n    item 1 "  1 Upper"\n    item 2 "  0 Ground"'), "the stories, highest first")
  wox.check(value(d, STORY) == 2, "the current story chosen")
  wox.check(value(d, LAYER) == 1 and value(d, PLAN) == 0 and value(d, PLANSTORY) == 1 and value(d, PLANREF) == 1,
            "no plank layer, no cut planes, project zero")
  for _, c in ipairs(cases) do
    for _, s in ipairs(c.set) do wox.set_value(d, s[1], s[2]) end
    local on = {}
    for _, id in ipairs(c.on) do on[id] = true end
    for _, id in ipairs(ENABLED) do
      wox.check(wox.item(d, id).enabled == (on[id] == true),
                string.format("%s: item %d %s", c.name, id, on[id] and "enabled" or "disabled"))
    end
  end
  return false
end)
wox.check(wox.undo_depth() == depth, "Cancel: no undo step")
wox.check(h.same(wox.params(layer), params), "Cancel: the element unchanged")

-- 2. Nothing selected, the user's values, OK: stored, no element touched. Floor plan cut
-- at 1.2 above "Sea level" (-0.5): 0.7 absolute; top projection at 0.4 above project zero.
local timber = 6
wox.check(wox.attribute("layer", timber).name == "Timber", "layer 6 is Timber")
dialog(function(d)
  wox.set_value(d, RAISE, 0.3)
  wox.set_value(d, FORCE, true)
  wox.set_value(d, BOT, -1)
  wox.set_value(d, TOP, 0.05)
  wox.set_value(d, SIDES, 0.02)
  wox.set_value(d, INSTORY, true)
  wox.set_value(d, STORY, 1)
  wox.set_value(d, LAYER, timber)
  wox.set_value(d, PLAN, true)
  wox.set_value(d, PLANFORCE, true)
  wox.set_value(d, PLANREF, 2)
  wox.set_value(d, PLANH, 1.2)
  wox.set_value(d, PROJ, true)
  wox.set_value(d, PROJFORCE, true)
  wox.set_value(d, PROJH, 0.4)
  wox.set_value(d, MANUAL, true)
  return true
end)
wox.check(wox.undo_depth() == depth and h.same(wox.params(layer), params), "nothing selected: the model unchanged")

-- 3. Shown again from the stored record; the reference of the floor plan cut changed to
-- "Datum" (2.5): the shown 1.2 is kept, the stored height becomes 3.7 (0.7 + 3.0).
dialog(function(d)
  wox.check(near(value(d, RAISE), 0.3) and value(d, FORCE) == 1 and near(value(d, BOT), -1) and
            near(value(d, TOP), 0.05) and near(value(d, SIDES), 0.02), "the model changes as stored")
  wox.check(value(d, INSTORY) == 1 and value(d, STORY) == 1 and wox.item(d, STORY).enabled, "story 1")
  wox.check(value(d, LAYER) == timber and value(d, MANUAL) == 1, "Timber, hand-given ids")
  wox.check(value(d, PLAN) == 1 and value(d, PLANFORCE) == 1 and value(d, PLANREF) == 2 and near(value(d, PLANH), 1.2),
            "the floor plan cut 1.2 above Sea level: " .. value(d, PLANH))
  wox.check(value(d, PROJ) == 1 and value(d, PROJFORCE) == 1 and value(d, PROJREF) == 1 and near(value(d, PROJH), 0.4),
            "the top projection cut 0.4 above project zero")
  wox.set_value(d, PLANREF, 3)
  return true
end)
dialog(function(d)
  wox.check(value(d, PLANREF) == 3 and near(value(d, PLANH), 1.2), "1.2 above Datum: " .. value(d, PLANH))
  return false
end)

-- 4. The element selected: its own plank settings (none) replace the stored ones; the rest
-- stays as stored. OK gives them to the element in one undo step.
wox.select({layer})
dialog(function(d)
  wox.check(near(value(d, RAISE), 0.3) and value(d, INSTORY) == 1, "the model changes as stored")
  wox.check(value(d, LAYER) == 1 and value(d, PLAN) == 0 and value(d, PROJ) == 0 and value(d, MANUAL) == 0,
            "the element's plank settings")
  wox.set_value(d, LAYER, timber)
  wox.set_value(d, PLAN, true)
  wox.set_value(d, PLANFORCE, true)
  wox.set_value(d, PLANREF, 2)
  wox.set_value(d, PLANH, 0.8)
  wox.set_value(d, PROJ, true)
  wox.set_value(d, MANUAL, true)
  return true
end)
wox.check(wox.undo_depth() == depth + 1, "one undo step")
local p = wox.params(layer)
wox.check(p.iUseCutPlane2D == 1 and near(p.iCutPlaneGlobZ, 0.3), "cut at 0.3: " .. tostring(p.iCutPlaneGlobZ))
wox.check(p.iManualPlankId == 1, "hand-given ids")
local b = wxes(layer)
wox.check(text(b, 312, 128) == "Timber", "the default plank layer: " .. text(b, 312, 128))
wox.check(u8(b, 504) == 1 and u8(b, 505) == 1 and i32(b, 508) == 2 and near(f64(b, 512), 0.3), "the floor plan cut")
wox.check(u8(b, 520) == 1 and u8(b, 521) == 0 and i32(b, 524) == 1, "the top projection cut at the story's")

-- The reference changed from "Sea level" to "Datum": 0.8 shown still, the layer's height
-- moves by 3.0 to 3.3.
dialog(function(d)
  wox.check(value(d, PLANREF) == 2 and near(value(d, PLANH), 0.8), "0.8 above Sea level")
  wox.set_value(d, PLANREF, 3)
  wox.check(near(value(d, PLANH), 0.8), "the shown value kept")
  return true
end)
b = wxes(layer)
wox.check(i32(b, 508) == 3 and near(f64(b, 512), 3.3) and near(wox.params(layer).iCutPlaneGlobZ, 3.3),
          "the stored height 3.3: " .. f64(b, 512))

-- 5. Selected, Cancel: nothing changes; OK with nothing changed: no element is saved.
params, depth = wox.params(layer), wox.undo_depth()
dialog(function(d)
  wox.check(value(d, LAYER) == timber and value(d, PLAN) == 1 and near(value(d, PLANH), 0.8) and value(d, MANUAL) == 1,
            "the element's settings shown")
  wox.set_value(d, PLAN, false)
  return false
end)
wox.check(wox.undo_depth() == depth and h.same(wox.params(layer), params), "Cancel: unchanged")

-- 6. Without "Use cut plane in floor plan": iUseCutPlane2D 0 and iCutPlaneGlobZ -999.
dialog(function(d)
  wox.set_value(d, PLAN, false)
  return true
end)
p = wox.params(layer)
wox.check(p.iUseCutPlane2D == 0 and p.iCutPlaneGlobZ == -999, "no floor plan cut: " .. tostring(p.iCutPlaneGlobZ))

-- A host marquee drawn: OK stores the record but gives the element nothing.
wox.set_marquee{min = {-1, -1}, max = {5, 1}}
params, depth = wox.params(layer), wox.undo_depth()
dialog(function(d)
  wox.set_value(d, RAISE, 0.4)
  wox.set_value(d, PLAN, true)
  return true
end)
wox.check(wox.undo_depth() == depth and h.same(wox.params(layer), params), "a host marquee: the element unchanged")
wox.set_marquee()
dialog(function(d)
  wox.check(near(value(d, RAISE), 0.4), "but the record stored")
  wox.set_value(d, PLAN, false)
  return true
end)

-- 7. The stored story (1) gone: the current story (0) is shown and then stored.
wox.deselect()
wox.set_stories{{index = 0, level = 0, name = "Ground"}}
dialog(function(d)
  wox.check(wox.item(d, STORY).count == 1 and value(d, STORY) == 1, "the current story shown")
  return true
end)
wox.set_stories{{index = 0, level = 0, name = "Ground"}, {index = 1, level = 3, name = "Upper"}}
dialog(function(d)
  wox.check(value(d, STORY) == 2, "story 0 stored: " .. value(d, STORY))
  return false
end)

-- 8. A layer name of 130 bytes (126 letters and two two-byte letters): stored cut to 126
-- bytes, at the character boundary, with its terminator.
local long = string.rep("L", 126) .. "\195\164\195\164"
local longIndex = wox.create_attribute("layer", {name = long})
dialog(function(d)
  wox.set_value(d, LAYER, longIndex)
  return true
end)

-- The stored record after quit.
wox.quit()
local cfg = payload(h.read_file(wox.config_dir() .. "/WoxbuilderMain.cfg"), "WEAE")
wox.check(near(f64(cfg, 264), 0.4) and u8(cfg, 272) == 1 and u8(cfg, 273) == 1, "raise, force, in a story")
wox.check(near(f64(cfg, 280), -1) and near(f64(cfg, 288), 0.05) and near(f64(cfg, 296), 0.02), "the oversizes")
wox.check(i32(cfg, 304) == 0, "story 0")
wox.check(text(cfg, 312, 128) == string.rep("L", 126), "the long name cut: " .. #text(cfg, 312, 128) .. " bytes")
wox.check(u8(cfg, 504) == 0 and u8(cfg, 520) == 1 and u8(cfg, 521) == 0 and u8(cfg, 132) == 1, "the element's plank settings")
