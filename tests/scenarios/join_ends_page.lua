-- The "Join ends" page of the plank palette as the user drives it: the command by its
-- button and by Alt+3, nothing selected, a run that changes nothing, the marquee taken with
-- Alt+2 (and, without a marquee, the outline of the one selected element), "Show" and
-- "Empty", the status line, the result text, undo, and the gap kept in the configuration
-- when the page goes.

local PLANK_PALETTE, JOIN_ENDS = 31200, 31201
local DO, GAP, STATUS, GET_MARQUEE, SHOW, RESULT = 1, 3, 4, 5, 6, 11

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")

h.start_english()
-- An L corner, and two planks crossing in an X away from their middles.
local a, b = h.plank(0, 0, 3, 0), h.plank(3, 0, 3, 2)
local c, d = h.plank(10, 0, 14, 0), h.plank(13, -1, 13, 3)
h.open_plank_page(4, JOIN_ENDS, "join ends")

local function text(id) return wox.item(JOIN_ENDS, id).text end
local function length(g)
  local p = wox.params(g)
  return math.sqrt((p.iEndX - p.iBegX) ^ 2 + (p.iEndY - p.iBegY) ^ 2 + (p.iEndZ - p.iBegZ) ^ 2)
end
local function mitred(g)
  local mc = wox.params(g).iMc
  for row = 0, #mc / 16 - 1 do
    local code = mc[row * 16 + 1]
    if code == 101 or code == 201 then return true end
  end
  return false
end

-- A new page: nothing selected, no marquee taken.
wox.check(text(STATUS) == "Please select target elements", "status without a selection: " .. text(STATUS))
wox.check(text(SHOW) == "Empty" and not wox.item(JOIN_ENDS, SHOW).enabled, "\"Show\" waits for a marquee")

-- Nothing selected: the user is told, no step is made.
local depth = wox.undo_depth()
wox.answer_message("ok", "Please select targets with ArchiCAD selection tool")
wox.press(JOIN_ENDS, DO)
wox.check(wox.undo_depth() == depth, "no step without targets")
wox.check(text(RESULT) == "", "no result without targets")

-- The L corner by the button, with a gap: one joint, one step; undo brings the planks back
-- exactly as they were.
wox.select({a, b})
wox.check(text(STATUS) == "ArchiCAD selection(2 elements)", "status with two selected: " .. text(STATUS))
local before = h.snapshot({a, b, c, d})
wox.set_value(JOIN_ENDS, GAP, 0.01)
wox.press(JOIN_ENDS, DO)
wox.check(text(RESULT) == "Adjusted 1 pcs", "result: " .. text(RESULT))
wox.check(wox.undo_depth() == depth + 1, "one step a run")
wox.check(mitred(a) and mitred(b), "both ends are mitred")
wox.check(not mitred(c) and not mitred(d), "planks not selected stay")
wox.check(wox.undo(), "the run is undone")
wox.check(h.same(h.snapshot({a, b, c, d}), before), "undo restores the planks exactly")

-- The same by Alt+3. Running again joins the same corner again, which changes nothing: the
-- user is told, and the result text still gives the count.
wox.check(wox.hotkey(PLANK_PALETTE, "Alt+3"), "Alt+3 runs the command")
wox.check(text(RESULT) == "Adjusted 1 pcs", "result by Alt+3: " .. text(RESULT))
local joined = h.snapshot({a, b})
wox.answer_message("ok", "Operation did not affect any element.")
wox.check(wox.hotkey(PLANK_PALETTE, "Alt+3"), "Alt+3 runs the command again")
wox.check(text(RESULT) == "Adjusted 1 pcs", "the result text after a run that changed nothing: " .. text(RESULT))
local planksNow = h.snapshot({a, b})
for _, g in ipairs({a, b}) do
  wox.check(h.same(planksNow[g].params, joined[g].params), "a second run changes no plank")
end

-- The X crossing without a marquee: the longer part of each plank stays.
wox.select({c, d})
wox.press(JOIN_ENDS, DO)
wox.check(text(RESULT) == "Adjusted 1 pcs", "the crossing is joined: " .. text(RESULT))
wox.check(length(c) > 2.5 and length(d) > 2.5, "without a marquee the longer parts stay")
wox.check(wox.undo(), "the crossing is undone")

-- With a marquee taken by Alt+2 around the crossing and the short ends: those stay. The
-- page keeps the marquee after the host's has gone (selecting clears it), and "Show" gives
-- it to the host again.
wox.set_marquee{min = {12.5, -1.5}, max = {14.5, 0.5}}
wox.check(wox.hotkey(PLANK_PALETTE, "Alt+2"), "Alt+2 takes the marquee")
wox.check(text(SHOW) == "Show" and wox.item(JOIN_ENDS, SHOW).enabled, "\"Show\" once a marquee is kept")
wox.select({c, d})
wox.check(wox.marquee() == nil, "selecting clears the host's marquee")
wox.press(JOIN_ENDS, SHOW)
local m = wox.marquee()
wox.check(m and m.kind == "box" and h.same(m.min, {12.5, -1.5}) and h.same(m.max, {14.5, 0.5}),
  "\"Show\" restores the kept marquee")
wox.select({c, d})
wox.press(JOIN_ENDS, DO)
wox.check(text(RESULT) == "Adjusted 1 pcs", "the crossing is joined in the marquee: " .. text(RESULT))
wox.check(length(c) < 1.5 and length(d) < 1.5, "the ends inside the marquee stay")
wox.check(wox.undo(), "undone")

-- With neither a marquee nor one element selected, Alt+2 keeps nothing.
wox.set_marquee{min = {12.5, -1.5}, max = {14.5, 0.5}}
wox.hotkey(PLANK_PALETTE, "Alt+2")
wox.set_marquee()
wox.deselect()
wox.hotkey(PLANK_PALETTE, "Alt+2")
wox.check(text(SHOW) == "Empty" and not wox.item(JOIN_ENDS, SHOW).enabled, "nothing to keep: \"Empty\"")

-- Without a marquee, Alt+2 takes the outline of the one selected element: a fill drawn over
-- the crossing and the short ends serves as the marquee did.
local fill = wox.place_fill{polygon = {{12.5, -1.5}, {14.5, -1.5}, {14.5, 0.5}, {12.5, 0.5}}}
wox.select({fill})
wox.check(wox.hotkey(PLANK_PALETTE, "Alt+2"), "Alt+2 with one element selected")
wox.check(text(SHOW) == "Show", "the element's outline is kept")
wox.deselect()
wox.press(JOIN_ENDS, SHOW)
m = wox.marquee()
wox.check(m and m.kind == "polygon" and #m.polygon == 4, "the kept outline is the fill's")
wox.select({c, d})
wox.press(JOIN_ENDS, DO)
wox.check(length(c) < 1.5 and length(d) < 1.5, "the ends inside the outline stay")
wox.check(wox.undo(), "undone")

-- The gap is kept when the page goes and read back by the next one.
wox.set_value(JOIN_ENDS, GAP, 0.025)
wox.press(PLANK_PALETTE, 5)
wox.check(not h.is_open(JOIN_ENDS), "another page replaces join ends")
wox.press(PLANK_PALETTE, 4)
wox.check(math.abs(wox.item(JOIN_ENDS, GAP).value - 0.025) < 1e-12,
  "a new page reads the gap back: " .. tostring(wox.item(JOIN_ENDS, GAP).value))
