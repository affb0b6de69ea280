#include "scripting/GetPolyRequest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <lua.hpp>

#include "GSGuid.h"
#include "boards/BoardPanel.h"
#include "elements/ElemOpenings.h"
#include "elements/ElemParent.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"

namespace {

// Scripts compare these texts.
const char* const kExpandFailed = "Expanding polygon failed (bad/split result)";
const char* const kHoleExpandFailed = "Expanding hole polygon failed (bad/split result)";

// How far a tool may run on beyond a vertex of a board outline that does not stop it.
constexpr double kBoardOverrun = 0.05;
// A flag column of iPolygon counts as set above this.
constexpr double kBoardFlagOn = 0.001;
// A board outline read from its parameters is as it was saved: it cannot be grown.
constexpr double kBoardExpandLimit = 1e-4;

// iPolygon columns.
constexpr int32_t kColX = 0, kColY = 1, kColStatus = 2, kColCutFromObj = 4, kColBegOver = 5, kColEndOver = 6;

int32_t WholeNumber(double v) { return std::isfinite(v) ? int32_t(std::clamp(v, -1e9, 1e9)) : 0; }

// An object of the element layer part.
bool IsElemLayerObject(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem) == NoError && elem.header.typeID == API_ObjectID &&
           GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().ElemSubtype());
}

// The polygon with its outer contour moved out by the distance and each hole moved in by
// it. Every contour is moved on its own and the moved holes are taken out of the moved
// outer contour, so that each contour is moved exactly once whatever order the polygon
// engine hands contours back in. False when a contour does not stay one polygon or the holes
// cut the rest apart.
bool ExpandContours(const PolyShape& poly, double distance, PolyShape& out)
{
    PolyShape outer;
    PolyShapePtrList moved;
    if (!poly.CopyOuterContourTo(outer) || !outer.ResizeContour(1, distance, moved, nullptr) || moved.Size() != 1)
        return false;
    PolyShape result(*moved.Front());
    PolyShapePtrList holes;
    if (!poly.GetHoles(holes))
        return false;
    for (const PolyShape* hole : holes.items) {
        if (!hole->ResizeContour(1, -distance, moved, nullptr) || moved.Size() != 1)
            return false;
        PolyShapePtrList rest;
        uint16_t status = 0;
        if (!PolyDifference(result, *moved.Front(), rest, status, nullptr, true) || rest.Size() != 1)
            return false;
        result = *rest.Front();
    }
    out = result;
    return true;
}

void SetOpeningType(CLuaHandler& handler, int vertex, const Line2D&, void* data)
{
    const auto& edges = *static_cast<const std::vector<ElemEdgeRecord>*>(data);
    if (size_t(vertex) < edges.size())
        LuaSetFieldNum(handler.State(), "openingtype", edges[size_t(vertex)].code, -3);
}

// The polygon as a vertex array; of a layer, each vertex with the opening its edge faces.
void PushPolygon(CLuaHandler& handler, const PolyShape& poly, double toolDia, const GetPolyLayer* layer)
{
    std::vector<ElemEdgeRecord> edges;
    if (layer != nullptr)
        CollectElemOpenings(layer->outline, layer->layer, poly, 1, edges);
    if (!handler.LuaPushPoly(poly, nullptr, toolDia, layer != nullptr ? SetOpeningType : nullptr, &edges))
        lua_newtable(handler.State());
}

void PushHead(lua_State* L, int32_t numPolys, const Box2DData& box)
{
    lua_newtable(L);
    LuaSetFieldNum(L, "numpolys", numPolys, -3);
    LuaSetFieldNum(L, "xoff", 0, -3);
    LuaSetFieldNum(L, "yoff", 0, -3);
    LuaSetFieldNum(L, "x1", box.xMin, -3);
    LuaSetFieldNum(L, "y1", box.yMin, -3);
    LuaSetFieldNum(L, "x2", box.xMax, -3);
    LuaSetFieldNum(L, "y2", box.yMax, -3);
}

// 5. and 6.: the answer for the polygons found.
int PushAnswer(CWoxLuaHandler& handler, lua_State* L, const PolyShapeList& polys, int32_t numPolys,
               const GetPolyOptions& options, const GetPolyLayer* layer)
{
    Box2DData box;
    polys.GetBounds(box);
    PushHead(L, numPolys, box);
    const char* err = nullptr;
    lua_pushstring(L, "poly");
    if (options.holes == 1) {
        lua_newtable(L);
        int n = 0;
        for (const PolyShape& poly : polys.items) {
            PolyShapePtrList holes;
            poly.GetHoles(holes);
            for (const PolyShape* hole : holes.items) {
                const PolyShape* written = hole;
                PolyShapePtrList moved;
                if (options.expand != 0.0) {
                    if (hole->ResizeContour(1, options.expand, moved, nullptr) && moved.Size() == 1)
                        written = moved.Front();
                    else
                        err = kHoleExpandFailed;
                }
                PushPolygon(handler, *written, options.toolDia, layer);
                lua_rawseti(L, -2, ++n);
            }
        }
    } else if (polys.Size() > 1 || options.giveList) {
        lua_newtable(L);
        int n = 0;
        for (const PolyShape& poly : polys.items) {
            if (!handler.PushExpandedPoly(poly, options.holes, options.expand, options.toolDia, layer))
                err = kExpandFailed;
            lua_rawseti(L, -2, ++n);
        }
    } else if (polys.Size() == 1) {
        if (!handler.PushExpandedPoly(polys.items.front(), options.holes, options.expand, options.toolDia, layer))
            err = kExpandFailed;
    } else {
        lua_newtable(L);
    }
    lua_settable(L, -3);
    if (err != nullptr)
        LuaSetFieldStr(L, "err", err, -3);
    return 1;
}

// 2. An element layer: the first polygon of the core layer's rotated outline, or the boards
// laid on that layer carried into the outline's plane.
int PushLayerPoly(CWoxLuaHandler& handler, lua_State* L, const API_Guid& guid, const GetPolyOptions& options)
{
    CWoxElemParent parent;
    parent.Open(guid, true, nullptr, 5);
    if (parent.Layers().empty())
        return 0;
    if (options.fromBoard == 2)
        LuaRaiseError(L, "qp_request/getpoly: fromboard=2 supported only for board objects");
    int32_t position = 0;
    CWoxElem& master = parent.GetMasterElemX(position);
    const CWoxElemOutline& outline = master.GetRotatedOutline();
    const PolyShape& front = outline.FrontPolyX();
    PolyShapeList polys;
    bool fromBoards = false;
    if (options.fromBoard == 1) {
        ElemBoardList boards;
        boards.CollectFromElement(master);
        fromBoards = !boards.Boards().empty();
        PlanePolygon plane;
        if (fromBoards)
            plane.InitWithPoly(MakePlane(outline.origin, outline.normal), outline.xAxis,
                               outline.normal.Cross(outline.xAxis), outline.origin, front);
        for (const CWoxBoardPanel* board : boards.Boards()) {
            PolyShape mapped;
            if (board->TransformPolygon(plane, mapped))
                polys.AddMerged(mapped);
        }
    }
    if (!fromBoards)
        polys.items.push_back(front);
    const GetPolyLayer layer{outline, master};
    return PushAnswer(handler, L, polys, 1, options, &layer);
}

}  // namespace

GetPolyOptions ReadGetPolyOptions(CLuaHandler& handler, int index)
{
    GetPolyOptions options;
    lua_State* L = handler.State();
    if (index == 0 || lua_isnoneornil(L, index))
        return options;
    luaL_checktype(L, index, LUA_TTABLE);
    double v = 0.0;
    if (handler.GetFieldNumOrBool("polynum", v, index))
        options.polyNum = v;
    if (handler.GetFieldNumOrBool("side", v, index))
        options.side = v;
    if (handler.GetFieldNumOrBool("tooldia", v, index))
        options.toolDia = v;
    if (handler.GetFieldNumOrBool("holes", v, index))
        options.holes = WholeNumber(v);
    if (handler.GetFieldNumOrBool("expand", v, index))
        options.expand = v;
    if (handler.GetFieldNumOrBool("fromboard", v, index))
        options.fromBoard = WholeNumber(v);
    if (handler.GetFieldNumOrBool("givelist", v, index))
        options.giveList = v != 0.0;
    return options;
}

int QpGetPoly(CWoxLuaHandler& handler, lua_State* L, int argCount)
{
    const GetPolyOptions options = ReadGetPolyOptions(handler, argCount >= 2 ? 2 : 0);

    // 1. The subject, looked up in the floor plan: the element named by argument 3, else
    //    the open plank, else the handler's current element.
    WoxSettings().GetOpEnvX();
    CFloorPlanScope plan;
    IWoxPlankHandler* piece = nullptr;
    API_Guid guid = APINULLGuid;
    if (argCount >= 3 && !lua_isnil(L, 3)) {
        const char* text = lua_tostring(L, 3);
        if (text == nullptr || !GS::StringToGuid(text, guid))
            return 0;
    } else if ((piece = handler.OpenPlank()) == nullptr) {
        guid = handler.GetCurElem().header.guid;
    }
    if (piece == nullptr) {
        if (guid == APINULLGuid)
            return 0;
        if (IsElemLayerObject(guid))
            return PushLayerPoly(handler, L, guid, options);
        piece = WoxSettings().FindPlankHandler(guid, false);
        // Neither a piece nor a layer object: opening the whole element from it could only
        // fail, which answers nothing too, so nothing is answered without opening an element
        // for an object that cannot be a layer.
        if (piece == nullptr)
            return 0;
    }

    // 3. A board: its panel polygon, or the outline its parameters hold.
    PolyShapeList polys;
    int32_t numPolys = 1;
    const CWoxBoardPanel* board =
        (piece->KindFlags() & 0xF) == kElemKindBoard ? dynamic_cast<const CWoxBoardPanel*>(piece) : nullptr;
    if (board != nullptr) {
        if (options.fromBoard == 2)
            return PushBoardParamOutline(handler, L, options, board->Face().Box(), piece->GetParams());
        polys.items.push_back(board->Face());
    } else {
        // 4. Any other piece: the chosen polygon of the chosen face, trimmed by the ends and
        //    notched by the grooves (a groove that cuts a face apart leaves several).
        const CWoxPlankBody body(piece);
        std::vector<PlankSidePolygons> sides;
        body.GetSidePolygons(sides, true);
        if (!(options.side >= 1 && options.side < double(sides.size()) + 1))
            LuaRaiseError(L, "qp_request/getpoly: bad side number");
        const PolyShapeList& face = sides[size_t(options.side) - 1].polygons;
        if (!(options.polyNum >= 1 && options.polyNum < double(face.Size()) + 1))
            LuaRaiseError(L, "qp_request/getpoly: bad poly number");
        numPolys = int32_t(face.Size());
        polys.items.push_back(*std::next(face.items.begin(), long(options.polyNum) - 1));
    }
    return PushAnswer(handler, L, polys, numPolys, options, nullptr);
}

int PushBoardParamOutline(CWoxLuaHandler& handler, lua_State* L, const GetPolyOptions& options,
                          const Box2DData& panelBox, vx::CParamHandler& params)
{
    if (std::fabs(options.expand) > kBoardExpandLimit)
        LuaRaiseError(L, "qp_request/getpoly: cannot extend poly with fromboard==2");
    handler.PushBoardParamPoly(params, panelBox, options.holes);
    return 1;
}

// --- the handler's polygon writers

bool CWoxLuaHandler::PushExpandedPoly(const PolyShape& poly, int32_t holes, double expand, double toolDia,
                                      const GetPolyLayer* layer)
{
    PolyShape working(poly);
    if (holes == 0 && working.RemoveHoles())
        working.Finish();
    bool ok = true;
    if (expand != 0.0) {
        PolyShape grown;
        ok = ExpandContours(working, expand, grown);
        if (ok)
            working = grown;
    }
    PushPolygon(*this, working, toolDia, layer);
    return ok;
}

void CWoxLuaHandler::PushBoardParamPoly(vx::CParamHandler& params, const Box2DData& box, int32_t holes)
{
    lua_State* L = State();
    vx::CParamNumArray table;
    params.GetArrayX("iPolygon", table);
    PushHead(L, 1, box);
    lua_pushstring(L, "poly");
    lua_newtable(L);
    // With holes 1 every hole is a polygon of its own, and the overrun flags, written for the
    // outer contour's side of an edge, turn round.
    const bool holesAlone = holes == 1;
    const int32_t rows = table.RowCount();
    int32_t contour = 0;  // of the row, from 0
    bool firstOfContour = true;
    int polygons = 0;
    int vertex = 0;
    for (int32_t row = 0; row < rows; ++row) {
        const bool endsContour = table.GetCell(row, kColStatus) < 0.0;
        const bool lastRow = row + 1 == rows;
        if (!holesAlone || contour > 0) {
            if (holesAlone && firstOfContour) {
                lua_newtable(L);
                vertex = 0;
            }
            lua_newtable(L);
            LuaSetFieldNum(L, "x", table.GetCell(row, kColX), -3);
            LuaSetFieldNum(L, "y", table.GetCell(row, kColY), -3);
            if (holes != 0 && !holesAlone && firstOfContour && contour > 0)
                LuaSetFieldNum(L, "isbeghole", 1, -3);
            if (endsContour)
                LuaSetFieldNum(L, "isendcontour", 1, -3);
            if (holesAlone || holes == 0 ? endsContour || lastRow : lastRow)
                LuaSetFieldNum(L, "isendpolygon", 1, -3);
            const bool begOver = table.GetCell(row, kColBegOver) > kBoardFlagOn;
            const bool endOver = table.GetCell(row, kColEndOver) > kBoardFlagOn;
            LuaSetFieldNum(L, "overbegin", begOver != holesAlone ? 0.0 : kBoardOverrun, -3);
            LuaSetFieldNum(L, "overendin", endOver != holesAlone ? 0.0 : kBoardOverrun, -3);
            LuaSetFieldNum(L, "cutfromobj", table.GetCell(row, kColCutFromObj) > kBoardFlagOn ? 1 : 0, -3);
            lua_rawseti(L, -2, ++vertex);
            if (holesAlone && (endsContour || lastRow))
                lua_rawseti(L, -2, ++polygons);
        }
        if (holes == 0 && endsContour)
            break;
        firstOfContour = endsContour;
        if (endsContour)
            ++contour;
    }
    lua_settable(L, -3);
}
