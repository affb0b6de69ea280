-- The observer of WoxbuilderBlocks_custom.xml at work: whenever a piece is saved (placing a
-- plank saves it too) it opens it, reads through qp_request the plank's sizes, its end plane,
-- the outline of its side 2 and, where an angled ending cuts one of its ends, what the cut
-- request tells of that cut; it writes all of it into the piece's "iQuality" and answers that
-- it changed the piece. "Join ends" on an L corner then saves both planks with those values,
-- which the saved project carries; undo takes them back together with the joint.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")

-- The observer finds the cut among the piece's machinings itself: row r of iMc is machining
-- r of the list, and the angled endings a joint writes have the type code 101 at the begin
-- and 201 at the end. Its new values are rounded to four decimals with the zeros dropped, so
-- that the text stays short ("iQuality" holds 255 characters) and the saved project stable.
h.write_custom_blocks([[
local function n(x)
  local s = string.format("%.4f", x):gsub("0+$", ""):gsub("%.$", "")
  if s == "-0" then s = "0" end
  return s
end

local cutKeys = {"fullcut", "side1", "x1", "y1", "x2", "y2", "btl_p06", "btl_p07", "btl_p08", "btl_p11", "btl_p12"}

function OnPostClean(ref, mode)
  ac_objectopen(ref)
  local t = qp_request("plankinfo")
  local p = qp_request("getbegendplane", "end")
  local text = {string.format("mode %d len %.4f w %.4f h %.4f end %.4f %.4f %.4f %.4f", mode,
    t.len, t.width, t.height, p.pa, p.pb, p.pc, p.pd), "side2"}
  for _, v in ipairs(qp_request("getpoly").poly) do
    text[#text + 1] = n(v.x) .. "," .. n(v.y)
  end
  for row = 1, ac_objectget("iMc", -1) do
    local code = ac_objectget("iMc", row, 1)
    if code == 101 or code == 201 then
      local cut = qp_request("mc_getcutinfo", {guid = ref, mcindex = row})
      text[#text + 1] = "mcindex " .. row
      for _, key in ipairs(cutKeys) do
        text[#text + 1] = key .. " " .. n(cut[key])
      end
    end
  end
  ac_objectset("iQuality", table.concat(text, " "))
  ac_objectclose()
  return 1
end]])

-- What the observer wrote into the piece, read back: the text before "side2" as it stands,
-- the corners of the side 2 outline in order, and the cut's values by key.
local function observed(guid)
  local text = wox.params(guid).iQuality
  local head, corners, cut = text:match("^(.-) side2 ([^a-z]*)(.*)$")
  wox.check(head ~= nil, "the observer's text has its parts: " .. text)
  local v = {head = head, corners = {}}
  for x, y in corners:gmatch("([^%s,]+),([^%s,]+)") do
    v.corners[#v.corners + 1] = {tonumber(x), tonumber(y)}
  end
  for key, value in cut:gmatch("(%S+) (%S+)") do
    v.cut = v.cut or {}
    v.cut[key] = tonumber(value)
  end
  return v
end

-- Checks what the observer wrote against the expected values (rounded to four decimals).
local function check_observed(label, guid, want)
  local got = observed(guid)
  local function near(what, g, w)
    wox.check(g ~= nil and math.abs(g - w) < 1e-4, string.format("%s %s: %s, %.6f expected", label, what, tostring(g), w))
  end
  wox.check(got.head == want.head, label .. ": " .. got.head)
  wox.check(#got.corners == #want.corners, label .. ": " .. #got.corners .. " corners of side 2")
  for i, c in ipairs(want.corners) do
    near("side 2 corner " .. i .. " x", (got.corners[i] or {})[1], c[1])
    near("side 2 corner " .. i .. " y", (got.corners[i] or {})[2], c[2])
  end
  wox.check((got.cut == nil) == (want.cut == nil), label .. (want.cut and ": the cut is read" or ": no cut"))
  for key, w in pairs(want.cut or {}) do
    near(key, got.cut[key], w)
  end
end

-- Side 2 is the plank's right side, seen from outside: x along the plank from its begin, y
-- up from its bottom; the outline runs counter-clockwise from the begin's bottom corner.
local function side2(len)
  return {{0, 0}, {len, 0}, {len, 0.2}, {0, 0.2}}
end

h.start_english()
local a, b = h.plank(0, 0, 3, 0), h.plank(3, 0, 3, 2)
local before = h.snapshot({a, b})
-- Placing saves each plank once, with its square ends and no machining.
check_observed("A on placing", a, {head = "mode 2 len 3.0000 w 0.1000 h 0.2000 end 1.0000 0.0000 0.0000 -3.0000",
  corners = side2(3)})
check_observed("B on placing", b, {head = "mode 2 len 2.0000 w 0.1000 h 0.2000 end 0.0000 1.0000 0.0000 -2.0000",
  corners = side2(2)})

h.open_join_ends()
wox.select({a, b})
wox.press(h.JOIN_ENDS, 1)
wox.check(wox.item(h.JOIN_ENDS, 11).text == "Adjusted 1 pcs", "the corner is joined")

-- The mitre, by hand. The planks are 0.1 wide, centred on their axes, and 0.2 high. Each is
-- lengthened by half the other's width to the corner: A runs along +x from (0, 0) to
-- (3.05, 0), B along +y from (3, -0.05) to (3, 2). The mitre is the plane x + y = 3 through
-- the outer corner (3.05, -0.05) and the inner corner (2.95, 0.05), square to the floor: it
-- is A's end and B's begin. Side 2, the right side, is the outer side of both: A's at
-- y = -0.05, B's at x = 3.05, each a whole 0.2 x length rectangle that the mitre meets only
-- along its end edge, at A's end (x 3.05) and at B's begin (x 0).
-- - "fullcut" 1: along each long edge the mitre lies as far out as the body's own end face
--   (they meet on the outer edges) or further in (0.1 on the inner ones).
-- - "side1" 2: the long faces across which the piece is thinnest are sides 2 and 4 (0.1, the
--   width, where sides 1 and 3 see 0.2); the mitre shows on both, and side 2 comes first.
--   "btl_p11" is that depth, 0.1.
-- - The cut line is side 2's end edge, from its bottom to its top: 0.2 long ("btl_p12").
-- - "btl_p06": the line is square to the face's length, pi/2. "btl_p07": the mitre leans 45
--   degrees into the piece from side 2; measured from the piece's end that is pi/4 at A's
--   end and pi - pi/4 at B's begin.
local mitre = {fullcut = 1, side1 = 2, btl_p08 = 0, btl_p11 = 0.1, btl_p12 = 0.2, btl_p06 = math.pi / 2}
local function with(t, more)
  local out = {}
  for k, v in pairs(t) do out[k] = v end
  for k, v in pairs(more) do out[k] = v end
  return out
end
check_observed("A joined", a, {head = "mode 2 len 3.0500 w 0.1000 h 0.2000 end 0.7071 0.7071 -0.0000 -2.1213",
  corners = side2(3.05),
  cut = with(mitre, {mcindex = 1, x1 = 3.05, y1 = 0, x2 = 3.05, y2 = 0.2, btl_p07 = math.pi / 4})})
check_observed("B joined", b, {head = "mode 2 len 2.0500 w 0.1000 h 0.2000 end 0.0000 1.0000 0.0000 -2.0000",
  corners = side2(2.05),
  cut = with(mitre, {mcindex = 1, x1 = 0, y1 = 0, x2 = 0, y2 = 0.2, btl_p07 = 3 * math.pi / 4})})

-- The values the observer wrote, and the joint, as the saved project holds them.
local function lines(pa, pb)
  local qa, qb = wox.params(pa).iQuality, wox.params(pb).iQuality
  return "A iQuality " .. qa .. "\n" .. h.piece_lines("A", pa) .. "B iQuality " .. qb .. "\n" .. h.piece_lines("B", pb)
end
local joined = lines(a, b)

-- Undo takes the values back with the joint (to those of placing: no cut, the short
-- outline); redo brings both again.
wox.check(wox.undo(), "the join is undone")
wox.check(h.same(h.snapshot({a, b}), before), "undo restores the planks exactly, without the observer's values")
wox.check(observed(a).cut == nil and observed(b).cut == nil, "undo takes the cut values back")
wox.check(wox.redo(), "the join is redone")
wox.check(lines(a, b) == joined, "redo brings the observer's values back")

local path = wox.save_project("observer_requests.json")
wox.new_project()
wox.open_project(path)
wox.check(lines(a, b) == joined, "the saved project carries the observer's values")
h.check_golden_text("observer_requests.txt", joined, "the saved planks")
