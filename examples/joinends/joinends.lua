-- Joining plank ends, as a user does it: the host starts the add-on, opens a project of
-- plank objects (an L corner, a T-joint and a rectangle of four planks crossing at its
-- corners), the user opens the main palette from the menu, the plank palette from its
-- launcher and the "Join ends" page by its icon, selects the planks and presses
-- "Do (Alt+3)". The scenario saves the project and prints a report of the planks: their
-- ends, lengths and machinings, and the page's result text.
--
-- With WOX_GOLDEN_DIR set, the saved project and the report are compared with the golden
-- files there (UPDATE_GOLDEN=1 writes them instead); on a difference the actual file is
-- written next to the golden one with the ending ".actual" and the scenario fails.

local MAIN_PALETTE, LAUNCHER, PLANK_PALETTE, JOIN_ENDS = 31235, 31236, 31200, 31201

wox.set_host_language(1033)  -- an English host
wox.start_addon()
wox.open_project("joinends.json")
wox.project_event("input_finished")

-- The palettes, as the user opens them.
local function open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end
if not open(MAIN_PALETTE) then wox.invoke_menu() end
wox.check(open(MAIN_PALETTE), "the main palette is open")
-- A palette open at the last quit opens again by itself at the start.
if not open(PLANK_PALETTE) then wox.press(LAUNCHER, 2) end
wox.check(open(PLANK_PALETTE), "the plank palette is open")
wox.press(PLANK_PALETTE, 4)
wox.check(open(JOIN_ENDS), "the join ends page is shown")

local planks = wox.elements()
wox.select(planks)
wox.press(JOIN_ENDS, 1)
local result = wox.item(JOIN_ENDS, 11).text
wox.print_panel(JOIN_ENDS)
local saved = wox.save_project("joinends-saved.json")

-- The report: each plank's ends in the model, its length and its machining rows.
local function fmt(v)
  local s = string.format("%.4f", v)
  if s == "-0.0000" then s = "0.0000" end
  return s
end
local lines = {}
local function add(s) lines[#lines + 1] = s end
for _, guid in ipairs(planks) do
  local e, p = wox.element(guid), wox.params(guid)
  local x, y = e.points[1][1], e.points[1][2]
  local c, s = math.cos(e.angle), math.sin(e.angle)
  local function at(lx, ly, lz)
    return string.format("(%s, %s, %s)", fmt(x + c * lx - s * ly), fmt(y + s * lx + c * ly), fmt(e.level + lz))
  end
  local dx, dy, dz = p.iEndX - p.iBegX, p.iEndY - p.iBegY, p.iEndZ - p.iBegZ
  add(string.format("%s: from %s to %s, length %s", wox.element_id(guid), at(p.iBegX, p.iBegY, p.iBegZ),
    at(p.iEndX, p.iEndY, p.iEndZ), fmt(math.sqrt(dx * dx + dy * dy + dz * dz))))
  local mc = p.iMc
  for row = 0, #mc / 16 - 1 do
    local code = mc[row * 16 + 1]
    if code == 0 then break end
    local values = {}
    for k = 2, 16 do values[#values + 1] = fmt(mc[row * 16 + k]) end
    add(string.format("  %d: %s", code, table.concat(values, " ")))
  end
end
add("result: " .. result)
local report = table.concat(lines, "\n") .. "\n"
io.write(report)

local function read(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end
local function write(path, s)
  local f = assert(io.open(path, "wb"))
  f:write(s)
  f:close()
end
local golden = os.getenv("WOX_GOLDEN_DIR")
if golden then
  local update = os.getenv("UPDATE_GOLDEN") == "1"
  for name, actual in pairs({["joinends-saved.json"] = read(saved), ["report.txt"] = report}) do
    local path = golden .. "/" .. name
    if update then
      write(path, actual)
      print("golden file written: " .. path)
    elseif read(path) ~= actual then
      write(path .. ".actual", actual)
      wox.fail("differs from the golden file " .. path .. " (the actual output is in " .. path .. ".actual)")
    else
      os.remove(path .. ".actual")
    end
  end
end
