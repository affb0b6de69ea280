-- The preferences dialog from icon 3 of the main palette: what it shows, browsing for the
-- folders and the warning line, Cancel changing nothing, a folder text too long for the
-- record refused, OK writing the record (its fields 8, 264, 308 and 640 compared with
-- golden/prefs_dialog.txt after quit), and another language closing and reopening the open
-- palettes with the new language's resources.

local MAIN, PREFS = 31235, 31212
local RADIO_DEFAULT, RADIO_SELECTED, DATA, BROWSE_DATA, DEFAULT, WARNING, LANGUAGE, VERSION, OWN, BROWSE_OWN =
  4, 5, 6, 7, 8, 9, 10, 11, 15, 16
local DOCS, OUT = "c:\\users\\woxuser\\documents\\", "c:\\woxout\\"

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

local function text(d, id) return wox.item(d, id).text end
local function prefs(answer, main_after)
  wox.answer_dialog(answer, PREFS)
  wox.press(MAIN, 3)
  main_after = main_after or MAIN
  wox.check(wox.item(main_after, 3).value == 0, "the settings icon does not stay set")
end
local function open_palettes()
  local r = {}
  for _, p in ipairs(wox.panels()) do
    if p.kind == "palette" and p.title ~= "Woxbuilder notices" then r[#r + 1] = p.resource end
  end
  table.sort(r)
  return table.concat(r, ",")
end

wox.invoke_menu()
wox.check(open_palettes() == tostring(MAIN), "the main palette is open")

-- The first look: no data folder chosen, so the warning names the empty one.
prefs(function(d)
  wox.check(text(d, DEFAULT) == "c:\\woxbuilder\\data\\", "the default data folder: " .. text(d, DEFAULT))
  wox.check(text(d, DATA) == "", "no data folder chosen: " .. text(d, DATA))
  wox.check(text(d, OWN) == DOCS, "the own-files folder falls back to the documents: " .. text(d, OWN))
  wox.check(text(d, WARNING) == "Path  does not exist!", "the warning: " .. text(d, WARNING))
  wox.check(wox.item(d, RADIO_DEFAULT).value == 1, "the default data folder is in use")
  wox.check(wox.item(d, LANGUAGE).value == 1 and wox.item(d, LANGUAGE).count == 5, "English of five languages")
  wox.check(text(d, VERSION):match("^Version %a%a%a +%d+ %d%d%d%d$") ~= nil, "the build date: " .. text(d, VERSION))
  -- Browsing to an existing data folder clears the warning; a cancelled browser changes nothing.
  wox.answer_folder(OUT)
  wox.press(d, BROWSE_DATA)
  wox.check(text(d, DATA) == OUT and text(d, WARNING) == "", "browsed: " .. text(d, DATA) .. " / " .. text(d, WARNING))
  wox.answer_folder(false)
  wox.press(d, BROWSE_OWN)
  wox.check(text(d, OWN) == DOCS, "a cancelled browser changes nothing")
  -- A folder that does not exist is warned of, and Cancel forgets everything.
  wox.set_text(d, OWN, "c:\\nowhere\\")
  wox.check(text(d, WARNING) == "Path c:\\nowhere\\ does not exist!", "the warning: " .. text(d, WARNING))
  wox.press(d, RADIO_SELECTED)
  wox.set_value(d, LANGUAGE, 3)
  return false
end)
prefs(function(d)
  wox.check(text(d, DATA) == "" and text(d, OWN) == DOCS and wox.item(d, RADIO_DEFAULT).value == 1
    and wox.item(d, LANGUAGE).value == 1, "Cancel changed nothing")
  -- A folder text of 256 bytes or more would be stored cut: OK is refused and says why.
  local long = "c:\\" .. string.rep("x", 253) .. "\\"
  wox.set_text(d, DATA, long)
  wox.press(d, 1)
  wox.check(#wox.panels() > 0 and text(d, WARNING) == "Path " .. long .. " does not exist!",
    "OK with a folder text too long is refused")
  wox.set_text(d, DATA, OUT)
  -- A missing own folder is accepted with the warning only; the language shown at opening
  -- writes no code.
  wox.set_text(d, OWN, "c:\\nowhere\\")
  wox.press(d, RADIO_SELECTED)
  wox.set_value(d, LANGUAGE, 2)
  wox.set_value(d, LANGUAGE, 1)
  wox.press(d, 1)
end)
wox.check(open_palettes() == tostring(MAIN), "the same language keeps the palettes open")
prefs(function(d)
  wox.check(text(d, DATA) == OUT and text(d, OWN) == DOCS and wox.item(d, RADIO_SELECTED).value == 1,
    "OK kept the folders (a missing own folder reads as the documents): " .. text(d, OWN))
  return false
end)

-- Another language: the open palettes close and come back in it, from the main palette's own
-- icon.
wox.press(MAIN, 1)
local launcher_plank = 2
wox.press(31236, launcher_plank)
wox.check(open_palettes() == "31200,31235", "the plank palette is open too: " .. open_palettes())
prefs(function(d)
  wox.set_value(d, LANGUAGE, 2)
  return true
end, 31035)
wox.check(open_palettes() == "31000,31035", "both palettes reopened in Finnish: " .. open_palettes())

-- The record's fields after quit.
wox.quit()
local bytes = h.read_file(wox.config_dir() .. "/WoxbuilderMain.cfg")
local at = bytes:find("WXS1", 1, true)
wox.check(at ~= nil, "the preference record is in the configuration file")
local base = at + 24
local function field(offset, size)
  local s = bytes:sub(base + offset, base + offset + size - 1)
  return (s:gsub("%z.*$", ""))
end
local out = {
  "data folder (8): " .. field(8, 256),
  "use the data folder (264): " .. string.byte(bytes, base + 264),
  "language (308): " .. field(308, 4),
  "own-files folder (640): " .. field(640, 256),
}
h.check_golden_text("prefs_dialog.txt", table.concat(out, "\n") .. "\n", "the preference record")
