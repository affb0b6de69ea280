-- "Hip and valley rafter" from the add and edit page's machining tools popup. Two rafters of
-- 45 degree roof slopes meeting at a right angle in plan give a hip rafter along their
-- meeting line (x = y, z = x + c) with its top's apex in the middle of its width; the new
-- plank and its machinings are compared with golden/hip_valley_rafter.txt: a flat top, a
-- sawn top (a saw with par5 0 and equal angles) and "Greater measure to width" turning a
-- 0.05 x 0.2 section. One, three or two parallel slopes are refused with the message; a
-- material with a fixed thickness greys its edit; Cancel and the stored record.

local PAGE, TOOLS, MITRE = 31209, 41, 31281
local OK, FLAT, SAWN, MATERIAL, THICKNESS, HEIGHT, TWO_BEAMS, GAP_TOP, SMALLER, GREATER =
  1, 4, 5, 8, 10, 12, 13, 15, 18, 19
local C24_50x225, RAFT = 10, 11
local TWO_SLOPES = "Please select two elements defining the two slopes."

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")
local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
h.open_plank_page(1, PAGE, "add and edit")

local s = math.sqrt(0.5)
-- A rafter 3 m long from (x, y) rising at 45 degrees along the direction (dx, dy), 0.1 x 0.2.
local function rafter(x, y, dx, dy)
  return wox.place_object("Woxbuilder Plank", {pos = {x, y}, params = {iTiltAngleConverted = 1,
    iEndX = 3 * s * dx, iEndY = 3 * s * dy, iEndZ = 3 * s, iTiltAngle = math.pi / 4, iWidth = 0.1, iHeight = 0.2}})
end
-- The slope rising towards +y with its eave along x, and the one rising towards +x.
local r1 = rafter(2, 0, 0, 1)
local r2 = rafter(0, 2, 1, 0)
local r3 = rafter(4, 0, 0, 1)

local function num(v)
  local t = string.format("%.4f", v):gsub("%.?0+$", "")
  return t == "-0" and "0" or t
end
-- A plank's begin and end points in the model, from its stored form.
local function ends(g)
  local e, p = wox.element(g), wox.params(g)
  local c, s = math.cos(e.angle), math.sin(e.angle)
  local function at(x, y, z) return {e.points[1][1] + c * x - s * y, e.points[1][2] + s * x + c * y, e.level + z} end
  return at(p.iBegX, p.iBegY, p.iBegZ), at(p.iEndX, p.iEndY, p.iEndZ)
end
local function dump(g)
  local p = wox.params(g)
  local b, e = ends(g)
  local lines = {string.format("line %s %s %s -> %s %s %s, width %s, height %s, rotation %s, material %s",
    num(b[1]), num(b[2]), num(b[3]), num(e[1]), num(e[2]), num(e[3]), num(p.iWidth), num(p.iHeight),
    num(p.iRotAngle or 0), p.iMatId)}
  for _, r in ipairs(h.stored(g)) do
    local t = {}
    for k = 1, 9 do t[k] = num(r[k]) end
    lines[#lines + 1] = "mc " .. table.concat(t, " ")
  end
  return table.concat(lines, "\n")
end
local function newest()
  local all = wox.elements()
  return all[#all]
end
local function hip(answer)
  wox.answer_dialog(answer, MITRE)
  wox.set_value(PAGE, TOOLS, 3)
  wox.check(wox.item(PAGE, TOOLS).value == 1, "the tools popup returns to its first entry")
end
local function refused(selection, what)
  wox.select(selection)
  local count, depth = #wox.elements(), wox.undo_depth()
  wox.answer_message("ok", TWO_SLOPES)
  wox.set_value(PAGE, TOOLS, 3)
  wox.check(#wox.elements() == count and wox.undo_depth() == depth, what .. ": nothing made")
end

refused({r1}, "one slope")
refused({r1, r2, r3}, "three slopes")
refused({r1, r3}, "two parallel slopes")

local golden = {}
local cases = {
  {name = "flat top", set = function(d)
    wox.check(wox.item(d, FLAT).value == 1 and wox.item(d, SMALLER).value == 1, "a new record: flat, smaller")
    wox.check(not wox.item(d, TWO_BEAMS).enabled and not wox.item(d, GAP_TOP).enabled, "the beams' items greyed")
    wox.set_value(d, MATERIAL, C24_50x225)
    wox.check(not wox.item(d, THICKNESS).enabled and math.abs(wox.item(d, THICKNESS).value - 0.05) < 1e-9,
      "a material with a fixed thickness shows it greyed")
    wox.set_value(d, MATERIAL, RAFT)
    wox.check(wox.item(d, THICKNESS).enabled and wox.item(d, HEIGHT).enabled, "one without sizes enables both")
    wox.set_value(d, THICKNESS, 0.1)
    wox.set_value(d, HEIGHT, 0.2)
  end},
  {name = "sawn top", set = function(d)
    wox.check(wox.item(d, MATERIAL).value == RAFT and math.abs(wox.item(d, THICKNESS).value - 0.1) < 1e-9,
      "the stored record is shown")
    wox.press(d, SAWN)
    wox.check(wox.item(d, FLAT).value == 0, "one top shape at a time")
  end},
  {name = "greater measure to width, 0.05 x 0.2", set = function(d)
    wox.press(d, FLAT)
    wox.set_value(d, THICKNESS, 0.05)
    wox.set_value(d, GREATER, true)
  end},
}
for _, c in ipairs(cases) do
  wox.select({r1, r2})
  local count, depth = #wox.elements(), wox.undo_depth()
  hip(function(d)
    c.set(d)
    return true
  end)
  wox.check(#wox.elements() == count + 1 and wox.undo_depth() == depth + 1, c.name .. ": one plank in one step")
  local made = newest()
  golden[#golden + 1] = "== " .. c.name .. "\n" .. dump(made)
  if c.name == "sawn top" then
    local saw = h.stored_of(made, 305)[1]
    wox.check(saw ~= nil and math.abs(saw[6]) < 1e-9 and math.abs(saw[7] - saw[8]) < 1e-9,
      "the saw: par5 0, par6 and par7 equal")
  end
  if c.name == "flat top" then
    -- The apex on the hip line: the plank's centre line lies in the vertical plane x = y.
    local b, e = ends(made)
    wox.check(math.abs(b[1] - b[2]) < 1e-6 and math.abs(e[1] - e[2]) < 1e-6,
      "the rafter lies under the hip line")
  end
end

-- Cancel makes nothing and keeps the record as it was.
wox.select({r1, r2})
local count = #wox.elements()
hip(function(d)
  wox.set_value(d, THICKNESS, 0.07)
  return false
end)
wox.check(#wox.elements() == count, "Cancel makes nothing")
hip(function(d)
  wox.check(math.abs(wox.item(d, THICKNESS).value - 0.05) < 1e-9 and wox.item(d, GREATER).value == 1,
    "Cancel stored nothing")
  return false
end)

h.check_golden_text("hip_valley_rafter.txt", table.concat(golden, "\n\n") .. "\n", "the hip rafters")
