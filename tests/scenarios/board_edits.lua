-- The user places boards from the library and edits them in the host: an L-shaped outline
-- with a hole on an upright board, a flat one and an upright one turned by 30 degrees. The
-- right end dragged lengthens the outline and comes back with undo; an outline typed moved
-- is normalised back to (0, 0) with the object moved, so that the board stays in place; a
-- board mirrored by the host comes back unmirrored, turned over, where the mirror put it.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

wox.start_addon()

local pi = math.pi
local function rows(contours, dx, dy)
  local flat = {}
  for _, contour in ipairs(contours) do
    for i, p in ipairs(contour) do
      for _, v in ipairs({p[1] + (dx or 0), p[2] + (dy or 0), i == #contour and -1 or 0, 0, 0, 0, 0}) do
        flat[#flat + 1] = v
      end
    end
  end
  return flat
end
local ell = {{{0, 0}, {2, 0}, {2, 0.5}, {1, 0.5}, {1, 1}, {0, 1}}, {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}}}
-- Two drills on the board's side 2, at 0.5 and 1.5 along it.
local drills = {302, 0.5, 0.3, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                302, 1.5, 0.2, 0.01, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
local upright = wox.place_object("Woxbuilder Board", {pos = {1, 2}, level = 0.5,
  params = {iPolygon = rows(ell), iTiltAngle = pi / 2}})
local flat = wox.place_object("Woxbuilder Board", {pos = {1, 5}, level = 0.5,
  params = {iPolygon = rows(ell), iTiltAngle = 0, iMc = drills, iMcStr = {"", "", ""}}})
local turned = wox.place_object("Woxbuilder Board", {pos = {6, 2}, level = 0.5, angle = pi / 6,
  params = {iPolygon = rows(ell), iTiltAngle = pi / 2}})
wox.project_event("input_finished")

local function near(a, b, what)
  wox.check(math.abs(a - b) < 1e-6, string.format("%s: %.9f, %.9f expected", what, a, b))
end
local function table_box(guid)
  local t = wox.params(guid).iPolygon
  local box = {1e9, 1e9, -1e9, -1e9}
  for r = 0, #t / 7 - 1 do
    local x, y = t[r * 7 + 1], t[r * 7 + 2]
    box = {math.min(box[1], x), math.min(box[2], y), math.max(box[3], x), math.max(box[4], y)}
  end
  return box
end
local function same_box(a, b, what)
  for _, k in ipairs({"xmin", "ymin", "zmin", "xmax", "ymax", "zmax"}) do near(a[k], b[k], what .. " " .. k) end
end

-- What the golden file holds of a board: its placement and the parameters a save writes.
local lines = {}
local function dump(label, guid)
  local e, p = wox.element(guid), wox.params(guid)
  local b = wox.box3d(guid)
  lines[#lines + 1] = string.format("%s: pos %.6f %.6f level %.6f angle %.6f mirrored %s tilt %.6f A %.6f B %.6f " ..
    "area %.6f", label, e.points[1][1], e.points[1][2], e.level, e.angle, tostring(e.mirrored), p.iTiltAngle, p.A,
    p.B, p.iArea)
  lines[#lines + 1] = string.format("  box %.6f %.6f %.6f  %.6f %.6f %.6f", b.xmin, b.ymin, b.zmin, b.xmax, b.ymax,
    b.zmax)
  local t, row = p.iPolygon, {}
  for r = 0, #t / 7 - 1 do
    row[#row + 1] = string.format("(%.4f %.4f %g)", t[r * 7 + 1], t[r * 7 + 2], t[r * 7 + 3])
  end
  lines[#lines + 1] = "  outline " .. table.concat(row, " ")
  local mc = h.stored(guid)
  for _, m in ipairs(mc) do
    lines[#lines + 1] = string.format("  mc %d at %.4f %.4f side %d", m[1], m[2], m[3], m[6])
  end
end
-- Every board placed is saved in its stored form, the first one placed after the add-on
-- started as well: the sizes and the area are the outline's (1.5 less the hole's 0.04).
for _, g in ipairs({upright, flat, turned}) do
  near(wox.params(g).A, 2, "A of a placed board")
  near(wox.params(g).iArea, 1.46, "the area of a placed board")
end
dump("placed upright", upright)
dump("placed flat", flat)
dump("placed turned", turned)

-- 1. The right end dragged by 0.1: the outline is 0.1 longer there, the offset is back to 0,
-- and A, the area and the host's body follow; undo brings the board back.
local before, placedA = wox.box3d(upright), wox.params(upright).A
wox.set_params(upright, {iXMaxOff = 0.1, iLastModPar = "iXMaxOff"})
wox.project_event("input_finished")
local p = wox.params(upright)
near(p.iXMaxOff, 0, "the end offset is consumed")
near(table_box(upright)[3], 2.1, "the outline's right end")
near(p.A, 2.1, "A")
near(p.iArea, 1.46 + 0.05, "the area")
near(wox.box3d(upright).xmax, before.xmax + 0.1, "the host body's right end")
dump("dragged", upright)
wox.undo()
near(wox.params(upright).A, placedA, "A after undo")
near(table_box(upright)[3], 2, "the outline's right end after undo")
same_box(wox.box3d(upright), before, "the body after undo")

-- 2. The outline typed moved by (0.3, 0.2): back at (0, 0), the object 0.3 along its x axis
-- and 0.2 up, so that the board stays where the typed outline puts it.
before = wox.box3d(turned)
local at = wox.element(turned)
wox.set_params(turned, {iPolygon = rows(ell, 0.3, 0.2), iLastModPar = "iPolygon"})
wox.project_event("input_finished")
local tb = table_box(turned)
near(tb[1], 0, "the typed outline's left")
near(tb[2], 0, "the typed outline's bottom")
local moved = wox.element(turned)
near(moved.points[1][1], at.points[1][1] + 0.3 * math.cos(pi / 6), "moved along x")
near(moved.points[1][2], at.points[1][2] + 0.3 * math.sin(pi / 6), "moved along y")
near(moved.level, at.level + 0.2, "moved up")
-- The board stands where the typed outline put it.
local c, sn = 0.3 * math.cos(pi / 6), 0.3 * math.sin(pi / 6)
same_box(wox.box3d(turned), {xmin = before.xmin + c, xmax = before.xmax + c, ymin = before.ymin + sn,
  ymax = before.ymax + sn, zmin = before.zmin + 0.2, zmax = before.zmax + 0.2}, "the typed board's body")
dump("typed", turned)

-- 3. The flat board with its two machinings mirrored across x = 5: unmirrored, turned over,
-- its solid the mirror image of what it was.
before = wox.box3d(flat)
wox.mirror(flat, {5, 0}, {5, 1})
wox.project_event("input_finished")
local m = wox.element(flat)
wox.check(not m.mirrored, "the add-on folds the mirror into the board")
near(m.angle, pi, "the angle turned round")
near(wox.params(flat).iTiltAngle, pi, "the other tilt")
same_box(wox.box3d(flat), {xmin = 10 - before.xmax, xmax = 10 - before.xmin, ymin = before.ymin, ymax = before.ymax,
  zmin = before.zmin, zmax = before.zmax}, "the mirrored body")
dump("mirrored", flat)

h.check_golden_text("board_edits.txt", table.concat(lines, "\n") .. "\n", "the boards")
