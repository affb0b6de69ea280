-- The tool palettes through two host runs with one configuration folder.
-- Run 1: the menu opens the main palette, its launcher opens the plank palette, icons switch
-- pages, the launcher opens the element palette, Ctrl-click on the plank item opens and closes
-- the machining palette, the palettes that are not built yet say so, help opens at its anchors,
-- the menu and the close box close palettes; the host quits with the main, plank and element
-- palettes open and Ctrl held.
-- Run 2: with Ctrl held again, the three palettes reopen on their last pages, the machining
-- palette (recorded open by an older version) reopens, and the open flag of a palette that is
-- not built yet survives the run.

local run = tonumber(os.getenv("WOX_RUN") or "1")
local MAIN, LAUNCHER, SELECT, PLANKS, JOIN_ENDS, MACHINING = 31235, 31236, 31237, 31200, 31201, 31240
local ELEMENTS, ELEM_OPTIONS = 31215, 31224
local CTRL = 0x11
local NOT_YET = "This page is not available yet."
local HELP = "c:\\program files\\host\\add-ons\\woxbuilder\\WoxbuilderEng.pdf"

-- The open tool palettes by resource id (the log window is not one of them).
local function open_panels()
  local r = {}
  for _, p in ipairs(wox.panels()) do
    if p.kind == "palette" and p.title ~= "Woxbuilder notices" then r[p.resource] = p end
  end
  return r
end

local function page_of(palette)
  for _, p in ipairs(wox.panels()) do
    if p.kind == "tabpage" and wox.panel_text(palette):find("tab page " .. p.resource, 1, true) then
      return p.resource
    end
  end
end

local function config_bytes()
  local f = io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "rb")
  if not f then return nil end
  local bytes = f:read("*a")
  f:close()
  return bytes
end

-- The preference record inside the configuration file: its payload follows the 24-byte
-- block header that starts with the tag.
local function prefs_offset(bytes)
  local at = bytes:find("WXS1", 1, true)
  wox.check(at ~= nil, "the configuration holds the preference record")
  return at + 24
end

local function open_flag(bytes, field)
  return bytes:byte(prefs_offset(bytes) + field)
end

local function last_opening()
  local o = wox.shell_opened()
  return o[#o]
end

wox.set_host_language(1033)
wox.start_addon()

if run == 1 then
  wox.open_project("../../../examples/house/house.json")
  wox.project_event("input_finished")
  wox.check(next(open_panels()) == nil, "no palette is open before the user asks")

  -- The menu item opens the main palette on its launcher page.
  wox.invoke_menu()
  wox.check(wox.panel_text(MAIN):find('"Woxbuilder, Alt+Shift+F1 Help"', 1, true), "the title has the help-key hint")
  wox.check(page_of(MAIN) == LAUNCHER, "the launcher page")
  wox.print_panel(MAIN)

  -- Launcher item 2: the plank palette on its stored page (none stored yet: page 1).
  wox.press(LAUNCHER, 2)
  wox.check(open_panels()[PLANKS] ~= nil, "the plank palette is open")
  wox.check(page_of(PLANKS) == 31209, "page 1: add and edit")
  wox.press(PLANKS, 4)
  wox.check(page_of(PLANKS) == JOIN_ENDS, "icon 4: join ends")
  wox.check(not wox.panel_text(JOIN_ENDS):find(NOT_YET, 1, true), "the join ends page is built")
  wox.print_panel(PLANKS)

  -- Launcher item 3: the element palette on its stored page (none stored yet: page 1); its
  -- icon 3 shows the options page.
  wox.press(LAUNCHER, 3)
  wox.check(open_panels()[ELEMENTS] ~= nil, "the element palette is open")
  wox.check(wox.panel_text(ELEMENTS):find('"Wox elements, Alt+Shift+F1 Help"', 1, true), "titled Wox elements")
  wox.check(page_of(ELEMENTS) == 31216, "page 1: add and edit")
  wox.check(wox.item(31216, 35).value == 0, "Use grid off")
  wox.press(31216, 35)
  wox.press(ELEMENTS, 3)
  wox.check(page_of(ELEMENTS) == ELEM_OPTIONS, "icon 3: the element options page")
  wox.check(not wox.panel_text(ELEM_OPTIONS):find(NOT_YET, 1, true) and wox.item(ELEM_OPTIONS, 2).text ==
            "Apply automatically", "which is built")

  -- Palettes not built yet: a clear message, nothing opens, nothing escapes.
  local missing = {
    { 4, "truss palette" }, { 5, "covering-boards palette" }, { 6, "foundation palette" },
  }
  for _, m in ipairs(missing) do
    wox.answer_message("ok", m[2] .. " is not available yet")
    wox.press(LAUNCHER, m[1])
  end
  -- Ctrl-click on the plank item: the machining palette, opened and closed again.
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.check(open_panels()[MACHINING] ~= nil, "Ctrl-click opens the machining palette")
  wox.check(open_panels()[PLANKS] ~= nil, "Ctrl-click leaves the plank palette open")
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.check(open_panels()[MACHINING] == nil, "a second Ctrl-click closes it")
  wox.check(open_panels()[PLANKS] ~= nil, "and leaves the plank palette open")

  -- Help: Alt+Shift+F1 on the launcher opens the viewer at "qptoc" (after an idle event);
  -- icon 5 opens the file itself at its start.
  wox.set_file_program(".pdf", "C:\\Program Files\\Adobe\\Acrobat Reader\\AcroRd32.exe")
  wox.idle()
  wox.check(wox.hotkey(MAIN, "Alt+Shift+F1"), "the help key is processed")
  local o = last_opening()
  wox.check(o.file == "c:\\program files\\adobe\\acrobat reader\\acrord32.exe" and o.opened, "the viewer starts")
  wox.check(o.parameters == '/A nameddest=qptoc /n "' .. HELP .. '"', "at the anchor: " .. o.parameters)
  wox.press(MAIN, 5)
  o = last_opening()
  wox.check(o.file == HELP and o.parameters == "" and o.opened, "icon 5 opens the help file next to the module")
  wox.check(wox.item(MAIN, 5).value == 0, "and does not stay set")
  wox.answer_dialog(function() return false end, 31212)
  wox.press(MAIN, 3)
  wox.answer_message("ok", "Please switch to 3D window before Glowcaster export.")
  wox.press(MAIN, 4)

  -- The main palette's selection page, then the menu closes and reopens the palette.
  wox.press(MAIN, 2)
  wox.check(page_of(MAIN) == SELECT and not wox.panel_text(SELECT):find(NOT_YET, 1, true), "the selection page")
  wox.invoke_menu()
  wox.check(open_panels()[MAIN] == nil, "the menu closes the main palette")
  wox.invoke_menu()
  wox.check(page_of(MAIN) == SELECT, "and reopens it on its last page")

  -- The close box; the launcher reopens the plank palette on its last page.
  wox.check(wox.close_panel(PLANKS), "the close box closes the plank palette")
  wox.check(open_panels()[PLANKS] == nil, "closed")
  wox.press(MAIN, 1)
  wox.press(LAUNCHER, 2)
  wox.check(page_of(PLANKS) == JOIN_ENDS, "reopened on join ends")
  wox.press(MAIN, 2)

  -- Quit by a Ctrl shortcut with both palettes open.
  wox.set_key(CTRL, true)
  wox.quit()
  wox.set_key(CTRL, false)
  wox.check(#wox.panels() == 0, "after quit no palette or page is open")
  local bytes = config_bytes()
  wox.check(open_flag(bytes, 4) == 1 and open_flag(bytes, 0) == 1, "main and plank palettes recorded open")
  wox.check(open_flag(bytes, 1) == 1, "the element palette recorded open")
  wox.check(open_flag(bytes, 7) == 0, "the machining palette recorded as itself: closed")

  -- A configuration written when the truss palette existed and it and the machining palette
  -- were open.
  local at = prefs_offset(bytes)
  bytes = bytes:sub(1, at + 5) .. "\1\1" .. bytes:sub(at + 8)
  local f = io.open(wox.config_dir() .. "/WoxbuilderMain.cfg", "wb")
  f:write(bytes)
  f:close()
else
  wox.check(open_flag(config_bytes(), 6) == 1, "run 1 left the truss palette's flag set")
  wox.set_key(CTRL, true)  -- held while the project opens
  wox.open_project("../../../examples/house/house.json")
  wox.project_event("input_finished")
  wox.set_key(CTRL, false)
  local open = open_panels()
  wox.check(open[MAIN] ~= nil and open[PLANKS] ~= nil, "both palettes reopen")
  wox.check(page_of(MAIN) == SELECT, "the main palette on its last page")
  wox.check(page_of(PLANKS) == JOIN_ENDS, "the plank palette on its last page")
  wox.check(open[ELEMENTS] ~= nil and page_of(ELEMENTS) == ELEM_OPTIONS, "the element palette on its last page")
  wox.press(ELEMENTS, 1)
  wox.check(wox.item(31216, 35).value == 1, "the add and edit page as it was left: Use grid on")
  wox.press(ELEMENTS, 3)
  local logged = table.concat(wox.report(), "\n")
  wox.check(logged:find("ToggleTrussPalette: the truss palette is not available yet", 1, true),
            "the truss palette is named in the log")
  wox.check(not logged:find("ToggleElemPalette", 1, true), "the element palette is not")
  wox.check(open[MACHINING] ~= nil, "the machining palette, recorded open, reopens")
  wox.check(not logged:find("ToggleMcToolPalette", 1, true), "and is not named in the log")
  wox.quit()
  wox.check(#wox.panels() == 0, "after quit no palette or page is open")
  local bytes = config_bytes()
  wox.check(open_flag(bytes, 6) == 1, "the flag of a palette not built yet survives")
  wox.check(open_flag(bytes, 1) == 1, "the element palette recorded open")
  wox.check(open_flag(bytes, 7) == 1, "the machining palette recorded open")
  wox.check(open_flag(bytes, 4) == 1 and open_flag(bytes, 0) == 1, "main and plank palettes recorded open again")
end
