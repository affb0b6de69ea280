/*
 * Computes wall face points, reads and deletes elements through the host, sets opening oversizes
 * and works out which walls meet. CAcadForceOverSize walks a wall's openings through
 * WallOpeningList and collects the names of library parts that fit no known parameter set.
 * CAcadWallRelationHandler keeps a map of walls, which Rebuild fills through AddWall and
 * GetWallRelations searches; FilterWallRelations can then thin the resulting lists in place. The
 * map is a snapshot: a wall changed later keeps its old line and levels there until Rebuild or
 * AddWall runs again.
 */
#include "shell/host/WallHelpers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "ApiAttributes.h"
#include "ApiLibPart.h"
#include "GSRoot.h"
#include "shell/Messages.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/Stories.h"

void WallFacePointsAt(const API_Coord& p, API_Coord* first, API_Coord* second, const API_WallType& wall)
{
    double dx = wall.endC.x - wall.begC.x, dy = wall.endC.y - wall.begC.y;
    double len = std::hypot(dx, dy);
    // A wall shorter than 1e-5 has no usable direction; the zero vector then puts both face points
    // on p itself.
    double ux = len < 1e-5 ? 0.0 : dx / len, uy = len < 1e-5 ? 0.0 : dy / len;
    // r: the direction turned clockwise; l = -r.
    double rx = uy, ry = -ux;
    double t = wall.thickness, o = wall.offset;
    // a and b are the distances from the reference line to the two faces, and flipping swaps them.
    // For a wall from (0,0) to (10,0) with thickness 0.3 and offset 0.1, r is (0,-1), a is 0.1 and
    // b is 0.2, so at p = (5,0) the first point is (5,-0.2) and the second (5,0.1). Flipped, they
    // are (5,-0.1) and (5,0.2).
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
    // The distance runs from begC and is not clamped: a negative one, or one beyond the length,
    // gives a point on the extended line. A wall too short to have a direction uses begC for every
    // distance.
    if (len >= 1e-5)
        p = {wall.begC.x + dx / len * distance, wall.begC.y + dy / len * distance};
    WallFacePointsAt(p, first, second, wall);
}

void WallFaceSegment(double d1, double d2, API_Coord* ref1, API_Coord* ref2, API_Coord* other1, API_Coord* other2,
                     const API_WallType& wall)
{
    // The outputs go in crosswise, because WallFacePointsAtDist gives the face opposite the offset
    // first, and that is the one other1 and other2 receive.
    WallFacePointsAtDist(d1, other1, ref1, wall);
    WallFacePointsAtDist(d2, other2, ref2, wall);
}

int32_t WallOpeningList::LoadFromWall(const API_WallType& wall, int32_t type)
{
    // Cleared before the read, so a failed load leaves an empty list rather than the previous
    // wall's openings.
    guids_.clear();
    type_ = type;
    API_ElementMemo memo{};
    GSErrCode err = ACAPI_Element_GetMemo(&wall.head.guid, &memo, APIMemoMask_WallWindows | APIMemoMask_WallDoors);
    // APIERR_DELETED does not end the load; whatever the memo holds is still taken.
    if (err != NoError && err != APIERR_DELETED) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return 0;
    }
    // Every type other than API_WindowID selects the doors, while GetElem later asks the host with
    // the type exactly as given.
    const API_Guid* list = type == API_WindowID ? memo.wallWindows : memo.wallDoors;
    int32_t n = type == API_WindowID ? memo.nWallWindows : memo.nWallDoors;
    if (list != nullptr)
        guids_.assign(list, list + n);
    // The guids had to be copied out first, since the memo's arrays are released here.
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

// The reference points into roof, so it is valid only as long as the caller's element is.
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
    // Becomes true only when the layer was hidden and the change succeeded, so a layer that was
    // visible from the start is not hidden at the end.
    bool shown = false;
    if (ACAPI_Attribute_Get(&layer) == NoError && (layer.header.flags & APILay_Hidden) != 0) {
        layer.header.flags = int16_t(layer.header.flags & ~APILay_Hidden);
        shown = ACAPI_Attribute_Modify(&layer, nullptr) == NoError;
    }
    GSErrCode err;
    // The delete call takes a handle to an array of heads, here with a single entry; it is freed
    // below whether or not the deletion succeeds.
    GSHandle h = BMAllocateHandle(GSSize(sizeof(API_Elem_Head)), 0, 0);
    if (h == nullptr) {
        err = APIERR_MEMFULL;
    } else {
        std::memcpy(*h, &head, sizeof head);
        err = ACAPI_Element_Delete(reinterpret_cast<API_Elem_Head**>(h), 1);
        BMKillHandle(&h);
    }
    // Reached after a failed deletion too, because err is kept instead of being returned early;
    // otherwise the layer would stay visible.
    if (shown) {
        layer.header.flags = int16_t(layer.header.flags | APILay_Hidden);
        ACAPI_Attribute_Modify(&layer, nullptr);
    }
    return err;
}

namespace vx {

namespace {

// Wall-end windows and the host's own empty opening parts get no oversizes.
constexpr int32_t kVarWallEnd = WoxFourCC("WAEN");
constexpr const char* kEmptyDoorUnID = "{F6FAB810-3A56-4C74-8EB8-B58738A9EE9B}-{00000000-0000-0000-0000-000000000000}";
constexpr const char* kEmptyWindowUnID = "{05A15B9B-AA9A-4D38-AE53-95C335CFA1BB}-{00000000-0000-0000-0000-000000000000}";

// Reads the element again by its own header and overwrites wall only on success, so after an error
// the caller still has the previous data.
GSErrCode ReadWall(API_WallType& wall)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header = wall.head;
    GSErrCode err = ACAPI_Element_Get(&e);
    if (err == NoError)
        wall = e.wall;
    return err;
}

}  // namespace

void CAcadForceOverSize::ForceOverSizes(API_WallType& wall, double upper, double lower, double side)
{
    int32_t emptyDoor = 0, emptyWindow = 0;
    FindLibPart(kEmptyDoorUnID, &emptyDoor, nullptr, APILib_DoorID);
    FindLibPart(kEmptyWindowUnID, &emptyWindow, nullptr, APILib_WindowID);
    for (API_ElemTypeID kind : {API_WindowID, API_DoorID}) {
        // Read again for each kind, so the door pass works with the wall as the window pass left
        // it.
        ReadWall(wall);
        WallOpeningList openings;
        openings.LoadFromWall(wall, kind);
        for (size_t i = 0; i < openings.Count(); ++i) {
            API_Element opening;
            if (openings.GetElem(i, opening) != NoError)
                continue;
            const int32_t libInd = ElemLibPartIndex(opening);
            if (kind == API_WindowID && (opening.header.variationID == kVarWallEnd || libInd == emptyWindow))
                continue;
            if (kind == API_DoorID && libInd == emptyDoor)
                continue;
            if (SkipOpening(opening))
                continue;
            // A fresh handler for each opening: one that SetOverSizes left open goes out of scope
            // before the next opening is opened.
            CParamHandlerDiscard handler;
            if (handler.OpenElem(opening, true))
                SetOverSizes(opening, handler, upper, lower, side, true);
        }
    }
    ReadWall(wall);
}

bool CAcadForceOverSize::SetOverSizes(const API_Element& opening, CParamHandler& handler, double upper, double lower,
                                      double side, bool close)
{
    const API_ElemTypeID type = opening.header.typeID;
    if (type != API_WindowID && type != API_DoorID)
        return true;
    bool set = false;
    // Three naming schemes are tried in turn and the first that fits wins: the short names, then
    // gs_, then ac_. Only the short names come with the extra "ovr" parameter.
    if (handler.SetOversizeParams("xl", "xr", "yu", "yl", upper, lower, side)) {
        handler.SetNumRaw("ovr", 1.0);  // only when it is a simple number
        set = true;
    } else {
        set = handler.SetOversizeParams("gs_left_oversize", "gs_right_oversize", "gs_upper_oversize",
                                        "gs_lower_oversize", upper, lower, side) ||
              handler.SetOversizeParams("ac_left_oversize", "ac_right_oversize", "ac_upper_oversize",
                                        "ac_lower_oversize", upper, lower, side);
    }
    if (!set) {
        API_LibPart part{};
        part.typeID = type == API_WindowID ? APILib_WindowID : APILib_DoorID;
        part.index = ElemLibPartIndex(opening);
        std::string name = "???";
        if (ACAPI_LibPart_Get(&part) == NoError) {
            char16_t uname[129] = {};
            std::memcpy(uname, part.docu_UName, sizeof part.docu_UName);
            name = U16ToAnsi(uname);
        }
        failed_.insert(name);
        return false;
    }
    // With close false the changes stay pending in the handler, and closing it is left to the
    // caller.
    if (close && !handler.Close())
        ThrowAcadErrorElem(handler.GetErrCode(), opening.header.guid);
    return true;
}

// Names come in sorted order, each followed by a line break; without failures the text is empty.
// The returned pointer belongs to text and is valid only until text changes or is destroyed.
char* CAcadForceOverSize::GetFailedPartsText(std::string& text) const
{
    text.clear();
    for (const auto& name : failed_)
        text += name + "\n";
    return text.data();
}

namespace {

// The story information read from the host at once, freed on every exit.
struct StoryInfoRead {
    API_StoryInfo info{};
    // The result is not checked here: if info.data is still null afterwards, GetStoryTypeX tries
    // the read again and throws when it finds no story.
    StoryInfoRead() { ACAPI_Environment(APIEnv_GetStorySettingsID, &info, nullptr, nullptr); }
    ~StoryInfoRead() { DisposeStoryInfo(info); }
    StoryInfoRead(const StoryInfoRead&) = delete;
    StoryInfoRead& operator=(const StoryInfoRead&) = delete;
};

}  // namespace

void CAcadWallRelationHandler::AddWall(const API_WallType& wall, API_StoryInfo* stories)
{
    // AcceptWall gets the caller's pointer, which may be null; a rejected wall costs no read of
    // the stories.
    if (!AcceptWall(wall, stories))
        return;
    std::unique_ptr<StoryInfoRead> own;
    if (stories == nullptr) {
        own = std::make_unique<StoryInfoRead>();
        stories = &own->info;
    }
    // A wall entered a second time replaces its earlier entry.
    WallEntry& e = walls_[wall.head.guid];
    e.line.Set({wall.begC.x, wall.begC.y}, {wall.endC.x, wall.endC.y});
    // Levels are absolute, so walls can be compared directly. A story at 3.0 with a bottomOffset
    // of -0.2 and a height of 2.8 gives a bottom of 2.8 and a top of 5.6.
    e.bottom = wall.bottomOffset + GetStoryTypeX(*stories, wall.head.floorInd).level;
    e.top = e.bottom + wall.height;
    e.story = wall.head.floorInd;
}

void CAcadWallRelationHandler::Rebuild()
{
    walls_.clear();
    // One read of the stories serves every wall of the project.
    StoryInfoRead stories;
    CAcadFilterElemList list(false);
    list.Fill(API_WallID, 0, APIVarId_Generic);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        if (list.GetElem(i, elem) == NoError)
            AddWall(elem.wall, &stories.info);
    }
    // Set last, so when AddWall throws during the first build, the next query starts over instead
    // of using a partial map.
    built_ = true;
}

namespace {

// One tolerance serves both plan coordinates and levels. Same checks x and y separately, so points
// match within a square, not a circle.
constexpr double kTol = 5e-4;

bool Same(const Point2D& a, double x, double y) { return std::fabs(a.x - x) < kTol && std::fabs(a.y - y) < kTol; }
bool Same(const Point2D& a, const Point2D& b) { return Same(a, b.x, b.y); }

// Copies a list into a new handle of the record (an empty list leaves it null).
bool StoreList(const std::vector<API_WallPart>& items, API_WallPart**& handle, int32_t& count)
{
    // Null and 0 are set first, so after a failed allocation the record still holds a consistent
    // empty list.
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
    // A wall missing from the map may be newer than it, so one rebuild is tried before the guid is
    // reported as unknown.
    if (it == walls_.end()) {
        Rebuild();
        it = walls_.find(guid);
        if (it == walls_.end())
            return APIERR_BADINDEX;
    }
    const WallEntry& me = it->second;
    // The index order must match the handles and counts tables below: 0 is conBeg, 1 conEnd, 2
    // conRef, 3 conOnRef and 4 conCross.
    std::vector<API_WallPart> lists[5];
    auto add = [&](int list, const API_Guid& other, int32_t flag) { lists[list].push_back({other, flag, 0}); };
    for (const auto& [og, other] : walls_) {
        if (og == guid || other.story != me.story)
            continue;
        // The walls must overlap in height by more than the tolerance. If the other's top and this
        // wall's bottom are both 3.0, then 3.0005 > 3.0 and the pair is skipped, so stacked walls
        // are not related.
        if (me.bottom + kTol > other.top || other.bottom > me.top - kTol)
            continue;
        const Line2D& a = me.line;
        const Line2D& b = other.line;
        double x = 0, y = 0;
        // Without an intersection point only shared end points can link the walls. The flag is 1
        // when the other wall meets with its start and 0 when it meets with its end.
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
        // The point must lie on both walls, not merely on the extension of one of them.
        if (!a.InBox(x, y, kTol) || !b.InBox(x, y, kTol))
            continue;
        bool atOtherStart = Same(b.P1, x, y), atOtherEnd = Same(b.P2, x, y);
        // Where this wall's end meets the other between its ends, the flag names this wall's end
        // instead. Take a from (0,0) to (5,0) and b from (0,-2) to (0,2): they meet at a's start
        // and at neither end of b, so b enters list 2 with flag 1. Asked for b, the same pair puts
        // a into list 3 with flag 1, for a's start.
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
    // Member pointers let one loop fill the five handle and count pairs of the record.
    API_WallPart** API_WallRelation::*handles[5] = {&API_WallRelation::conBeg, &API_WallRelation::conEnd,
                                                    &API_WallRelation::conRef, &API_WallRelation::conOnRef,
                                                    &API_WallRelation::conCross};
    int32_t API_WallRelation::*counts[5] = {&API_WallRelation::nConBeg, &API_WallRelation::nConEnd,
                                            &API_WallRelation::nConRef, &API_WallRelation::nConOnRef,
                                            &API_WallRelation::nConCross};
    for (int k = 0; k < 5; ++k)
        if (!StoreList(lists[k], rel.*handles[k], rel.*counts[k])) {
            // Releases the lists already stored; the members not reached yet are still null from
            // the memset at the top.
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
            // Brings the count in line with a missing list, so callers can loop up to it.
            n = 0;
            continue;
        }
        // Compacts in place: kept never runs ahead of i, so no unread part is overwritten. If
        // parts 1 and 3 of five fail, parts 0, 2 and 4 end up at 0, 1 and 2 and n becomes 3. The
        // handle keeps its size; only the count shrinks.
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i) {
            bool passes = false;
            // A part whose filter call fails is dropped like one that does not pass.
            if (ACAPI_Element_Filter(&(*h)[i].guid, 2, APIVarId_Generic, &passes) == NoError && passes)
                (*h)[kept++] = (*h)[i];
        }
        n = kept;
    }
}

}  // namespace vx
