-- The user draws a fill with a hole and arc edges and a hotspot in the floor plan, and places
-- a log and a log column: the parts come with every parameter the add-on reads, and the
-- whole model travels through a saved project. No point input runs here, so no rubber
-- lines are drawn.

wox.start_addon()

local fill = wox.place_fill { polygon = { { 0, 0 }, { 4, 0, arc = math.pi }, { 4, 4 }, { 0, 4 } },
                              holes = { { { 1, 1 }, { 1, 2 }, { 2, 2, arc = -math.pi }, { 2, 1 } } },
                              layer = 2 }
local hot = wox.place_hotspot { pos = { 0.5, 0.25 } }
wox.check(wox.element(fill).type == 18 and wox.element(fill).layer == 2, "a fill on its layer")
wox.check(wox.element(hot).type == 24, "a hotspot")
wox.check(wox.element(hot).points[1][1] == 0.5 and wox.element(hot).points[1][2] == 0.25, "where it was drawn")
wox.check(wox.undo_depth() == 2, "one undo step each")

local row = { 4, 0.5, 0.1, 0.5, 0.1, 0.02, 0.1, 0, 2, 0 }
local log = wox.place_object("Woxbuilder Log", { pos = { 1, 6 }, params = { A = 5, machining = row } })
local p = wox.params(log)
wox.check(p.aptyyppi == "Straight" and p.lptyyppi == "Straight", "straight ends")
wox.check(#p.machining == 10 and p.machining[9] == 2, "the old table's row as given")
wox.check(#p.machiningstr == 1 and #p.sal == 6 and #p.iMc == 16 and #p.iMcStr == 1, "the other tables")
wox.check(p.A == 5 and p.B == 0.2, "the log's length and width")

local col = wox.place_object("Woxbuilder Log Column", { pos = { 3, 6 }, params = { zzyzx = 2.7, iTilt = 0.1 } })
local c = wox.params(col)
wox.check(c.zzyzx == 2.7 and c.irontypeid == "" and #c.iMachining == 10, "a log column")

wox.check(#wox.rubber_lines() == 0, "no input ran")

local before = wox.dump()
wox.save_project("drafting.json")
wox.new_project()
wox.open_project(wox.out_dir() .. "/drafting.json")
wox.check(wox.dump() == before, "the saved project holds the same model")
