-- "Ending shapes" from the add and edit page's machining tools popup: a table of runs, each
-- with the dialog's values, the planks selected and what the planks get (the stored
-- machinings, compared with golden/ending_shapes.txt), one undo step each; a plank of
-- another vertical size skipped with a log line; Cancel keeping the values that were
-- stored at once; nothing selected.

local PAGE, TOOLS, RAFTER = 31209, 41, 31280
local OK, REMOVE, BEGIN, END, TYPE0, TYPE1, A, B, C, TYPE2 = 1, 3, 4, 5, 7, 8, 11, 13, 15, 16
local DRIP, D, F, E, DRIP_BEGIN, DRIP_END = 17, 19, 21, 23, 25, 26
local deg = math.pi / 180

-- Every run starts from the record's defaults.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
h.open_plank_page(1, PAGE, "add and edit")

local function near(a, b, tol) return math.abs(a - b) < (tol or 1e-4) end
local function logged(text)
  for _, line in ipairs(wox.report()) do
    if string.find(line, text, 1, true) then return true end
  end
  return false
end
-- A plank 3 m long (in plan and height together) at y, sloping by the angle, w x ht.
local function plank(y, slope, w, ht)
  local len = 3
  return wox.place_object("Woxbuilder Plank", {pos = {0, y}, params = {iTiltAngleConverted = 1,
    iEndX = len * math.cos(slope), iEndY = 0, iEndZ = len * math.sin(slope), iTiltAngle = slope,
    iWidth = w, iHeight = ht}})
end
local function rows(g)
  local out = {}
  for _, r in ipairs(h.stored(g)) do
    local t = {}
    for k = 1, 11 do t[k] = string.format("%.4f", r[k]):gsub("%.?0+$", ""):gsub("^%-0$", "0") end
    out[#out + 1] = table.concat(t, " ")
  end
  return table.concat(out, "\n")
end
local function ending_shapes(answer)
  wox.answer_dialog(answer, RAFTER)
  wox.set_value(PAGE, TOOLS, 2)
  wox.check(wox.item(PAGE, TOOLS).value == 1, "the tools popup returns to its first entry")
end

local golden = {}
local cases = {
  {name = "type 0, h 0.2, A 0.05, C 30: B 0.2598 at the begin", slope = 0, w = 0.1, ht = 0.2,
    set = function(d)
      wox.set_value(d, A, 0.05)
      wox.set_value(d, C, 30 * deg)
      wox.check(near(wox.item(d, B).value, 0.2598), "B " .. wox.item(d, B).value)
    end},
  {name = "type 1 at 45 degrees, A 0.1: B 0.1828, the level cut at the lower end, plumb cuts at both",
    slope = 45 * deg, w = 0.1, ht = 0.2,
    set = function(d)
      wox.press(d, TYPE1)
      wox.set_value(d, END, true)
      wox.set_value(d, A, 0.1)
      wox.check(near(wox.item(d, B).value, 0.1828), "B " .. wox.item(d, B).value)
      wox.check(not wox.item(d, C).enabled, "C is not an input of type 1")
    end},
  {name = "type 1 at 0.05 degrees: unchanged", slope = 0.05 * deg, w = 0.1, ht = 0.2, unchanged = true,
    set = function(d)
      wox.press(d, TYPE1)
      wox.check(not wox.item(d, A).enabled and not wox.item(d, B).enabled, "the edits greyed")
    end},
  {name = "type 1 at 0.5 degrees: greyed in the dialog, cut all the same", slope = 0.5 * deg, w = 0.1, ht = 0.2,
    set = function(d)
      wox.press(d, TYPE1)
      wox.check(not wox.item(d, A).enabled, "the edits greyed")
    end},
  {name = "type 2 at 30 degrees with drip grooves at both ends", slope = 30 * deg, w = 0.1, ht = 0.2,
    set = function(d)
      wox.press(d, TYPE2)
      wox.set_value(d, END, true)
      wox.set_value(d, DRIP, true)
      wox.check(wox.item(d, D).enabled and wox.item(d, E).enabled, "the drip groove's items follow the tick")
      wox.set_value(d, DRIP_BEGIN, true)
      wox.set_value(d, DRIP_END, true)
      wox.set_value(d, D, 0.2)
      wox.set_value(d, E, 60 * deg)
      wox.set_value(d, F, 0.01)
    end},
  {name = "E 89 degrees: no drip groove", slope = 0, w = 0.1, ht = 0.2,
    set = function(d)
      wox.press(d, TYPE0)
      wox.set_value(d, END, false)
      wox.set_value(d, DRIP, true)
      wox.set_value(d, DRIP_BEGIN, true)
      wox.set_value(d, DRIP_END, false)
      wox.set_value(d, E, 89 * deg)
    end},
  {name = "removing the end's old machinings once, before the first cut", slope = 30 * deg, w = 0.1, ht = 0.2,
    before = true,
    set = function(d)
      wox.press(d, TYPE2)
      wox.set_value(d, END, false)
      wox.set_value(d, DRIP, false)
      wox.set_value(d, REMOVE, true)
    end},
}

local y = 0
for _, c in ipairs(cases) do
  local g = plank(y, c.slope, c.w, c.ht)
  y = y + 2
  wox.select({g})
  if c.before then
    -- A first run leaves the begin with its cuts; the second, removing, replaces them.
    ending_shapes(function(d) return true end)
  end
  local before = rows(g)
  local depth = wox.undo_depth()
  ending_shapes(function(d)
    c.set(d)
    return true
  end)
  local after = rows(g)
  if c.unchanged then
    wox.check(after == before, c.name .. ": the plank is unchanged")
  else
    wox.check(wox.undo_depth() == depth + 1, c.name .. ": one undo step")
    wox.check(after ~= before, c.name .. ": the plank changed")
    wox.undo()
    wox.check(rows(g) == before, c.name .. ": undo brings the plank back")
    wox.redo()
  end
  golden[#golden + 1] = "== " .. c.name .. "\n" .. after
end

-- Two planks of different heights: the values are set for the first; the second is skipped
-- with the log line.
local first, second = plank(y, 0, 0.1, 0.2), plank(y + 2, 0, 0.1, 0.25)
wox.select({first, second})
local depth = wox.undo_depth()
ending_shapes(function(d)
  wox.press(d, TYPE0)
  wox.set_value(d, REMOVE, false)
  wox.set_value(d, DRIP, false)
  return true
end)
wox.check(wox.undo_depth() == depth + 1, "one undo step for both")
wox.check(rows(first) ~= "", "the first plank is cut")
wox.check(rows(second) == "", "the second plank is unchanged")
wox.check(logged("Plank height different than used to set values - skipped"), "the skipped plank is logged")
golden[#golden + 1] = "== two heights: the first\n" .. rows(first)

-- Cancel: a change of A is stored at once, with every other item as it is then, and survives;
-- a change of only D does not.
wox.select({first})
ending_shapes(function(d)
  wox.set_value(d, DRIP, true)
  wox.set_value(d, D, 0.3)
  wox.set_value(d, A, 0.07)
  return false
end)
ending_shapes(function(d)
  wox.check(near(wox.item(d, A).value, 0.07), "A survived Cancel: " .. wox.item(d, A).value)
  wox.check(near(wox.item(d, D).value, 0.3), "D was stored with A: " .. wox.item(d, D).value)
  wox.set_value(d, D, 0.4)
  return false
end)
ending_shapes(function(d)
  wox.check(near(wox.item(d, D).value, 0.3), "a change of only D is lost with Cancel: " .. wox.item(d, D).value)
  return false
end)
wox.check(rows(first) == golden[#golden]:match("\n(.*)$"), "Cancel changes no plank")

-- Nothing selected: the user is told, no step is made.
wox.select({})
depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.set_value(PAGE, TOOLS, 2)
wox.check(wox.undo_depth() == depth, "no step without planks")

h.check_golden_text("ending_shapes.txt", table.concat(golden, "\n\n") .. "\n", "the shaped planks")
