-- The observer of WoxbuilderBlocks_custom.xml at work: whenever a piece is saved (placing a
-- plank saves it too) it opens it, reads the plank's sizes and its end plane through
-- qp_request, writes them into the piece's "iQuality" and answers that it changed the piece. "Join ends" on an L corner then saves
-- both planks with those values, which the saved project carries; undo takes them back
-- together with the joint.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")

h.write_custom_blocks([[
function OnPostClean(ref, mode)
  ac_objectopen(ref)
  local t = qp_request("plankinfo")
  local p = qp_request("getbegendplane", "end")
  ac_objectset("iQuality", string.format("mode %d len %.4f w %.4f h %.4f end %.4f %.4f %.4f %.4f", mode,
    t.len, t.width, t.height, p.pa, p.pb, p.pc, p.pd))
  ac_objectclose()
  return 1
end]])

h.start_english()
local a, b = h.plank(0, 0, 3, 0), h.plank(3, 0, 3, 2)
local before = h.snapshot({a, b})
-- Placing saves each plank once, with its square end.
wox.check(wox.params(a).iQuality == "mode 2 len 3.0000 w 0.1000 h 0.2000 end 1.0000 0.0000 0.0000 -3.0000",
  "A's values on placing: " .. wox.params(a).iQuality)
wox.check(wox.params(b).iQuality == "mode 2 len 2.0000 w 0.1000 h 0.2000 end 0.0000 1.0000 0.0000 -2.0000",
  "B's values on placing: " .. wox.params(b).iQuality)

h.open_join_ends()
wox.select({a, b})
wox.press(h.JOIN_ENDS, 1)
wox.check(wox.item(h.JOIN_ENDS, 11).text == "Adjusted 1 pcs", "the corner is joined")

-- The values the observer wrote, and the joint, as the saved project holds them.
local function lines(pa, pb)
  local qa, qb = wox.params(pa).iQuality, wox.params(pb).iQuality
  return "A iQuality " .. qa .. "\n" .. h.piece_lines("A", pa) .. "B iQuality " .. qb .. "\n" .. h.piece_lines("B", pb)
end
wox.check(wox.params(a).iQuality ~= before[a].params.iQuality and wox.params(b).iQuality ~= before[b].params.iQuality,
  "the observer wrote the joined planks' values")
local joined = lines(a, b)

-- Undo takes the values back with the joint (to those of placing); redo brings both again.
wox.check(wox.undo(), "the join is undone")
wox.check(h.same(h.snapshot({a, b}), before), "undo restores the planks exactly, without the observer's values")
wox.check(wox.redo(), "the join is redone")
wox.check(lines(a, b) == joined, "redo brings the observer's values back")

local path = wox.save_project("observer_requests.json")
wox.new_project()
wox.open_project(path)
wox.check(lines(a, b) == joined, "the saved project carries the observer's values")
h.check_golden_text("observer_requests.txt", joined, "the saved planks")
