#include "shell/host/WallHelpers.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ApiAttributes.h"
#include "GSRoot.h"
#include "shell/Messages.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemList.h"

void WallFacePointsAt(const API_Coord& p, API_Coord* first, API_Coord* second, const API_WallType& wall)
{
    double dx = wall.endC.x - wall.begC.x, dy = wall.endC.y - wall.begC.y;
    double len = std::hypot(dx, dy);
    double ux = len < 1e-5 ? 0.0 : dx / len, uy = len < 1e-5 ? 0.0 : dy / len;
    // r: the direction turned clockwise; l = -r.
    double rx = uy, ry = -ux;
    double t = wall.thickness, o = wall.offset;
    double a = wall.flipped ? t - o : o;
    double b = wall.flipped ? o : t - o;
    if (first != nullptr)
        *first = {p.x + b * rx, p.y + b * ry};
    if (second != nullptr)
        *second = {p.x - a * rx, p.y - a * ry};
}

void WallFacePointsAtDist(double distance, API_Coord* first, API_Coord* second, const API_WallType& wall)
{
    double dx = wall.endC.x - wall.begC.x, dy = wall.endC.y - wall.begC.y;
    double len = std::hypot(dx, dy);
    API_Coord p = wall.begC;
    if (len >= 1e-5)
        p = {wall.begC.x + dx / len * distance, wall.begC.y + dy / len * distance};
    WallFacePointsAt(p, first, second, wall);
}

void WallFaceSegment(double d1, double d2, API_Coord* ref1, API_Coord* ref2, API_Coord* other1, API_Coord* other2,
                     const API_WallType& wall)
{
    WallFacePointsAtDist(d1, other1, ref1, wall);
    WallFacePointsAtDist(d2, other2, ref2, wall);
}

int32_t WallOpeningList::LoadFromWall(const API_WallType& wall, int32_t type)
{
    guids_.clear();
    type_ = type;
    API_ElementMemo memo{};
    GSErrCode err = ACAPI_Element_GetMemo(&wall.head.guid, &memo, APIMemoMask_WallWindows | APIMemoMask_WallDoors);
    if (err != NoError && err != APIERR_DELETED) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return 0;
    }
    const API_Guid* list = type == API_WindowID ? memo.wallWindows : memo.wallDoors;
    int32_t n = type == API_WindowID ? memo.nWallWindows : memo.nWallDoors;
    if (list != nullptr)
        guids_.assign(list, list + n);
    ACAPI_DisposeElemMemoHdls(&memo);
    return int32_t(guids_.size());
}

GSErrCode WallOpeningList::GetElem(size_t index, API_Element& elem) const
{
    if (index >= guids_.size())
        return APIERR_BADINDEX;
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = API_ElemTypeID(type_);
    elem.header.guid = guids_[index];
    return ACAPI_Element_Get(&elem);
}

API_Guid WallOpeningList::GetGuid(size_t index) const { return index < guids_.size() ? guids_[index] : APINULLGuid; }

const API_PlaneRoofData& GetPlaneRoofX(const API_Element& roof)
{
    if (roof.roof.roofClass != API_PlaneRoofID)
        ThrowAcadErrorElem(APIERR_GENERAL, roof.header.guid, "Unsupported roof type");
    return roof.roof.planeRoof;
}

GSErrCode DeleteElemUnhidden(const API_Elem_Head& head)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerID;
    layer.header.index = head.layer;
    bool shown = false;
    if (ACAPI_Attribute_Get(&layer) == NoError && (layer.header.flags & APILay_Hidden) != 0) {
        layer.header.flags = int16_t(layer.header.flags & ~APILay_Hidden);
        shown = ACAPI_Attribute_Modify(&layer, nullptr) == NoError;
    }
    GSErrCode err;
    GSHandle h = BMAllocateHandle(GSSize(sizeof(API_Elem_Head)), 0, 0);
    if (h == nullptr) {
        err = APIERR_MEMFULL;
    } else {
        std::memcpy(*h, &head, sizeof head);
        err = ACAPI_Element_Delete(reinterpret_cast<API_Elem_Head**>(h), 1);
        BMKillHandle(&h);
    }
    if (shown) {
        layer.header.flags = int16_t(layer.header.flags | APILay_Hidden);
        ACAPI_Attribute_Modify(&layer, nullptr);
    }
    return err;
}

namespace vx {

void CAcadForceOverSize::ForceOverSizes(API_WallType&, double, double, double)
{
    throw std::runtime_error(
        "vx::CAcadForceOverSize::ForceOverSizes: library-part search and parameter handlers are not available yet");
}

char* CAcadForceOverSize::GetFailedPartsText(std::string& text) const
{
    text.clear();
    for (const auto& name : failed_)
        text += name + "\n";
    return text.data();
}

double CAcadWallRelationHandler::StoryLevelX(int16_t)
{
    throw std::runtime_error("GetStoryTypeX: the host's story information is not available yet");
}

void CAcadWallRelationHandler::AddWall(const API_WallType& wall)
{
    if (!AcceptWall(wall))
        return;
    WallEntry& e = walls_[wall.head.guid];
    e.line.Set({wall.begC.x, wall.begC.y}, {wall.endC.x, wall.endC.y});
    double storyLevel = StoryLevelX(wall.head.floorInd);
    e.bottom = wall.bottomOffset + storyLevel;
    e.top = e.bottom + wall.height;
    e.story = wall.head.floorInd;
}

void CAcadWallRelationHandler::Rebuild()
{
    walls_.clear();
    CAcadFilterElemList list(false);
    list.Fill(API_WallID, 0, APIVarId_Generic);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        if (list.GetElem(i, elem) == NoError)
            AddWall(elem.wall);
    }
    built_ = true;
}

namespace {

constexpr double kTol = 5e-4;

bool Same(const Point2D& a, double x, double y) { return std::fabs(a.x - x) < kTol && std::fabs(a.y - y) < kTol; }
bool Same(const Point2D& a, const Point2D& b) { return Same(a, b.x, b.y); }

// Copies a list into a new handle of the record (an empty list leaves it null).
bool StoreList(const std::vector<API_WallPart>& items, API_WallPart**& handle, int32_t& count)
{
    handle = nullptr;
    count = 0;
    if (items.empty())
        return true;
    GSHandle h = BMAllocateHandle(GSSize(items.size() * sizeof(API_WallPart)), 0, 0);
    if (h == nullptr)
        return false;
    std::memcpy(*h, items.data(), items.size() * sizeof(API_WallPart));
    handle = reinterpret_cast<API_WallPart**>(h);
    count = int32_t(items.size());
    return true;
}

}  // namespace

GSErrCode CAcadWallRelationHandler::GetWallRelations(const API_Guid& guid, API_WallRelation& rel)
{
    std::memset(&rel, 0, sizeof rel);
    if (!built_)
        Rebuild();
    auto it = walls_.find(guid);
    if (it == walls_.end()) {
        Rebuild();
        it = walls_.find(guid);
        if (it == walls_.end())
            return APIERR_BADINDEX;
    }
    const WallEntry& me = it->second;
    std::vector<API_WallPart> lists[5];
    auto add = [&](int list, const API_Guid& other, int32_t flag) { lists[list].push_back({other, flag, 0}); };
    for (const auto& [og, other] : walls_) {
        if (og == guid || other.story != me.story)
            continue;
        if (me.bottom + kTol > other.top || other.bottom > me.top - kTol)
            continue;
        const Line2D& a = me.line;
        const Line2D& b = other.line;
        double x = 0, y = 0;
        if (!a.Intersect(b, x, y)) {
            if (Same(a.P1, b.P1))
                add(0, og, 1);
            else if (Same(a.P1, b.P2))
                add(0, og, 0);
            else if (Same(a.P2, b.P1))
                add(1, og, 1);
            else if (Same(a.P2, b.P2))
                add(1, og, 0);
            continue;
        }
        if (!a.InBox(x, y, kTol) || !b.InBox(x, y, kTol))
            continue;
        bool atOtherStart = Same(b.P1, x, y), atOtherEnd = Same(b.P2, x, y);
        if (Same(a.P1, x, y)) {
            if (atOtherStart || atOtherEnd)
                add(0, og, atOtherStart ? 1 : 0);
            else
                add(2, og, 1);
        } else if (Same(a.P2, x, y)) {
            if (atOtherStart || atOtherEnd)
                add(1, og, atOtherStart ? 1 : 0);
            else
                add(2, og, 0);
        } else if (atOtherStart || atOtherEnd) {
            add(3, og, atOtherStart ? 1 : 0);
        } else {
            add(4, og, 1);
        }
    }
    API_WallPart** API_WallRelation::*handles[5] = {&API_WallRelation::conBeg, &API_WallRelation::conEnd,
                                                    &API_WallRelation::conRef, &API_WallRelation::conOnRef,
                                                    &API_WallRelation::conCross};
    int32_t API_WallRelation::*counts[5] = {&API_WallRelation::nConBeg, &API_WallRelation::nConEnd,
                                            &API_WallRelation::nConRef, &API_WallRelation::nConOnRef,
                                            &API_WallRelation::nConCross};
    for (int k = 0; k < 5; ++k)
        if (!StoreList(lists[k], rel.*handles[k], rel.*counts[k])) {
            ACAPI_DisposeWallRelationHdls(&rel);
            return APIERR_MEMFULL;
        }
    return NoError;
}

void CAcadWallRelationHandler::FilterWallRelations(API_WallRelation& rel)
{
    API_WallPart** API_WallRelation::*handles[5] = {&API_WallRelation::conBeg, &API_WallRelation::conEnd,
                                                    &API_WallRelation::conRef, &API_WallRelation::conOnRef,
                                                    &API_WallRelation::conCross};
    int32_t API_WallRelation::*counts[5] = {&API_WallRelation::nConBeg, &API_WallRelation::nConEnd,
                                            &API_WallRelation::nConRef, &API_WallRelation::nConOnRef,
                                            &API_WallRelation::nConCross};
    for (int k = 0; k < 5; ++k) {
        API_WallPart** h = rel.*handles[k];
        int32_t& n = rel.*counts[k];
        if (h == nullptr) {
            n = 0;
            continue;
        }
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i) {
            bool passes = false;
            if (ACAPI_Element_Filter(&(*h)[i].guid, 2, APIVarId_Generic, &passes) == NoError && passes)
                (*h)[kept++] = (*h)[i];
        }
        n = kept;
    }
}

}  // namespace vx
