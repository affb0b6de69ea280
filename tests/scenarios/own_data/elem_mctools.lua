-- The script tools of the "Add and edit planks" page's machining menu (settings/mctools of
-- WoxbuilderBlocks_custom.xml) whose entries name a script of the elements settings file
-- (elem/settings/scripts) by "ref" and add their own text: the named script comes first, then
-- the entry's own text, run as one undo step; the page's status shows the script's gsStatus.
-- A tool whose script fails shows "CWoxElemLua::RunFromXml failed:" with Lua's text, and its
-- undo step changed nothing.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")

local function write(name, text)
  local f = io.open(dir .. "/" .. name, "wb")
  f:write(text)
  f:close()
end
local function contains(haystack, needle) return string.find(haystack, needle, 1, true) ~= nil end

-- The elements file with two scripts: one defines a function, the other a global.
local elements = h.read_file(dir .. "/WoxbuilderElements.xml")
local at = elements:find("</settings>%s*</elem>")
wox.check(at ~= nil, "the shipped elements file has elem/settings")
write("WoxbuilderElements_custom.xml", elements:sub(1, at - 1) .. [==[
      <scripts>
        <script id="marktool"><![CDATA[
function MarkPlanks(text)
  local guids = ac_findobj("Woxbuilder Plank") or {}
  for _, g in ipairs(guids) do
    ac_objectopen(g)
    ac_objectset("iQuality", text)
    ac_objectclose()
  end
  return #guids
end]]></script>
        <script id="prefix">gsPrefix = "Marked "</script>
      </scripts>
]==] .. elements:sub(at))

-- The blocks file with three tools: the two scripts by id and by path with the tool's own
-- text, a tool whose own text fails after changing a plank in memory, and one that does not
-- compile.
local blocks = h.read_file(dir .. "/WoxbuilderBlocks.xml")
local from, to = blocks:find("<mctools>.-</mctools>")
wox.check(from ~= nil, "the shipped blocks file has mctools")
write("WoxbuilderBlocks_custom.xml", blocks:sub(1, from - 1) .. [==[<mctools>
      <mctool name="Mark planks" ref="marktool" ref1="elem/settings/scripts/script[@id='prefix']"><![CDATA[
gsStatus = gsPrefix .. MarkPlanks("tooled") .. " planks"]]></mctool>
      <mctool name="Broken marking" ref="marktool"><![CDATA[
local g = ac_findobj("Woxbuilder Plank")[1]
ac_objectopen(g)
ac_objectset("iQuality", "broken")
error("the tool gave up")]]></mctool>
      <mctool name="Not compiling" ref="prefix">gsStatus = = 1</mctool>
    </mctools>]==] .. blocks:sub(to + 1))

h.start_english()
local PAGE, STATUS, TOOLS = 31209, 32, 41
h.open_plank_page(1, PAGE, "add and edit")
local p1 = h.plank(0, 0, 3, 0)
local p2 = h.plank(0, 1, 3, 1)
local function quality(g) return wox.params(g).iQuality end
local before = {quality(p1), quality(p2)}

-- The first script tool (after the menu's title and its two commands).
local depth = wox.undo_depth()
wox.set_value(PAGE, TOOLS, 4)
wox.check(wox.item(PAGE, TOOLS).value == 1, "the tools menu returns to its first entry")
wox.check(wox.item(PAGE, STATUS).text == "Marked 2 planks", "status: " .. wox.item(PAGE, STATUS).text)
wox.check(quality(p1) == "tooled" and quality(p2) == "tooled", "both planks marked")
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.check(wox.undo(), "undo the tool")
wox.check(quality(p1) == before[1] and quality(p2) == before[2], "undo takes the marks back")

-- The failing tool: the error with Lua's text, nothing changed.
local shown = #wox.message_boxes()
depth = wox.undo_depth()
wox.answer_message("ok", "CWoxElemLua::RunFromXml failed:")
wox.set_value(PAGE, TOOLS, 5)
local boxes = wox.message_boxes()
wox.check(#boxes == shown + 1, "one message")
wox.check(contains(boxes[#boxes].text, "the tool gave up"), "Lua's text: " .. boxes[#boxes].text)
wox.check(quality(p1) == before[1] and quality(p2) == before[2], "the failing tool changed nothing")
wox.check(wox.undo_depth() <= depth + 1, "at most an empty undo step")
if wox.undo_depth() == depth + 1 then
  wox.check(wox.undo(), "undo the empty step")
  wox.check(quality(p1) == before[1], "still unchanged")
end
wox.check(wox.item(PAGE, STATUS).text == "", "no status from a failing tool")

-- A tool that does not compile.
wox.answer_message("ok", "CWoxElemLua::RunFromXml failed:")
wox.set_value(PAGE, TOOLS, 6)
boxes = wox.message_boxes()
wox.check(contains(boxes[#boxes].text, "CWoxElemLua::RunFromXml"), "the chunk is named: " .. boxes[#boxes].text)
wox.check(quality(p1) == before[1], "nothing changed")
