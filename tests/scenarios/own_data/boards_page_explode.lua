-- Explode on the boards page, on a project made by the add-on's own code
-- (fixtures/boards_explode.json, made by ElemBoardScenarioFixture.ScenarioFixture in
-- tests/ui/ElemBoardFixtureTest.cpp; its elements document fixtures/boards_explode_elements.xml
-- goes into the data folder): two walls W1 (along x at y = 0) and W2 (at y = 5) of the type BW,
-- 1.2 long and 2.7 high, generated whole: plates and studs in the core, battens beyond, and
-- on the boarding layer one board 1.2 x 2.7 laid with the paneling P-1 (one panel 0.1 across
-- in a period of 0.1), linked to its layer by 1003 and held by it (4004); and a projection
-- board of W1's board at (10, 10), linked to it by 2000. "boardexploded" locks what it is
-- applied to.
-- 1. Explode of W1's board: entry 72 with 1; twelve planks, one per 0.1 of the board's 1.2,
--    each attached to W1's boarding layer (its own 1003 reference names that layer, as the
--    board's does, and the layer refers back to it) and grouped; the board locked; group
--    suspension on. One undo takes it back.
-- 2. Explode of the projection board with its master: the master converted once (entry 72 with
--    1), both locked.
-- 3. The host layer "Structure", which holds W2's boarding layer object (and nothing else),
--    locked by the user; Explode of W1's board and W2's: W1's planks are made, saved and
--    attached, W2's are made and saved, then W2's boarding layer cannot be written: the
--    exception is shown ("...not every change was written, see the log"; the log window
--    names the locked layer), the model is as it was, no board is locked, no undo step is
--    left and the status line shows no count.
-- 4. W2's boarding layer deleted by the user: its board stays, its stored 1003 reference
--    naming a layer that is gone. The add-on drops references to elements the host no longer
--    has when it reads a piece, so nothing fails: both boards are converted (entry 72 with
--    2), W1's planks attached to W1's boarding layer and W2's to none; one undo step.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local LAUNCHER, ELEMENTS, BOARDS = 31236, 31215, 31226
local STATUS = 16

local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")
local f = assert(io.open(dir .. "/WoxbuilderElements_custom.xml", "wb"))
f:write(h.read_file(h.dir .. "fixtures/boards_explode_elements.xml"))
f:close()

os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.open_project("../fixtures/boards_explode.json")
h.start_english()
wox.invoke_menu()
wox.press(LAUNCHER, 3)
wox.press(ELEMENTS, 5)
wox.check(h.is_open(BOARDS), "the boards page is open")
local function status() return wox.item(BOARDS, STATUS).text end

-- The references of an element's add-on data ("WXRE": a count, a version, then entries of 36
-- bytes: kind, value, flags, two bytes, the target GUID, three values), each {kind=, guid=}
-- with the GUID as the hex of its 16 bytes.
local function le32(hex, at)
  local v = 0
  for k = 3, 0, -1 do v = v * 256 + tonumber(hex:sub(at + 2 * k, at + 2 * k + 1), 16) end
  return v
end
local function refs(g)
  local hex = (wox.userdata(g) or ""):lower()
  local at = 1
  repeat
    at = hex:find("57585245", at, true)
    if at == nil then return {} end
    if at % 2 == 1 then break end
    at = at + 1
  until false
  local p = at + 48
  local out = {}
  for i = 0, le32(hex, p) - 1 do
    local e = p + 16 + 72 * i
    out[#out + 1] = {kind = le32(hex, e), flags = tonumber(hex:sub(e + 10, e + 11), 16), guid = hex:sub(e + 16, e + 47)}
  end
  return out
end
-- The 16 bytes of a GUID text as they are stored: the first three fields little-endian.
local function guid_hex(g)
  local s = g:gsub("[^%x]", ""):lower()
  local function rev(x)
    local r = {}
    for b in x:gmatch("%x%x") do table.insert(r, 1, b) end
    return table.concat(r)
  end
  return rev(s:sub(1, 8)) .. rev(s:sub(9, 12)) .. rev(s:sub(13, 16)) .. s:sub(17, 32)
end
-- The target of the element's first reference of the kind; for 1003 the layer it belongs to
-- (flag bits 0 and 1 clear: not a link through another layer).
local function target(g, kind)
  for _, r in ipairs(refs(g)) do
    if r.kind == kind and (kind ~= 1003 or r.flags % 4 == 0) then return r.guid end
  end
end
local function holds(g, guid)
  for _, r in ipairs(refs(g)) do
    if r.guid == guid then return true end
  end
  return false
end

-- The fixture's pieces.
local B1, B2, P
local layers = {}
for _, g in ipairs(wox.elements()) do
  local e = wox.element(g)
  if e.part == "Woxbuilder Board" then
    if target(g, 2000) then P = g
    elseif e.points[1][2] < 2.5 then B1 = g
    else B2 = g end
  elseif e.part == "WoxElement" then
    layers[guid_hex(g)] = g
  end
end
wox.check(B1 and B2 and P, "two paneled boards and a projection board")
wox.check(target(P, 2000) == guid_hex(B1), "the projection board's master is W1's board")
local L1, L2 = layers[target(B1, 1003)], layers[target(B2, 1003)]
wox.check(L1 and L2 and L1 ~= L2, "each board links its own layer by 1003")
wox.check(holds(L1, guid_hex(B1)) and holds(L2, guid_hex(B2)), "and each layer holds its board")
local function new_since(before)
  local seen, r = {}, {}
  for _, g in ipairs(before) do seen[g] = true end
  for _, g in ipairs(wox.elements()) do if not seen[g] then r[#r + 1] = g end end
  return r
end
local function same(a, b)
  if #a ~= #b then return false end
  local seen = {}
  for _, g in ipairs(a) do seen[g] = true end
  for _, g in ipairs(b) do if not seen[g] then return false end end
  return true
end

-- 1.
local before = wox.elements()
local depth = wox.undo_depth()
wox.select({B1})
wox.hotkey(ELEMENTS, "Alt+7")
wox.check(status() == "Worked on 1 element(s).", "exploded: " .. status())
local planks = new_since(before)
wox.check(#planks == 12, "one plank per 0.1 of the board: " .. #planks)
for _, g in ipairs(planks) do
  wox.check(wox.element(g).part == "Woxbuilder Plank", "a plank")
  wox.check(target(g, 1003) == guid_hex(L1), "attached to W1's boarding layer")
  wox.check(holds(L1, guid_hex(g)), "which holds it")
  wox.check(wox.group_of(g) ~= nil, "grouped")
end
wox.check(wox.params(B1).iElemLocked == 1, "boardexploded applied")
wox.check(wox.groups_suspended(), "group suspension on")
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.undo()
wox.check(same(wox.elements(), before) and wox.params(B1).iElemLocked == 0, "undone whole")

-- 2.
wox.deselect()
wox.select({P, B1})
wox.hotkey(ELEMENTS, "Alt+7")
wox.check(status() == "Worked on 1 element(s).", "the master converted once: " .. status())
wox.check(#new_since(before) == 12, "one board's planks")
wox.check(wox.params(B1).iElemLocked == 1 and wox.params(P).iElemLocked == 1, "both locked")
wox.undo()
wox.check(same(wox.elements(), before), "undone whole")

-- 3.
wox.check(wox.element(L2).layer == wox.attribute("layer", "Structure").index, "W2's boarding layer on Structure")
wox.set_attribute("layer", "Structure", {locked = true})
before = wox.elements()
depth = wox.undo_depth()
local logged = #wox.report()
wox.deselect()
wox.select({B1, B2})
local boxes = #wox.message_boxes()
wox.answer_message("ok", "Woxbuilder exception std::runtime_error: CWoxOpEnv::Close: not every change was written, see the log")
wox.hotkey(ELEMENTS, "Alt+7")
wox.check(#wox.message_boxes() == boxes + 1, "the exception in one message box")
wox.check(table.concat(wox.report(), "\n", logged + 1):find("Layer Structure is locked.", 1, true),
          "the log tells why")
wox.check(same(wox.elements(), before), "nothing made: " .. #new_since(before) .. " new")
wox.check(wox.params(B1).iElemLocked == 0 and wox.params(B2).iElemLocked == 0, "no board locked")
wox.check(wox.undo_depth() == depth, "no undo step")
wox.check(status() ~= "Worked on 2 element(s).", "no count for a command taken back")
wox.set_attribute("layer", "Structure", {locked = false})

-- 4.
wox.delete(L2)
wox.project_event("input_finished")
wox.check(pcall(wox.element, B2), "W2's board stays")
wox.check(target(B2, 1003) == guid_hex(L2), "naming the deleted layer")
before = wox.elements()
depth = wox.undo_depth()
wox.deselect()
wox.select({B1, B2})
wox.hotkey(ELEMENTS, "Alt+7")
wox.check(status() == "Worked on 2 element(s).", "both converted: " .. status())
local made = new_since(before)
wox.check(#made == 24, "twelve planks each: " .. #made)
local inL1, inNone = 0, 0
for _, g in ipairs(made) do
  local layer = target(g, 1003)
  if layer == guid_hex(L1) then inL1 = inL1 + 1 elseif layer == nil then inNone = inNone + 1 end
end
wox.check(inL1 == 12 and inNone == 12, "W1's in its layer, W2's in none: " .. inL1 .. ", " .. inNone)
wox.check(wox.undo_depth() == depth + 1, "one undo step")
wox.undo()
wox.check(same(wox.elements(), before), "undone whole")
wox.quit()
