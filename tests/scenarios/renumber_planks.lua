-- "Give IDs..." of the plank palette's add-and-edit page: no plank at all ("Nothing done"),
-- nothing selected in the floor plan (the planks of the active storey, identical ones sharing
-- an ID while unique is off), nothing selected in the 3D window (the planks of every storey,
-- unique on), a selection, and Cancel. The page writes no result text; each run is one undo
-- step.
--
-- Ground floor: A, B and C, identical 2 m planks along x from x 0 at y 0, 1 and 2, and D, a
-- 3 m plank at (5, 1.5); first floor: U, a 2 m plank at the origin.

local PAGE, GIVE, STATUS = 31209, 33, 32
local RENUM = "Woxbuilder renumber"

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
-- The stored choices of an earlier run are not this run's.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
wox.set_stories{{index = 0, level = 0, name = "Ground floor"}, {index = 1, level = 3, name = "First floor"}}
h.open_plank_page(1, PAGE, "add and edit")

local function status() return wox.item(PAGE, STATUS).text end
local function expect(what, got, want)
  wox.check(got == want, string.format('%s: "%s", "%s" expected', what, tostring(got), tostring(want)))
end
local function plank(x, y, len, floor)
  return wox.place_object("Woxbuilder Plank", {pos = {x, y}, floor = floor or 0, params = {iEndX = len}})
end
local function ids(list)
  local out = {}
  for i, g in ipairs(list) do out[i] = wox.element_id(g) end
  return table.concat(out, " ")
end

-- No plank: told, nothing asked, nothing changed.
local depth = wox.undo_depth()
wox.answer_message("ok", "Nothing done")
wox.press(PAGE, GIVE)
expect("undo steps", wox.undo_depth(), depth)
expect("status", status(), "")

local A, B, C = plank(0, 0, 2), plank(0, 1, 2), plank(0, 2, 2)
local D = plank(5, 1.5, 3)
local U = plank(0, 0, 2, 1)
local all = {A, B, C, D, U}

-- Floor plan, nothing selected: the planks of the active storey; the stored choices are the
-- defaults. Unique off: the three identical planks take one ID, in the order of the first.
wox.deselect()
depth = wox.undo_depth()
wox.answer_dialog(function(d)
  expect("targets", wox.item(d, 4).text, "Wox planks in active storey (4 pcs)")
  expect("the ID field", wox.item(d, 6).text, "001")
  expect("unique", wox.item(d, 7).value, 0)
  expect("unique can be changed", wox.item(d, 7).enabled, true)
  expect("y first", wox.item(d, 9).value, 1)
  expect("reverse", wox.item(d, 13).value, 0)
  wox.set_text(d, 6, "P-01")
  wox.press(d, 1)
end, RENUM)
wox.press(PAGE, GIVE)
expect("IDs", ids(all), "P-01 P-01 P-01 P-02 ")
expect("undo steps", wox.undo_depth(), depth + 1)
expect("status", status(), "")

-- 3D window, nothing selected: every storey, the stored choices shown; unique on.
wox.set_window(4)
wox.answer_dialog(function(d)
  expect("targets", wox.item(d, 4).text, "All Wox planks (5 pcs)")
  expect("the stored ID", wox.item(d, 6).text, "P-01")
  wox.press(d, 7)
  wox.set_text(d, 6, "Q-1")
  wox.press(d, 1)
end, RENUM)
wox.press(PAGE, GIVE)
expect("IDs", ids(all), "Q-1 Q-2 Q-4 Q-3 Q-5")
wox.check(wox.undo(), "the step is undone")
expect("IDs after undo", ids(all), "P-01 P-01 P-01 P-02 ")
wox.check(wox.redo(), "and done again")

-- A selection, then Cancel: nothing changes, the choices stay as stored.
wox.set_window(1)
wox.select({B})
depth = wox.undo_depth()
wox.answer_dialog(function(d)
  expect("targets", wox.item(d, 4).text, "ArchiCAD selection(1 elements)")
  expect("unique", wox.item(d, 7).value, 1)
  wox.set_text(d, 6, "Z-9")
  wox.press(d, 2)
end, RENUM)
wox.press(PAGE, GIVE)
expect("IDs", ids(all), "Q-1 Q-2 Q-4 Q-3 Q-5")
expect("undo steps", wox.undo_depth(), depth)
expect("status", status(), "")
wox.answer_dialog(function(d)
  expect("the stored ID after Cancel", wox.item(d, 6).text, "Q-1")
  wox.set_text(d, 6, "B-7")
  wox.press(d, 1)
end, RENUM)
wox.press(PAGE, GIVE)
expect("IDs", ids(all), "Q-1 B-7 Q-4 Q-3 Q-5")
