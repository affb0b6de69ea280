-- Joints that follow the user's edits (fixtures/maintained_joints.json, made by the add-on's
-- own code in ReapplyOpsTest.ScenarioFixture): a plank 4 long split at x = 2 by a square cut
-- with "Maintain machinings in related planks" and the gap 0.01, half A (0 to 1.995, holding
-- the main operation) and half B (2.005 to 4, the linked one). The user drags A 0.2 along its
-- axis: B's begin follows, half the gap past A's end, in the same undo step. The halves'
-- machinings and add-on data afterwards are the golden lines of golden/maintained_joints.txt
-- (UPDATE_GOLDEN=1 writes them). One undo puts both halves back.
--
-- The fixture's stud runs from (0, 3) along +x into a plate along +y at x = 1.05 (its face at
-- x = 1) with a numbered tenon 0.05 long that follows changes: the stud holds the main
-- operation and ends at 1.05, the plate the linked one and the mortise. The user drags the
-- plate 0.1 along the stud towards its begin: the stud's end and its tenon follow to 0.95,
-- the mortise is made again (golden/maintained_joints_tenon.txt), and one undo puts both
-- back. (Dragged away from the stud, the plate would no longer meet it and the tenon would
-- go.) A copy of the stud
-- 0.5 sideways along the plate meets the plate there: the plate gets a second mortise under a
-- linked operation of its own; a copy in place drops the tenon and its machinings.
--
-- The fixture's post (0.1 x 0.1, at x = 0.9 to 1) stands in a sill along x at y = 6 (0.2 wide,
-- 0.1 high), sunk 0.02 deep by a groove that follows changes: the post holds the main
-- operation and begins at z = 0.08, the sill the linked one and the groove on its top, 0.02
-- deep. The user drags the sill 0.05 across the post: the groove follows, 0.05 nearer the
-- sill's right side (golden/maintained_joints_groove.txt), the post stays, nothing is logged,
-- and one undo puts both back.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

wox.start_addon()
wox.open_project("fixtures/maintained_joints.json")
wox.project_event("input_finished")
local planks = wox.elements()
wox.check(#planks == 6, "the fixture holds the two halves, the stud and the plate, the sill and the post")
local A, B, stud, plate, sill, post = planks[1], planks[2], planks[3], planks[4], planks[5], planks[6]

local function near(a, b) return math.abs(a - b) < 1e-9 end
-- Where a half begins and ends along x (the planks lie along +x).
local function span(g)
  local p = wox.params(g)
  local x = wox.element(g).points[1][1]
  return x + p.iBegX, x + p.iEndX
end
local function state()
  local a0, a1 = span(A)
  local b0, b1 = span(B)
  return {a0, a1, b0, b1, wox.userdata(A), wox.userdata(B), h.piece_lines("A", A) .. h.piece_lines("B", B)}
end

-- Nothing went wrong in the add-on's follow-ups, and one undo puts the values back.
local function nothing_logged()
  for _, line in ipairs(wox.report()) do
    wox.check(not line:find("exception", 1, true), "nothing was logged: " .. line)
  end
end
local function undo_restores(what, now, was, count)
  wox.check(wox.undo(), what .. " is undone")
  for i = 1, count do
    wox.check(now()[i] == was[i], "after undoing " .. what .. ", value " .. i .. " is as before")
  end
end

local before = state()
wox.check(near(before[2], 1.995) and near(before[3], 2.005), "the halves meet at x = 2")

-- The drag: B's begin follows A's end.
local steps = wox.undo_depth()
wox.move(A, 0.2, 0)
wox.check(wox.undo_depth() == steps + 1, "the follow-up is part of the user's step")
local after = state()
wox.check(near(after[1], 0.2) and near(after[2], 2.195), "A moved: " .. after[1] .. " to " .. after[2])
wox.check(near(after[3], 2.205), "B's begin followed: " .. after[3])
wox.check(near(after[4], 4), "B's end stays: " .. after[4])
nothing_logged()
h.check_golden_text("maintained_joints.txt", after[7], "the halves' machinings and add-on data")

-- One undo puts both back, their add-on data included.
undo_restores("the drag", state, before, 6)

-- The plate dragged along the stud: the tenon follows.
local function rows_of(g, code)
  local out = {}
  for _, r in ipairs(h.stored(g)) do
    if r[1] == code then out[#out + 1] = r end
  end
  return out
end
local function tenon_state()
  local s0, s1 = span(stud)
  return {s0, s1, wox.userdata(stud), wox.userdata(plate), h.piece_lines("stud", stud) .. h.piece_lines("plate", plate)}
end
local tenon_before = tenon_state()
wox.check(near(tenon_before[2], 1.05), "the stud ends in the plate: " .. tenon_before[2])
wox.check(#rows_of(stud, 212) == 1 and #rows_of(plate, 400) == 1, "a tenon and its mortise")
steps = wox.undo_depth()
wox.move(plate, -0.1, 0)
wox.check(wox.undo_depth() == steps + 1, "the tenon's follow-up is part of the user's step")
local dragged = tenon_state()
wox.check(near(dragged[1], 0), "the stud's begin stays: " .. dragged[1])
wox.check(near(dragged[2], 0.95), "the stud's end followed the plate: " .. dragged[2])
wox.check(#rows_of(stud, 212) == 1 and #rows_of(plate, 400) == 1, "the tenon and the mortise are made again")
nothing_logged()
h.check_golden_text("maintained_joints_tenon.txt", dragged[5], "the stud's and the plate's machinings and add-on data")
undo_restores("the plate's drag", tenon_state, tenon_before, 4)

-- The stud copied 0.5 sideways along the plate: a second linked tenon.
local mortise = rows_of(plate, 400)[1]
local copy = wox.copy(stud, 0, 0.5)
local mortises = rows_of(plate, 400)
wox.check(#mortises == 2, "the plate has a mortise for the copy: " .. #mortises)
wox.check(near(mortises[1][2], mortise[2]) and near(mortises[2][2], mortise[2] + 0.5),
  "the second mortise lies 0.5 further along the plate")
wox.check(mortises[1][16] ~= mortises[2][16], "each mortise carries its own linked operation")
local copied_tenon = rows_of(copy, 212)
wox.check(#copied_tenon == 1 and copied_tenon[1][16] == rows_of(stud, 212)[1][16],
  "the copy keeps the tenon under the stud's operation id")
wox.check(wox.undo(), "the copy is undone")
wox.check(wox.userdata(plate) == tenon_before[4], "after undo the plate is as before")

-- A copy in place meets the plate where the stud does: it drops the tenon.
local in_place = wox.copy(stud)
wox.check(#rows_of(in_place, 212) == 0, "the copy in place drops the tenon")
wox.check(#rows_of(plate, 400) == 1, "the plate keeps one mortise")
wox.check(wox.userdata(plate) == tenon_before[4], "the plate is left as it was")

-- The sill dragged across the post: the groove follows.
local function groove_state()
  return {wox.userdata(sill), wox.userdata(post), h.piece_lines("sill", sill) .. h.piece_lines("post", post)}
end
local function post_begin() return wox.element(post).level + wox.params(post).iBegZ end
local groove_before = groove_state()
local groove = rows_of(sill, 301)
wox.check(#groove == 1 and near(groove[1][6], 0.02), "the sill is grooved 0.02 deep")
wox.check(near(post_begin(), 0.08), "the post sits 0.02 deep in the sill: " .. post_begin())
steps = wox.undo_depth()
wox.move(sill, 0, 0.05)
wox.check(wox.undo_depth() == steps + 1, "the groove's follow-up is part of the user's step")
local moved = rows_of(sill, 301)
wox.check(#moved == 1, "the groove is made again: " .. #moved)
wox.check(near(moved[1][6], 0.02), "as deep as before: " .. moved[1][6])
wox.check(near(moved[1][3], groove[1][3] - 0.05) and near(moved[1][5], groove[1][5] - 0.05),
  "the groove lies 0.05 nearer the sill's right side")
wox.check(moved[1][16] == groove[1][16], "under the sill's operation as before")
wox.check(near(post_begin(), 0.08), "the post stays: " .. post_begin())
nothing_logged()
h.check_golden_text("maintained_joints_groove.txt", groove_state()[3], "the sill's and the post's machinings and add-on data")
undo_restores("the sill's drag", groove_state, groove_before, 3)
