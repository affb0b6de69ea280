-- An observer that calls a request wrongly (the end plane of a plank it never opened) fails
-- for every piece the command saves; the command still saves its planks, and the user reads
-- one log line for it, naming the document, the function and the request's error.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")

h.write_custom_blocks([[
function OnPostClean(ref, mode)
  qp_request("getbegendplane", "end")
  return 1
end]])

h.start_english()
local a, b = h.plank(0, 0, 3, 0), h.plank(3, 0, 3, 2)

-- The observer's failures in the report window so far, and its text.
local function failures()
  local n, text = 0, table.concat(wox.report(), "\n")
  for _ in text:gmatch("the observer script's function OnPostClean failed") do n = n + 1 end
  return n, text
end

-- Each placing is a command of its own, saved with its own line.
wox.check((failures()) == 2, "one line for each placing")
h.open_join_ends()
wox.select({a, b})
local depth = wox.undo_depth()
wox.press(h.JOIN_ENDS, 1)
wox.check(wox.item(h.JOIN_ENDS, 11).text == "Adjusted 1 pcs", "the corner is joined")
wox.check(wox.undo_depth() == depth + 1, "the command made its step")
local n, text = failures()
wox.check(n == 3, "one log line for the command, not one a piece: " .. n - 2 .. "\n" .. text)
wox.check(text:find("WoxbuilderBlocks_custom.xml: the observer script's function OnPostClean failed:", 1, true) ~= nil,
  "the line names the document: " .. text)
wox.check(text:find("qp_request/GetBegEndPlane: ac_objectopen/plank missing", 1, true) ~= nil,
  "the line gives the request's error: " .. text)
wox.check(#h.stored(a) > 0 and #h.stored(b) > 0, "both planks are saved with their joint")

-- The next command logs its own line.
wox.check(wox.undo(), "undone")
wox.press(h.JOIN_ENDS, 1)
wox.check((failures()) == 4, "the next command's line")
