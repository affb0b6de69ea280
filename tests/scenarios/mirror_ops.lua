-- The user mirrors a plank holding stored joint operations (fixtures/mirror_ops.json,
-- written by fixtures/make_joint_ops.py): plank M holds a cut at its end, whose partner is
-- on plank N, and a lap, each with a drill it made. Mirrored across, M's cut cannot be
-- kept: it goes with a line in the report, its partner leaves N, and the machinings stay
-- (mirrored); the lap's turn 2 becomes 4 with its margins D and E swapped. The add-on data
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

-- Mirrored on its own axis: the drill on the top 0.02 from one side lies 0.02 from the
-- other, the one on side 2 lies on side 4; both keep their operations' ids.
wox.mirror(M, {0, 0}, {1, 0})
wox.project_event("input_finished")
wox.check(not wox.element(M).mirrored, "the add-on folds the mirror into the plank")
h.same_rows("M mirrored", h.stored(M), {
  {302, 1.0, 0.05, 0.012, 0.0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
  {302, 2.8, 0.08, 0.01, 0.0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
})
wox.check(count("CWoxOpCut: Unmirror not supported - operations removed") == 1,
  "the cut's removal is reported once")
h.check_golden_userdata("mirror_ops_saved.txt", {M = M, N = N}, {"M", "N"})
