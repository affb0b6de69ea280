-- Woxbuilder listings: a material list and a cut list of the listed pieces as CSV files.
--
-- The add-on runs this script for "Quantities..." on the listings page. It reads the
-- definitions of gtblListings once, and for every run loads the script into a new state:
-- the main chunk (gsManu set), the filter per piece, OnInit(project path) -> file name and
-- extension, the save dialog, then OnSaveList(output path). gTblPlanks holds the GUID texts
-- of the pieces in listing order. A copy named WoxbuilderListing_custom.lua in the same
-- folder is used instead of this file: change that one, so that an update keeps your work.
--
-- The file: a header line, one line per piece (ID, material, width, height and length in
-- millimetres, as "plankinfo" reads them) and, after the pieces, one line per material in
-- the order met: "SUM", the material, the number of pieces and their total length.

gtblListings = {
  {strName = "Material list", strOnInitFunc = "OnInit", strOnSaveListFunc = "OnSaveList", nSorting = 1},
  {strName = "Cut list", strOnInitFunc = "OnInitCut", strOnSaveListFunc = "OnSaveList", nSorting = 2,
   nCollectElem = 1},
}

local function mm(x)
  return string.format("%.0f", x * 1000)
end

-- A text field of the CSV: quoted when it holds a separator, a quote or a line break.
local function field(s)
  s = tostring(s or "")
  if s:find('[,"\r\n]') then
    s = '"' .. s:gsub('"', '""') .. '"'
  end
  return s
end

-- The project's name with "_list" (or "_cut"), or "list" for an untitled project.
local function proposedName(projectPath, suffix)
  local name = projectPath:match("([^\\]+)$")
  if name == nil or name == "" then
    return suffix:sub(2)
  end
  return name .. suffix
end

function OnInit(projectPath)
  return proposedName(projectPath, "_list"), "csv"
end

function OnInitCut(projectPath)
  return proposedName(projectPath, "_cut"), "csv"
end

-- ID, material and sizes of one piece.
local function readPiece(guid)
  ac_objectopen(guid)
  local info = qp_request("plankinfo")
  local piece = {id = ac_objectget("#id") or "", mat = ac_objectget("iMatId") or "",
                 width = info.width, height = info.height, len = info.len}
  ac_objectclose()
  return piece
end

function OnSaveList(path)
  local f = assert(io.open(path, "w"))
  f:write("ID,Material,Width,Height,Length\n")
  local materials, order = {}, {}
  local count = 0
  for _, guid in ipairs(gTblPlanks) do
    local p = readPiece(guid)
    f:write(field(p.id), ",", field(p.mat), ",", mm(p.width), ",", mm(p.height), ",", mm(p.len), "\n")
    local m = materials[p.mat]
    if m == nil then
      m = {pieces = 0, len = 0}
      materials[p.mat] = m
      order[#order + 1] = p.mat
    end
    m.pieces = m.pieces + 1
    m.len = m.len + p.len
    count = count + 1
  end
  for _, mat in ipairs(order) do
    f:write("SUM,", field(mat), ",", materials[mat].pieces, ",", mm(materials[mat].len), "\n")
  end
  f:close()
  gnStatusCount = count
end
