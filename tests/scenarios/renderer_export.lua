-- Icon 4 of the main palette hands the 3D window to the renderer: outside the 3D window and
-- for an untitled project the user is told; "house.pln" is saved by the DAE export add-on as
-- "house.dae" with the folder "house_dae_textures" beside it (the DAE text compared with
-- golden/renderer_export.dae) and the renderer started on it in its own folder; a name
-- without extension, and a dot in a folder name; the export add-on failing; Shift saving
-- only; Ctrl asking for the renderer again.

local MAIN = 31235
local SHIFT, CTRL = 0x10, 0x11
local EXE = "C:\\3D Render\\Glowcaster\\bin\\x64\\GwPower.exe"
local EXE_DIR = "C:\\3D Render\\Glowcaster\\bin\\x64\\"

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
wox.invoke_menu()

local plank = h.plank(0, 0, 3, 0)
local other = h.plank(0, 1, 3, 1)

local function export() wox.press(MAIN, 4) end
local function last(list) return list[#list] end
local function real(win) return wox.out_dir() .. "/" .. win:sub(#"c:\\woxout\\" + 1):gsub("\\", "/") end

-- Outside the 3D window nothing is saved.
wox.answer_message("ok", "Please switch to 3D window before Glowcaster export.")
export()
wox.check(#wox.addon_commands() == 0, "nothing saved outside the 3D window")
wox.set_window(4)
-- An untitled project is not exported.
wox.answer_message("ok", "Please save the project file before the Glowcaster export.")
export()
wox.check(#wox.addon_commands() == 0, "nothing saved for an untitled project")

-- house.pln: the DAE beside it, its textures' folder, the renderer started in its folder.
wox.add_file(EXE)
wox.set_project_file("c:\\woxout\\house.pln")
export()
local call = last(wox.addon_commands())
wox.check(call.module == "47732F64:6678960C" and call.command == "SAVE" and call.version == 1 and call.silent,
  "the DAE export's SAVE, silent: " .. call.module .. " " .. call.command)
wox.check(call.params.path == "c:\\woxout\\house.dae", "path: " .. tostring(call.params.path))
wox.check(call.params.textureDir == "c:\\woxout\\house_dae_textures", "textures: " .. tostring(call.params.textureDir))
local start = last(wox.programs_started())
wox.check(start.command == '"' .. EXE .. '" "c:\\woxout\\house.dae"' and start.directory == EXE_DIR
  and start.pipe == "n", "the renderer started without waiting: " .. start.command .. " in " .. start.directory)
local dae = h.read_file(real("c:\\woxout\\house.dae"))
wox.check(dae ~= nil, "the DAE file is written")
local nodes = 0
for _ in dae:gmatch("<node ") do nodes = nodes + 1 end
wox.check(nodes == 2, "one node per plank: " .. nodes)
local golden_dae = dae:gsub('id="[^"]*"', 'id="GUID"')
h.check_golden_text("renderer_export.dae", golden_dae, "the DAE text")

-- A name without extension gets ".dae"; the dot of a folder name is not the extension's.
wox.add_file("c:\\woxout\\my.projects\\readme.txt")
for _, c in ipairs({{"c:\\woxout\\plain", "c:\\woxout\\plain.dae", "c:\\woxout\\plain_dae_textures"},
                    {"c:\\woxout\\my.projects\\house", "c:\\woxout\\my.projects\\house.dae",
                     "c:\\woxout\\my.projects\\house_dae_textures"}}) do
  wox.set_project_file(c[1])
  export()
  call = last(wox.addon_commands())
  wox.check(call.params.path == c[2] and call.params.textureDir == c[3], c[1] .. ": " .. call.params.path .. ", "
    .. call.params.textureDir)
end

-- The export add-on failing: its error name, and no start.
wox.set_project_file("c:\\woxout\\house.pln")
local starts = #wox.programs_started()
wox.set_addon_command_error(0x81060193)
wox.answer_message("ok", "Saving file c:\\woxout\\house.dae failed: APIERR_MODULCMDNOTSUPPORTED")
export()
wox.check(#wox.programs_started() == starts, "no start after a failed save")

-- Shift: the save dialog, the file saved where the user says, no start.
wox.set_key(SHIFT, true)
wox.answer_save("c:\\woxout\\chosen.dae")
export()
wox.set_key(SHIFT, false)
call = last(wox.addon_commands())
wox.check(call.params.path == "c:\\woxout\\chosen.dae" and call.params.textureDir == "c:\\woxout\\chosen_dae_textures",
  "Shift saves where the user chose: " .. call.params.path)
wox.check(#wox.programs_started() == starts, "Shift starts nothing")

-- Ctrl asks even with the default renderer present: No opens the information page, Cancel
-- stops, Yes stores the chosen program, which later exports use.
wox.set_key(CTRL, true)
local saves = #wox.addon_commands()
wox.answer_message("no", "Cannot find Glowcaster executable.")
export()
wox.check(last(wox.shell_opened()).file:find("^https://") ~= nil, "No opens the information page")
wox.answer_message("cancel", "Cannot find Glowcaster executable.")
export()
wox.check(#wox.addon_commands() == saves, "No and Cancel save nothing")
local MINE = "c:\\woxout\\tools\\GwPower.exe"
wox.add_file(MINE)
wox.answer_message("yes", "Cannot find Glowcaster executable.")
wox.answer_open(MINE)
export()
wox.set_key(CTRL, false)
wox.check(last(wox.programs_started()).command == '"' .. MINE .. '" "c:\\woxout\\house.dae"', "the chosen program")
export()
wox.check(last(wox.programs_started()).command == '"' .. MINE .. '" "c:\\woxout\\house.dae"',
  "the stored program is used next time: " .. last(wox.programs_started()).command)

-- Ctrl asks again though a program is stored; Cancel saves and starts nothing.
wox.set_key(CTRL, true)
saves = #wox.addon_commands()
local starts_now = #wox.programs_started()
wox.answer_message("cancel", "Cannot find Glowcaster executable.")
export()
wox.set_key(CTRL, false)
wox.check(#wox.addon_commands() == saves and #wox.programs_started() == starts_now,
  "Ctrl with a stored program asks, and Cancel saves nothing")
