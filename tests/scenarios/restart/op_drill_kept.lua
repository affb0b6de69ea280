-- The drill tool dialog (Tools icon 8) through two host runs with one configuration folder.
-- Run 1: the user sets the dialog up (X 0.05, Y 0.03, depth 0.07, diameter 0.012, side Back,
-- then "Into intersection of two planks' middle lines") and quits with the palette open on
-- it; "WODR" holds the 40 bytes below (mode 1, side 3, the four reals). Its side is then set
-- to 6 in the file.
-- Run 2: the palette reopens on the drill tool showing the record as it was left, the side 6
-- shown as Top, X, Y and the side disabled in mode 1; at quit "WODR" holds side 0.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local LAUNCHER, TOOLS, DRILL = 31236, 31242, 31246
local CTRL = 0x11
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"
local CLICK, CROSSING, X, Y, DEPTH, DIAMETER, SIDE = 2, 3, 6, 8, 10, 12, 14
local REALS = "9a9999999999a93f" .. "b81e85eb51b89e3f" .. "ec51b81e85ebb13f" .. "fa7e6abc7493883f"
local WODR = "01000000" .. "03000000" .. REALS

local function read_cfg()
  local f = assert(io.open(CFG, "rb"))
  local bytes = f:read("*a")
  f:close()
  return bytes
end
local function write_cfg(bytes)
  local f = assert(io.open(CFG, "wb"))
  f:write(bytes)
  f:close()
end
local function hex(bytes, at, size)
  local out = {}
  for i = at, at + size - 1 do out[#out + 1] = string.format("%02x", bytes:byte(i)) end
  return table.concat(out)
end
local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
-- The record's payload (1-based position) in the file.
local function wodr_at(bytes)
  local at = bytes:find("WODR", 1, true)
  wox.check(at ~= nil, "the configuration file holds WODR")
  wox.check(le32(bytes, at + 4) == 40, "WODR is 40 bytes")
  wox.check(le32(bytes, at + 8) == 0, "WODR is of version 0")
  return at + 24
end
local function shown()
  local v = {}
  for _, id in ipairs({ CLICK, CROSSING, X, Y, DEPTH, DIAMETER, SIDE }) do v[#v + 1] = tostring(wox.item(DRILL, id).value) end
  return table.concat(v, " ")
end

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

if run == 1 then
  os.remove(CFG)
  wox.invoke_menu()
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.press(TOOLS, 8)
  wox.check(shown() == "1 0 0 0 0 0 1", "no record: the click mode, zeros, Top: " .. shown())
  wox.set_value(DRILL, X, 0.05)
  wox.set_value(DRILL, Y, 0.03)
  wox.set_value(DRILL, DEPTH, 0.07)
  wox.set_value(DRILL, DIAMETER, 0.012)
  wox.set_value(DRILL, SIDE, 4)
  wox.set_value(DRILL, CROSSING, true)
  wox.quit()
  local bytes = read_cfg()
  local at = wodr_at(bytes)
  wox.check(hex(bytes, at, 40) == WODR, "WODR as the dialog was left: " .. hex(bytes, at, 40))
  -- For run 2: side 6.
  bytes = bytes:sub(1, at + 3) .. string.char(6, 0, 0, 0) .. bytes:sub(at + 8)
  write_cfg(bytes)
else
  wox.check(h.is_open(DRILL), "the palette reopens on the drill tool")
  wox.check(shown() == "0 1 0.05 0.03 0.07 0.012 1", "as it was left, side 6 shown as Top: " .. shown())
  for _, id in ipairs({ X, Y, SIDE }) do
    wox.check(not wox.item(DRILL, id).enabled, "mode 1 disables item " .. id)
  end
  wox.quit()
  local bytes = read_cfg()
  wox.check(hex(bytes, wodr_at(bytes), 40) == "01000000" .. "00000000" .. REALS, "WODR stored as shown")
end
