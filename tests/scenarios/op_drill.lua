-- The machining palette's drill tool dialog (Tools icon 8) on planks the scenario places, each
-- 0.1 wide and 0.2 high on its reference line at the middle of its width:
--   A from (0, 0) to (4, 0) and B from (0, 0.17) to (4, 0.17), on the floor: their Top faces
--   run from y -0.05 to 0.05 and from 0.12 to 0.22 at z 0.2;
--   C from (0, 3) to (4, 3) on the floor and D from (2, 1.5) to (2, 4.5) on C (level 0.2):
--   they cross one above the other;
--   E from (0, 6) to (4, 6), parallel to A.
-- Each row of the click table: the values typed, the pieces selected, the click (world
-- coordinates in the floor plan, the window's in the section), and the holes expected, worked
-- out by hand: the piece, par1 to par5 and the hole's centre in the model. The centre is held
-- against the piece's box: on a Top face of a plank along +x the face's x axis runs along x
-- from the box's begin and its y axis along y from the box's ymin.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local LAUNCHER, TOOLS, DRILL = 31236, 31242, 31246
local CTRL = 0x11
local CLICK, CROSSING, X, Y, DEPTH, DIAMETER, SIDE, DO_NEW, STATUS = 2, 3, 6, 8, 10, 12, 14, 16, 17

-- A run starts from no stored settings, whatever an earlier run into the same folder left.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
h.start_english()
local A = h.plank(0, 0, 4, 0)
local B = h.plank(0, 0.17, 4, 0.17)
local C = h.plank(0, 3, 4, 3)
local D = wox.place_object("Woxbuilder Plank",
  { pos = { 2, 1.5 }, level = 0.2, angle = math.pi / 2, params = { iEndX = 3 } })
local E = h.plank(0, 6, 4, 6)
local names = { [A] = "A", [B] = "B", [C] = "C", [D] = "D", [E] = "E" }
local function near(a, b) return math.abs(a - b) < 1e-9 end
do
  local b = wox.box3d(A)
  wox.check(near(b.ymin, -0.05) and near(b.ymax, 0.05) and near(b.zmin, 0) and near(b.zmax, 0.2),
            "A's body as the table takes it")
  b = wox.box3d(D)
  wox.check(near(b.xmin, 1.95) and near(b.xmax, 2.05) and near(b.zmin, 0.2) and near(b.zmax, 0.4),
            "D's body as the table takes it")
end

wox.invoke_menu()
wox.set_key(CTRL, true)
wox.press(LAUNCHER, 2)
wox.set_key(CTRL, false)
wox.press(TOOLS, 8)
wox.check(h.is_open(DRILL), "icon 8 shows the drill tool")
wox.check(wox.item(DRILL, SIDE).count == 6 and wox.item(DRILL, SIDE).value == 1, "the side popup: six sides, Top")
wox.check(wox.item(DRILL, CLICK).value == 1, "no stored record: the click mode")

-- The hole's centre on a Top face from the piece's box: along +x (A, B, C, E) the face's x
-- runs along x from xmin and its y along y from ymin; along +y (D) its x runs along y from
-- ymin and its y along -x from xmax.
local function top_centre(g, par1, par2)
  local b = wox.box3d(g)
  if g == D then return { b.xmax - par2, b.ymin + par1, b.zmax } end
  return { b.xmin + par1, b.ymin + par2, b.zmax }
end

local function drills(g) return h.stored_of(g, 302) end
local all = { A, B, C, D, E }
local function counts()
  local n = {}
  for _, g in ipairs(all) do n[g] = #drills(g) end
  return n
end

-- The piece's drills that were not there before (the list keeps its machinings sorted along
-- the piece, so a new one may come first).
local function new_drills(g, before)
  local left, out = {}, {}
  for _, r in ipairs(before) do left[#left + 1] = r end
  for _, r in ipairs(drills(g)) do
    local found
    for i, b in ipairs(left) do
      if h.same(b, r) then found = i break end
    end
    if found then table.remove(left, found) else out[#out + 1] = r end
  end
  return out
end
local function all_drills()
  local d = {}
  for _, g in ipairs(all) do d[g] = drills(g) end
  return d
end

local function set(values)
  for id, v in pairs(values or {}) do wox.set_value(DRILL, id, v) end
end

local base = { [X] = 0, [Y] = 0, [DEPTH] = 0.03, [DIAMETER] = 0.02, [SIDE] = 1, [CLICK] = true }
local rows = {
  { name = "X = Y = 0: where the vertical through the click meets A's top",
    select = { A }, click = { 1.5, 0.02 },
    holes = { { A, 1.5, 0.07, 0.02, 0.03, 1, centre = { 1.5, 0.02, 0.2 } } } },
  { name = "A and B, the click 0.1 off B's top: B is left out",
    select = { A, B }, click = { 2.5, 0.02 },
    holes = { { A, 2.5, 0.07, 0.02, 0.03, 1, centre = { 2.5, 0.02, 0.2 } } } },
  { name = "A and B, the click 0.005 off B's top (within half the diameter), 0.065 off A's",
    select = { A, B }, click = { 3, 0.115 },
    holes = { { B, 3, -0.005, 0.02, 0.03, 1, centre = { 3, 0.115, 0.2 } } } },
  { name = "X = 0.05: 0.05 along the side's x wherever the click was",
    values = { [X] = 0.05 }, select = { A, B }, click = { 1.7, 0.14 },
    holes = { { B, 0.05, 0.02, 0.02, 0.03, 1, centre = { 0.05, 0.14, 0.2 } } } },
  { name = "X = 0.05 and Y = 0.03 typed: on both, wherever the click was",
    values = { [X] = 0.05, [Y] = 0.03 }, select = { A, B }, click = { 3, 0.02 },
    holes = { { A, 0.05, 0.03, 0.02, 0.03, 1, centre = { 0.05, -0.02, 0.2 } },
              { B, 0.05, 0.03, 0.02, 0.03, 1, centre = { 0.05, 0.15, 0.2 } } } },
  -- A typed value is not held against the side: both pieces count, and the machining list
  -- of each drops the hole, which lies off its side, when the piece is written.
  { name = "Y = 0.5 typed, off both sides", values = { [Y] = 0.5 }, select = { A, B }, click = { 3, 0.02 },
    count = 2, holes = {} },
  { name = "a section looking along A's x axis: the hole centred along the side",
    before = function()
      local section = wox.place_section_line{ from = { 5, -1 }, to = { 5, 1 } }
      wox.set_window(2, section)
      wox.check(h.is_open(DRILL), "the drill tool after the change of window")
    end,
    -- The window looks from x < 5 towards +x: its x runs along -y from the model's y = 0, its
    -- y up. The click (0.02, 0.3) is the model's line (x, -0.02, 0.3).
    select = { A, B }, click = { 0.02, 0.3 },
    holes = { { A, 2, 0.03, 0.02, 0.03, 1, centre = { 2, -0.02, 0.2 } } },
    after = function() wox.set_window(1) end },
  { name = "a section looking along the side's y axis: the hole centred across the side, on both",
    before = function()
      local section = wox.place_section_line{ from = { -1, -2 }, to = { 6, -2 } }
      wox.set_window(2, section)
    end,
    -- The window looks from y > -2 towards -y: its x runs along -x from the model's x = 0.
    -- The click (-1.5, 0.3) is the model's line (1.5, y, 0.3).
    select = { A, B }, click = { -1.5, 0.3 },
    holes = { { A, 1.5, 0.05, 0.02, 0.03, 1, centre = { 1.5, 0, 0.2 } },
              { B, 1.5, 0.05, 0.02, 0.03, 1, centre = { 1.5, 0.17, 0.2 } } },
    after = function() wox.set_window(1) end },
  { name = "cancel", select = { A, B }, click = false, holes = {} },
}

for _, r in ipairs(rows) do
  local before_counts, before_rows = counts(), all_drills()
  if r.before then r.before() end
  set(base)
  set(r.values)
  wox.select(r.select)
  wox.answer_point(r.click, r.click and { prompt = "Click the position" } or nil)
  local steps, model = wox.undo_depth(), h.snapshot(wox.elements())
  wox.press(DRILL, DO_NEW)
  wox.check(wox.item(DRILL, STATUS).text == string.format("Worked on %d element(s).", r.count or #r.holes),
            r.name .. ": the status line " .. wox.item(DRILL, STATUS).text)
  local after = counts()
  for _, g in ipairs(all) do
    local want = {}
    for _, hole in ipairs(r.holes) do
      if hole[1] == g then want[#want + 1] = hole end
    end
    wox.check(after[g] == before_counts[g] + #want,
              string.format("%s: %s has %d drills, %d before", r.name, names[g], after[g], before_counts[g]))
    local got = new_drills(g, before_rows[g])
    for i, hole in ipairs(want) do
      local row = got[i] or {}
      h.same_rows(r.name .. " " .. names[g], { row }, { { 302, hole[2], hole[3], hole[4], hole[5], hole[6] } })
      local c = top_centre(g, row[2], row[3])
      for k = 1, 3 do
        wox.check(near(c[k], hole.centre[k]), string.format("%s: the centre's %d: %.12g, %.12g expected", r.name,
                  k, c[k], hole.centre[k]))
      end
    end
  end
  if #r.holes > 0 then
    wox.check(wox.undo_depth() == steps + 1, r.name .. ": one undo step")
  elseif not r.count then
    wox.check(h.same(h.snapshot(wox.elements()), model), r.name .. ": nothing changed")
  end
  if r.after then r.after() end
  wox.deselect()
end

-- The feedback at one cursor position (the input then cancelled): for each selected piece
-- where the hole fits, the axis from the hole's start into the piece, depth 0 through the
-- whole piece (the height from Top, the width from Front, the length from End), then the
-- square of the diameter around the start along the side's axes. A and B selected; X = Y = 0.
local function fmt(p) return string.format("(%.6g, %.6g, %.6g)", p[1], p[2], p[3]) end
local function square(s, x, y, d)
  local function at(a, b) return { s[1] + a * x[1] + b * y[1], s[2] + a * x[2] + b * y[2], s[3] + a * x[3] + b * y[3] } end
  local c0, c1, c2, c3 = at(-d / 2, -d / 2), at(d / 2, -d / 2), at(d / 2, d / 2), at(-d / 2, d / 2)
  return { { c0, c1 }, { c1, c2 }, { c2, c3 }, { c3, c0 } }
end
local feedback = {
  { name = "Top, depth 0: the axis through the height; B out of reach", side = 1, move = { 1, 0.02 },
    lines = (function()
      local l = { { { 1, 0.02, 0.2 }, { 1, 0.02, 0 } } }
      for _, e in ipairs(square({ 1, 0.02, 0.2 }, { 1, 0, 0 }, { 0, 1, 0 }, 0.02)) do l[#l + 1] = e end
      return l
    end)() },
  -- The vertical through the click never meets a Front face: the hole is centred on its
  -- height (the view looks along the face's y axis) and goes through the width.
  { name = "Front, depth 0: on both, the axis through the width", side = 2, move = { 1, 0.5 },
    lines = (function()
      local l = {}
      for _, y0 in ipairs({ -0.05, 0.12 }) do
        local s = { 1, y0, 0.1 }
        l[#l + 1] = { s, { 1, y0 + 0.1, 0.1 } }
        for _, e in ipairs(square(s, { 1, 0, 0 }, { 0, 0, 1 }, 0.02)) do l[#l + 1] = e end
      end
      return l
    end)() },
  -- The End face of A at x = 4: its x axis runs along -y from y 0.05, its y axis up.
  { name = "End, depth 0: the axis through the length; B out of reach", side = 6, move = { 4.2, 0.02 },
    lines = (function()
      local l = { { { 4, 0.02, 0.1 }, { 0, 0.02, 0.1 } } }
      for _, e in ipairs(square({ 4, 0.02, 0.1 }, { 0, -1, 0 }, { 0, 0, 1 }, 0.02)) do l[#l + 1] = e end
      return l
    end)() },
  -- In the section looking along A's x axis the lines are drawn in the window's axes (z 0):
  -- the hole centred along A at (2, -0.02, 0.2) is the window's (0.02, 0.2), the axis runs
  -- down to its (0.02, 0), the square lies in the window's plane.
  { name = "Top in the section, depth 0: in the window's axes", side = 1, move = { 0.02, 0.3 },
    before = function()
      local section = wox.place_section_line{ from = { 5, -1 }, to = { 5, 1 } }
      wox.set_window(2, section)
    end,
    after = function() wox.set_window(1) end,
    lines = (function()
      local l = { { { 0.02, 0.2, 0 }, { 0.02, 0, 0 } } }
      for _, e in ipairs(square({ 0.02, 0.2, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, 0.02)) do l[#l + 1] = e end
      return l
    end)() },
}
for _, f in ipairs(feedback) do
  if f.before then f.before() end
  set(base)
  set({ [DEPTH] = 0, [SIDE] = f.side })
  wox.select({ A, B })
  local model = h.snapshot(wox.elements())
  wox.answer_point(false, { moves = { f.move } })
  wox.press(DRILL, DO_NEW)
  local got = wox.rubber_lines()
  wox.check(#got == #f.lines, string.format("%s: %d lines, %d expected", f.name, #got, #f.lines))
  for i, want in ipairs(f.lines) do
    local line = got[i]
    local ok = line ~= nil
    for k = 1, 3 do
      ok = ok and near(line.from[k], want[1][k]) and near(line.to[k], want[2][k])
    end
    wox.check(ok, string.format("%s: line %d %s, %s to %s expected", f.name, i,
              line and (fmt(line.from) .. " to " .. fmt(line.to)) or "missing", fmt(want[1]), fmt(want[2])))
  end
  wox.check(wox.item(DRILL, STATUS).text == "Worked on 0 element(s).", f.name .. ": the cancelled input")
  wox.check(h.same(h.snapshot(wox.elements()), model), f.name .. ": nothing changed")
  if f.after then f.after() end
  wox.deselect()
end

-- Mode 1: X, Y and the side disabled, enabled again in the click mode.
wox.set_value(DRILL, CROSSING, true)
for _, id in ipairs({ X, Y, SIDE }) do
  wox.check(not wox.item(DRILL, id).enabled, "mode 1 disables item " .. id)
end
wox.check(wox.item(DRILL, DEPTH).enabled and wox.item(DRILL, DIAMETER).enabled, "depth and diameter stay")
wox.set_value(DRILL, CLICK, true)
for _, id in ipairs({ X, Y, SIDE }) do
  wox.check(wox.item(DRILL, id).enabled, "the click mode enables item " .. id)
end
wox.set_value(DRILL, CROSSING, true)

-- C and D cross one above the other: their vertical middle planes (y = 3 and x = 2) cross in
-- the vertical line through (2, 3), inside both Top faces: C's at (2, 0.05) from its corner
-- (0, 2.95), D's at (1.5, 0.05) from its corner (2.05, 1.5). Through the piece (depth 0),
-- X, Y, depth and side of the dialog not used.
local crossing = {
  { name = "C and D crossing", select = { C, D }, status = "Worked on 2 element(s).",
    holes = { { C, 2, 0.05, 0.02, 0, 1, centre = { 2, 3, 0.2 } }, { D, 1.5, 0.05, 0.02, 0, 1, centre = { 2, 3, 0.4 } } } },
  { name = "A and E parallel", select = { A, E }, status = "Worked on 0 element(s).", holes = {} },
  { name = "three pieces", select = { A, C, D }, status = "Please select two planks", holes = {} },
}
for _, r in ipairs(crossing) do
  set({ [DEPTH] = 0.07, [DIAMETER] = 0.02 })
  local before_counts, before_rows = counts(), all_drills()
  local model, steps = h.snapshot(wox.elements()), wox.undo_depth()
  wox.select(r.select)
  wox.press(DRILL, DO_NEW)
  wox.check(wox.item(DRILL, STATUS).text == r.status, r.name .. ": the status line " .. wox.item(DRILL, STATUS).text)
  for _, g in ipairs(all) do
    local want = {}
    for _, hole in ipairs(r.holes) do
      if hole[1] == g then want[#want + 1] = hole end
    end
    wox.check(#drills(g) == before_counts[g] + #want, r.name .. ": drills of " .. names[g])
    local got = new_drills(g, before_rows[g])
    for i, hole in ipairs(want) do
      local row = got[i] or {}
      h.same_rows(r.name .. " " .. names[g], { row }, { { 302, hole[2], hole[3], hole[4], hole[5], hole[6] } })
      local c = top_centre(g, row[2], row[3])
      for k = 1, 3 do
        wox.check(near(c[k], hole.centre[k]), string.format("%s %s: the centre's %d: %.12g, %.12g expected", r.name,
                  names[g], k, c[k], hole.centre[k]))
      end
    end
  end
  if #r.holes > 0 then
    wox.check(wox.undo_depth() == steps + 1, r.name .. ": one undo step")
  else
    wox.check(h.same(h.snapshot(wox.elements()), model), r.name .. ": nothing changed")
  end
  wox.deselect()
end
