-- Planks from a script tool of the "Add and edit planks" page's machining menu: on the
-- fixture's wall element of two layers (fixtures/elem_script_wall.json: a wall with a window
-- and, on its face, an element of the type SW2 that this scenario adds to the elements file),
-- the tool opens the element by its core layer's GUID (written into the tool's text), reads
-- the element table, makes the core layer current, reads gtblEdges and qp_hasedgex, lists
-- three planks in gtblCreate (one extended to the outline with its ends cut on the outline
-- edges, one with xmlsettings) and calls elem_createplanks, then closes the element with
-- saving. The page shows the tool's gsStatus; the saved planks equal the golden file
-- elem_script_planks.txt; a second tool finds them linked to the layer; one undo takes them
-- back. Each golden line: group, material, the quality xmlsettings wrote, sizes, length, the
-- begin point (the line's start in the outline: x along the wall, y the height) and angle.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")

local function write(name, text)
  local f = io.open(dir .. "/" .. name, "wb")
  f:write(text)
  f:close()
end

-- The element type of the fixture's wall.
local elements = h.read_file(dir .. "/WoxbuilderElements.xml")
local at = elements:find("</elemtypes>", 1, true)
wox.check(at ~= nil, "the shipped elements file has elemtypes")
write("WoxbuilderElements_custom.xml", elements:sub(1, at - 1) .. [==[
      <elemtype id="SW2" name="Scripted wall">
        <layers>
          <layer type="core" thickness="0.145"/>
          <layer type="outer" thickness="0.048" spacepre="0.0"/>
        </layers>
      </elemtype>
    ]==] .. elements:sub(at))

wox.open_project("../fixtures/elem_script_wall.json")
local core, outer
for _, g in ipairs(wox.elements()) do
  local p = wox.params(g)
  if p and p.iElemTypeId ~= nil then
    if math.abs(p.iThickness - 0.145) < 1e-9 then core = g else outer = g end
  end
end
wox.check(core ~= nil and outer ~= nil, "the fixture's two layers")

-- The tools: the planks script with the core layer's GUID, and a count of the layer's planks.
local blocks = h.read_file(dir .. "/WoxbuilderBlocks.xml")
local from, to = blocks:find("<mctools>.-</mctools>")
wox.check(from ~= nil, "the shipped blocks file has mctools")
write("WoxbuilderBlocks_custom.xml", blocks:sub(1, from - 1) .. [==[<mctools>
      <mctool name="Script planks"><![CDATA[
local CORE = "]==] .. core .. [==["
local t = qp_request("elem_openparent", CORE)
local layers = {}
for i, l in ipairs(t.tblelems) do
  layers[i] = string.format("%s %.3f %.3f %.1fx%.1f %.3f %.3f %.3f %.3f", l.type, l.zoff, l.thickness, l.xsize,
    l.ysize, l.x1off, l.x2off, l.y1off, l.y2off)
end
qp_request("elem_openlayer", CORE)
local function edge(x1, y1, x2, y2)
  local function n(a, b) return math.abs(a - b) < 1e-6 end
  for i, e in ipairs(gtblEdges) do
    if (n(e.x1, x1) and n(e.y1, y1) and n(e.x2, x2) and n(e.y2, y2)) or
       (n(e.x1, x2) and n(e.y1, y2) and n(e.x2, x1) and n(e.y2, y1)) then return i, e.holeindex end
  end
end
local below, hole = edge(0.6, 0.9, 1.4, 0.9)
local above = edge(0.6, 2.1, 1.4, 2.1)
local left = edge(0, 0, 0, 2.5)
local seen = string.format("%d edges %d planks, hole %d, below %s above %s left %s", #gtblEdges, gnPlanks, hole,
  tostring(qp_hasedgex(below, 0, -1)), tostring(qp_hasedgex(above, 0, 1)), tostring(qp_hasedgex(left, -1, 0)))
gtblCreate = {
  {group = "sill", x1 = 0.3, y1 = 0.0225, x2 = 3.7, y2 = 0.0225, id = "C24-45x145", extendtoelem = 2},
  {group = "header", x1 = 0.6, y1 = 2.1225, x2 = 1.4, y2 = 2.1225, id = "C24-45x145",
   xmlsettings = "<x><objparam name='iQuality'>over the window</objparam></x>"},
  {group = "stud", x1 = 2.5, y1 = 0.045, x2 = 2.5, y2 = 2.455, id = "C24-45x145"},
}
qp_request("elem_createplanks")
qp_request("elem_closeparent", 1)
gsStatus = string.format("%s %s %.3f; %s; %s", t.id, tostring(t.guid == CORE), t.thickness,
  table.concat(layers, "; "), seen)
]]></mctool>
      <mctool name="Count planks"><![CDATA[
local CORE = "]==] .. core .. [==["
qp_request("elem_openparent", CORE)
qp_request("elem_openlayer", CORE)
gsStatus = gnPlanks .. " planks"
qp_request("elem_closeparent")
]]></mctool>
    </mctools>]==] .. blocks:sub(to + 1))

h.start_english()
local PAGE, STATUS, TOOLS = 31209, 32, 41
h.open_plank_page(1, PAGE, "add and edit")

local function planks()
  local out = {}
  for _, g in ipairs(wox.elements()) do
    local p = wox.params(g)
    if p and p.iMatId ~= nil and p.iElemTypeId == nil then out[#out + 1] = g end
  end
  return out
end
wox.check(#planks() == 0, "no planks before")

local depth = wox.undo_depth()
wox.set_value(PAGE, TOOLS, 4)
wox.check(#wox.message_boxes() == 0, "the tool ran without a message")
wox.check(wox.item(PAGE, STATUS).text ==
  "SW2 true 0.193; core 0.000 0.145 4.0x2.5 0.000 0.000 0.000 0.000; outer 0.145 0.048 4.0x2.5 0.000 0.000 0.000"
  .. " 0.000; 8 edges 0 planks, hole 1, below true above true left false",
  "status: " .. wox.item(PAGE, STATUS).text)
wox.check(wox.undo_depth() == depth + 1, "one undo step")

-- The saved planks, by group.
local made = planks()
wox.check(#made == 3, "three planks: " .. #made)
local rows = {}
for _, g in ipairs(made) do
  local p = wox.params(g)
  local e = wox.element(g)
  local line = string.format("%s %s quality=%s width=%.4f height=%.4f len=%.4f at %.4f %.4f %.4f angle %.4f",
    p.iElemGroup, p.iMatId, tostring(p.iQuality), p.iWidth, p.iHeight, p.iLen, e.points[1][1], e.points[1][2],
    e.level, e.angle)
  for _, row in ipairs(h.stored(g)) do
    local v = {}
    for k = 1, 16 do v[k] = string.format("%.6g", row[k]) end
    line = line .. "\n  mc " .. table.concat(v, " ")
  end
  rows[#rows + 1] = line
end
table.sort(rows)
h.check_golden_text("elem_script_planks.txt", table.concat(rows, "\n") .. "\n", "the saved planks")

-- The layer owns them: a second tool finds them in its plank set.
wox.set_value(PAGE, TOOLS, 5)
wox.check(wox.item(PAGE, STATUS).text == "3 planks", "linked: " .. wox.item(PAGE, STATUS).text)
wox.check(wox.undo(), "undo the count")

-- One undo takes the planks back.
wox.check(wox.undo(), "undo the script tool")
wox.check(#planks() == 0, "no planks after the undo")
