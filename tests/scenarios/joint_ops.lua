-- Stored joint operations through "Join ends": four planks whose add-on data hold joint
-- operations of every record kind (fixtures/joint_ops.json, written by
-- fixtures/make_joint_ops.py from readable values) open; "Join ends" joins the end of P1
-- and the begin of P2. The cuts at those ends go with their partners on P3 and P4, the
-- older tenon on P2 is written in the current layout, and every other record stays byte
-- for byte: each plank's add-on data after saving is the golden hex that the generator
-- computed from the same values (golden/joint_ops_saved.txt).

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
local DO, RESULT = 1, 11
local P = {
  P1 = "0A0B0C01-0000-4000-8000-000000000001",
  P2 = "0A0B0C01-0000-4000-8000-000000000002",
  P3 = "0A0B0C01-0000-4000-8000-000000000003",
  P4 = "0A0B0C01-0000-4000-8000-000000000004",
}

wox.set_host_language(1033)
wox.start_addon()
wox.open_project("fixtures/joint_ops.json")
wox.project_event("input_finished")
local before = {}
for name, g in pairs(P) do before[name] = wox.userdata(g) end

h.open_join_ends()
wox.select({P.P1, P.P2})
wox.press(h.JOIN_ENDS, DO)
local result = wox.item(h.JOIN_ENDS, RESULT).text
wox.check(result == "Adjusted 1 pcs", "result: " .. result)
for _, line in ipairs(wox.report()) do
  wox.check(not line:find("exception", 1, true), "nothing was logged: " .. line)
end

wox.save_project("joint_ops_saved.json")
h.check_golden_userdata("joint_ops_saved.txt", P, {"P1", "P2", "P3", "P4"})
for _, name in ipairs({"P1", "P2", "P3", "P4"}) do
  wox.check(wox.userdata(P[name]) ~= before[name], name .. "'s stored operations changed")
end

-- Undo brings every plank's operations back as they were.
wox.check(wox.undo(), "the run is undone")
for name, g in pairs(P) do
  wox.check(wox.userdata(g) == before[name], name .. "'s add-on data after undo")
end
