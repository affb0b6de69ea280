-- An observer that asks for the quantities of a piece's element: on the fixture's wall
-- element of two layers (fixtures/elem_script_wall.json: 4.0 x 2.5 with a window of 0.8 x 1.2,
-- a core of 0.145 and an outer layer of 0.048 of the type SW2, which has no density: 0.05), a
-- script tool lays a stud (C24-45x145, 2.41 long, density 0.42) in the core, the first at
-- x 2.5, the next 0.5 further. Whenever a piece is saved the observer finds its element
-- through "plankinfo" and writes the totals of "elem_quantities" into the piece's "iQuality".
-- The golden file holds what each stud got: layers 9.04 m^2 x (0.145 + 0.048) = 1.74472 m^3,
-- 87.236 kg; the first stud sees no planks; the second sees the first, 0.045 x 0.145 x 2.41 =
-- 0.0157253 m^3 (6.6046 kg) inside the core, and its extent x 2.4775 to 2.5225, y 0.045 to
-- 2.455, 0.145 deep. A stud dragged by the user is not saved again by the add-on (nothing of
-- it changes), so the observer is not asked then.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")

local function write(name, text)
  local f = io.open(dir .. "/" .. name, "wb")
  f:write(text)
  f:close()
end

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
local core
for _, g in ipairs(wox.elements()) do
  local p = wox.params(g)
  if p and p.iElemTypeId ~= nil and math.abs(p.iThickness - 0.145) < 1e-9 then core = g end
end
wox.check(core ~= nil, "the fixture's core layer")

-- The tool lays a stud; the observer writes into every piece saved.
local blocks = h.read_file(dir .. "/WoxbuilderBlocks.xml")
local from, to = blocks:find("<mctools>.-</mctools>")
wox.check(from ~= nil, "the shipped blocks file has mctools")
blocks = blocks:sub(1, from - 1) .. [==[<mctools>
      <mctool name="Stud"><![CDATA[
local CORE = "]==] .. core .. [==["
qp_request("elem_openparent", CORE)
qp_request("elem_openlayer", CORE)
local x = 2.5 + 0.5 * gnPlanks
gtblCreate = {{group = "stud", x1 = x, y1 = 0.045, x2 = x, y2 = 2.455, id = "C24-45x145"}}
qp_request("elem_createplanks")
qp_request("elem_closeparent", 1)
gsStatus = "laid"
]]></mctool>
    </mctools>]==] .. blocks:sub(to + 1)
from, to = blocks:find("<observer>.-</observer>")
wox.check(from ~= nil, "the shipped document has an observer")
write("WoxbuilderBlocks_custom.xml", blocks:sub(1, from - 1) .. [==[<observer><![CDATA[
function OnPostClean(ref, mode)
  ac_objectopen(ref)
  local t = qp_request("plankinfo")
  if t.ownerelemguid == nil then
    ac_objectclose()
    return 0
  end
  local r = qp_request("elem_quantities", t.ownerelemguid, 1)
  local q = r.quant
  local text = string.format("layers %d volume %.5f reduced %.5f weight %.3f reduced %.3f planks %.7f %.4f boards %.4f %.4f",
    #r.tblelems, q.elemvolume, q.elemvolumereduced, q.elemweight, q.elemweightreduced, q.plankvolume, q.plankweight,
    q.boardpanelvolume, q.boardpanelweight)
  if r.geo then
    text = text .. string.format(" extent %.4f %.4f %.4f %.4f %.4f", r.geo.x1, r.geo.x2, r.geo.y1, r.geo.y2,
      r.geo.z2 - r.geo.z1)
  end
  ac_objectset("iQuality", text)
  ac_objectclose()
  return 1
end
]]></observer>]==] .. blocks:sub(to + 1))

h.start_english()
local PAGE, STATUS, TOOLS = 31209, 32, 41
h.open_plank_page(1, PAGE, "add and edit")
local function studs()
  local out = {}
  for _, g in ipairs(wox.elements()) do
    local p = wox.params(g)
    if p and p.iMatId ~= nil and p.iElemTypeId == nil then out[#out + 1] = g end
  end
  return out
end

-- Each run of the tool lays one stud, 0.5 further along; the observer sees the studs the
-- element held before.
local lines = {}
for run = 1, 2 do
  local depth = wox.undo_depth()
  wox.set_value(PAGE, TOOLS, 4)
  wox.check(wox.item(PAGE, STATUS).text == "laid", "status: " .. wox.item(PAGE, STATUS).text)
  wox.check(wox.undo_depth() == depth + 1, "one step a run")
  local made = studs()
  wox.check(#made == run, run .. " studs: " .. #made)
  local seen = {}
  for _, g in ipairs(made) do seen[#seen + 1] = wox.params(g).iQuality end
  table.sort(seen)
  for _, q in ipairs(seen) do
    if not lines[q] then
      lines[#lines + 1] = "stud " .. run .. ": " .. q
      lines[q] = true
    end
  end
end
h.check_golden_text("elem_quantities_observer.txt", table.concat(lines, "\n") .. "\n", "the studs' quantities")
