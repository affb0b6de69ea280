-- The "Join to side" page of the plank palette as the user drives it: a joist selected as
-- the target and a beam taken with "Get operators/female (1)", joined with each of the four
-- joint types (tenon and mortise, dovetail, hidden shoe, balk wedge); each run is one undo
-- step that undo takes back whole. The pieces' machinings and add-on data after each run are
-- the golden lines of golden/join_to_side_page.txt (UPDATE_GOLDEN=1 writes them). Also: which
-- items each type shows, the defaults of the selected plank's material, nothing selected,
-- a run that changes nothing, and Shift held at "Do".
--
-- The result line gives the two counters the joint operation keeps: the target ends cut count
-- as its male joints, the mortises (and markings) the operators get as its female joints; a
-- balk wedge's end is not counted, only its pocket.

local PAGE = 31203
local STATUS, GET_OPERATORS, OPERATOR_TEXT, DO, TYPE = 1, 2, 4, 8, 10
local LENGTH, TOP, BOT, SIDES_TEXT, SIDES, ROUNDING = 12, 14, 16, 17, 18, 20
local BOT_GAP, SIDE_GAP, TOP_GAP, ANGLE, USE_MATERIAL, SHOE, RESULT = 22, 24, 26, 28, 29, 31, 34
local TENON, DOVETAIL, HIDDEN_SHOE, BALK_WEDGE = 1, 2, 3, 4

-- A new user: no settings kept from an earlier run into this output folder.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
h.open_plank_page(6, PAGE, "join to side")

local function item(id) return wox.item(PAGE, id) end
local function text(id) return item(id).text end
local function near(a, b) return math.abs(a - b) < 1e-9 end
local function rows_of(g, code)
  local n = 0
  for _, r in ipairs(h.stored(g)) do
    if r[1] == code then n = n + 1 end
  end
  return n
end

-- The items that show below the type: everything from "Tenon length:" to the check box, or
-- for a hidden shoe only the shoe popup; a balk wedge has no gaps or broadening.
local function shown(id) return item(id).visible end
local function check_items(type, name)
  for id = 11, 29 do
    local want = type ~= HIDDEN_SHOE and not (type == BALK_WEDGE and id >= 21 and id <= 28)
    wox.check(shown(id) == want, name .. ": item " .. id .. (want and " shown" or " hidden"))
  end
  for _, id in ipairs({30, 31}) do
    wox.check(shown(id) == (type == HIDDEN_SHOE), name .. ": shoe item " .. id)
  end
end

-- A new page: tenon and mortise, nothing stored, the border at the sides.
wox.check(item(TYPE).value == TENON and item(TYPE).count == 4, "the four joint types, tenon and mortise first")
wox.check(text(SIDES_TEXT) == "Border sides:", "a tenon's sides: " .. text(SIDES_TEXT))
check_items(TENON, "a new page")
wox.check(text(OPERATOR_TEXT) == "Not selected - searching all Wox planks intersecting targets",
  "no operators picked: " .. text(OPERATOR_TEXT))

-- Nothing selected and nothing in the model to search: the user is told, no step is made.
local depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.press(PAGE, DO)
wox.check(wox.undo_depth() == depth, "no step without targets")
wox.check(text(RESULT) == "", "no result without targets")

local function plank(x0, y0, x1, y1, width, height, material)
  local len = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2)
  return wox.place_object("Woxbuilder Plank", {pos = {x0, y0}, angle = math.atan2(y1 - y0, x1 - x0),
    params = {iEndX = len, iWidth = width, iHeight = height, iMatId = material}})
end
-- The joist ends at the beam's side (x = 3); a log of a material with joint settings of its
-- own lies apart.
local joist = plank(0, 0, 3, 0, 0.05, 0.225, "C24-50x225")
local beam = plank(3.05, -1, 3.05, 1, 0.1, 0.3, "")
local log = plank(0, 5, 2, 5, 0.2, 0.2, "HL200")

-- The beam as the operator, the joist as the target.
local function pick()
  wox.select({beam})
  wox.press(PAGE, GET_OPERATORS)
  wox.check(text(OPERATOR_TEXT) == "1 elements", "the beam is the operator: " .. text(OPERATOR_TEXT))
  wox.select({joist})
end

-- What undo must bring back: both pieces' records, parameters and add-on data.
local function state()
  return wox.dump()
end

-- One run of the type: one step, the joist ended at the beam's side (with the type's ending
-- machining, when it has one), the beam's mortises, the golden lines; undo brings the model
-- back as it was.
local golden = {}
local function run(name, ending, mortises, result, extra)
  pick()
  local before, steps = state(), wox.undo_depth()
  wox.check(wox.hotkey(31200, "Alt+3"), "Alt+3 runs the command")
  wox.check(wox.undo_depth() == steps + 1, name .. ": one step")
  wox.check(text(RESULT) == result, name .. ": " .. text(RESULT))
  if ending then
    wox.check(rows_of(joist, ending) == 1, name .. ": the joist's end")
  else
    wox.check(near(wox.params(joist).iEndX, 3), name .. ": the joist ends at the beam's side")
  end
  wox.check(rows_of(beam, 400) == mortises, name .. ": the beam's mortises")
  if extra then extra() end
  golden[#golden + 1] = "-- " .. name .. "\n" .. h.piece_lines("joist", joist) .. h.piece_lines("beam", beam)
  wox.check(wox.undo(), name .. " is undone")
  wox.check(state() == before, name .. ": undo restores the model")
end

-- Tenon and mortise, the tenon 0.05 long, inside borders of 0.05 and 0.01.
for id, v in pairs({[LENGTH] = 0.05, [TOP] = 0.05, [BOT] = 0.05, [SIDES] = 0.01, [ROUNDING] = 0.02,
                    [BOT_GAP] = 0.003, [SIDE_GAP] = 0.001}) do
  wox.set_value(PAGE, id, v)
end
run("tenon and mortise", 212, 1, "Male joints 1, female joints 1")

-- A run that changes nothing: the joint made once more is the same joint.
pick()
wox.press(PAGE, DO)
wox.answer_message("ok", "Operation did not affect any element.")
wox.press(PAGE, DO)
wox.check(text(RESULT) == "Male joints 1, female joints 1", "the counters of a run that changed nothing")
wox.check(wox.undo(), "the first of the two is undone")

-- A dovetail: choosing the type with the joist selected loads the settings file's dovetail
-- (the joist's material has none of its own): the bottom width in the one edit, which now
-- reads "Dovetail width:", and the broadening angle of 10 degrees.
pick()
wox.set_value(PAGE, TYPE, DOVETAIL)
check_items(DOVETAIL, "dovetail")
wox.check(text(SIDES_TEXT) == "Dovetail width:", "a dovetail's width: " .. text(SIDES_TEXT))
wox.check(near(item(SIDES).value, 0.06) and near(item(LENGTH).value, 0.05) and near(item(TOP).value, 0.04),
  "the dovetail's defaults")
wox.check(near(item(ANGLE).value, 10 * math.pi / 180), "the broadening angle: " .. item(ANGLE).value)
run("dovetail", 212, 1, "Male joints 1, female joints 1")

-- A hidden shoe: only the shoe popup below the type, with the settings file's shoes.
wox.set_value(PAGE, TYPE, HIDDEN_SHOE)
check_items(HIDDEN_SHOE, "hidden shoe")
wox.check(item(SHOE).count == 3, "the three shoes of the settings file")
wox.check(wox.panel_text(PAGE):find("Hidden beam hanger 140", 1, true) ~= nil, "the shoes by their names")
wox.set_value(PAGE, SHOE, 2)
run("hidden shoe", 211, 0, "Male joints 1, female joints 1", function()
  wox.check(wox.params(joist).iMcStr[1] == "BSH140", "the shoe's ending names the shoe chosen")
end)

-- A balk wedge: no gaps or broadening; a border top of 0 runs as -0.04 while the page
-- still shows and keeps 0.
wox.set_value(PAGE, TYPE, BALK_WEDGE)
check_items(BALK_WEDGE, "balk wedge")
wox.set_value(PAGE, TOP, 0)
run("balk wedge", nil, 1, "Male joints 0, female joints 1")
wox.check(item(TOP).value == 0, "the page still shows a border top of 0")
h.check_golden_text("join_to_side_page.txt", table.concat(golden), "the joints")

-- "Use material specific defaults": the node of the selected plank's material, else the
-- settings file's, and the values are not the user's to edit.
wox.set_value(PAGE, TYPE, TENON)
wox.select({log})
wox.press(PAGE, USE_MATERIAL)
for id = 11, 28 do
  wox.check(not item(id).enabled, "with the material's defaults item " .. id .. " is disabled")
end
wox.check(near(item(LENGTH).value, 0.06) and near(item(SIDES).value, 0.05), "the log material's own tenon")
wox.select({joist})
wox.check(near(item(LENGTH).value, 0.05) and near(item(SIDES).value, 0.01), "the settings file's tenon")
wox.press(PAGE, USE_MATERIAL)
wox.check(item(LENGTH).enabled, "the values are the user's again")

-- Shift held at "Do": a wedge that leaves a plank shorter than any use is normally taken
-- away with it; with Shift the plank stays.
wox.set_value(PAGE, TYPE, BALK_WEDGE)
local short = plank(2.96, 2, 3.04, 2, 0.05, 0.225, "")
local beam2 = plank(3.05, 1.5, 3.05, 2.5, 0.1, 0.3, "")
local function wedge_short()
  wox.select({beam2})
  wox.press(PAGE, GET_OPERATORS)
  wox.select({short})
  wox.press(PAGE, DO)
end
local count = #wox.elements()
wedge_short()
wox.check(#wox.elements() == count - 1, "the short plank is gone")
wox.check(wox.undo(), "undone")
wox.set_key(0x10, true)
wedge_short()
wox.set_key(0x10, false)
wox.check(#wox.elements() == count and near(wox.params(short).iEndX, 0.04), "with Shift the short plank stays")
