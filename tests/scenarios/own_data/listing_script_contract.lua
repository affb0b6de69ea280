-- Listing scripts of the scenario's own data folder run through "Quantities..." and "CNC...":
-- one row per script, each written as WoxbuilderListing_custom.lua (the "_custom" twin wins
-- over the shipped file) or WoxbuilderCnc_custom.lua, the page made again so that it reads
-- the script, then the command pressed with what the user sees checked: the file the script
-- wrote, the message box, the log lines, the selection and the status line. A definition
-- without a required key stops the page's loading, which the palette logs.

local PAGE, PLANKS = 31218, 31200
local STATUS, QUANTITIES, CNC, LISTINGS, WRITERS = 1, 2, 3, 5, 11

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
local function write(name, text)
  local f = assert(io.open(dir .. "/" .. name, "w"))
  f:write(text)
  f:close()
end
local function read(name) return h.read_file(wox.out_dir() .. "/" .. name) end

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local short = h.plank(0, 0, 1, 0)
local long = h.plank(0, 1, 3, 1)
wox.set_element_id(short, "S1")
wox.set_element_id(long, "L1")
local LONG = long:upper():gsub("[{}]", "")
h.open_plank_page(10, PAGE, "listings")

local LISTING = "c:\\woxbuilder\\data\\WoxbuilderListing_custom.lua"
local cases = {
  {name = "a start callback with \"*\" and a path: no dialog",
   script = [[function OnInit() return "*c:\\woxout\\star.txt", "txt" end
     function OnSaveList(p) local f = io.open(p, "w") f:write(#gTblPlanks) f:close() gnStatusCount = 7 end]],
   file = {"star.txt", "2"}, status = "Worked on 7 element(s)."},
  {name = "gbCancel, then an error: silent",
   script = [[function OnInit() gbCancel = true error("stop") end]], status = "Worked on 2 element(s)."},
  {name = "an error without gsCurrentLogId",
   script = [[function OnInit() error("no init", 0) end]], box = ", " .. LISTING .. ": OnInit: no init"},
  {name = "an error with gsCurrentLogId",
   script = [[function OnInit() gsCurrentLogId = "P12" error("bad", 0) end]],
   box = "P12, " .. LISTING .. ": OnInit: bad"},
  {name = "a definition without nSorting",
   script = [[gtblListings = {{strName = "x", strOnInitFunc = "", strOnSaveListFunc = ""}}]], reload_log =
   "tgblListings.nSorting missing"},
  {name = "a filter leaving a piece out",
   script = [[gtblListings = {{strName = "Long", strOnInitFunc = "", strOnSaveListFunc = "", nSorting = 0,
       strFilterFunc = "Long"}}
     function Long(g) return g == "]] .. LONG .. [[" end
     function OnInit() return "*c:\\woxout\\filter.txt", "txt" end
     function OnSaveList(p) local f = io.open(p, "w") f:write(table.concat(gTblPlanks, ",")) f:close() end]],
   listing = 2, file = {"filter.txt", LONG}, status = "Worked on 2 element(s)."},
  {name = "the globals as the script sees them",
   script = [[seen = gsManu
     function OnInit() return "*c:\\woxout\\globals.txt", "txt" end
     function OnSaveList(p) local f = io.open(p, "w")
       f:write(type(seen), " ", tostring(gbPlanksSel), " ", gnListingAll, " ", gsScriptPath, " ", tostring(leftover))
       f:close() leftover = 1 end]],
   file = {"globals.txt", "string false 0 c:\\woxbuilder\\data\\ nil"}},
  {name = "a global set by one run is nil in the next",
   script = nil, file = {"globals.txt", "string false 0 c:\\woxbuilder\\data\\ nil"}},
  {name = "the COM binding asked for",
   script = [[function OnInit() return "*c:\\woxout\\com.txt", "txt" end
     function OnSaveList(p) local ok = pcall(luacom.CreateObject, "Excel.Application")
       local f = io.open(p, "w") f:write(tostring(ok)) f:close() end]], file = {"com.txt", "false"}},
}

for _, c in ipairs(cases) do
  if c.script then
    write("WoxbuilderListing_custom.lua", c.script)
    wox.press(PLANKS, 4)
    local lines = #wox.report()
    wox.press(PLANKS, 10)
    if c.reload_log then
      local logged = false
      for i = lines + 1, #wox.report() do logged = logged or wox.report()[i]:find(c.reload_log, 1, true) ~= nil end
      wox.check(logged, c.name .. ": the page's loading logs it")
    end
  end
  if not c.reload_log then
    wox.set_value(PAGE, LISTINGS, c.listing or 1)
    local boxes = #wox.message_boxes()
    if c.box then wox.answer_message("ok", c.box) end
    local lines = #wox.report()
    wox.press(PAGE, QUANTITIES)
    wox.check(#wox.message_boxes() == boxes + (c.box and 1 or 0), c.name .. ": the message boxes")
    if c.box then
      local logged = false
      for i = lines + 1, #wox.report() do logged = logged or wox.report()[i]:find(c.box, 1, true) ~= nil end
      wox.check(logged, c.name .. ": the log line")
    end
    if c.file then
      wox.check(read(c.file[1]) == c.file[2], c.name .. ": " .. tostring(read(c.file[1])))
    end
    if c.status then
      wox.check(wox.item(PAGE, STATUS).text == c.status, c.name .. ": " .. wox.item(PAGE, STATUS).text)
    end
  end
end

-- The CNC error table: a plank's GUID with its log line and the plank selected, and a
-- malformed GUID whose line is written with nothing selected.
local errors = {
  {"{guid = \"" .. LONG .. "\", logid = \"P12\", pos = 1.2344, text = \"drill too deep\"}",
   "P12\t1234 mm\tdrill too deep", 1},
  {"{guid = \"no guid\", logid = \"P13\", text = \"t\"}", "P13\tt", 0},
}
for _, e in ipairs(errors) do
  write("WoxbuilderCnc_custom.lua", "function OnInit() return \"*c:\\\\woxout\\\\e.cnc\", \"cnc\" end\n"
    .. "function OnSaveList() gTblCncErr = {" .. e[1] .. "} end")
  wox.press(PLANKS, 4)
  wox.press(PLANKS, 10)
  wox.deselect()
  local lines = #wox.report()
  wox.press(PAGE, CNC)
  local logged = false
  for i = lines + 1, #wox.report() do logged = logged or wox.report()[i]:find(e[2], 1, true) ~= nil end
  wox.check(logged, "the error line " .. e[2])
  wox.check(#wox.selection() == e[3], "selected: " .. #wox.selection())
end
