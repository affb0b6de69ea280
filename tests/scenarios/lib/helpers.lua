-- What several scenarios share, loaded with
--   local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "lib/helpers.lua")
-- (the scenario's own folder, wherever the run starts).

local h = {}

-- The folder of this file's scenarios, ending in a slash.
h.dir = debug.getinfo(1, "S").source:match("^@(.*[/\\])lib[/\\]") or "./"

function h.read_file(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local bytes = f:read("*a")
  f:close()
  return bytes
end

-- A piece's machinings as stored in iMc, one table of sixteen values a row, up to the zero row.
function h.stored(guid)
  local mc, out = wox.params(guid).iMc, {}
  for row = 0, #mc / 16 - 1 do
    if mc[row * 16 + 1] == 0 then break end
    local r = {}
    for k = 1, 16 do r[k] = mc[row * 16 + k] end
    out[#out + 1] = r
  end
  return out
end

-- The rows of h.stored with the type code.
function h.stored_of(guid, code)
  local out = {}
  for _, r in ipairs(h.stored(guid)) do
    if r[1] == code then out[#out + 1] = r end
  end
  return out
end

-- Checks the rows against the expected ones (missing values 0) within 1e-9.
function h.same_rows(label, got, want)
  wox.check(#got == #want, string.format("%s: %d rows, %d expected", label, #got, #want))
  for i, row in ipairs(want) do
    for k = 1, 16 do
      local w, g = row[k] or 0, got[i][k]
      wox.check(math.abs(g - w) < 1e-9, string.format("%s row %d par%d: %.12g, %.12g expected", label, i, k - 1, g, w))
    end
  end
end

-- Whether two values are equal, tables compared key by key all the way down.
function h.same(x, y)
  if type(x) ~= type(y) then return false end
  if type(x) ~= "table" then return x == y end
  for k, v in pairs(x) do
    if not h.same(v, y[k]) then return false end
  end
  for k in pairs(y) do
    if x[k] == nil then return false end
  end
  return true
end

-- What undo must bring back of each element: its record, parameters and add-on data.
function h.snapshot(guids)
  local s = {}
  for _, g in ipairs(guids) do
    s[g] = {element = wox.element(g), params = wox.params(g), userdata = wox.userdata(g)}
  end
  return s
end

-- Whether a panel with the resource is open.
function h.is_open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end

-- A page of the plank palette (its tab index and resource), opened as the user opens it:
-- the menu item for the main palette, its launcher for the plank palette, then the tab.
function h.open_plank_page(tab, resource, name)
  local MAIN_PALETTE, LAUNCHER, PLANK_PALETTE = 31235, 31236, 31200
  if not h.is_open(MAIN_PALETTE) then wox.invoke_menu() end
  if not h.is_open(PLANK_PALETTE) then wox.press(LAUNCHER, 2) end
  wox.press(PLANK_PALETTE, tab)
  wox.check(h.is_open(resource), "the " .. name .. " page is shown")
end

-- The plank palette's "Join ends" page.
h.JOIN_ENDS = 31201
function h.open_join_ends() h.open_plank_page(4, h.JOIN_ENDS, "join ends") end

-- Checks the text against a golden file in WOX_GOLDEN_DIR (else golden/ beside the
-- scenarios); with UPDATE_GOLDEN set the golden file is written instead. On a difference the
-- actual text is written next to the golden file with the ending ".actual" and the scenario
-- fails; when they agree an old ".actual" file is removed.
function h.check_golden_text(file, actual, what)
  local path = (os.getenv("WOX_GOLDEN_DIR") or (h.dir .. "golden")) .. "/" .. file
  if os.getenv("UPDATE_GOLDEN") then
    local f = io.open(path, "wb")
    f:write(actual)
    f:close()
  end
  local golden = h.read_file(path)
  wox.check(golden ~= nil, "the golden file " .. path .. " is there")
  if actual ~= golden then
    local f = io.open(path .. ".actual", "wb")
    f:write(actual)
    f:close()
    wox.fail((what or "the text") .. " differs from the golden file " .. path .. " (the actual text is in " .. path
      .. ".actual)")
  end
  os.remove(path .. ".actual")
end

-- Checks each element's add-on data (hex) against a golden file of lines "NAME HEX".
function h.check_golden_userdata(file, guids, order)
  local actual = {}
  for _, name in ipairs(order) do
    actual[#actual + 1] = name .. " " .. tostring(wox.userdata(guids[name])) .. "\n"
  end
  h.check_golden_text(file, table.concat(actual), "the add-on data")
end

-- A piece's machinings (iMc rows, "%.12g") and add-on data (hex, its "WXOD" block among
-- them), as lines "NAME iMc ..." and "NAME data HEX".
function h.piece_lines(name, guid)
  local out = {}
  for _, row in ipairs(h.stored(guid)) do
    local v = {}
    for k = 1, 16 do v[k] = string.format("%.12g", row[k]) end
    out[#out + 1] = name .. " iMc " .. table.concat(v, " ") .. "\n"
  end
  out[#out + 1] = name .. " data " .. tostring(wox.userdata(guid)) .. "\n"
  return table.concat(out)
end

-- Starts the add-on in an English host, with the input of the new project finished.
function h.start_english()
  wox.set_host_language(1033)
  wox.start_addon()
  wox.project_event("input_finished")
end

-- A plank of the shipped part from (x0, y0) to (x1, y1) on the floor; its GUID.
function h.plank(x0, y0, x1, y1)
  local len = math.sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2)
  return wox.place_object("Woxbuilder Plank",
    {pos = {x0, y0}, angle = math.atan2(y1 - y0, x1 - x0), params = {iEndX = len}})
end

-- Writes the scenario's own WoxbuilderBlocks_custom.xml into its data folder (WOX_DATA_DIR,
-- tests/scenarios/own_data/): the shipped WoxbuilderBlocks.xml with its observer script
-- replaced by `observer`. Called before the add-on starts, or followed by two seconds on the
-- host clock so that the add-on reads the file again.
function h.write_custom_blocks(observer)
  local dir = os.getenv("WOX_DATA_DIR")
  wox.check(dir ~= nil, "WOX_DATA_DIR names the scenario's data folder")
  local blocks = h.read_file(dir .. "/WoxbuilderBlocks.xml")
  wox.check(blocks ~= nil, "the data folder holds WoxbuilderBlocks.xml")
  local from, to = blocks:find("<observer>.-</observer>")
  wox.check(from ~= nil, "the shipped document has an observer")
  local f = io.open(dir .. "/WoxbuilderBlocks_custom.xml", "wb")
  f:write(blocks:sub(1, from - 1), "<observer><![CDATA[\n", observer, "\n]]></observer>", blocks:sub(to + 1))
  f:close()
end

return h
