/*
 * Works out volumes and weights layer by layer and hands them to Lua as nested tables.
 * ElemQuantitiesRequest opens the element, lets CalcQuantities fill a record for each layer, adds
 * it to a total and writes it with PushElemQuantities, which later writes the total too. The same
 * loop grows a QuantExtent over the layers' own planks and boards, measured along the master
 * layer's axes. Tables are built in place on the Lua stack, so each lua_settable relies on the
 * parent table and key lying directly beneath the value.
 */
#include "elements/ElemQuantities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemToPlank.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/script/LuaHandler.h"

namespace {

constexpr double kQuantPlankDensity = 0.46;

// The product of the three sizes of the bottom line: 4 m by 0.05 m by 0.2 m gives 0.04 cubic
// metres. Cuts count only as far as they change those sizes.
double QuantBodyVolume(const CWoxPlankBody& body)
{
    return body.bottomLine.length * body.bottomLine.width * body.bottomLine.height;
}

// The plank's density: that of its material, 0.46 for a piece that is no plank.
double QuantPlankDensity(IWoxPlankHandler* piece)
{
    if (auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece))
        return plank->GetDensity();
    return kQuantPlankDensity;
}

// The layer's link to the board, null without one.
const CWoxElemRef* QuantBoardLink(CWoxElem& layer, const API_Guid& board)
{
    for (const CWoxElemRef& r : layer.Refs().Refs().Refs())
        if (r.kind == kRefLayerBoard && r.guid == board)
            return &r;
    return nullptr;
}

double QuantBoardThickness(CWoxBoardPanel& board)
{
    double t = 0.0;
    board.GetParams().GetNum("iThickness", t);
    return t;
}

// The extent of pieces in the master layer's rotated axes.
struct QuantExtent {
    // The limits start inverted so that the first point sets both ends of each range. Until any is
    // true they mean nothing, and the request then leaves out its geo table.
    double x1 = 1e100, y1 = 1e100, z1 = 1e100;
    double x2 = -1e100, y2 = -1e100, z2 = -1e100;
    bool any = false;

    void Add(const CWoxElemOutline& axes, const Vector3D& p)
    {
        // Each coordinate is the distance from the axes' origin along one axis. With origin
        // (1,0,0) and xAxis (1,0,0), the point (3,0,2) has u = 2.
        const Vector3D d = p - axes.origin;
        const double u = d.Dot(axes.xAxis), v = d.Dot(axes.yAxis), w = d.Dot(axes.normal);
        x1 = std::min(x1, u), x2 = std::max(x2, u);
        y1 = std::min(y1, v), y2 = std::max(y2, v);
        z1 = std::min(z1, w), z2 = std::max(z2, w);
        any = true;
    }
    void AddPlank(const CWoxElemOutline& axes, IWoxPlankHandler* piece)
    {
        const CWoxPlankBody body(piece);
        const CWoxBottomLine3D& line = body.bottomLine;
        // Four corners at each end of the bottom line give eight points, which keeps the extent
        // right for a plank that lies askew to the axes.
        for (const Vector3D* b : {&line.p0, &line.p1})
            for (int corner = 0; corner < 4; ++corner) {
                Vector3D p;
                line.CornerPoint(*b, corner, p);
                Add(axes, p);
            }
    }
    void AddBoard(const CWoxElemOutline& axes, CWoxBoardPanel& board)
    {
        const PlanePolygon& face = board.Face();
        const Box2DData& box = face.Box();
        // The cross product is brought to length 1 so that n * t moves a corner by exactly the
        // thickness. A length near zero is not divided by, which avoids infinite or undefined
        // coordinates.
        Vector3D n = face.XDir().Cross(face.YDir());
        const double len = n.Length();
        if (len > 1e-12)
            n = n * (1.0 / len);
        const double t = QuantBoardThickness(board);
        // The four corners of the face's box are added twice, on the face and shifted by the
        // thickness, so both sides of the board count.
        for (double u : {box.xMin, box.xMax})
            for (double v : {box.yMin, box.yMax}) {
                Vector3D p;
                face.ToWorld(u, v, p);
                Add(axes, p);
                Add(axes, p + n * t);
            }
    }
};

}  // namespace

ElemQuantities& ElemQuantities::operator+=(const ElemQuantities& o)
{
    elemVolume += o.elemVolume;
    elemVolumeReduced += o.elemVolumeReduced;
    elemWeight += o.elemWeight;
    elemWeightReduced += o.elemWeightReduced;
    plankVolume += o.plankVolume;
    plankWeight += o.plankWeight;
    boardPanelVolume += o.boardPanelVolume;
    boardPanelWeight += o.boardPanelWeight;
    return *this;
}

void CWoxElem::CalcQuantities(ElemQuantities& q)
{
    const CWoxElemOutline& outline = GetRotatedOutline();
    q = ElemQuantities{};
    double area = 0.0, second = 0.0;
    // Shapes whose GetArea fails are left out of the sum.
    for (const PolyShape& p : outline.polys.items) {
        double a = 0.0;
        if (p.GetArea(a, second))
            area += a;
    }
    const double density = GetDensity();
    // 10 square metres at a thickness of 0.2 m give 2 cubic metres, and at density 0.46 a weight
    // of 920 kg. The reduced volume starts from the same figure and loses the planks' shares
    // below.
    q.elemVolume = area * Params().GetNumX("iThickness");
    q.elemVolumeReduced = q.elemVolume;
    q.elemWeight = q.elemVolume * 1000.0 * density;

    // A temporary plank in the layer's shape, used to clip the real planks. It is owned here and
    // declared before layerBody, so it is destroyed after the body that was given its pointer.
    std::unique_ptr<CWoxPlankHandlerPlank> layerPlank(WXMISC_ElemToPlank(Elem(), 0, nullptr, 0, false));
    if (layerPlank == nullptr)
        throw std::runtime_error("CWoxElem::CalcQuantities/WXMISC_ElemToPlank");
    CWoxPlankBody layerBody;
    layerBody.SetPlank(layerPlank.get());

    if (CWoxElemPlanks* set = Planks()) {
        std::vector<CWoxElemPlankDef*> counted;
        set->CollectPlanks(counted, kPlankLinkNotOwn);
        for (CWoxElemPlankDef* entry : counted) {
            if (entry->plank == nullptr)
                continue;
            CWoxPlankBody body(entry->plank);
            // The volume is taken before ClipToBody changes the body. A plank of 0.03 cubic metres
            // lying half outside the layer adds 0.03 to plankVolume but takes only 0.015 from
            // elemVolumeReduced.
            const double v = QuantBodyVolume(body);
            q.plankVolume += v;
            q.plankWeight += v * 1000.0 * QuantPlankDensity(entry->plank);
            if (body.ClipToBody(layerBody) != 0)
                q.elemVolumeReduced -= QuantBodyVolume(body);
        }
    }
    if (CWoxBoardingJob* job = Boarding())
        for (CWoxBoardPanel* board : job->BoardList().Boards()) {
            double a = 0.0;
            board->Face().GetArea(a, second);
            // Boards are weighed with the layer's density and take nothing from elemVolumeReduced.
            const double v = a * QuantBoardThickness(*board);
            q.boardPanelVolume += v;
            q.boardPanelWeight += v * 1000.0 * density;
        }
    q.elemWeightReduced = q.elemVolumeReduced * 1000.0 * density;
}

// Leaves exactly one table on the stack, also when it returns early for a null layer, so the
// caller can store it straight away.
void PushElemQuantities(lua_State* L, const ElemQuantities& q, CWoxElem* layer)
{
    lua_newtable(L);
    if (layer != nullptr) {
        char typeId[256] = "";
        layer->Params().GetStr("iElemTypeId", typeId, int32_t(sizeof typeId));
        const CWoxElemSettings& s = layer->Settings();
        LuaSetFieldStr(L, "guid", GS::GuidToString(layer->Guid()).c_str(), -3);
        LuaSetFieldStr(L, "elemtypeid", typeId, -3);
        // strnlen stops at the end of the array, so a type text that fills it without a terminator
        // is not read past.
        LuaSetFieldStr(L, "elemtype", std::string(s.layerType, strnlen(s.layerType, sizeof s.layerType)).c_str(), -3);
        LuaSetFieldNum(L, "layertypenum", layer->GetBoardingKind(), -3);
    }
    LuaSetFieldNum(L, "elemvolume", q.elemVolume, -3);
    LuaSetFieldNum(L, "elemvolumereduced", q.elemVolumeReduced, -3);
    LuaSetFieldNum(L, "elemweight", q.elemWeight, -3);
    LuaSetFieldNum(L, "elemweightreduced", q.elemWeightReduced, -3);
    LuaSetFieldNum(L, "plankvolume", q.plankVolume, -3);
    LuaSetFieldNum(L, "plankweight", q.plankWeight, -3);
    LuaSetFieldNum(L, "boardpanelvolume", q.boardPanelVolume, -3);
    LuaSetFieldNum(L, "boardpanelweight", q.boardPanelWeight, -3);
    if (layer == nullptr)
        return;
    CWoxElemPlanks& set = layer->EnsurePlanks();
    if (!set.Entries().empty()) {
        lua_pushstring(L, "tblplanks");
        lua_newtable(L);
        int n = 0;
        // n rises only for entries that are listed, so the Lua keys run 1, 2, 3 without gaps even
        // where an entry is skipped.
        for (const auto& entry : set.Entries()) {
            if ((entry->link.flags & kPlankLinkNotOwn) != 0 || entry->plank == nullptr)
                continue;
            lua_pushnumber(L, ++n);
            lua_newtable(L);
            LuaSetFieldStr(L, "guid", GS::GuidToString(entry->plank->Guid()).c_str(), -3);
            lua_settable(L, -3);
        }
        lua_settable(L, -3);
    }
    CWoxBoardingJob* job = layer->Boarding();
    if (job != nullptr && !job->BoardList().Boards().empty()) {
        lua_pushstring(L, "tblboards");
        lua_newtable(L);
        int n = 0;
        for (CWoxBoardPanel* board : job->BoardList().Boards()) {
            const Box2DData& box = board->Face().Box();
            double profDx = 0.0;
            board->GetParams().GetNum("iPanelProfDX", profDx);
            lua_pushnumber(L, ++n);
            lua_newtable(L);
            LuaSetFieldStr(L, "guid", GS::GuidToString(board->Guid()).c_str(), -3);
            LuaSetFieldStr(L, "id", board->GetElemId().c_str(), -3);
            LuaSetFieldNum(L, "thickness", QuantBoardThickness(*board), -3);
            LuaSetFieldNum(L, "width", box.xMax - box.xMin, -3);
            LuaSetFieldNum(L, "height", box.yMax - box.yMin, -3);
            // Depths up to 0.0005 count as flat, so 0.04 gives 1 and a rounding residue gives 0.
            LuaSetFieldNum(L, "ispanel", profDx > 5e-4 ? 1 : 0, -3);
            lua_settable(L, -3);
        }
        lua_settable(L, -3);
    }
}

int ElemQuantitiesRequest(lua_State* L, int argCount)
{
    if (argCount < 3)
        LuaRaiseError(L, "elem_quantities: missing parameters");
    API_Guid guid = APINULLGuid;
    const char* text = lua_tostring(L, 2);
    // Bad arguments are raised before parent is built, because a Lua error can leave the function
    // by a long jump that runs no destructors.
    if (text == nullptr || !GS::StringToGuid(text, guid) || guid == APINULLGuid)
        LuaRaiseError(L, "Quantities: bad guid");
    // A value that Lua cannot convert to a number reads as 0 and means not linked.
    const bool linked = lua_tonumber(L, 3) != 0.0;
    {
        CWoxElemParent parent;
        parent.Open(guid, linked, nullptr, kElemLoadPlanks | kElemLoadOwnPlanksOnly);
        ElemQuantities total;
        QuantExtent extent;
        CWoxElem* master = parent.GetMasterElem();
        lua_newtable(L);
        lua_pushstring(L, "tblelems");
        lua_newtable(L);
        int n = 0;
        for (const auto& l : parent.Layers()) {
            CWoxElem& layer = *l;
            ElemQuantities q;
            layer.CalcQuantities(q);
            total += q;
            lua_pushnumber(L, ++n);
            PushElemQuantities(L, q, &layer);
            lua_settable(L, -3);
            // Without a master layer there are no common axes, so the quantities are still listed
            // but no extent is gathered.
            if (master == nullptr)
                continue;
            const CWoxElemOutline& axes = master->GetRotatedOutline();
            for (const auto& entry : layer.EnsurePlanks().Entries())
                if ((entry->link.flags & kPlankLinkNotOwn) == 0 && entry->plank != nullptr)
                    extent.AddPlank(axes, entry->plank);
            if (CWoxBoardingJob* job = layer.Boarding())
                for (CWoxBoardPanel* board : job->BoardList().Boards()) {
                    // A board without a link counts as the layer's own; only a link flagged as not
                    // own keeps it out of the extent.
                    const CWoxElemRef* link = QuantBoardLink(layer, board->Guid());
                    if (link == nullptr || (link->flags & kPlankLinkNotOwn) == 0)
                        extent.AddBoard(axes, *board);
                }
        }
        lua_settable(L, -3);
        lua_pushstring(L, "quant");
        PushElemQuantities(L, total, nullptr);
        lua_settable(L, -3);
        // The limits in geo are relative to orig and run along the master layer's axes, while orig
        // itself is in model coordinates.
        if (master != nullptr && extent.any) {
            const Vector3D& o = master->GetRotatedOutline().origin;
            lua_pushstring(L, "geo");
            lua_newtable(L);
            lua_pushstring(L, "orig");
            lua_newtable(L);
            LuaSetFieldNum(L, "x", o.x, -3);
            LuaSetFieldNum(L, "y", o.y, -3);
            LuaSetFieldNum(L, "z", o.z, -3);
            lua_settable(L, -3);
            LuaSetFieldNum(L, "x1", extent.x1, -3);
            LuaSetFieldNum(L, "x2", extent.x2, -3);
            LuaSetFieldNum(L, "y1", extent.y1, -3);
            LuaSetFieldNum(L, "y2", extent.y2, -3);
            LuaSetFieldNum(L, "z1", extent.z1, -3);
            LuaSetFieldNum(L, "z2", extent.z2, -3);
            lua_settable(L, -3);
        }
    }
    return 1;
}
