-- The user mirrors a plank holding stored joint operations (fixtures/mirror_ops.json,
-- written by fixtures/make_joint_ops.py): plank M holds a cut at its end, whose partner is
-- on plank N, and a lap, each with a drill it made, and two grooves made by hand. Mirrored
-- across, the grooves are mirrored; M's cut cannot be kept: it goes with a line in the
-- report, its partner leaves N, and the machinings stay (mirrored); the lap's turn 2
-- becomes 4 with its margins D and E swapped. The add-on data
-- of M and N after the mirror is the golden hex the generator computed
-- (golden/mirror_ops_saved.txt).

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local M = "0A0B0C02-0000-4000-8000-00000000000D"
local N = "0A0B0C02-0000-4000-8000-00000000000E"

wox.start_addon()
wox.open_project("fixtures/mirror_ops.json")
wox.project_event("input_finished")

local function count(text)
  local n = 0
  for _, line in ipairs(wox.report()) do
    if line:find(text, 1, true) then n = n + 1 end
  end
  return n
end

-- Mirrored on its own axis (the plank 0.1 wide): the drill on the top 0.02 from one side
-- lies 0.02 from the other, the one on side 2 lies on side 4; both keep their operations'
-- ids. The groove on the top filled y 0.03 to 0.05 (0.02 to its line's left): mirrored it
-- fills 0.05 to 0.07, so its line, still running along the plank with the groove on its
-- left, lies at 0.05. The groove on side 2 lies on side 4 as it was, the two faces being
-- each other's mirror image in their own axes. The rows are in the list's order, by
-- position along the plank.
wox.mirror(M, {0, 0}, {1, 0})
wox.project_event("input_finished")
wox.check(not wox.element(M).mirrored, "the add-on folds the mirror into the plank")
h.same_rows("M mirrored", h.stored(M), {
  {301, 0.3, 0.05, 0.9, 0.05, 0.01, 0.02, 0, 4, 0},
  {301, 0.5, 0.05, 1.5, 0.05, 0.02, 0.02, 0, 1, 0},
  {302, 1.0, 0.05, 0.012, 0.0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
  {302, 2.8, 0.08, 0.01, 0.0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
})
wox.check(count("CWoxOpCut: Unmirror not supported - operations removed") == 1,
  "the cut's removal is reported once")
h.check_golden_userdata("mirror_ops_saved.txt", {M = M, N = N}, {"M", "N"})
