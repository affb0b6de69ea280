-- The CNC script files of the listings page: a second file "WoxbuilderCncSaw.lua" beside the
-- shipped one is offered as "Saw" (the shipped one as "Default"); choosing it puts its
-- writers into popup 11 and its run writes through them; the choice survives the page being
-- made again, and a writer the script no longer names gives item 1. Without any CNC file popup 8 is empty and popup 11 lists the default
-- script's writers, which then cannot run; a popup without items runs nothing.

local PAGE, PLANKS = 31218, 31200
local STATUS, QUANTITIES, CNC, LISTINGS, SCRIPTS, WRITERS = 1, 2, 3, 5, 8, 11

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
local function write(name, text)
  local f = assert(io.open(dir .. "/" .. name, "w"))
  f:write(text)
  f:close()
end
write("WoxbuilderCncSaw.lua", [[
gtblListings = {
  {strName = "Saw A", strOnInitFunc = "", strOnSaveListFunc = "", nSorting = 0},
  {strName = "Saw B", strOnInitFunc = "", strOnSaveListFunc = "", nSorting = 0},
}
function OnInit() return "*c:\\woxout\\saw.txt", "txt" end
function OnSaveList(path)
  local f = io.open(path, "w")
  f:write(#gTblPlanks, " planks\n")
  f:close()
  gnStatusCount = 42
end
]])

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local p = h.plank(0, 0, 2, 0)
wox.set_element_id(p, "P1")
h.open_plank_page(10, PAGE, "listings")

local function entries(id)
  local text = wox.panel_text(PAGE)
  local from = text:find("\n  " .. id .. " popup", 1, true)
  local to = text:find("\n  %d+ ", from + 1) or #text
  local names = {}
  for t in text:sub(from, to):gmatch('item %d+ "([^"]*)"') do names[#names + 1] = t end
  return table.concat(names, ", ")
end

wox.check(entries(SCRIPTS) == "Default, Saw", "the CNC script files: " .. entries(SCRIPTS))
wox.check(entries(WRITERS) == "Default, Woxbuilder CNC", "the shipped script's writers: " .. entries(WRITERS))

-- Choosing "Saw" gives its writers, and its run.
wox.set_value(PAGE, SCRIPTS, 2)
wox.check(entries(WRITERS) == "Default, Saw A, Saw B", "the saw script's writers: " .. entries(WRITERS))
wox.set_value(PAGE, WRITERS, 3)
wox.press(PAGE, CNC)
wox.check(h.read_file(wox.out_dir() .. "/saw.txt") == "1 planks\n", "the saw script wrote")
wox.check(wox.item(PAGE, STATUS).text == "Worked on 42 element(s).", "its count: " .. wox.item(PAGE, STATUS).text)

-- The page made again keeps the file and the writer.
wox.press(PLANKS, 4)
wox.press(PLANKS, 10)
wox.check(wox.item(PAGE, SCRIPTS).value == 2 and wox.item(PAGE, WRITERS).value == 3, "the choice is kept")

-- A stored writer name the script no longer defines: item 1.
write("WoxbuilderCncSaw.lua", [[
gtblListings = {
  {strName = "Saw A", strOnInitFunc = "", strOnSaveListFunc = "", nSorting = 0},
  {strName = "Saw C", strOnInitFunc = "", strOnSaveListFunc = "", nSorting = 0},
}]])
wox.press(PLANKS, 4)
wox.press(PLANKS, 10)
wox.check(wox.item(PAGE, SCRIPTS).value == 2 and wox.item(PAGE, WRITERS).value == 1, "\"Saw B\" is gone: item 1")

-- No CNC file at all.
os.remove(dir .. "/WoxbuilderCncSaw.lua")
os.remove(dir .. "/WoxbuilderCnc.lua")
wox.press(PLANKS, 4)
-- Reading the writers of the default CNC script, which is not there, is reported.
wox.answer_message("ok", "Loading file c:\\woxbuilder\\data\\WoxbuilderCnc.lua failed")
wox.press(PLANKS, 10)
wox.check(wox.item(PAGE, SCRIPTS).count == 0, "popup 8 is empty")
wox.check(wox.panel_text(PAGE):find('\n  11 popup 1 "Default" of 1\n', 1, true) ~= nil,
  "the default script's writers: only the default definition")
-- The default definition names a script that is not there: its loading is reported.
wox.answer_message("ok", "WoxbuilderCnc.lua")
wox.press(PAGE, CNC)
wox.check(wox.item(PAGE, STATUS).text == "Worked on 1 element(s).", "the row count: " .. wox.item(PAGE, STATUS).text)
