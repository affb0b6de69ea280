-- "Create new element from selection" of the element page on an elements file of the data
-- folder's own (types without drawings): W1 a log wall 0.145 thick, F1 a floor 0.2 thick.
-- Each case selects its sources, presses the button and checks what was made (the saved
-- layers, golden file ../golden/element_commands.txt) and the undo steps; a failing case
-- leaves the model as it was with no undo step. Every layer's polygon, box, placement and
-- thickness can be checked by hand against the sources given here. With an element selected
-- the button only updates it. Then "Give IDs..." numbers
-- three elements from "E-01", from "P-F2-001" counting the selected "2", and, with nothing
-- selected, every element of the active storey.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, PALETTE, PAGE = 31235, 31236, 31215, 31216
local TYPE, STATUS, CREATE, GETMARQUEE = 5, 23, 20, 2

local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local f = assert(io.open(data .. "/WoxbuilderElements_custom.xml", "wb"))
f:write([[
<woxbuilder><elem><elemtypes>
  <elemtype id="W1" name="Log wall"><layers><layer type="core" thickness="0.145"/></layers></elemtype>
  <elemtype id="F1" name="Floor"><layers><layer type="core" thickness="0.2"/></layers></elemtype>
</elemtypes></elem></woxbuilder>
]])
f:close()

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
wox.invoke_menu()
wox.press(MAIN, 1)
wox.press(LAUNCHER, 3)
wox.check(h.is_open(PAGE), "the element page is open")

-- The type popup: own types, separator, W1, F1, Unknown.
local W1, F1, UNKNOWN = 3, 4, 5
local function status() return wox.item(PAGE, STATUS).text end

-- The layer objects made since the element count given.
local function layersAfter(count)
  local all, r = wox.elements(), {}
  for i = count + 1, #all do
    if wox.element(all[i]).part == "WoxElement" then r[#r + 1] = all[i] end
  end
  return r
end

local function fmt(x) return string.format("%.6f", x) end
local function layerLines(name, g)
  local p, e = wox.params(g), wox.element(g)
  local rows = {}
  local cells = p.iPolygon
  for i = 1, #cells, 3 do rows[#rows + 1] = fmt(cells[i]) .. " " .. fmt(cells[i + 1]) end
  return string.format("%s type %s thickness %s tilt %s box %s %s %s %s at %s %s level %s angle %s\n  polygon %s\n",
    name, tostring(p.iElemTypeId), fmt(p.iThickness), fmt(p.iTiltAngle), fmt(p.iXMin), fmt(p.iYMin), fmt(p.iXMax),
    fmt(p.iYMax), fmt(e.points[1][1]), fmt(e.points[1][2]), fmt(e.level), fmt(e.angle), table.concat(rows, " / "))
end

local out = {}
-- Selects the sources, presses Create; message: the box expected (the command fails), else
-- the element is made in one undo step. Answers the new layers.
local function create(name, sources, typeEntry, message)
  wox.deselect()
  wox.select(sources)
  wox.set_value(PAGE, TYPE, typeEntry)
  local count, depth = #wox.elements(), wox.undo_depth()
  if message then wox.answer_message("ok", message) end
  wox.press(PAGE, CREATE)
  local made = layersAfter(count)
  if message then
    wox.check(#made == 0 and #wox.elements() == count, name .. ": nothing made (" .. #made .. " layers, " .. status() .. ")")
    wox.check(wox.undo_depth() == depth, name .. ": no undo step")
    return made
  end
  wox.check(status() == "Worked on 1 element(s).", name .. ": " .. status())
  wox.check(wox.undo_depth() == depth + 1, name .. ": one undo step")
  wox.check(#made >= 1, name .. ": an element was made")
  out[#out + 1] = "== " .. name .. "\n"
  for i, g in ipairs(made) do out[#out + 1] = layerLines("layer " .. i, g) end
  return made
end

-- 1. Two walls at a corner: along x from the origin, and up y from (4, 0).
local wallA = wox.place_wall{from = {0, 0}, to = {4, 0}, thickness = 0.2, height = 2.5}
local wallB = wox.place_wall{from = {4, 0}, to = {4, 3}, thickness = 0.2, height = 2.5}
create("wall along x", {wallA}, W1)
create("wall along y", {wallB}, W1)
create("both walls at once", {wallA, wallB}, W1, "Elements do not form parallel surface.")

-- 2. A slab first: the floor element lies on the slab with the roof and slab anchor.
local slab = wox.place_slab{polygon = {{10, 0}, {14, 0}, {14, 3}, {10, 3}}, thickness = 0.25, level = 0}
create("a slab", {slab}, F1)

-- 3. Two slabs apart, neither side by side nor one above the other: not one polygon.
local s1 = wox.place_slab{polygon = {{20, 0}, {21, 0}, {21, 1}, {20, 1}}, thickness = 0.2}
local s2 = wox.place_slab{polygon = {{23, 3}, {24, 3}, {24, 4}, {23, 4}}, thickness = 0.2}
create("two separate slabs", {s1, s2}, F1, "Source element polygons are split or empty (2 pcs)")

-- 4. "Unknown" as the type: an error naming it, nothing made.
create("no type", {wallA}, UNKNOWN, 'the element type "" is not defined')

-- 5. A stored marquee cutting the slab at x = 12: the floor is cut to it (the plan's marquee
-- reaches the outlines it can be dropped onto vertically: not those of walls).
wox.set_marquee{min = {9, -1}, max = {12, 4}}
wox.press(PAGE, GETMARQUEE)
wox.set_marquee()
create("the slab within the marquee", {slab}, F1)

h.check_golden_text("element_commands.txt", table.concat(out), "the elements made")

-- An element selected: the command only updates it from its sources and makes nothing.
local madeAlong = layersAfter(0)
wox.deselect()
wox.select({madeAlong[1]})
local count = #wox.elements()
wox.press(PAGE, CREATE)
wox.check(status() == "Updated 0, no change 1", "only updated: " .. status())
wox.check(#wox.elements() == count, "nothing made")

-- 6. "Give IDs...": three elements along walls at y = 10, 12 and 14 (their IDs empty).
wox.set_value(PAGE, TYPE, W1)
local elems = {}
for i = 1, 3 do
  local w = wox.place_wall{from = {0, 8 + 2 * i}, to = {3, 8 + 2 * i}, thickness = 0.2, height = 2.5}
  elems[i] = create("wall " .. i .. " to number", {w}, W1)[1]
end
local function ids()
  local r = {}
  for i = 1, 3 do r[i] = wox.element_id(elems[i]) end
  return table.concat(r, " ")
end
local RENUM, INFO, START, UNIQUE = 31213, 4, 6, 7
-- The three selected, from "E-01": elements always get unique IDs.
wox.deselect()
wox.select(elems)
local info
wox.answer_dialog(function(d)
  wox.check(wox.item(d, UNIQUE).value == 1 and not wox.item(d, UNIQUE).enabled, "unique, and fixed")
  info = wox.item(d, INFO).text
  wox.set_text(d, START, "E-01")
  return true
end, RENUM)
wox.press(PAGE, 34)
wox.check(info:find("3", 1, true) ~= nil, "the info counts the three elements: " .. info)
wox.check(ids() == "E-01 E-02 E-03", "numbered from E-01: " .. ids())
wox.check(status() == "Gave ID to 3 elements, 3 different", status())
-- "P-F2-001" with "2" selected: the floor part is counted.
wox.answer_dialog(function(d)
  wox.set_text(d, START, "P-F2-001")
  wox.select_text(d, START, 3, 4)
  return true
end, RENUM)
wox.press(PAGE, 34)
wox.check(ids() == "P-F2-001 P-F3-001 P-F4-001", "the selected part counted: " .. ids())
-- Nothing selected: every element of the active storey (the three and the four made above).
wox.deselect()
wox.answer_dialog(function(d)
  info = wox.item(d, INFO).text
  wox.set_text(d, START, "A-01-B")
  return true
end, RENUM)
wox.press(PAGE, 34)
wox.check(info == "Wox elements in active storey (7 pcs)", info)
wox.check(status() == "Gave ID to 7 elements, 7 different", status())
wox.quit()
