-- The groove and lap joint dialogs' records "WOGR" and "WOLJ" through two host runs with one
-- configuration folder.
-- Run 1: the groove dialog set to forced dimensions (width 1/2, height 1/4, depth 2), R on
-- with left 1/4 and right 1/2, "Search female parts" and "Always perpendicular" on, target
-- surface "Front", groove type "Drip groove", maintain off; then the lap dialog set to cut
-- side "Bottom", "Adjust ends", A 1/2, B 1/4, C -1/8, D 1/16, E 2, maintain off. At quit both
-- records hold exactly that (checked byte for byte).
-- Run 2: the palette reopens on the lap dialog as it was left but for maintain, which is on;
-- the groove dialog shows as it was left but for maintain (on) and its two popups (on their
-- first entries). Showing them stored that at once.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, TOOLS, GRO, LAP = 31236, 31242, 31249, 31245
local CTRL = 0x11
local G = { by_oversize = 9, ends = 11, top = 13, bottom = 15, left = 17, r = 18, right = 19, search = 20,
            forced = 21, width = 23, height = 25, depth = 27, perpendicular = 28, move_z = 30, move_y = 32,
            surface = 35, groove_type = 37, maintain = 38 }
local L = { a = 3, b = 5, c = 7, d = 9, e = 11, side = 13, maintain = 14, no_adjusting = 19, adjust_ends = 20,
            adjust_to_side = 21 }
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
-- The stored record of the tag as hex.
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
local function wogr(maintain, surface, groove_type)
  return "00010101" .. surface .. groove_type .. maintain .. "00" ..
    Z .. Z .. "000000000000d03f" .. "000000000000e03f" .. "000000000000d03f" .. Z .. Z ..
    "0000000000000040" .. Z .. "000000000000e03f" .. string.rep("0", 128)
end
local function wolj(maintain)
  return "03000000" .. maintain .. "01" .. "0000" .. "000000000000e03f" .. "000000000000d03f" .. "000000000000c0bf" ..
    "000000000000b03f" .. "0000000000000040" .. Z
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
  wox.press(TOOLS, 6)
  wox.press(GRO, G.by_oversize)
  wox.set_value(GRO, G.search, true)
  wox.set_value(GRO, G.r, true)
  wox.set_value(GRO, G.left, 0.25)
  wox.set_value(GRO, G.right, 0.5)
  wox.press(GRO, G.forced)
  wox.set_value(GRO, G.width, 0.5)
  wox.set_value(GRO, G.height, 0.25)
  wox.set_value(GRO, G.depth, 2)
  wox.set_value(GRO, G.perpendicular, true)
  wox.set_value(GRO, G.surface, 3)
  wox.set_value(GRO, G.groove_type, 3)
  wox.set_value(GRO, G.maintain, false)
  wox.press(TOOLS, 7)
  wox.set_value(LAP, L.side, 3)
  wox.press(LAP, L.adjust_ends)
  wox.set_value(LAP, L.a, 0.5)
  wox.set_value(LAP, L.b, 0.25)
  wox.set_value(LAP, L.c, -0.125)
  wox.set_value(LAP, L.d, 0.0625)
  wox.set_value(LAP, L.e, 2)
  wox.set_value(LAP, L.maintain, false)
  wox.quit()
  wox.check(record("WOGR", 152) == wogr("00", "02", "02"), "WOGR after run 1: " .. record("WOGR", 152))
  wox.check(record("WOLJ", 56) == wolj("00"), "WOLJ after run 1: " .. record("WOLJ", 56))
else
  local function lap(id) return wox.item(LAP, id) end
  wox.check(wox.item(TOOLS, 7).value == 1, "the palette reopens on the lap dialog")
  wox.check(lap(L.side).value == 3 and lap(L.adjust_ends).value == 1 and lap(L.a).value == 0.5 and
    lap(L.b).value == 0.25 and lap(L.c).value == -0.125 and lap(L.d).value == 0.0625 and lap(L.e).value == 2,
    "the lap dialog as it was left:\n" .. wox.panel_text(LAP))
  wox.check(lap(L.maintain).value == 1, "maintain on")
  wox.press(TOOLS, 6)
  local function gro(id) return wox.item(GRO, id) end
  wox.check(gro(G.forced).value == 1 and gro(G.search).value == 1 and gro(G.r).value == 1 and
    gro(G.left).value == 0.25 and gro(G.right).value == 0.5 and gro(G.width).value == 0.5 and
    gro(G.height).value == 0.25 and gro(G.depth).value == 2 and gro(G.perpendicular).value == 1 and
    gro(G.top).value == 0 and gro(G.bottom).value == 0 and gro(G.ends).value == 0,
    "the groove dialog as it was left:\n" .. wox.panel_text(GRO))
  wox.check(gro(G.maintain).value == 1 and gro(G.surface).value == 1 and gro(G.groove_type).value == 1,
    "maintain on, the popups on their first entries")
  wox.quit()
  wox.check(record("WOGR", 152) == wogr("01", "00", "00"), "WOGR after run 2: " .. record("WOGR", 152))
  wox.check(record("WOLJ", 56) == wolj("01"), "WOLJ after run 2: " .. record("WOLJ", 56))
end
