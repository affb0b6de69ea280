-- Projection pieces follow their masters and carry their own edits back; copies of a free
-- view make new masters; pasted planks join their source's group; deleting a master takes
-- its projections. The fixture (fixtures/projections.json, made by PlankProjectionTest):
-- master M (3 m along x at (1, 2), with a drilling), its free view (type 10, view x axis at
-- 30 degrees in plan, y up) at (10, 0), deleted with M, its fixed view (type 1) at (10, 4),
-- and master M2 at (1, 6) whose free view at (10, 8) no longer matches it.

local c, s = math.cos(math.pi / 6), math.sin(math.pi / 6)
local function near(a, b, tol) return math.abs(a - b) < (tol or 1e-6) end
local function pos(g) return wox.element(g).points[1] end
local function steps() return (wox.undo_depth()) end
local function alive(g) return pcall(wox.element, g) end

-- The fixture's pieces by their places.
local function open()
  wox.open_project("fixtures/projections.json")
  wox.project_event("input_finished")
  local r = {}
  for _, g in ipairs(wox.elements()) do
    local p = pos(g)
    if p[1] < 5 then
      r[p[2] < 4 and "M" or "M2"] = g
    else
      r[p[2] < 2 and "FREE" or p[2] < 6 and "FIXED" or "STALE"] = g
    end
  end
  return r
end

-- A plank's begin and end in the model (the add-on keeps its planks with the begin at the
-- object, the end offsets along the world axes).
local function ends(g)
  local e, p = wox.element(g), wox.params(g)
  local a = e.angle
  local x, y = p.iEndX * math.cos(a) - p.iEndY * math.sin(a), p.iEndX * math.sin(a) + p.iEndY * math.cos(a)
  local b = {e.points[1][1], e.points[1][2], e.level}
  return b, {b[1] + x, b[2] + y, b[3] + p.iEndZ}
end

local function reported(text)
  for _, line in ipairs(wox.report()) do
    if line:find(text, 1, true) then return true end
  end
  return false
end

wox.start_addon()

-- Master to projections: a drag of the master moves the free view by the move in view axes.
local p = open()
local free0, fixed0 = pos(p.FREE), pos(p.FIXED)
local n = steps()
wox.move(p.M, 1, 0)
wox.check(steps() == n + 1, "the drag and its follow-ups are one step")
wox.check(near(pos(p.FREE)[1], free0[1] + c) and near(pos(p.FREE)[2], free0[2]), "the free view follows in view axes")
wox.check(near(pos(p.FIXED)[1], fixed0[1]) and near(pos(p.FIXED)[2], fixed0[2]), "the fixed view stays")

wox.set_params(p.M, {iWidth = 0.15})
wox.check(wox.params(p.FREE).iWidth == 0.15 and wox.params(p.FIXED).iWidth == 0.15, "widening reaches both")
wox.check(wox.undo(), "undo the widening")
wox.check(wox.params(p.M).iWidth == 0.1 and wox.params(p.FREE).iWidth == 0.1 and wox.params(p.FIXED).iWidth == 0.1,
          "undo restores master and projections")
wox.check(wox.undo() and near(pos(p.FREE)[1], free0[1]) and near(pos(p.M)[1], 1), "undo the drag")
wox.check(wox.redo() and near(pos(p.M)[1], 2) and near(pos(p.FREE)[1], free0[1] + c),
          "redo the drag brings back both sides")
wox.check(wox.redo() and wox.params(p.FREE).iWidth == 0.15 and wox.params(p.M).iWidth == 0.15, "redo the widening")

-- Projection to master.
p = open()
local b0, e0 = ends(p.M)
wox.move(p.FREE, 0.5, 0.2)
local b1, e1 = ends(p.M)
wox.check(near(b1[1], b0[1] + 0.5 * c) and near(b1[2], b0[2] + 0.5 * s) and near(b1[3], b0[3] + 0.2),
          "moving the free view moves the master by x dx + y dy")
wox.check(near(e1[1] - b1[1], e0[1] - b0[1]) and near(e1[3] - b1[3], 0), "the master keeps its length")
wox.check(near(pos(p.FREE)[1], 10.5) and near(pos(p.FREE)[2], 0.2), "the free view stays where it was dragged")

b0, e0 = ends(p.M)
wox.set_params(p.FREE, {iProjEndX = 0.3})
b1, e1 = ends(p.M)
wox.check(near(b1[1], b0[1]) and near(b1[2], b0[2]), "the master's begin stays")
wox.check(near(e1[1], e0[1] + 0.3 * c) and near(e1[2], e0[2] + 0.3 * s), "iProjEndX moves the master's end")
wox.check(wox.params(p.FREE).iProjEndX == 0, "the offset is taken up")

-- A mirror of the free view on a vertical line of the drawing through its begin: the master
-- turns about its begin and, running against the view's x now, is reversed.
b0, e0 = ends(p.M)
local f = pos(p.FREE)
wox.mirror(p.FREE, {f[1], f[2]}, {f[1], f[2] + 1})
b1, e1 = ends(p.M)
local along = (e0[1] - b0[1]) * c + (e0[2] - b0[2]) * s
wox.check(near(e1[1], b0[1]) and near(e1[2], b0[2]), "reversed: the old begin is the new end")
wox.check(near(b1[1], e0[1] - 2 * along * c) and near(b1[2], e0[2] - 2 * along * s), "the end mirrored")
wox.check(not wox.element(p.M).mirrored and not wox.element(p.FREE).mirrored, "no mirrored objects are left")
wox.check(not reported("MasterToProj: no previous projection"), "the mirrored projection had its previous state")

-- A projection whose master changed since stays; one moved with it still updates its own.
b0 = ends(p.M)
local stale0 = pos(p.M2)
wox.move({p.STALE, p.FREE}, 0, 0.4)
wox.check(reported("Original element does not match the projection - update manually"), "the mismatch is logged")
wox.check(near(pos(p.M2)[1], stale0[1]) and near(pos(p.M2)[2], stale0[2]), "the changed master stays")
wox.check(near(ends(p.M)[3], b0[3] + 0.4), "the other master follows its projection")

-- Rotating a projection is refused with a warning.
wox.rotate(p.FIXED, pos(p.FIXED), 0.3)
wox.check(reported("Rotating projection is not supported."), "rotating a projection is warned of")

-- Copies: a free view copied 2 m aside makes a new master at the master moved by x dx.
p = open()
b0 = ends(p.M)
local before = {}
for _, g in ipairs(wox.elements()) do before[g] = true end
wox.copy(p.FREE, 2, 0)
local made
for _, g in ipairs(wox.elements()) do
  if not before[g] and wox.params(g).iIsProjOnly == 0 then made = g end
end
wox.check(made ~= nil, "a new master plank")
local bm = ends(made)
wox.check(near(bm[1], b0[1] + 2 * c) and near(bm[2], b0[2] + 2 * s) and near(bm[3], b0[3]), "at the master moved")
wox.check(wox.params(made).iEndX == wox.params(p.M).iEndX and wox.params(made).iWidth == wox.params(p.M).iWidth,
          "with its size")
wox.check(wox.params(made).iMc[1] == 302 and wox.params(made).iMc[2] == wox.params(p.M).iMc[2], "and machinings")

-- A pasted plank whose source is grouped is recognised by its data and joins the group.
wox.group{p.M, p.M2}
wox.clipboard_copy({p.M})
local pasted = wox.paste(0, 5)[1]
wox.check(wox.group_of(pasted) ~= nil and wox.group_of(pasted) == wox.group_of(p.M), "the paste joins the group")
wox.check(wox.group_of(p.M2) == wox.group_of(p.M), "the group keeps its members")
-- After the source changed, a paste is no copy of it: unlinked and ungrouped. The source
-- gains no reference to it, and the source's data it carries (its projections) is not its
-- own: deleting it leaves the source's projections.
wox.set_params(p.M, {iWidth = 0.12})
local source = wox.userdata(p.M)
local late = wox.paste(0, 7)[1]
wox.check(wox.group_of(late) == nil, "a paste of an older state stays ungrouped")
wox.check(wox.params(late).iWidth == 0.1, "it keeps its own width")
wox.check(wox.userdata(p.M) == source, "the source is not linked to it")
wox.set_params(p.M, {iWidth = 0.14})
wox.check(wox.params(late).iWidth == 0.1, "it does not follow the source")
wox.delete(late)
wox.check(alive(p.FREE) and alive(p.FIXED), "the source's projections are not the paste's")

-- Deletion: a master takes its projections in the same step; undo brings all back.
p = open()
n = steps()
wox.delete(p.M)
wox.check(steps() == n + 1, "one step")
wox.check(not alive(p.FREE) and not alive(p.FIXED), "the projections went with the master")
wox.check(alive(p.M2) and alive(p.STALE), "the other master and its projection stay")
wox.check(wox.undo() and alive(p.M) and alive(p.FREE) and alive(p.FIXED), "undo brings every element back")

-- A projection deleted with iProjDelRelated 1 takes its master and siblings.
wox.delete(p.FREE)
wox.check(not alive(p.M) and not alive(p.FIXED), "the master and the fixed view went too")
wox.check(wox.undo() and alive(p.M) and alive(p.FREE) and alive(p.FIXED), "undo brings them back")
-- With 0 only itself.
wox.delete(p.FIXED)
wox.check(alive(p.M) and alive(p.FREE) and not alive(p.FIXED), "the fixed view goes alone")
