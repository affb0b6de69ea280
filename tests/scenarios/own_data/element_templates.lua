-- Element types the user made from element templates. The data folder's elements file gets
-- a template "LOGTPL" (a one-layer type whose thickness is a tag, 0.1 by default); the
-- configuration folder holds only the user's instance file under its older name
-- "WoxbuilderTemplates.xml", with the shared instance MyLog (thickness 0.07); the project is
-- the walls of fixtures/element_layers.json, the one-layer wall of type MyLog, and its add-on
-- data hold the local instance LocalLog (thickness 0.09) in the block "WEET".
--
-- At start-up the older file is renamed. A stretch of the one-layer wall saves it with the
-- thickness of MyLog. After the project was saved and opened anew, the wall given the type
-- LocalLog takes 0.09: the project still holds its own instance.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

local function exists(path)
  local f = io.open(path, "rb")
  if f then f:close() end
  return f ~= nil
end

-- Little-endian 32-bit integers and hex text, as Lua 5.1 has no string.pack.
local function i32(n)
  local b = {}
  for i = 1, 4 do
    b[i] = string.char(n % 256)
    n = math.floor(n / 256)
  end
  return table.concat(b)
end
local function pad8(s) return s .. string.rep("\0", (8 - #s % 8) % 8) end
local function hex(s) return (s:gsub(".", function(c) return string.format("%02X", c:byte()) end)) end

-- 1. The template in the data folder: the shipped elements file with an elemtemplates block.
local data = os.getenv("WOX_DATA_DIR")
wox.check(data ~= nil, "the run has a data folder of its own")
local elements = assert(h.read_file(data .. "/WoxbuilderElements.xml"))
local template = [[
<elemtemplates>
  <elemtemplate templateid="LOGTPL" class="layer" templatename="Own log wall" id="[id]" name="[id]">
    <layers><layer type="core" thickness="[thickness;type=length;default=0.1;prompt=Log thickness]"/></layers>
  </elemtemplate>
</elemtemplates>
]]
local patched, n = elements:gsub("</elem>", template .. "</elem>", 1)
wox.check(n == 1, "the elements file has an elem element")
write(data .. "/WoxbuilderElements_custom.xml", patched)

-- 2. The configuration folder holds only the older instance file.
local config = wox.config_dir()
os.remove(config .. "/WoxbuilderOwnElems.xml")
local function instance(id, thickness, extra)
  return '<layer based="LOGTPL" id="' .. id .. '" idstamp="" type="layer"' .. (extra or "") .. '>' ..
    '<strings><replace source="id">' .. id .. '</replace><replace source="thickness">' .. thickness ..
    '</replace></strings></layer>\n'
end
write(config .. "/WoxbuilderTemplates.xml", "<templateinstances>\n" .. instance("MyLog", "0.07") .. "</templateinstances>\n")

-- 3. The project: the layers of type MyLog, the local instance in the add-on data.
local text = "<templateinstances>\n" .. instance("LocalLog", "0.09", ' local="1"') .. "</templateinstances>\n"
local total = #pad8(string.rep("\0", 16) .. i32(#text) .. text)
local list = pad8(i32(1) .. i32(total) .. string.rep("\0", 8) .. i32(#text) .. text)
local block = "WEET" .. i32(#list) .. i32(0) .. "WW" .. "\0\0" .. i32(#list) .. i32(0) .. list
local store = i32(1) .. i32(0) .. string.rep("\0", 16) .. "cAcAdEd\0" .. block
local fixture = assert(h.read_file(h.dir .. "fixtures/element_layers.json"))
-- The one-layer wall: its type in its parameters and in its settings record ("TF145" and
-- "MyLog" are both five characters, so the record keeps its size).
local mylog, tf145 = hex("MyLog\0\0\0"), hex("TF145\0\0\0")
fixture, n = fixture:gsub(tf145, mylog)
wox.check(n == 1, "one layer of type TF145 alone")
local seen = 0
fixture = fixture:gsub('("name": "iElemTypeId",%s*"kind": "string",%s*"value": )"TF145"', function(head)
  seen = seen + 1
  return head .. (seen == 4 and '"MyLog"' or '"TF145"')
end)
wox.check(seen == 4, "the wall is the fourth layer")
fixture, n = fixture:gsub('"projectData": %[%]', '"projectData": [{"name": "", "version": 1, "platform": 22359, ' ..
  '"bytes": "' .. hex(store) .. '"}]')
wox.check(n == 1, "the project holds add-on data")
local project = wox.out_dir() .. "/templates_project.json"
write(project, fixture)

wox.open_project(project)
h.start_english()

wox.check(exists(config .. "/WoxbuilderOwnElems.xml"), "the instance file has its new name")
wox.check(not exists(config .. "/WoxbuilderTemplates.xml"), "the older name is gone")

local wall
for _, g in ipairs(wox.elements()) do
  if wox.element(g).mirrored then wall = g end
end
wox.check(wall ~= nil, "the one-layer wall")

local function near(a, b) return math.abs(a - b) < 1e-9 end

-- 4. A stretch saves the wall with the thickness of the user's instance.
wox.check(near(wox.params(wall).iThickness, 0.145), "the wall as it was made")
wox.set_params(wall, {iXMax = 3.5, iLastModPar = "iXMax"})
wox.check(near(wox.params(wall).iXMax, 3.5), "the stretch is kept")
wox.check(near(wox.params(wall).iThickness, 0.07), "the thickness of MyLog: " .. wox.params(wall).iThickness)

-- 5. Saved and opened anew, the project still has its own instance.
local saved = wox.save_project("templates_saved.json")
wox.open_project(saved)
wox.project_event("input_finished")
wox.check((wox.project_data() or ""):find(hex("LocalLog")) ~= nil, "the saved project keeps its local instance")
wall = nil
for _, g in ipairs(wox.elements()) do
  if wox.params(g).iElemTypeId == "MyLog" then wall = g end
end
wox.check(wall ~= nil, "the wall of type MyLog")
local userdata, version = wox.userdata(wall)
local retyped
retyped, n = userdata:gsub(mylog, hex("LocalLog"))
wox.check(n == 1, "the wall's settings name its type")
wox.set_userdata(wall, retyped, version)
wox.set_params(wall, {iElemTypeId = "LocalLog", iXMax = 3.0, iLastModPar = "iXMax"})
wox.check(near(wox.params(wall).iThickness, 0.09), "the thickness of LocalLog: " .. wox.params(wall).iThickness)

for _, line in ipairs(wox.report()) do
  wox.check(not line:find("xception") and not line:find("failed") and not line:find("No definition"),
    "nothing failed: " .. line)
end
