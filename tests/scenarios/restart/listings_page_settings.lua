-- The listings page keeps the chosen listing and CNC writer ("TBLI") and the chosen CNC
-- script file (the preference record) through two host runs with one configuration folder.
-- Run 1: the user chooses "Cut list", the writer "Woxbuilder CNC" and "Whole model", and
-- the host quits. Run 2: the page shows the same listing and writer; the scope follows the
-- window (the floor plan: "Active storey").

local run = tonumber(os.getenv("WOX_RUN") or "1")
local PAGE = 31218
local LISTINGS, ACTIVE, WHOLE, SCRIPTS, WRITERS = 5, 6, 7, 8, 11

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
h.start_english()

if run == 1 then
  h.open_plank_page(10, PAGE, "listings")
  wox.set_value(PAGE, LISTINGS, 3)
  -- The CNC script file chosen: its name goes into the preference record.
  wox.set_value(PAGE, SCRIPTS, 1)
  wox.set_value(PAGE, WRITERS, 2)
  wox.press(PAGE, WHOLE)
  wox.quit()
else
  if not h.is_open(31235) then wox.invoke_menu() end
  if not h.is_open(31200) then wox.press(31236, 2) end
  wox.check(h.is_open(PAGE), "the plank palette opens on the listings page")
  wox.check(wox.item(PAGE, LISTINGS).value == 3, "\"Cut list\" again: " .. wox.item(PAGE, LISTINGS).value)
  wox.check(wox.item(PAGE, WRITERS).value == 2, "the writer again: " .. wox.item(PAGE, WRITERS).value)
  wox.check(wox.item(PAGE, SCRIPTS).value == 1, "the CNC script file")
  -- The shipped data folder holds one CNC script file, so the popup shows item 1 either
  -- way: the configuration file tells that the chosen file's name was kept.
  local f = assert(io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "rb"))
  local cfg = f:read("*a")
  f:close()
  wox.check(cfg:find("WoxbuilderCnc.lua\0", 1, true) ~= nil, "the chosen CNC script file is kept")
  wox.check(wox.item(PAGE, ACTIVE).value == 1 and wox.item(PAGE, WHOLE).value == 0, "the floor plan's scope")
end
