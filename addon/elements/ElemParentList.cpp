/*
 * Opens element parents into an owning list, changes settings and geometry across the layers of
 * one parent, unlinks planks from layers, and writes edited flat fills back as layer outlines or
 * board polygons. The parents of a list share one set of opened GUIDs, which is handed to each
 * opening. The setters for tilt, host layer and default layer name edit records in memory and
 * leave saving to the caller, while the fill write-back saves each parent it opens. A fill travels
 * from plan coordinates into the collection's plane and from there into the target's plane, so the
 * collection must still hold the plane and offsets the fills were drawn with.
 */
#include "elements/ElemParentList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <strings.h>

#include "ApiAttributes.h"
#include "ApiInput.h"
#include "UniString.h"
#include "boards/BoardPanel.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LayerStates.h"

namespace {

// The string of the main list that reports how many elements a command worked on.
constexpr int32_t kWorkedOnText = 72;

// Restores the database current before it, also when opening throws.
struct ParentListPlanScope {
    API_DatabaseInfo saved{};
    ParentListPlanScope() { SaveDatabase(saved, true); }
    ~ParentListPlanScope() { RestoreDatabaseAndClear(saved); }
};

// A null parent gets an empty id and therefore sorts before every parent with a non-empty one.
std::string MasterIdOf(CWoxElemParent* parent) { return parent != nullptr ? parent->GetMasterElemId() : std::string(); }

// Each id is fetched once and sorted together with its old index, so comparisons don't ask the
// parents again. The elements are then moved into the new order, which serves owning and plain
// pointers alike. Ids compare as text: "B2", "a1", "b2" become "a1", "B2", "b2", and "10" comes
// before "9".
template <typename Vec, typename Get>
void SortParentsById(Vec& parents, Get get)
{
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(parents.size());
    for (size_t i = 0; i < parents.size(); ++i)
        keys.emplace_back(MasterIdOf(get(parents[i])), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    Vec sorted;
    sorted.reserve(parents.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(parents[k.second]));
    parents = std::move(sorted);
}

// Owns the handles the host allocates for a memo and frees them on every way out of the scope,
// including a skipped record or a thrown error.
struct FillMemoHolder {
    API_ElementMemo memo{};
    ~FillMemoHolder() { ACAPI_DisposeElemMemoHdls(&memo); }
};

}  // namespace

// --- the parent list

CWoxElemParentList::~CWoxElemParentList() { Clear(); }

void CWoxElemParentList::Clear()
{
    // The opened GUIDs go together with the parents, otherwise the same elements would still count
    // as opened and could not be added again. The callers' own GUID set and counter are left as
    // they are.
    parents_.clear();
    opened_.clear();
}

bool CWoxElemParentList::AddParent(const API_Guid& guid, bool withLinked, int32_t plankMode, bool plankOption)
{
    auto parent = std::make_unique<CWoxElemParent>();
    {
        // The scope ends before the planks are loaded, so the previous database is current again
        // by then, and also after a failed opening.
        ParentListPlanScope plan;
        if (!parent->Open(guid, withLinked, &opened_, 0))
            return false;
    }
    // Any mode other than 0 loads planks; only mode 2 passes true for the second argument.
    if (plankMode != 0)
        parent->LoadPlanks(plankOption, plankMode == 2);
    // The parent joins the list only after opening and plank loading have succeeded, so the list
    // holds no half-opened parent.
    parents_.push_back(std::move(parent));
    return true;
}

size_t CWoxElemParentList::CountLayers() const
{
    size_t n = 0;
    for (const auto& p : parents_)
        n += p->Layers().size();
    return n;
}

void SortParentsByMasterId(std::vector<std::unique_ptr<CWoxElemParent>>& parents)
{
    SortParentsById(parents, [](const std::unique_ptr<CWoxElemParent>& p) { return p.get(); });
}

void SortParentsByMasterId(std::vector<CWoxElemParent*>& parents)
{
    SortParentsById(parents, [](CWoxElemParent* p) { return p; });
}

// --- the setters of a parent

void CWoxElemParent::SetHostLayer(int16_t layer)
{
    for (auto& l : layers_) {
        l->Elem().header.layer = layer;
        // In a host element mask, set bits mark a field as one to change. Without them a change
        // call would ignore the new layer.
        std::memset(&l->Mask().header.layer, 0xFF, sizeof l->Mask().header.layer);
    }
}

// The angle is in radians, measured from the horizontal about the layer's own X axis, which stays
// fixed. With X = (1, 0, 0), angle 0 gives Y = (0, 1, 0) and normal (0, 0, -1); a quarter turn
// gives Y = (0, 0, 1) and normal (0, 1, 0).
void CWoxElemParent::SetTilt(double angle)
{
    for (auto& l : layers_) {
        CWoxElemOutline& o = l->Outline();
        // The Y axis turned about X to the elevation: within the plane across X, the
        // horizontal direction (left of X seen from above) and the vertical.
        Vector3D x = o.xAxis;
        Vector3D up{0.0, 0.0, 1.0};
        // Takes the part along X out of the vertical, so that what remains is perpendicular to X
        // even when X itself slopes. This relies on X having unit length.
        up = up - x * up.Dot(x);
        const double upLength = up.Length();
        if (upLength < 1e-9)
            continue;  // an X axis standing upright has no elevation to set
        up = up * (1.0 / upLength);
        const Vector3D across = up.Cross(x);  // horizontal, left of X
        o.yAxis = across * std::cos(angle) + up * std::sin(angle);
        // The normal is Y cross X, not X cross Y; swapping the operands would turn the layer's
        // thickness to the other side.
        Vector3D n = o.yAxis.Cross(x);
        n = n * (1.0 / n.Length());
        o.normal = n;
        o.plane = MakePlane(o.origin, n);
        // The placement keeps its width and height but is set again after the axes and plane have
        // changed, so this must stay below them.
        o.SetPlacement(o.placement.width, o.placement.height);
        l->ClearRotatedOutline();
    }
}

void CWoxElemParent::SetUseGrid(bool use)
{
    for (auto& l : layers_)
        l->Settings().useGrid = use ? 1 : 0;
}

bool CWoxElemParent::SetDefaultLayerName(const char* utf8Name)
{
    API_Attribute layer;
    if (utf8Name == nullptr || !FindLayerByUniName(utf8Name, &layer))
        return false;
    // A name longer than the record's field would be kept cut, naming no layer: the default
    // layer would silently become layer 1. Such a name changes nothing.
    char stored[sizeof(CWoxElemSettings::plankLayer)];
    if (std::strlen(utf8Name) >= sizeof stored)
        return false;
    // The name goes through the same conversion as the stored ones, so the comparison below sees
    // both in the same form.
    CWoxElemSettings::SetText(stored, utf8Name, true);
    bool changed = false;
    for (auto& l : layers_) {
        CWoxElemSettings& s = l->Settings();
        if (strcasecmp(s.plankLayer, stored) == 0)
            continue;
        CWoxElemSettings::SetText(s.plankLayer, stored, true);
        changed = true;
    }
    // False covers an unknown name, one that is too long, and the case where every layer already
    // had it.
    return changed;
}

bool CWoxElemParent::SetManualPlankIds(bool manual)
{
    bool written = false;
    const double value = manual ? 1.0 : 0.0;
    for (auto& l : layers_) {
        double stored = 0.0;
        // A layer without the parameter gets it written even when the value is 0, so afterwards
        // each layer states its mode explicitly.
        if (l->Params().GetNum("iManualPlankId", stored) && std::fabs(stored - value) < 1e-5)
            continue;
        l->Params().SetNum("iManualPlankId", value);
        written = true;
    }
    return written;
}

bool CWoxElemParent::SetBottomLevel(double height) { return SetLevel(true, height); }

bool CWoxElemParent::SetTopLevel(double height) { return SetLevel(false, height); }

bool CWoxElemParent::UnlinkPiece(IWoxPlankHandler& piece)
{
    bool any = false;
    // The loop doesn't stop at the first hit, because several layers may link the same piece.
    for (auto& l : layers_)
        if (UnlinkPlankFromLayer(*l, piece))
            any = true;
    return any;
}

void CWoxElemParent::SelectInHost(int32_t options)
{
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, options);
    for (auto& l : layers_)
        select.AddElemByGuid(l->Guid());
    select.Run();
}

// Measures the extent of all layers along the first layer's normal, from the origin face and the
// far face of each. Layers starting at 0 and 12 with thicknesses 12 and 100 give distances 0, 12,
// 12 and 112, so the result is 112. Gaps between layers count, and overlaps are not counted twice.
double CWoxElemParent::GetTotalThickness()
{
    if (layers_.empty())
        return 0.0;
    const PlaneEq plane = layers_.front()->Outline().plane;
    double lo = 0.0, hi = 0.0;
    bool first = true;
    for (auto& l : layers_) {
        double t = 0.0;
        l->Params().GetNum("iThickness", t);
        const CWoxElemOutline& o = l->Outline();
        for (const Vector3D& p : {o.origin, o.origin + o.normal * t}) {
            const double d = PlaneDist(plane, p);
            if (first)
                lo = hi = d, first = false;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    return hi - lo;
}

// --- the rest

int16_t GetDefaultLayerIndex(const CWoxElemSettings& record, char* name, size_t size)
{
    // The extra byte guarantees a terminator even when the name fills the whole field.
    char utf8[sizeof record.plankLayer + 1];
    std::memcpy(utf8, record.plankLayer, sizeof record.plankLayer);
    utf8[sizeof record.plankLayer] = 0;
    if (name != nullptr && size > 0)
        std::snprintf(name, size, "%s", GS::UniString::FromUTF8(utf8).ToCP1252().c_str());
    API_Attribute layer;
    // The name has already been copied out here, so a caller can still show it when no host layer
    // matches and the result is 1.
    if (utf8[0] == 0 || !FindLayerByUniName(utf8, &layer))
        return 1;
    return layer.header.index;
}

bool UseFloorPlanAxes(CWoxFlatFillCollection& fills)
{
    if (!fills.floorPlanAxes)
        return false;
    const PlaneEq& pl = fills.plane.plane;
    if (std::fabs(pl.c) < 0.001)
        return false;
    if (GetCurrentWindowType() != APIWind_FloorPlanID)
        return false;
    // The point of the plane on the vertical through the project origin.
    Vector3D p{0.0, 0.0, 0.0};
    // Solves a*x + b*y + c*z + d = 0 at x = y = 0. With c = 0.5 and d = -2 the point lies at z =
    // 4. The check on c above keeps the divisor away from zero.
    p.z = -pl.d / pl.c;
    if (!std::isfinite(p.z))
        p.z = 0.0;
    fills.plane.SetAxes(pl, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, p);
    return true;
}

void DrawFillFeedback(const CWoxFlatFillCollection& fills, double dx, double dy)
{
    std::vector<Segment2D> edges;
    for (const CWoxFlatFillRecord& r : fills.records) {
        r.polygon.GetEdgeSegments(edges, true, true);
        for (const Segment2D& e : edges) {
            API_RubberLineType line{};
            // The offset is applied only to the drawn line; the records keep their coordinates.
            line.c1 = {e.x1 + dx, e.y1 + dy, 0.0};
            line.c2 = {e.x2 + dx, e.y2 + dy, 0.0};
            ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
        }
    }
}

bool UnlinkPlankFromLayer(CWoxElem& layer, IWoxPlankHandler& plank)
{
    // 1.
    CWoxElemRefSet& layerRefs = layer.Refs().Refs();
    const CWoxElemRef* found = layerRefs.FindByTarget(plank.Guid());
    if (found == nullptr || plank.Guid() == APINULLGuid)
        return false;
    // Copied because the link is needed again after the reference sets have been edited, when a
    // pointer into the set could no longer be relied on.
    const CWoxElemRef link = *found;
    // 2. The pieces that follow the plank in this layer's drawings.
    CWoxElemRefSet& plankRefs = plank.GetElemRefs();
    std::set<CWoxElemRef, CWoxElemRef::Less> visited;
    const API_Guid layerGuid = layer.Guid();
    EditElemRefsRecursive(plankRefs, link, true, visited, &layerGuid, nullptr);
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    for (const CWoxElemRef& r : visited) {
        if (r.guid == plank.Guid())
            continue;
        CWoxElemBase* open = env != nullptr ? env->GetRootContainer().Find(r.guid) : nullptr;
        // A piece that is open in the root container is only flagged; one that is not open goes on
        // the delete list instead. Without an operation environment neither happens, and just the
        // plank's reference is removed.
        if (open != nullptr)
            open->Flags() |= kElemFlagScopeMarks;
        plankRefs.RemoveByGuid(r.guid);
        if (open == nullptr && env != nullptr)
            env->GetRoot()->DeleteList().AddFromGuidVector({r.guid});
    }
    // 3.
    visited.insert(link);
    for (const CWoxElemRef& r : visited)
        layerRefs.Remove(r);
    // 4.
    plank.Elem().header.groupGuid = APINULLGuid;
    std::memset(&plank.GetElemMask()->header.groupGuid, 0xFF, sizeof plank.Elem().header.groupGuid);
    // The plank's reference to this layer goes only if it is of the layer kind; a reference of
    // another kind stays.
    if (const CWoxElemRef* back = plankRefs.FindByTarget(layerGuid))
        if (back->kind == kRefElemLayer)
            plankRefs.Remove(*back);
    // 5.
    plank.Flags() |= kElemFlagScopeMarks;
    return true;
}

void ApplyFillsToElements(CWoxFlatFillCollection& fills, const std::vector<API_Guid>& selected, std::string& text)
{
    // Only fills stand for records: any other element's plan polygon would replace a layer's
    // outline.
    std::vector<API_Element> candidates;
    for (const API_Guid& g : selected) {
        if (g == APINULLGuid)
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) != NoError || e.header.typeID != API_HatchID)
            continue;
        candidates.push_back(e);
    }
    // With one record and one selected element, the fill is taken even if its GUID differs from
    // the recorded one. It must still be a fill, since candidates hold nothing else.
    const bool pairAnyway = fills.records.size() == 1 && selected.size() == 1;
    int32_t applied = 0;
    for (const CWoxFlatFillRecord& r : fills.records) {
        // 1.
        const API_Element* match = nullptr;
        for (const API_Element& e : candidates)
            if (e.header.guid == r.fillGuid || pairAnyway) {
                // The pointer stays valid because the candidate list no longer grows after the
                // loop above.
                match = &e;
                break;
            }
        if (match == nullptr)
            continue;
        // 2.
        PolyShape polygon;
        FillMemoHolder memo;
        if (ACAPI_Element_GetMemo(&match->header.guid, &memo.memo, APIMemoMask_Polygon) != NoError ||
            !polygon.SetFromElement(*match, false, true, &memo.memo))
            ThrowAcadErrorElem(APIERR_GENERAL, match->header.guid, "ApplyFillsToElements: the fill has no polygon");
        // Takes the fill back from where it was displayed to the coordinates of the collection's
        // plane: with offsetX = 5, a corner at x = 7 becomes x = 2.
        polygon.Move(-fills.offsetX, -fills.offsetY);
        if (!polygon.Finish())
            ThrowAcadErrorElem(APIERR_GENERAL, match->header.guid, "ApplyFillsToElements: bad fill polygon");
        PlanePolygon source(fills.plane);
        source.Copy(polygon);
        if (r.kind == 0) {
            // 3.
            CWoxElemParent parent;
            // Opened without linked layers, so the outline goes to the layer the record names and
            // not to its neighbours. A source that can't be opened is skipped and not counted.
            if (!parent.Open(r.sourceGuid, false, nullptr, 0))
                continue;
            for (auto& layer : parent.Layers()) {
                CWoxElemOutline& o = layer->Outline();
                PlanePolygon target;
                target.SetAxes(o.plane, o.xAxis, o.yAxis, o.origin);
                PolyShape mapped;
                if (!MapPolygonToPlane(target, source, mapped, false, true, nullptr, false))
                    ThrowAcadErrorElem(APIERR_GENERAL, layer->Guid(), "ApplyFillsToElements: the fill does not map");
                o.SetSinglePoly(mapped);
                layer->ClearRotatedOutline();
            }
            // Saved here because the parent is local and its layers are gone once this record is
            // done.
            parent.SaveAll();
            parent.Clear();
        } else {
            // 4.
            CWoxElemBase* handler = WoxSettings().GetContainerX().FindOrCreate(r.sourceGuid, kElemKindBoard);
            auto* board = dynamic_cast<CWoxBoardPanel*>(handler);
            if (board == nullptr)
                continue;
            PolyShape mapped;
            if (!MapPolygonToBoard(*board, source, mapped))
                ThrowAcadErrorElem(APIERR_GENERAL, r.sourceGuid, "ApplyFillsToElements: the fill does not map");
            board->SetPolygon(mapped);
        }
        // 5.
        ++applied;
    }
    char format[256];
    LoadIndString(format, sizeof format, CurrentLangResBase(), kWorkedOnText);
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, format, int(applied));
    text = buffer;
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        env->Close();
}
