-- The "Convert" page of the plank palette as the user drives it: walls, a column and a beam
-- become planks of the chosen type in one group (a slab is skipped), each source remembers
-- its plank, converting again replaces that plank, "Delete original elements" takes the
-- sources away instead, and back-links that are not the source's own (copied along with a
-- wall, or naming something that is no plank) delete nothing.

local PLANKS, CONVERT = 31200, 31204
local DO, TYPE, HEIGHT, DELETE, OWN_LAYER, CHOSEN_LAYER, LAYER, SMALLER, GREATER, TARGETS, STATUS =
  1, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14
local PLANK_PART = "Woxbuilder Plank"

-- The page as a new user sees it: no settings kept from an earlier run into this output
-- folder.
os.remove(wox.config_dir() .. "/WoxbuilderMain.cfg")
wox.set_host_language(1033)
wox.start_addon()
wox.project_event("input_finished")

-- The main settings name "Woxbuilder planks" as the planks' default layer.
local defaultLayer = wox.create_attribute("layer", {name = "Woxbuilder planks"})
local timber = wox.attribute("layer", "Timber").index
local wallsLayer = wox.attribute("layer", "Walls").index

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
h.open_plank_page(2, CONVERT, "convert")

local function item(id) return wox.item(CONVERT, id) end
local function text(id) return item(id).text end
local function selected(id) return item(id).value == 1 end

-- --- helpers on add-on data: a store is its format (1), its owner's index and GUID, a magic
-- text, then blocks of a 24-byte header and a payload padded to 8 bytes.

local function le32(n)
  local s = ""
  for _ = 1, 4 do
    s = s .. string.format("%02X", n % 256)
    n = math.floor(n / 256)
  end
  return s
end
-- A GUID's 16 bytes as stored: the first three groups little-endian.
local function guid_hex(g)
  local a, b, c, d, e = g:match("^(%x+)-(%x+)-(%x+)-(%x+)-(%x+)$")
  local function rev(h)
    local r = ""
    for i = #h - 1, 1, -2 do r = r .. h:sub(i, i + 1) end
    return r
  end
  return rev(a) .. rev(b) .. rev(c) .. d .. e
end
local function hex_guid(h)
  local function rev(x)
    local r = ""
    for i = #x - 1, 1, -2 do r = r .. x:sub(i, i + 1) end
    return r
  end
  return (rev(h:sub(1, 8)) .. "-" .. rev(h:sub(9, 12)) .. "-" .. rev(h:sub(13, 16)) .. "-" .. h:sub(17, 20) ..
    "-" .. h:sub(21, 32)):upper()
end
local function tag_hex(tag)
  return (tag:gsub(".", function(ch) return string.format("%02X", ch:byte()) end))
end
local function store(owner, blocks)
  local s = le32(1) .. le32(wox.index(owner)) .. guid_hex(owner) .. tag_hex("cAcAdEd\0")
  for _, b in ipairs(blocks) do
    local size = #b.payload / 2
    local padded = math.ceil(size / 8) * 8
    s = s .. tag_hex(b.tag) .. le32(size) .. le32(0) .. "57570000" .. le32(padded) .. le32(0) .. b.payload ..
      string.rep("00", padded - size)
  end
  return s
end
-- The payload of a block of the element's add-on data, as hex; nil when there is none.
local function block(g, tag)
  local h = wox.userdata(g)
  if not h then return nil end
  local at = 65  -- after the store's 32-byte head
  while at + 48 <= #h do
    local size = tonumber(h:sub(at + 14, at + 15) .. h:sub(at + 12, at + 13) .. h:sub(at + 10, at + 11) ..
      h:sub(at + 8, at + 9), 16)
    local padded = math.ceil(size / 8) * 8
    if h:sub(at, at + 7) == tag_hex(tag) then return h:sub(at + 48, at + 47 + 2 * size) end
    at = at + 48 + 2 * padded
  end
  return nil
end
-- The plank the element's back-link names.
local function link(g)
  local payload = block(g, "WXCO")
  if not payload then return nil end
  wox.check(#payload == 64 and payload:sub(33) == string.rep("0", 32), "a back-link is a GUID and 16 zero bytes")
  return hex_guid(payload:sub(1, 32))
end

local function alive(g)
  for _, e in ipairs(wox.elements()) do
    if e == g then return true end
  end
  return false
end
local function planks()
  local r = {}
  for _, e in ipairs(wox.elements()) do
    if wox.element(e).part == PLANK_PART then r[#r + 1] = e end
  end
  return r
end
local function set_of(list)
  local s = {}
  for _, g in ipairs(list) do s[g] = true end
  return s
end
local function popup_entry(id, wanted)
  for n, t in wox.panel_text(CONVERT):gmatch('item (%d+) "([^"]*)"') do
    if t == wanted then return tonumber(n) end
  end
  wox.fail("no entry " .. wanted)
end

-- --- a new page

wox.check(item(LAYER).value == defaultLayer, "the settings' default layer is chosen")
wox.check(selected(CHOSEN_LAYER) and not item(OWN_LAYER).enabled, "onto the chosen layer while the sources stay")
wox.check(selected(GREATER) and item(HEIGHT).value == 1, "the greater measure to width, \"Top\"")
wox.check(text(TARGETS) == "Please select target elements", "targets line: " .. text(TARGETS))

-- --- two walls, a column, a beam and a slab

local w1 = wox.place_wall{from = {0, 0}, to = {4, 0}, thickness = 0.2, height = 2.5, layer = wallsLayer}
local w2 = wox.place_wall{from = {4, 0}, to = {4, 3}, thickness = 0.2, height = 2.5, layer = wallsLayer}
local col = wox.place_column{pos = {6, 6}, size = 0.2, height = 2.7}
local beam = wox.place_beam{from = {0, 5}, to = {4, 5}, width = 0.1, height = 0.3, level = 2.7}
local slab = wox.place_slab{polygon = {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, thickness = 0.2}
local sources = {w1, w2, col, beam}
-- A block of its own on a wall, which converting must keep.
local own = "0102030405060708"
wox.set_userdata(w1, store(w1, {{tag = "ZZOW", payload = own}}))

wox.set_value(CONVERT, TYPE, popup_entry(TYPE, "C24-45x195"))
wox.set_value(CONVERT, LAYER, timber)
wox.select({w1, w2, col, beam, slab})
wox.check(text(TARGETS) == "ArchiCAD selection(5 elements)", "targets line: " .. text(TARGETS))
local depth = wox.undo_depth()
wox.press(CONVERT, DO)
wox.check(text(STATUS) == "Created 4 planks", "status: " .. text(STATUS))
wox.check(wox.undo_depth() == depth + 1, "one undo step")

local first = planks()
wox.check(#first == 4, "four planks")
local group = wox.group_of(first[1])
wox.check(group ~= nil and #wox.group_members(group) == 4, "the planks form one group")
local made = set_of(first)
for _, p in ipairs(first) do
  wox.check(wox.group_of(p) == group, "every plank is in the group")
  wox.check(wox.element(p).layer == timber, "the planks are on the chosen layer")
  wox.check(wox.params(p).iMatId == "C24-45x195", "the planks are of the chosen type")
end
local sel = wox.selection()
wox.check(#sel == 4, "the new planks are selected")
for _, g in ipairs(sel) do wox.check(made[g], "only the new planks are selected") end
local firstOf = {}
for _, s in ipairs(sources) do
  firstOf[s] = link(s)
  wox.check(firstOf[s] and made[firstOf[s]], "each source names its plank")
  made[firstOf[s]] = nil
end
wox.check(next(made) == nil, "one plank per source")
wox.check(wox.userdata(slab) == nil, "the slab is skipped")
wox.check(block(w1, "ZZOW") == own, "the wall keeps its own block")
wox.check(math.abs(wox.params(firstOf[w1]).iWidth - 0.195) < 1e-9, "the greater measure is the width")

-- --- converting again replaces each source's plank; Alt+3 runs it too

wox.select({w1, w2, col, beam, slab})
wox.check(wox.hotkey(PLANKS, "Alt+3"), "Alt+3 converts")
wox.check(text(STATUS) == "Created 4 planks", "status: " .. text(STATUS))
local second = planks()
wox.check(#second == 4, "one plank per source after converting again")
for _, s in ipairs(sources) do
  wox.check(not alive(firstOf[s]), "the earlier plank is gone")
  wox.check(alive(link(s)) and link(s) ~= firstOf[s], "the source names its new plank")
end
wox.check(block(w1, "ZZOW") == own, "the wall still keeps its own block")

-- Undo brings the earlier planks and links back.
local secondOfW1 = link(w1)
wox.check(wox.undo(), "undone")
wox.check(alive(firstOf[w1]) and not alive(secondOfW1) and link(w1) == firstOf[w1], "undo restores plank and link")
wox.check(wox.redo(), "redone")
wox.check(link(w1) == secondOfW1 and not alive(firstOf[w1]), "redo brings the new plank back")

-- --- "Delete original elements": onto the sources' own layer, the sources go, and so do
-- their earlier planks

wox.set_value(CONVERT, DELETE, true)
wox.check(item(OWN_LAYER).enabled, "the own layer can be chosen once the sources go")
wox.press(CONVERT, OWN_LAYER)
wox.check(not item(LAYER).enabled, "no layer to choose for the sources' own layers")
local earlier = {link(w1), link(w2)}
wox.select({w1, w2})
wox.press(CONVERT, DO)
wox.check(text(STATUS) == "Created 2 planks", "status: " .. text(STATUS))
wox.check(not alive(w1) and not alive(w2), "the sources are deleted")
wox.check(not alive(earlier[1]) and not alive(earlier[2]), "their earlier planks are deleted")
sel = wox.selection()
wox.check(#sel == 2, "the two new planks are selected")
for _, p in ipairs(sel) do
  wox.check(wox.element(p).layer == wallsLayer, "a plank lands on its source's layer")
  wox.check(wox.userdata(p) == nil or block(p, "WXCO") == nil, "a plank gets no back-link")
end
wox.check(#planks() == 4, "two planks of the column and the beam, two of the walls")

-- Unticked again: onto the chosen layer.
wox.set_value(CONVERT, DELETE, false)
wox.check(selected(CHOSEN_LAYER) and not item(OWN_LAYER).enabled and item(LAYER).enabled,
  "the chosen layer again while the sources stay")

-- --- a copied converted wall has its original's back-link: converting the copy leaves the
-- original's plank alone

local w3 = wox.place_wall{from = {10, 0}, to = {13, 0}, thickness = 0.2, height = 2.5}
wox.select({w3})
wox.press(CONVERT, DO)
local p3 = link(w3)
wox.check(p3 ~= nil, "the wall is converted")
local copy = wox.copy(w3, 0, 10)
wox.check(link(copy) == p3, "the copy carries the original's back-link")
wox.select({copy})
wox.press(CONVERT, DO)
wox.check(text(STATUS) == "Created 1 planks", "status: " .. text(STATUS))
wox.check(alive(p3) and link(w3) == p3, "the original's plank stays")
local pCopy = link(copy)
wox.check(pCopy ~= nil and pCopy ~= p3 and alive(pCopy), "the copy names its own plank")
-- Its own back-link now counts: converting the copy again replaces the copy's plank only.
wox.select({copy})
wox.press(CONVERT, DO)
wox.check(not alive(pCopy) and alive(p3), "the copy's plank is replaced, the original's stays")

-- --- a back-link naming a wall, or an object of another library part, deletes nothing; one
-- naming a plank that is gone converts normally

local w4 = wox.place_wall{from = {20, 0}, to = {23, 0}, thickness = 0.2, height = 2.5}
for what, named in pairs({
  wall = wox.place_wall{from = {20, 3}, to = {23, 3}, thickness = 0.2, height = 2.5},
  log = wox.place_object("Woxbuilder Log", {pos = {20, 6}}),
}) do
  wox.set_userdata(w4, store(w4, {{tag = "WXCO", payload = guid_hex(named) .. string.rep("00", 16)}}))
  wox.select({w4})
  wox.press(CONVERT, DO)
  wox.check(text(STATUS) == "Created 1 planks", "status: " .. text(STATUS))
  wox.check(alive(named), "the " .. what .. " the back-link named stays")
end
local p4 = link(w4)
wox.check(p4 ~= nil and alive(p4), "the wall names its new plank")
wox.delete(p4)
wox.select({w4})
wox.press(CONVERT, DO)
wox.check(text(STATUS) == "Created 1 planks" and alive(link(w4)), "a stale back-link converts normally")

-- --- the chosen layer hidden: the user is asked; Cancel stops before the command, OK shows
-- the layer and converts

wox.set_attribute("layer", timber, {hidden = true})
wox.select({col})
depth = wox.undo_depth()
local before = #wox.elements()
wox.answer_message("cancel", "is hidden")
wox.press(CONVERT, DO)
wox.check(wox.undo_depth() == depth and #wox.elements() == before, "Cancel: nothing is made")
wox.answer_message("ok", "is hidden")
wox.press(CONVERT, DO)
wox.check(not wox.attribute("layer", timber).hidden, "OK shows the layer")
wox.check(text(STATUS) == "Created 1 planks", "status: " .. text(STATUS))

-- --- the other choices reach the planks: the smaller measure to width, "Bottom"

wox.set_value(CONVERT, SMALLER, true)
wox.set_value(CONVERT, HEIGHT, 3)
local w6 = wox.place_wall{from = {30, 0}, to = {33, 0}, thickness = 0.2, height = 2.5}
wox.select({w6})
wox.press(CONVERT, DO)
local p6 = wox.element(link(w6))
local params = wox.params(link(w6))
wox.check(math.abs(params.iWidth - 0.045) < 1e-9, "the smaller measure is the width: " .. params.iWidth)
wox.check(math.abs(p6.level) < 1e-9, "\"Bottom\" puts the plank at the wall's foot: " .. p6.level)
