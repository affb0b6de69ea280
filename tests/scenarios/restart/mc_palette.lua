-- The machining palette through two host runs with one configuration folder, on the project
-- fixtures/mc_palette.json (made by McFixture.ScenarioFixture in tests/ui/machining/; its
-- pieces in order: A and B, the halves of a plank 4 long split at x = 2 by a cut that
-- maintains the machinings; the posts PA and PB sunk 0.02 deep into A at x = 1 and into B at
-- x = 3 by grooves; C, 3 long, with a groove by hand on its top from x 0.5 ("Groove <A&B>"), a
-- drilling on its top at x 1.8 and a machining of the code 999; the plain planks D, E, F).
-- Run 1: Ctrl-click on the launcher's plank item opens the machining palette; the list of
-- each selection is compared with golden/mc_palette_list.txt (operations bold, the machinings
-- they made in italics under them, positions in the working units, "begin" and "end", the code
-- 999 as "Unknown (999)"); Remove takes both cuts of the pair as one undo step and leaves the
-- halves' grooves; the user collapses the Tools section and quits with the palette open.
-- Run 2: the palette reopens with its sections as they were left.

local h = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "../lib/helpers.lua")

local run = tonumber(os.getenv("WOX_RUN") or "1")
local LAUNCHER, MC, LIST = 31236, 31240, 31241
local CTRL = 0x11
local REMOVE = 3

local function is_open(resource)
  for _, p in ipairs(wox.panels()) do
    if p.resource == resource then return true end
  end
  return false
end

-- The tree item of the list whose line has the label (and the style words after it).
local function node(label, style)
  local text = wox.panel_text(LIST)
  local want = '"' .. label .. '"' .. (style and (" " .. style) or "")
  local found
  for id, rest in text:gmatch("node (%d+) (.-)\n") do
    if rest == want or rest:sub(1, #want + 1) == want .. " " then
      wox.check(found == nil, "one item " .. want)
      found = tonumber(id)
    end
  end
  wox.check(found ~= nil, "the list shows " .. want .. ":\n" .. text)
  return found
end

-- The id of the roll-down header with the title.
local function header(title)
  local id = wox.panel_text(MC):match('(%d+) rolldown "' .. title .. '"')
  wox.check(id ~= nil, "the section " .. title)
  return tonumber(id)
end

local function section_state(title)
  return wox.panel_text(MC):match('rolldown "' .. title .. '" (%a+)')
end

wox.set_host_language(1033)
wox.start_addon()
wox.open_project("../fixtures/mc_palette.json")
wox.project_event("input_finished")
local g = wox.elements()
wox.check(#g == 8, "the fixture's eight pieces")
local A, B, PA, PB, C, D = g[1], g[2], g[3], g[4], g[5], g[6]

if run == 1 then
  wox.invoke_menu()
  wox.set_key(CTRL, true)
  wox.press(LAUNCHER, 2)
  wox.set_key(CTRL, false)
  wox.check(is_open(MC), "Ctrl-click on the plank item opens the machining palette")
  wox.check(wox.panel_text(MC):find('"Wox machinings, Alt+Shift+F1 Help"', 1, true), "its title")
  for _, title in ipairs({ "Machining list", "Tools", "Manual edit" }) do
    wox.check(section_state(title) == "expanded", title .. " starts expanded")
  end

  -- The list of each selection.
  local golden = {}
  local function show(name)
    golden[#golden + 1] = "== " .. name .. "\n" .. wox.panel_text(LIST)
  end
  wox.select({ A, B })
  node("Joint begin", "bold")
  node("Joint end", "bold")
  wox.check(wox.panel_text(LIST):find('node %d+ "Groove top 1.000" bold expanded\n +node %d+ "Groove top 1.000" italic'),
            "A's groove under its operation")
  show("the halves of the cut")
  wox.select({ C })
  node("Groove top 0.500")
  node("Drilling top 1.800")
  node("Unknown (999) end")
  show("the machinings made by hand")
  wox.select({ PA, PB })
  show("the posts")
  wox.select(g)
  wox.select_tree(LIST, 1, { node("Groove top 0.500"), node("Groove top 1.000", "italic") })
  wox.check(wox.panel_text(LIST):find('"Planks 8 pcs, items selected 2 pcs"', 1, true), "the status line")
  show("two grooves selected")
  h.check_golden_text("mc_palette_list.txt", table.concat(golden, "\n"), "the machining lists")

  -- Remove both cuts of the pair: one undo step; the grooves of both halves stay.
  wox.select({ A, B })
  local steps = wox.undo_depth()
  wox.select_tree(LIST, 1, { node("Joint begin", "bold"), node("Joint end", "bold") })
  wox.press(LIST, REMOVE)
  wox.check(wox.undo_depth() == steps + 1, "Remove is one undo step")
  local text = wox.panel_text(LIST)
  wox.check(not text:find("Joint", 1, true), "the cuts are gone from the list:\n" .. text)
  node("Groove top 1.000", "bold expanded")
  node("Groove top 0.995", "bold expanded")
  wox.check(not text:find("*node", 1, true), "nothing is selected after the list was made anew")
  wox.check(wox.undo(), "undone")
  node("Joint begin", "bold")
  node("Joint end", "bold")

  -- The Tools section collapsed; the palette stays open when the host quits.
  wox.press(MC, header("Tools"))
  wox.check(section_state("Tools") == "collapsed", "Tools collapsed")
  wox.quit()
else
  wox.check(is_open(MC), "the machining palette reopens")
  wox.check(section_state("Machining list") == "expanded", "the list section as it was left")
  wox.check(section_state("Tools") == "collapsed", "the Tools section as it was left")
  wox.check(section_state("Manual edit") == "expanded", "the manual edit section as it was left")
  wox.select({ C })
  node("Drilling top 1.800")
  wox.quit()
end
