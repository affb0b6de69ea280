-- Automatic nailing, reached from a CNC script of the listings page. The fixture
-- (fixtures/nailing_wall.json, made by NailingScenarioFixture.ScenarioFixture in
-- tests/boards/NailingRunTest.cpp) holds a wall W1 1.2 long and 2.7 high generated whole by the
-- add-on: a core of plates (0.045 high, at the bottom and the top) and studs 0.045 wide at
-- x 0..0.045, 0.5775..0.6225 and 1.155..1.2 (every 0.6), one board 1.2 x 2.7 on its boarding
-- layer, and a batten layer beyond the board whose battens, 0.07 wide and 0.045 thick, stand
-- over the studs (centred on x 0.0225, 0.6 and 1.1775); beside it a plank R1 (2 m, 0.1 x 0.2)
-- with two reinforcements on side 2: at 0.5, 0.4 wide, 0.1 high, 0.03 thick, and at 1.5, 0.02
-- thick, on both sides; and a board P at (3, 3), 0.4 wide and 0.5 long, under a paneling
-- of period 0.2 with two panels, A 0.12 across and 0.022 deep, B 0.08 across and 0.018 deep
-- (the element type's file names the paneling too). The battens are 0.07 wide so that a row along a batten's middle
-- (0.035 from each edge) keeps the least distance of a nail from a plank's edge at save
-- (0.024); battens 0.045 wide would lose every row there.
--
-- Before the add-on starts, the scenario puts the fixture's configuration file (written by the
-- same test through the add-on's own store: the nailing record "WENA" with the board and the
-- plank pass set, bytes 337 and 338, every other field at its default) into the
-- configuration folder: "mc_nailings" does not set the passes. The data folder gets the
-- wall's element type and a CNC script "WoxbuilderCncNailing.lua", which the user chooses on
-- the listings page and runs with "CNC...". The script calls "mc_nailings" with the board
-- and the battens as targets and the studs and plates as framing, overriding only
-- spacing_edge (0.15); writes every machining of the board, the battens and the framing;
-- then "mc_reinforce2planks" on R1 and "mc_reinforce2tbl" with the base "S-01", and writes
-- the support planks the listing globals then name; then "mc_explodepanel" on P and the
-- planks it hands back (their ID text, iMatId, iMatIdBase, length, width and height). The
-- file must equal
-- ../golden/nailing_cnc.cnc.
--
-- Worked out by hand (columns: x1 y1 x2 y2 of the row on the face, spacing, flags, side):
-- * The board, face 1 on the studs: edge rows lie half the 0.045 strip (0.0225) inside the
--   board's edges; where two meet at a corner inside both plank footprints a row starts
--   mindist_board (0.01) in. End studs' rows x 0.0225 and 1.1775 from y 0.0325 to 2.6675:
--   2.635 long, at spacing_edge 0.15 ceil(2.635 / 0.15) = 18 gaps, refitted (2.635 - 0.0001)
--   / 18 = 0.14638. Plates' rows at y 0.0225 and 2.6775 from x 0.0325 to 1.1675: 1.135
--   long, 8 gaps, 1.1349 / 8 = 0.14186. The middle stud's centre line x 0.6, maxdist_board
--   (0.025) from the outline: y 0.025 to 2.675, 2.65 long, spacing_mid 0.2: 14 gaps,
--   2.6499 / 14 = 0.18928. Flags 7 (managed), heads on side 4 (the studs lie behind face 1).
--   spacing_edge 0.15 changed the edge rows only: the middle row keeps the stored 0.2.
-- * The battens lie on the board over the studs: their rows run along the board's rows of
--   the same stud, whose nails (nailed earlier in the run, within nail_depth) they keep
--   mindist_nails (0.025) from. A row starts just past the circle of the board's first nail
--   (0.025 + 0.00002): the outer battens at 0.0325 + 0.02502 = 0.05752, the middle one at
--   0.025 + 0.02502 = 0.05002. The spacing is spacing_plank_parallel (0.2) made 1 % shorter
--   until no nail meets a board nail: the middle batten 0.2 x 0.99 = 0.198, the outer ones
--   0.2 x 0.99^28 = 0.15094 (checked below nail by nail: every batten nail at least 0.025
--   from the board's nails on its line). The rows end at 2.6761, where the run and the save
--   leave them (not worked out here). Across the plates the battens' rows lie on the board's
--   plate rows: no spacing avoids them, and each is logged ("Could not find a line with nail
--   spacing that does not overlap with existing nails. Adding nails as points.", six lines:
--   two per batten); afterwards the battens' lists hold no nail there.
-- * Framing planks keep their (empty) machining lists.
-- * Support planks: one per reinforcement and face, 0.4 long (the reinforcement's width),
--   0.1 high, as thick as the reinforcement: 0.03 for the first, 0.02 twice for the second
--   (both sides); the two of one reinforcement are one piece for the numbering: S-01 and
--   S-02 twice. None of them is in the model afterwards.
-- * The paneled board: its strips follow the period from 0, the board's start, across its
--   0.4: two periods, each a plank per panel, A B A B, each as long as the board (0.5), as
--   wide as its panel is deep (0.022, 0.018) and as high as it is across (0.12, 0.08), its
--   iMatId the panel's id, iMatIdBase "block", no ID text. The request keeps them unsaved:
--   nothing new in the model.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")
local fixtures = h.dir .. "fixtures/"

local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

write(wox.config_dir() .. "/WoxbuilderMain.cfg", h.read_file(fixtures .. "nailing_main.cfg"))
write(dir .. "/WoxbuilderElements_custom.xml", h.read_file(fixtures .. "nailing_elements.xml"))

wox.open_project("../fixtures/nailing_wall.json")
local boards, battens, studs, reinforced, paneled = {}, {}, {}, nil, nil
for _, g in ipairs(wox.elements()) do
  local e, p = wox.element(g), wox.params(g)
  if e.part == "Woxbuilder Board" and p.iMatId == "G27" then boards[#boards + 1] = g
  elseif e.part == "Woxbuilder Board" then paneled = g
  elseif e.part == "Woxbuilder Plank" and p.iMatId == "BAT" then battens[#battens + 1] = g
  elseif e.part == "Woxbuilder Plank" and p.iMatId == "STUD" then studs[#studs + 1] = g
  elseif e.part == "Woxbuilder Plank" then reinforced = g end
end
wox.check(#boards == 1 and #battens == 3 and #studs == 5 and reinforced ~= nil and paneled ~= nil,
  "the fixture's pieces")
-- Battens from left to right; the framing by position and level.
local function place(g)
  local e = wox.element(g)
  return string.format("%09.4f %09.4f %09.4f", e.points[1][1], e.points[1][2], e.level)
end
table.sort(battens, function(a, b) return place(a) < place(b) end)
table.sort(studs, function(a, b) return place(a) < place(b) end)

local function list(guids) return '{"' .. table.concat(guids, '", "') .. '"}' end
write(dir .. "/WoxbuilderCncNailing.lua", [==[
gtblListings = {{strName = "Nailing", strOnInitFunc = "OnInit", strOnSaveListFunc = "OnSaveList", nSorting = 0}}
local BOARDS, BATTENS, STUDS, REINFORCED, PANELED = ]==] .. list(boards) .. ", " .. list(battens) .. ", " .. list(studs)
  .. ', "' .. reinforced .. '", "' .. paneled .. '"' .. [==[

function OnInit() return "*c:\\woxout\\nailing.cnc", "cnc" end

local function num(x)
  local s = string.format("%.5f", x):gsub("0+$", ""):gsub("%.$", "")
  if s == "-0" then s = "0" end
  return s
end

local function rows(f, name, guid)
  ac_objectopen(guid)
  local n = ac_objectget("iMc", -1) or 0
  f:write(name, "\n")
  -- In text order: the rows of a piece follow its framing planks, in no fixed order.
  local lines = {}
  for row = 1, n do
    local code = ac_objectget("iMc", row, 1)
    if code ~= nil and code ~= 0 then
      local line = {"MC", code}
      for col = 2, 8 do line[#line + 1] = num(ac_objectget("iMc", row, col)) end
      lines[#lines + 1] = table.concat(line, " ")
    end
  end
  table.sort(lines)
  for _, line in ipairs(lines) do f:write(line, "\n") end
  ac_objectclose()
end

function OnSaveList(path)
  local f = assert(io.open(path, "w"))
  local targets = {}
  for _, g in ipairs(BOARDS) do targets[#targets + 1] = g end
  for _, g in ipairs(BATTENS) do targets[#targets + 1] = g end
  qp_request("mc_nailings", targets, STUDS, {spacing_edge = 0.15})
  for i, g in ipairs(BOARDS) do rows(f, "BOARD " .. i, g) end
  for i, g in ipairs(BATTENS) do rows(f, "BATTEN " .. i, g) end
  for i, g in ipairs(STUDS) do rows(f, "STUD " .. i, g) end
  qp_request("mc_reinforce2planks", REINFORCED)
  qp_request("mc_reinforce2tbl", "S-01")
  f:write("SUPPORTS ", #gTblPlanks, "\n")
  for _, g in ipairs(gTblPlanks) do
    ac_objectopen(g)
    local info = qp_request("plankinfo")
    f:write("SUPPORT ", ac_objectget("#id") or "", " ", num(info.len), " ", num(info.width), " ", num(info.height), "\n")
    ac_objectclose()
  end
  local made = qp_request("mc_explodepanel", PANELED) or {}
  f:write("PANEL PLANKS ", #made, "\n")
  for _, ref in ipairs(made) do
    ac_objectopen(ref)
    local info = qp_request("plankinfo")
    f:write("PLANK '", tostring(ac_objectget("#id")), "' ", tostring(ac_objectget("iMatId")), " ",
      tostring(ac_objectget("iMatIdBase")), " ",
      num(info.len), " ", num(info.width), " ", num(info.height), "\n")
    ac_objectclose()
  end
  f:close()
  gnStatusCount = #BOARDS + #BATTENS
end
]==])

h.start_english()
wox.set_element_id(reinforced, "R1")
local before = #wox.elements()
local PAGE, STATUS, CNC, SCRIPTS, WRITERS = 31218, 1, 3, 8, 11
h.open_plank_page(10, PAGE, "listings")
wox.set_value(PAGE, SCRIPTS, 2)
wox.set_value(PAGE, WRITERS, 2)
wox.press(PAGE, CNC)
wox.check(wox.item(PAGE, STATUS).text == "Worked on 4 element(s).", "the script's count: " .. wox.item(PAGE, STATUS).text)
local cnc = h.read_file(wox.out_dir() .. "/nailing.cnc")
wox.check(cnc ~= nil, "the CNC file is written")
wox.check(#wox.elements() == before, "no support plank nor panel plank reached the model")

local logged = 0
for _, line in ipairs(wox.report()) do
  if line:find("Could not find a line with nail spacing that does not overlap with existing nails. Adding nails as points.", 1, true) then
    logged = logged + 1
  end
end
wox.check(logged == 6, "the plate crossings of the battens are logged: " .. logged)

-- Nail by nail, every batten nail keeps mindist_nails from the board's nails on its line:
-- a batten's row runs up its length (x the height), the board's row of the same stud up the
-- board (y the height).
local function rows_of(name)
  local out = {}
  local body = cnc:match(name .. "\n(.-)\n%u+ %d+\n")
  for x1, y1, x2, y2, sp in (body or ""):gmatch("MC 307 (%S+) (%S+) (%S+) (%S+) (%S+)") do
    out[#out + 1] = {tonumber(x1), tonumber(y1), tonumber(x2), tonumber(y2), tonumber(sp)}
  end
  return out
end
local function nails(from, to, spacing)
  local out = {}
  local at = from
  while at <= to + 0.001 do out[#out + 1] = at; at = at + spacing end
  return out
end
local board = rows_of("BOARD 1")
for i, x in ipairs({0.0225, 0.6, 1.1775}) do
  local under
  for _, r in ipairs(board) do
    if math.abs(r[1] - x) < 1e-4 and math.abs(r[3] - x) < 1e-4 then under = nails(r[2], r[4], r[5]) end
  end
  wox.check(under ~= nil, "the board's row on the stud at " .. x)
  local batten = rows_of("BATTEN " .. i)
  wox.check(#batten == 1, "one row along batten " .. i)
  local r = batten[1]
  for _, z in ipairs(nails(r[1], r[3], r[5])) do
    for _, b in ipairs(under) do
      wox.check(math.abs(z - b) >= 0.025 - 1e-4, string.format("batten %d nail %.5f near the board's %.5f", i, z, b))
    end
  end
end

h.check_golden_text("nailing_cnc.cnc", cnc, "the CNC file")
