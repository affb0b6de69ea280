-- The listings page of the plank palette with the shipped listing and CNC scripts: planks on
-- two storeys, two of them joined with "Join ends"; "Quantities..." with each listing and
-- "CNC..." with its writer, each answered with a new file in the save dialog; the files and
-- the status lines are compared with golden files and with values worked out by hand. The
-- active storey lists its planks only, "Whole model" both storeys; a cancelled save dialog
-- writes nothing and shows nothing; the 3D window selects "Whole model"; "Printing and
-- layouts..." tells that it is not available; "Check for doubles" on two equal planks.

local PAGE, JOIN_ENDS = 31218, 31201
local STATUS, QUANTITIES, CNC, LISTINGS, ACTIVE, WHOLE, SCRIPTS, PRINTING, WRITERS, DOUBLES =
  1, 2, 3, 5, 6, 7, 8, 9, 11, 12

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
wox.set_stories{{index = 0, level = 0, name = "Ground floor"}, {index = 1, level = 3, name = "Upper floor"}}
wox.go_to_story(0)

local function plank(id, x0, y0, x1, y1, mat, floor)
  local len = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2)
  local g = wox.place_object("Woxbuilder Plank", {pos = {x0, y0}, angle = math.atan2(y1 - y0, x1 - x0),
    params = {iEndX = len, iMatId = mat}, floor = floor or 0})
  wox.set_element_id(g, id)
  return g
end

-- Ground floor: an L corner of two 3 m C24 planks; a 2 m C24 plank. Upper floor: one 4 m
-- plank of another material.
local a = plank("1", 0, 0, 3, 0, "C24")
local b = plank("2", 3, 0, 3, 3, "C24")
plank("3", 0, 5, 2, 5, "C24")
plank("10", 0, 0, 4, 0, "GL30", 1)

h.open_join_ends()
wox.select({a, b})
wox.press(JOIN_ENDS, 1)
wox.deselect()

h.open_plank_page(10, PAGE, "listings")
local function text(id) return wox.item(PAGE, id).text end
local function read(name) return h.read_file(wox.out_dir() .. "/" .. name) end

wox.check(wox.item(PAGE, LISTINGS).count == 3, "Default and the script's two listings")
wox.check(wox.item(PAGE, SCRIPTS).count == 1, "one CNC script file")
wox.check(wox.item(PAGE, WRITERS).count == 2, "Default and the script's writer")
wox.check(wox.item(PAGE, ACTIVE).value == 1, "the floor plan: the active storey")
local panel = wox.panel_text(PAGE)
wox.check(panel:find('"Material list"', 1, true) and panel:find('"Cut list"', 1, true)
  and panel:find('"Woxbuilder CNC"', 1, true), "the names of the definitions: " .. panel)
wox.check(panel:find('\n  ' .. SCRIPTS .. ' popup', 1, true) and panel:find('"Default"', 1, true),
  "WoxbuilderCnc.lua reads \"Default\"")

-- Each listing of the active storey into a new file.
local statuses = {}
for n, file in ipairs({"default.csv", "material.csv", "cut.csv"}) do
  wox.set_value(PAGE, LISTINGS, n)
  wox.answer_save("c:\\woxout\\" .. file)
  wox.press(PAGE, QUANTITIES)
  statuses[#statuses + 1] = file .. ": " .. text(STATUS)
  wox.check(read(file) ~= nil, file .. " is written")
end
wox.check(text(STATUS) == "Worked on 3 element(s).", "three planks on the active storey: " .. text(STATUS))
local material = read("material.csv")
wox.check(material:find("SUM,C24,3,", 1, true) ~= nil, "three C24 planks: " .. material)
wox.check(material:find("GL30", 1, true) == nil, "nothing of the upper floor")
-- "Join ends" lengthened both planks of the corner to the corner's outer faces: by half the
-- plank width each, 3.05 m (the width is 0.1); the third plank stays 2 m.
wox.check(material:find("1,C24,100,200,3050\n", 1, true) and material:find("3,C24,100,200,2000\n", 1, true),
  "the lengths after \"Join ends\": " .. material)

-- The whole model: both storeys.
wox.press(PAGE, WHOLE)
wox.set_value(PAGE, LISTINGS, 2)
wox.answer_save("c:\\woxout\\whole.csv")
wox.press(PAGE, QUANTITIES)
statuses[#statuses + 1] = "whole.csv: " .. text(STATUS)
wox.check(text(STATUS) == "Worked on 4 element(s).", "four planks in the model: " .. text(STATUS))
local whole = read("whole.csv")
wox.check(whole:find("SUM,GL30,1,4000\n", 1, true) ~= nil, "the upper floor's plank")

-- CNC with the script's writer.
wox.set_value(PAGE, WRITERS, 2)
wox.answer_save("c:\\woxout\\model.cnc")
wox.press(PAGE, CNC)
statuses[#statuses + 1] = "model.cnc: " .. text(STATUS)
local cnc = read("model.cnc")
wox.check(cnc ~= nil and cnc:find("PIECE 1\nSIZE 100 200 3050\nMC ", 1, true) ~= nil, "the mitred plank: " .. tostring(cnc))

-- A cancelled dialog writes nothing and shows nothing.
local boxes = #wox.message_boxes()
os.remove(wox.out_dir() .. "/model.cnc")
os.remove(wox.out_dir() .. "/whole.csv")
wox.answer_save(false)
wox.press(PAGE, CNC)
wox.answer_save(false)
wox.press(PAGE, QUANTITIES)
wox.check(#wox.message_boxes() == boxes, "no message after a cancel")
wox.check(read("model.cnc") == nil and read("whole.csv") == nil, "nothing written")

h.check_golden_text("listings_default.csv", read("default.csv"), "the default listing")
h.check_golden_text("listings_material.csv", material, "the material list")
h.check_golden_text("listings_cut.csv", read("cut.csv"), "the cut list")
h.check_golden_text("listings_whole.csv", whole, "the material list of the whole model")
h.check_golden_text("listings_model.cnc", cnc, "the CNC file")
h.check_golden_text("listings_status.txt", table.concat(statuses, "\n") .. "\n", "the status lines")

-- The scope follows the window.
wox.press(PAGE, ACTIVE)
wox.set_window(4)
wox.check(wox.item(PAGE, WHOLE).value == 1, "the 3D window selects \"Whole model\"")
wox.set_window(1)
wox.check(wox.item(PAGE, ACTIVE).value == 1, "the floor plan selects \"Active storey\"")

-- Printing and layouts are not built yet: the user is told so.
wox.answer_message("ok", "PrintElementDrawings")
wox.press(PAGE, PRINTING)

-- Two equal planks: each lies inside the other, so two doubles among two planks, and both
-- are selected.
wox.go_to_story(1)
local d1 = plank("D", 20, 0, 22, 0, "C24", 1)
local d2 = plank("D", 20, 0, 22, 0, "C24", 1)
wox.select({d1, d2})
wox.press(PAGE, DOUBLES)
wox.check(text(STATUS) == "Doubles 2, checked 2", "the double check: " .. text(STATUS))
local sel = wox.selection()
wox.check(#sel == 2, "both selected: " .. #sel)
