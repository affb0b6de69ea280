-- The boards page of the element palette keeps its choices ("WEBO") through two host runs
-- with one configuration folder.
-- Run 1: the page opens on its defaults ("Cut with line", "Keep both parts", Pick disabled);
-- the user chooses "Cut with polygon" and "Keep right side/polygon difference" and the host
-- quits. The record holds 1, 2 and six zeros.
-- Run 2: before the add-on starts, the stored record is cut to its first byte (1), with a 3
-- left behind it in the file: the page opens with "Cut with polygon" and "Keep both parts";
-- the user picks "Keep left side" and back, and the record written holds 1 and seven zeros.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local MAIN, LAUNCHER, ELEMENTS, BOARDS = 31235, 31236, 31215, 31226
local LINE, POLYGON, PICK, BOTH, LEFT, RIGHT = 2, 3, 4, 6, 7, 8
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function read_cfg()
  local f = assert(io.open(CFG, "rb"))
  local bytes = f:read("*a")
  f:close()
  return bytes
end
-- The record's header position (1-based) in the file; its payload starts 24 bytes further.
local function webo_at(bytes)
  local at = bytes:find("WEBO", 1, true)
  wox.check(at ~= nil, "the configuration file holds WEBO")
  return at
end
local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
local function record(bytes)
  local at = webo_at(bytes)
  local size = le32(bytes, at + 4)
  return size, { bytes:byte(at + 24, at + 24 + size - 1) }
end
local function radios()
  local r = {}
  for _, id in ipairs({LINE, POLYGON, BOTH, LEFT, RIGHT}) do
    if wox.item(BOARDS, id).value == 1 then r[#r + 1] = id end
  end
  return table.concat(r, ",")
end

if run == 2 then
  -- Cut the record to one byte: the size field 1, byte 1 of the payload 3 (not read).
  local bytes = read_cfg()
  local at = webo_at(bytes)
  bytes = bytes:sub(1, at + 3) .. string.char(1, 0, 0, 0) .. bytes:sub(at + 8, at + 24) .. string.char(3) ..
          bytes:sub(at + 26)
  local f = assert(io.open(CFG, "wb"))
  f:write(bytes)
  f:close()
end

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
if not h.is_open(MAIN) then wox.invoke_menu() end
if not h.is_open(ELEMENTS) then wox.press(LAUNCHER, 3) end
if not h.is_open(BOARDS) then wox.press(ELEMENTS, 5) end
wox.check(h.is_open(BOARDS), "the boards page is open")

if run == 1 then
  wox.check(radios() == "2,6", "the defaults: " .. radios())
  wox.check(not wox.item(BOARDS, PICK).enabled, "Pick is for the polygon only")
  wox.check(wox.item(BOARDS, 15).count == 1, "the shipped elements file has no panelings: Select... alone")
  wox.press(BOARDS, POLYGON)
  wox.press(BOARDS, RIGHT)
  wox.check(wox.item(BOARDS, PICK).enabled, "Pick with the polygon")
  wox.quit()
  local size, b = record(read_cfg())
  wox.check(size == 8 and table.concat(b, " ") == "1 2 0 0 0 0 0 0", "written: " .. table.concat(b, " "))
else
  wox.check(radios() == "3,6", "one stored byte 1: polygon, keep both parts: " .. radios())
  wox.check(wox.item(BOARDS, PICK).enabled, "Pick with the polygon")
  wox.press(BOARDS, LEFT)
  wox.press(BOARDS, BOTH)
  wox.quit()
  local size, b = record(read_cfg())
  wox.check(size == 8 and table.concat(b, " ") == "1 0 0 0 0 0 0 0", "written: " .. table.concat(b, " "))
end
