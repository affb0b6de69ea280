-- The plank palette's cut page keeps its joint type, cut type and gap in "TBCJ", the record it
-- shares with the machining palette's cut dialog, through two host runs with one
-- configuration folder.
-- Run 1: the page opens on the defaults (perpendicular cut, draw line, no gap); the user
-- chooses "Perpendicular to drawing plane" and a gap of 0.004, presses Cut and cancels the
-- point input. The record written holds joint type 2, cut type 2, the gap 0.004
-- (0x3f70624dd2f1a9fc) and 64 zero bytes: there was no record to keep.
-- Run 2: before the add-on starts, bytes 16 to 79 of the stored record are given the values
-- the cut dialog keeps for a scarf: "Maintain machinings" 1, A 0.2, B 0.05, drill diameter
-- 0.012, drill count 2, side 3, middle drill distance 0.03 (and the 16 reserved bytes
-- 0xaa). The page shows run 1's choices; the user chooses "Click" and presses Cut, cancelling
-- the click. The record written holds the page's three fields (2, 1, 0.004) and bytes 16 to 79
-- as they were stored: a cut on the page does not lose the dialog's scarf settings.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local PAGE = 31210
local CUT, JOINT_TYPE, CLICK, DRAW_LINE, GAP = 1, 4, 6, 7, 8
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"

local function read_cfg()
  local f = assert(io.open(CFG, "rb"))
  local bytes = f:read("*a")
  f:close()
  return bytes
end
-- The record's header position (1-based) in the file; its payload starts 24 bytes further.
local function tbcj_at(bytes)
  local at = bytes:find("TBCJ", 1, true)
  wox.check(at ~= nil, "the configuration file holds TBCJ")
  return at
end
local function hex_of(bytes)
  local at = tbcj_at(bytes)
  local size = bytes:byte(at + 4) + 256 * bytes:byte(at + 5)
  return (bytes:sub(at + 24, at + 23 + size):gsub(".", function(c) return string.format("%02x", c:byte()) end))
end
local function from_hex(hex)
  return (hex:gsub("%x%x", function(b) return string.char(tonumber(b, 16)) end))
end
local SCARF = "0100000000000000" .. "9a9999999999c93f" .. "9a9999999999a93f" .. "fa7e6abc7493883f" ..
              "0200000003000000" .. "b81e85eb51b89e3f" .. string.rep("aa", 16)

if run == 2 then
  local bytes = read_cfg()
  local at = tbcj_at(bytes)
  bytes = bytes:sub(1, at + 23 + 16) .. from_hex(SCARF) .. bytes:sub(at + 24 + 80)
  local f = assert(io.open(CFG, "wb"))
  f:write(bytes)
  f:close()
end

h.start_english()
h.plank(0, 0, 3, 0)
wox.project_event("input_finished")
h.open_plank_page(3, PAGE, "cut and join")

if run == 1 then
  wox.check(wox.item(PAGE, JOINT_TYPE).value == 1 and wox.item(PAGE, DRAW_LINE).value == 1 and
            wox.item(PAGE, GAP).value == 0, "the defaults")
  wox.set_value(PAGE, JOINT_TYPE, 2)
  wox.set_value(PAGE, GAP, 0.004)
  wox.answer_point(false)
  wox.press(PAGE, CUT)
  wox.quit()
  local written = hex_of(read_cfg())
  wox.check(written == "0200000002000000fca9f1d24d62703f" .. string.rep("0", 128), "written: " .. written)
else
  wox.check(wox.item(PAGE, JOINT_TYPE).value == 2 and wox.item(PAGE, DRAW_LINE).value == 1, "run 1's choices")
  wox.check(math.abs(wox.item(PAGE, GAP).value - 0.004) < 1e-12, "run 1's gap")
  wox.press(PAGE, CLICK)
  wox.answer_point(false)
  wox.press(PAGE, CUT)
  wox.quit()
  local written = hex_of(read_cfg())
  wox.check(written == "0200000001000000fca9f1d24d62703f" .. SCARF, "written: " .. written)
end
