-- The join-to-side dialog's record "WOJS" through two host runs with one configuration
-- folder.
-- Run 1: the dialog set to "Dovetail" (nothing selected, so no material defaults), tenon
-- length 1/16, the broadening angle typed as 45 degrees, "Tenon width:" 1/4 and "Tenon
-- height:" 1/8 chosen, tenon anchor "Front", join to "End and join", maintain off. At quit
-- the record holds exactly that (byte for byte; 45 degrees as 0.7853981633974483, the user
-- origin 0, 0, 0, the new-operation byte 1).
-- Run 2: the palette reopens on the dialog as it was left but for maintain, which is on; the
-- record stored at once says so.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, TOOLS, JOIN = 31236, 31242, 31247
local CTRL = 0x11
local J = { type = 4, anchor = 6, length = 8, width_radio = 15, width = 16, height_radio = 17, height = 18,
            angle = 28, join_to = 45, maintain = 46 }
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
local function record(tag, size)
  local f = assert(io.open(CFG, "rb"))
  local bytes = f:read("*a")
  f:close()
  local at = bytes:find(tag, 1, true)
  wox.check(at ~= nil, "the configuration file holds " .. tag)
  wox.check(le32(bytes, at + 4) == size, tag .. " is " .. size .. " bytes")
  local out = {}
  for i = at + 24, at + 23 + size do out[#out + 1] = string.format("%02x", bytes:byte(i)) end
  return table.concat(out)
end
local Z = "0000000000000000"
-- Dovetail, extend 50, length 1/16, the angle, flag 1, maintain, new id 1, the shipped
-- catalogue's first shoe "BSH100" (the popup's choice), anchor side 1 (the popup's first), anchor front 2, height given, end and join, width given, width
-- 1/4, height 1/8.
local function wojs(maintain)
  return "02000000" .. "00000000" .. "0000000000004940" .. Z .. Z .. Z .. Z .. "000000000000b03f" ..
    Z .. Z .. Z .. Z .. Z .. Z .. Z .. "182d4454fb21e93f" .. "01000000" .. maintain .. "010000" ..
    "425348313030" .. string.rep("0", 36) .. Z .. "00000000" .. "01000000" .. Z .. "02000000" .. "01020100" ..
    "000000000000d03f" .. "000000000000c03f" .. Z .. Z .. Z .. Z .. Z .. Z .. Z .. Z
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
  wox.press(TOOLS, 4)
  wox.set_value(JOIN, J.type, 2)
  wox.set_value(JOIN, J.length, 0.0625)
  wox.set_text(JOIN, J.angle, "45")
  wox.press(JOIN, J.width_radio)
  wox.press(JOIN, J.height_radio)
  wox.set_value(JOIN, J.width, 0.25)
  wox.set_value(JOIN, J.height, 0.125)
  wox.set_value(JOIN, J.anchor, 4)
  wox.set_value(JOIN, J.join_to, 3)
  wox.set_value(JOIN, J.maintain, false)
  wox.quit()
  wox.check(record("WOJS", 264) == wojs("00"), "WOJS after run 1: " .. record("WOJS", 264))
else
  local function item(id) return wox.item(JOIN, id) end
  wox.check(wox.item(TOOLS, 4).value == 1, "the palette reopens on the join to side dialog")
  wox.check(item(J.type).value == 2 and item(J.length).value == 0.0625 and
    math.abs(item(J.angle).value - math.pi / 4) < 1e-15 and item(J.width_radio).value == 1 and
    item(J.height_radio).value == 1 and item(J.width).value == 0.25 and item(J.height).value == 0.125 and
    item(J.anchor).value == 4 and item(J.join_to).value == 3,
    "the dialog as it was left:\n" .. wox.panel_text(JOIN))
  wox.check(item(J.maintain).value == 1, "maintain on")
  wox.quit()
  wox.check(record("WOJS", 264) == wojs("01"), "WOJS after run 2: " .. record("WOJS", 264))
end
