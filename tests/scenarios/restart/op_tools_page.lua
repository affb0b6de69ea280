-- The machining palette's Tools section through two host runs with one configuration folder.
-- Run 1: the tools page and the cut and join dialog as the user first sees them (golden
-- op_tools_page.txt: icons 2 and 3 disabled, the joint settings disabled for a perpendicular
-- cut, "Maintain machinings" on). Each icon shows its dialog with exactly that icon checked
-- (those not built yet say so); choosing the shown icon again builds its dialog anew, which
-- loads the stored settings again. A collapsed Tools section leaves Alt+3 and Alt+4
-- unregistered until it is expanded. The user sets up a scarf and starts a cut, cancelled at
-- the first point: "TBCJ" is stored before the place is asked. Then a cut on the plank
-- palette's cut page, cancelled too, writes the page's three fields and keeps bytes 16 to 79
-- as the dialog stored them: the dialog, built anew, shows the page's fields and still the
-- scarf's values, disabled until "Simple scarf" is chosen again (the record's hex below).
-- The host quits with the palette open; the stored icon index (WXS1, offset 296) is then set
-- to 9 and "TBCJ" cut to its first 64 bytes.
-- Run 2: the palette reopens on the cut and join dialog with icon 1 checked (9 is no icon),
-- showing the 64 stored bytes over the defaults; at quit the index stored is 1 and "TBCJ" was
-- not written again (nothing read it).

local run = tonumber(os.getenv("WOX_RUN") or "1")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local LAUNCHER, MC, TOOLS, CUT = 31236, 31240, 31242, 31244
local CTRL = 0x11
local CFG = wox.config_dir() .. "/WoxbuilderMain.cfg"
local DIALOGS = { 31244, nil, nil, 31247, 31248, 31249, 31245, 31246 }
local CUT_BUTTON, JOINT_TYPE, GAP, SIDE, A_EDIT, B_EDIT, DRILLS, DRILL_DIA, MID = 1, 4, 8, 14, 16, 18, 20, 22, 25
-- The record as the user set it up: joint type 3, cut type 2, gap 0.01, maintain 1, A 0.4,
-- B 0.05, drill diameter 0.012, two drills, side 2 (Front), middle drill distance 0.1, the
-- bytes between and the last 16 zero.
local TBCJ = "03000000" .. "02000000" .. "7b14ae47e17a843f" .. "01000000" .. "00000000" ..
             "9a9999999999d93f" .. "9a9999999999a93f" .. "fa7e6abc7493883f" .. "02000000" .. "02000000" ..
             "9a9999999999b93f" .. string.rep("00", 16)

-- The same after the cut page wrote its three fields: joint type 2, cut type 1, gap 0.004.
local TBCJ_AFTER_PAGE = "02000000" .. "01000000" .. "fca9f1d24d62703f" .. TBCJ:sub(33)
local PAGE3 = 31210
local function shown_values()
  local shown = {}
  for _, id in ipairs({ JOINT_TYPE, 6, GAP, SIDE, A_EDIT, B_EDIT, DRILLS, DRILL_DIA, MID }) do
    shown[#shown + 1] = tostring(wox.item(CUT, id).value)
  end
  return table.concat(shown, " ")
end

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
-- The header position (1-based) of the record in the file; its payload starts 24 bytes on.
local function record_at(bytes, tag)
  local at = bytes:find(tag, 1, true)
  wox.check(at ~= nil, "the configuration file holds " .. tag)
  return at
end
local function le32(bytes, at)
  local b1, b2, b3, b4 = bytes:byte(at, at + 3)
  return b1 + 256 * b2 + 65536 * b3 + 16777216 * b4
end
local function put32(bytes, at, v)
  return bytes:sub(1, at - 1) .. string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256, 0) ..
         bytes:sub(at + 4)
end
local function hex(bytes, at, size)
  local out = {}
  for i = at, at + size - 1 do out[#out + 1] = string.format("%02x", bytes:byte(i)) end
  return table.concat(out)
end
local function stored_page(bytes) return le32(bytes, record_at(bytes, "WXS1") + 24 + 296) end
local function checked_icons()
  local on = {}
  for i = 1, 8 do
    if wox.item(TOOLS, i).value == 1 then on[#on + 1] = i end
  end
  return table.concat(on, ",")
end
local function header(title)
  local id = wox.panel_text(MC):match('(%d+) rolldown "' .. title .. '"')
  wox.check(id ~= nil, "the section " .. title)
  return tonumber(id)
end

wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

if run == 1 then
  -- A plank to cut: with none the cut stops before asking for the place.
  h.plank(0, 0, 4, 0)
  wox.invoke_menu()
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  h.check_golden_text("op_tools_page.txt", wox.panel_text(TOOLS) .. wox.panel_text(CUT), "the tools page and the cut dialog")

  -- Each icon shows its dialog, exactly that icon checked.
  for _, i in ipairs({ 4, 5, 6, 7, 8, 1 }) do
    wox.press(TOOLS, i)
    wox.check(checked_icons() == tostring(i), "icon " .. i .. " alone is on: " .. checked_icons())
    wox.check(h.is_open(DIALOGS[i]), "icon " .. i .. " shows its dialog")
  end

  -- The shown icon chosen again: the dialog is built anew from the stored settings (none yet).
  wox.set_value(CUT, GAP, 0.5)
  wox.press(TOOLS, 1)
  wox.check(checked_icons() == "1", "icon 1 stays on")
  wox.check(wox.item(CUT, GAP).value == 0, "the gap as stored, not as it was typed")

  -- A collapsed Tools section: the dialog's keys are not registered until it is expanded.
  wox.press(MC, header("Tools"))
  for _, key in ipairs({ "Alt+3", "Alt+4" }) do
    local ok, err = pcall(wox.hotkey, MC, key)
    wox.check(not ok and tostring(err):find("has no hot key " .. key, 1, true), key .. " unregistered while collapsed")
  end
  wox.press(MC, header("Tools"))
  wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
  wox.check(wox.hotkey(MC, "Alt+4"), "Alt+4 runs Join once expanded")

  -- A scarf set up; the cut is cancelled at the first point, after TBCJ was stored.
  wox.set_value(CUT, JOINT_TYPE, 3)
  wox.set_value(CUT, GAP, 0.01)
  wox.set_value(CUT, SIDE, 2)
  wox.set_value(CUT, A_EDIT, 0.4)
  wox.set_value(CUT, B_EDIT, 0.05)
  wox.set_value(CUT, DRILLS, 2)
  wox.set_value(CUT, DRILL_DIA, 0.012)
  wox.set_value(CUT, MID, 0.1)
  wox.answer_point(false)
  wox.press(CUT, CUT_BUTTON)

  -- Then a cut on the plank palette's cut page ("Perpendicular to drawing plane", Click, gap
  -- 0.004), its click cancelled: the page writes its three fields and keeps the scarf's.
  h.open_plank_page(3, PAGE3, "cut and join")
  wox.set_value(PAGE3, JOINT_TYPE, 2)
  wox.press(PAGE3, 6)
  wox.set_value(PAGE3, GAP, 0.004)
  wox.answer_point(false)
  wox.press(PAGE3, CUT_BUTTON)
  -- The dialog built anew shows the page's three fields and still the scarf's, disabled until
  -- "Simple scarf" is chosen again.
  wox.press(TOOLS, 1)
  wox.check(shown_values() == "2 1 0.004 2 0.4 0.05 2 0.012 0.1", "the page's fields and the scarf's: " .. shown_values())
  wox.check(not wox.item(CUT, A_EDIT).enabled and not wox.item(CUT, MID).enabled, "the scarf's values disabled")
  wox.set_value(CUT, JOINT_TYPE, 3)
  wox.check(wox.item(CUT, A_EDIT).enabled and wox.item(CUT, MID).enabled, "enabled again for the scarf")
  wox.quit()

  local bytes = read_cfg()
  local at = record_at(bytes, "TBCJ")
  wox.check(le32(bytes, at + 4) == 80, "TBCJ is 80 bytes")
  wox.check(hex(bytes, at + 24, 80) == TBCJ_AFTER_PAGE, "TBCJ after the page's cut: " .. hex(bytes, at + 24, 80))
  wox.check(stored_page(bytes) == 1, "icon 1 stored")
  -- For run 2: the index 9, and TBCJ cut to 64 bytes.
  bytes = put32(bytes, record_at(bytes, "WXS1") + 24 + 296, 9)
  -- The block's size and padded size 64, its last 16 bytes gone, the store 16 bytes shorter.
  bytes = put32(bytes, at + 4, 64)
  bytes = put32(bytes, at + 16, 64)
  bytes = bytes:sub(1, at + 24 + 64 - 1) .. bytes:sub(at + 24 + 80)
  bytes = put32(bytes, 13, le32(bytes, 13) - 16)
  write_cfg(bytes)
else
  wox.check(h.is_open(CUT), "the palette reopens on the cut and join dialog")
  wox.check(checked_icons() == "1", "icon 1 is on: " .. checked_icons())
  wox.check(shown_values() == "2 1 0.004 2 0.4 0.05 2 0.012 0.1", "the 64 bytes shown: " .. shown_values())
  wox.check(wox.item(CUT, 11).value == 1, "Maintain machinings on")
  wox.check(not wox.item(CUT, A_EDIT).enabled, "the joint settings disabled for joint type 2")
  wox.quit()
  local bytes = read_cfg()
  wox.check(stored_page(bytes) == 1, "index 1 stored in place of 9")
  wox.check(le32(bytes, record_at(bytes, "TBCJ") + 4) == 64, "TBCJ not written again: " .. le32(bytes, record_at(bytes, "TBCJ") + 4))
end
