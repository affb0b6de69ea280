-- The Manual edit section of the machining palette as the user drives it. With a plank 4 m
-- long (0.045 wide, 0.195 high) selected, each of the nineteen entries of "Add new single:"
-- shows its raw dialog with its defaults and those taken from the plank; the dialogs as the
-- user sees them are compared with golden/manual_edit_dialogs.txt (the popup's entries with
-- their line feeds shown escaped on one line). "Add" puts the machining on the plank as one
-- undo step, undone in turn; the popup shows "Select..." after every choice. The
-- reinforcement's material chooser takes the project's materials and no other index. On the
-- projections fixture, a master and its projection selected together get a new machining on
-- the master, once.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local LAUNCHER, MC, TOP = 31236, 31240, 31243
local CTRL = 0x11
local POPUP, APPLY = 2, 1

-- A first look: no configuration left by an earlier run.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()

local function open_palette()
  if not h.is_open(31235) then wox.invoke_menu() end
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.check(h.is_open(MC), "Ctrl-click on the plank item opens the machining palette")
end

local plank = wox.place_object("Woxbuilder Plank",
  {pos = {0, 0}, angle = 0, params = {iEndX = 4, iWidth = 0.045, iHeight = 0.195}})
open_palette()
wox.select({plank})

-- The popup's entries, each with its code and its dialog's resource.
local entries = {
  {101, 61}, {112, 71}, {111, 63}, {113, 72}, {114, 73}, {201, 61}, {212, 71}, {211, 63}, {213, 72}, {214, 73},
  {301, 64}, {302, 65}, {303, 66}, {304, 69}, {305, 70}, {306, 74}, {307, 75}, {400, 67}, {401, 68},
}
local top = wox.panel_text(TOP)
wox.check(top:find('item 2 "Angled \\nbegin"', 1, true), "the line feed of a type name shows escaped:\n" .. top)

local golden = {"== the manual edit page\n" .. top}
for i, e in ipairs(entries) do
  wox.set_value(TOP, POPUP, i + 1)
  wox.check(wox.item(TOP, POPUP).value == 1, "the popup shows Select... again after entry " .. (i + 1))
  golden[#golden + 1] = "== " .. e[1] .. "\n" .. wox.panel_text(31200 + e[2])
end
h.check_golden_text("manual_edit_dialogs.txt", table.concat(golden, "\n"), "the raw dialogs")

-- "Add" of a drilling 0.016 across: one undo step, undone.
local DRILL = 31265
wox.set_value(TOP, POPUP, 13)
wox.set_value(DRILL, 10, 0.016)
local steps = wox.undo_depth()
wox.press(DRILL, APPLY)
wox.check(wox.undo_depth() == steps + 1, "Add is one undo step")
h.same_rows("the added drilling", h.stored_of(plank, 302), {{302, 2, 0.0975, 0.016, 0, 2}})
wox.check(wox.item(DRILL, APPLY).text == "Add" and wox.item(DRILL, APPLY).enabled, "the dialog stays in Add, enabled")
wox.check(wox.undo(), "undo")
wox.check(#h.stored_of(plank, 302) == 0, "the drilling is gone")

-- The reinforcement's material chooser offers the project's materials only.
local REINFORCE = 31269
wox.set_value(TOP, POPUP, 15)
wox.check(wox.item(REINFORCE, 20).enabled == false, "the chooser is disabled while Material: is not checked")
wox.press(REINFORCE, 19)
local materials = wox.attributes("material")
wox.set_value(REINFORCE, 20, #materials)
wox.check(wox.item(REINFORCE, 20).value == #materials, "the chooser shows the last material")
local ok = pcall(wox.set_value, REINFORCE, 20, #materials + 1)
wox.check(not ok, "no material past the project's")
wox.press(REINFORCE, APPLY)
local rows = h.stored_of(plank, 304)
wox.check(#rows == 1 and rows[1][10] == #materials, "the reinforcement holds the chosen material")

-- A master and its projection selected: the master gets the groove once.
wox.close_panel(MC)
wox.open_project("fixtures/projections.json")
wox.project_event("input_finished")
local master, fixed
for _, g in ipairs(wox.elements()) do
  local p = wox.element(g).points[1]
  if p[1] < 5 and p[2] < 4 then master = g end
  if p[1] >= 5 and p[2] >= 2 and p[2] < 6 then fixed = g end
end
wox.check(master ~= nil and fixed ~= nil, "the master and its fixed view")
open_palette()
wox.select({master, fixed})
local before = #h.stored_of(master, 301)
wox.set_value(TOP, POPUP, 12)
wox.press(31264, APPLY)
wox.check(#h.stored_of(master, 301) == before + 1, "one groove more on the master")
