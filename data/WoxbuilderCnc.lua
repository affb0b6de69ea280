-- Woxbuilder CNC output: one text file with every listed piece and its machinings.
--
-- The add-on runs this script for "CNC..." on the listings page with the writer chosen in
-- "CNC-Writer:". Only pieces marked for CNC (iCnc not 0) are in gTblPlanks, sorted by ID.
-- The call order is that of the listing script (WoxbuilderListing.lua). Other CNC scripts
-- of the data folder named "WoxbuilderCnc<name>.lua" are offered beside this one; a copy
-- named WoxbuilderCnc_custom.lua is the one to change.
--
-- Per piece:
--   PIECE <id>
--   SIZE <width> <height> <length>           millimetres
--   MC <row> <type> <value 1> ... <value n>  one line per machining row of iMc, values as stored
--   TEXT <row> <text>                        the row's text in iMcStr, when it has one
--   END
-- A piece without ID is written all the same and reported in gTblCncErr, which the
-- add-on shows in the log window with the piece selected.

gtblListings = {
  {strName = "Woxbuilder CNC", strOnInitFunc = "OnInit", strOnSaveListFunc = "OnSaveList", nSorting = 0},
}

local function num(x)
  local s = string.format("%.4f", x):gsub("0+$", ""):gsub("%.$", "")
  if s == "-0" then s = "0" end
  return s
end

function OnInit(projectPath)
  local name = projectPath:match("([^\\]+)$")
  if name == nil or name == "" then
    name = "cnc"
  end
  return name, "cnc"
end

local function writePiece(f, guid)
  ac_objectopen(guid)
  local info = qp_request("plankinfo")
  local id = ac_objectget("#id") or ""
  f:write("PIECE ", id, "\n")
  f:write("SIZE ", num(info.width * 1000), " ", num(info.height * 1000), " ", num(info.len * 1000), "\n")
  local rows = ac_objectget("iMc", -1) or 0
  local cols = rows > 0 and ac_objectget("iMc", 1, -1) or 0
  for row = 1, rows do
    local code = ac_objectget("iMc", row, 1)
    if code ~= nil and code ~= 0 then
      local line = {"MC", row}
      for col = 1, cols do
        line[#line + 1] = num(ac_objectget("iMc", row, col) or 0)
      end
      f:write(table.concat(line, " "), "\n")
      local text = ac_objectget("iMcStr", row, 1)
      if text ~= nil and text ~= "" then
        f:write("TEXT ", row, " ", text, "\n")
      end
    end
  end
  f:write("END\n")
  ac_objectclose()
  return id
end

function OnSaveList(path)
  local f = assert(io.open(path, "w"))
  local count = 0
  gTblCncErr = {}
  for _, guid in ipairs(gTblPlanks) do
    local id = writePiece(f, guid)
    if id == "" then
      gTblCncErr[#gTblCncErr + 1] = {guid = guid, text = "piece without ID"}
    end
    count = count + 1
  end
  f:close()
  gnStatusCount = count
end
