-- Joints that follow the user's edits (fixtures/maintained_joints.json, made by the add-on's
-- own code in ReapplyOpsTest.ScenarioFixture): a plank 4 long split at x = 2 by a square cut
-- with "Maintain machinings in related planks" and the gap 0.01, half A (0 to 1.995, holding
-- the main operation) and half B (2.005 to 4, the linked one). The user drags A 0.2 along its
-- axis: B's begin follows, half the gap past A's end, in the same undo step. The halves'
-- machinings and add-on data afterwards are the golden lines of golden/maintained_joints.txt
-- (UPDATE_GOLDEN=1 writes them). One undo puts both halves back.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

wox.start_addon()
wox.open_project("fixtures/maintained_joints.json")
wox.project_event("input_finished")
local planks = wox.elements()
wox.check(#planks == 2, "the fixture holds the two halves")
local A, B = planks[1], planks[2]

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
for _, line in ipairs(wox.report()) do
  wox.check(not line:find("exception", 1, true), "nothing was logged: " .. line)
end
h.check_golden_text("maintained_joints.txt", after[7], "the halves' machinings and add-on data")

-- One undo puts both back, their add-on data included.
wox.check(wox.undo(), "the drag is undone")
local undone = state()
for i = 1, 6 do
  wox.check(undone[i] == before[i], "after undo, value " .. i .. " is as before")
end
