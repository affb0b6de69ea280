-- How the walls of an L corner meet, as an observer script asks it: the fixture
-- fixtures/elem_relations.json holds two one-layer W1 walls (0.145 thick, each on the left
-- of its line): w0 along +x from the origin over y 0..0.145, w1 along +y over x 0..0.145
-- from y 0, each with one stud linked to its layer. Whenever a piece is saved the observer
-- reads the element that owns it ("ownerelemguid" of "plankinfo"), asks "elem_getrelations"
-- for that element and writes the answer into the piece's "iQuality"; a piece of no element
-- is left as it is. The user drags each stud along its wall; the values are worked out by
-- hand below.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")
local dir = os.getenv("WOX_DATA_DIR")
wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")

-- The element type of the fixture's walls.
local elements = h.read_file(dir .. "/WoxbuilderElements.xml")
local at = elements:find("</elemtypes>", 1, true)
wox.check(at ~= nil, "the shipped elements file has elemtypes")
local f = io.open(dir .. "/WoxbuilderElements_custom.xml", "wb")
f:write(elements:sub(1, at - 1) .. [==[
      <elemtype id="W1" name="Wall 145" density="0.45">
        <layers>
          <layer type="core" thickness="0.145"/>
        </layers>
      </elemtype>
    ]==] .. elements:sub(at))
f:close()

wox.open_project("../fixtures/elem_relations.json")

-- The layers by their direction, the studs by their place.
local w0, w1, s0, s1
for _, g in ipairs(wox.elements()) do
  local p = wox.params(g)
  local e = wox.element(g)
  if p and p.iElemTypeId ~= nil then
    if math.abs(e.angle) < 1e-6 then w0 = g else w1 = g end
  elseif p and p.iEndX ~= nil then
    if e.points[1][1] > 1 then s0 = g else s1 = g end
  end
end
wox.check(w0 and w1 and s0 and s1, "the fixture's two layers and two studs")

h.write_custom_blocks([[
local function n(v)
  local s = string.format("%.4f", v)
  if s == "-0.0000" then s = "0.0000" end
  return s
end
function OnPostClean(ref, mode)
  ac_objectopen(ref)
  local layer = qp_request("plankinfo").ownerelemguid
  if layer == nil then
    ac_objectclose()
    return 0
  end
  local r = qp_request("elem_getrelations", layer)
  local text = {}
  if r == nil then
    text[1] = "nil"
  else
    for _, m in ipairs(r) do
      local t = m.this
      text[#text + 1] = table.concat({t.reltype, n(t.x1), n(t.x2), n(t.angledeg), t.typeother}, " ")
    end
  end
  ac_objectset("iQuality", table.concat(text, "; "))
  ac_objectclose()
  return 1
end]])

h.start_english()

-- By hand: w0 covers x 0..4, y 0..0.145 and w1 x 0..0.145, y 0..3, so each begins on a face
-- of the other (w0 at x = 0, w1's outer face; w1 at y = 0, w0's outer face). Each meets the
-- other where it begins: reltype 1, over its first 0.145 (the other's thickness). From w0
-- (along +x) w1 turns to +y: +90 degrees; from w1 (along +y) w0 turns to +x: -90 degrees.
local want = {[s0] = "1 0.0000 0.1450 90.0000 W1", [s1] = "1 0.0000 0.1450 -90.0000 W1"}
local moves = {{s0, 0.3, 0}, {s1, 0, 0.3}}
local before = {[s0] = wox.params(s0).iQuality, [s1] = wox.params(s1).iQuality}
for _, m in ipairs(moves) do
  local depth = wox.undo_depth()
  wox.move(m[1], m[2], m[3])
  local got = wox.params(m[1]).iQuality
  wox.check(got == want[m[1]], "the observer's answer for the dragged stud: " .. tostring(got))
  wox.check(wox.undo_depth() == depth + 1, "the drag is one undo step")
end
-- Undo takes each drag back with what the observer wrote.
for i = #moves, 1, -1 do
  wox.check(wox.undo(), "a drag is undone")
  local g = moves[i][1]
  wox.check(wox.params(g).iQuality == before[g], "undo takes the observer's answer back")
end
