-- The selection automations of the main palette's selection page (settings/selautomations of
-- WoxbuilderBlocks_custom.xml): the shipped one, one with "openundo" that changes every plank
-- in one undo step, one without a name (neither listed nor counted) and one that fails with
-- "pScript failed:" and the Lua error; the popup returns to its first entry each time. The
-- page follows the selection.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")

local blocks = h.read_file(dir .. "/WoxbuilderBlocks.xml")
local at = blocks:find("</selautomations>", 1, true)
wox.check(at ~= nil, "the shipped blocks file has selection automations")
local f = io.open(dir .. "/WoxbuilderBlocks_custom.xml", "wb")
f:write(blocks:sub(1, at - 1), [==[
      <automation>ac_msgbox("never listed")</automation>
      <automation name="Mark planks" openundo="1"><![CDATA[
for _, g in ipairs(ac_findobj("Woxbuilder Plank") or {}) do
  ac_objectopen(g)
  ac_objectset("iQuality", "automated")
  ac_objectclose()
end]]></automation>
      <automation name="Broken">error("no such selection")</automation>
]==], blocks:sub(at))
f:close()

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local MAIN, SELECT, POPUP = 31235, 31237, 12
wox.invoke_menu()
wox.press(MAIN, 2)
local p1 = h.plank(0, 0, 3, 0)
local p2 = h.plank(0, 1, 3, 1)

local popup = wox.item(SELECT, POPUP)
-- "Select...", three named automations, the separator and the four diagnostic entries.
wox.check(popup.count == 9, "nine entries: " .. popup.count)

-- The shipped one counts planks by material and shows the count.
wox.answer_message("ok", "")
wox.set_value(SELECT, POPUP, 2)
wox.check(wox.item(SELECT, POPUP).value == 1, "the popup returns to its first entry")

-- "Mark planks" runs in a begun environment: both planks change, in one undo step.
local depth = wox.undo_depth()
wox.set_value(SELECT, POPUP, 3)
wox.check(wox.params(p1).iQuality == "automated" and wox.params(p2).iQuality == "automated", "both planks marked")
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.undo()
wox.check(wox.params(p1).iQuality ~= "automated", "undo brings the planks back")

-- The failing one: the message names the Lua error.
wox.answer_message("ok", "pScript failed:")
wox.set_value(SELECT, POPUP, 4)
local boxes = wox.message_boxes()
wox.check(boxes[#boxes].text:find("no such selection", 1, true) ~= nil, "the Lua error is shown")
wox.check(wox.item(SELECT, POPUP).value == 1, "the popup returns to its first entry")

-- The page follows the selection: "Multiply..." takes input only while something is selected.
wox.select({})
wox.check(not wox.item(SELECT, 11).enabled, "nothing selected: Multiply... disabled")
wox.select({p1})
wox.check(wox.item(SELECT, 11).enabled, "a plank selected: Multiply... enabled")
wox.check(wox.item(SELECT, 2).enabled and not wox.item(SELECT, 4).enabled, "the plank itself, no drawing")
