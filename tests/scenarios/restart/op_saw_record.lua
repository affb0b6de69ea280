-- The saw dialog's record "WOCS" through two host runs with one configuration folder.
-- Run 1: plane 1 picked on a wall's face (y = 1, normal +y: the plane 0 1 0 -1), the cut by
-- cutters with the left oversize 10 (R off, so the right follows: 10), "Automatic update"
-- turned off. At quit WOCS holds 160 bytes: kind 3, that plane, left and right 10,
-- automatic update 0, target surface 1, everything else zero.
-- Run 2: the palette reopens on the saw dialog: kind 3, "Automatic update" on whatever the
-- record holds, R off with the right oversize disabled, and no plane (the stored planes are
-- not read back). R turned on and the right set to 12; the dialog built again from the record
-- shows R on with the right enabled. At quit WOCS holds left 10, right 12, automatic update 1
-- and no plane.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, TOOLS, SAW = 31236, 31242, 31248
local CTRL = 0x11
local ABOVE, PICK1, RESET1, CUTTERS, LEFT, RIGHT, RIGHT_VALUE, SURFACE, FOLLOW = 1, 5, 6, 9, 17, 18, 19, 22, 25
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function read_cfg()
  local f = assert(io.open(CFG, "rb"))
  local bytes = f:read("*a")
  f:close()
  return bytes
end
local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
-- A little-endian IEEE double.
local function f64(bytes, at)
  local b = { bytes:byte(at, at + 7) }
  local sign = b[8] >= 128 and -1 or 1
  local exp = (b[8] % 128) * 16 + math.floor(b[7] / 16)
  local mant = b[7] % 16
  for i = 6, 1, -1 do mant = mant * 256 + b[i] end
  if exp == 0 then return sign * mant * 2 ^ -1074 end
  return sign * (1 + mant / 2 ^ 52) * 2 ^ (exp - 1023)
end
-- The record's fields as text: kind, the zero field, plane 1, plane 2, gap, top, bottom,
-- left, right, ends, then bytes 120 to 123 and whether the last 36 bytes are zero.
local function wocs()
  local bytes = read_cfg()
  local at = bytes:find("WOCS", 1, true)
  wox.check(at ~= nil, "the configuration file holds WOCS")
  wox.check(le32(bytes, at + 4) == 160, "WOCS is 160 bytes")
  local p = at + 24
  local out = { le32(bytes, p), le32(bytes, p + 4) }
  for k = 0, 13 do out[#out + 1] = string.format("%.12g", f64(bytes, p + 8 + 8 * k)) end
  for k = 120, 123 do out[#out + 1] = bytes:byte(p + k) end
  out[#out + 1] = bytes:sub(p + 124, p + 159) == string.rep("\0", 36) and "zeros" or "NOT ZERO"
  return table.concat(out, " ")
end
local function item(id) return wox.item(SAW, id) end

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

if run == 1 then
  os.remove(CFG)
  local wall = wox.place_wall{from = {0, 1}, to = {4, 1}, thickness = 0.3, height = 3}
  wox.invoke_menu()
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.press(TOOLS, 5)
  wox.answer_point({2, 1, 1}, {element = wall, prompt = "Click the plane"})
  wox.press(SAW, PICK1)
  wox.press(SAW, CUTTERS)
  wox.set_value(SAW, LEFT, 10)
  wox.check(item(RIGHT_VALUE).value == 10 and not item(RIGHT_VALUE).enabled, "R off: the right follows the left")
  wox.set_value(SAW, FOLLOW, false)
  wox.quit()
  local want = "3 0 0 1 0 -1 0 0 0 0 0 0 0 10 10 0 0 0 1 0 zeros"
  wox.check(wocs() == want, "WOCS after run 1: " .. wocs())
else
  wox.check(item(CUTTERS).value == 1, "the palette reopens on the saw dialog in kind 3")
  wox.check(item(FOLLOW).value == 1, "Automatic update on, whatever the record holds")
  wox.check(item(LEFT).value == 10 and item(RIGHT_VALUE).value == 10, "left and right 10")
  wox.check(item(RIGHT).value == 0 and not item(RIGHT_VALUE).enabled, "left 10, right 10: R off, the right disabled")
  wox.press(SAW, ABOVE)
  wox.check(not item(RESET1).enabled, "the stored plane is not read back")
  wox.press(SAW, CUTTERS)
  wox.set_value(SAW, RIGHT, true)
  wox.set_value(SAW, RIGHT_VALUE, 12)
  wox.press(TOOLS, 1)
  wox.press(TOOLS, 5)
  wox.check(item(RIGHT).value == 1 and item(RIGHT_VALUE).enabled and item(RIGHT_VALUE).value == 12,
            "left 10, right 12: R on, the right enabled")
  wox.quit()
  local want = "3 0 0 0 0 0 0 0 0 0 0 0 0 10 12 0 1 0 1 0 zeros"
  wox.check(wocs() == want, "WOCS after run 2: " .. wocs())
end
