-- Stored joint operations through "Join ends": four planks whose add-on data hold joint
-- operations of every record kind (fixtures/joint_ops.json, written by
-- fixtures/make_joint_ops.py from readable values) open; "Join ends" joins the end of P1
-- and the begin of P2. The cuts at those ends go with their partners on P3 and P4, the
-- older tenon on P2 is written in the current layout, and every other record stays byte
-- for byte: each plank's add-on data after saving is the golden hex that the generator
-- computed from the same values (golden/joint_ops_saved.txt).

local MAIN_PALETTE, LAUNCHER, PLANK_PALETTE, JOIN_ENDS = 31235, 31236, 31200, 31201
local DO, RESULT = 1, 11
local P = {
  P1 = "0A0B0C01-0000-4000-8000-000000000001",
  P2 = "0A0B0C01-0000-4000-8000-000000000002",
  P3 = "0A0B0C01-0000-4000-8000-000000000003",
  P4 = "0A0B0C01-0000-4000-8000-000000000004",
}

local function read(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end
local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local golden = {}
local text = read((os.getenv("WOX_GOLDEN_DIR") or (here .. "golden")) .. "/joint_ops_saved.txt")
wox.check(text ~= nil, "the golden file is there")
for name, hex in text:gmatch("(%w+) (%x+)") do golden[name] = hex end

wox.set_host_language(1033)
wox.start_addon()
wox.open_project("fixtures/joint_ops.json")
wox.project_event("input_finished")
local before = {}
for name, g in pairs(P) do before[name] = wox.userdata(g) end

local function open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end
if not open(MAIN_PALETTE) then wox.invoke_menu() end
if not open(PLANK_PALETTE) then wox.press(LAUNCHER, 2) end
wox.press(PLANK_PALETTE, 4)
wox.check(open(JOIN_ENDS), "the join ends page is shown")

wox.select({P.P1, P.P2})
wox.press(JOIN_ENDS, DO)
wox.check(wox.item(JOIN_ENDS, RESULT).text == "Adjusted 1 pcs", "result: " .. wox.item(JOIN_ENDS, RESULT).text)
for _, line in ipairs(wox.report()) do
  wox.check(not line:find("exception", 1, true), "nothing was logged: " .. line)
end

wox.save_project("joint_ops_saved.json")
for _, name in ipairs({"P1", "P2", "P3", "P4"}) do
  local hex = wox.userdata(P[name])
  wox.check(hex == golden[name], name .. "'s add-on data after saving:\n" .. tostring(hex) .. "\nexpected\n"
    .. tostring(golden[name]))
end
wox.check(before.P3 ~= golden.P3 and before.P2 ~= golden.P2, "the join changed the stored operations")

-- Undo brings every plank's operations back as they were.
wox.check(wox.undo(), "the run is undone")
for name, g in pairs(P) do
  wox.check(wox.userdata(g) == before[name], name .. "'s add-on data after undo")
end
