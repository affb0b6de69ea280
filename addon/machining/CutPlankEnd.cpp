#include "machining/CutPlankEnd.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UniString.h"
#include "geometry/BottomLine3D.h"
#include "geometry/Line2D.h"
#include "geometry/Vector3D.h"
#include "machining/CutMachinings.h"
#include "machining/JoinTo.h"
#include "machining/McEndings.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"

namespace {

constexpr int32_t kClearEnd = 0x100;
constexpr int32_t kKeepEnd = 0x200;
// Both cut angles within a tenth of a degree of a right angle make a square cut.
constexpr double kSquareTolerance = mc::kPi / 1800.0;
// A plank shorter than this after a cut is gone.
constexpr double kGoneLength = 5e-4;
// The size check: the shortest plank, and the share of its width (height) times this length
// its top (right) side must keep.
constexpr double kMinUsableLength = 0.05;

// The flags the kind adds; kind 5 works as kind 4 from here on.
int32_t KindFlags(int32_t& kind)
{
    switch (kind) {
    case 1:
        return kKeepEnd;
    case 2:
    case 3:
    case 4:
        return kClearEnd;
    case 5:
        kind = 4;
        return 0;
    default:
        return 0;
    }
}

// The area of a long face of the body with the parts beyond the piece's endings taken away.
double TrimmedFaceArea(const CWoxPlankBody& body, CWoxMcList& list, int face)
{
    std::vector<PlaneEq> planes;
    for (size_t i = 0; i < list.Size(); ++i) {
        PlaneEq plane{};
        if (list.At(i).GetEndPlane(body, plane, false) != 0)
            planes.push_back(plane);
    }
    PolyShape trimmed;
    if (!TrimPolygonByPlanes(planes, body.faces[face], trimmed))
        return 0.0;
    double area = 0.0, second = 0.0;
    trimmed.GetArea(area, second);
    return std::fabs(area);
}

// Whether the plank is too small to be of use after a cut: too short, or its top or right
// side left narrower than the usable length.
bool TooSmallToUse(const CWoxPlankBody& body, CWoxMcList& list)
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    if (bl.length < kMinUsableLength)
        return true;
    return TrimmedFaceArea(body, list, 0) < bl.width * kMinUsableLength * 0.5 ||
           TrimmedFaceArea(body, list, 1) < bl.height * kMinUsableLength * 0.5;
}

}  // namespace

bool CutPlankEndByPlane(IWoxPlankHandler* plank, int32_t opId, bool atBegin, double gap, const PlaneEq& plane,
                        int32_t kind, int32_t flags, bool sizeCheck, double* moved)
{
    // 1. The plank's bottom line before the cut: all that the cut and the move read of its
    //    body (the faces are built again below where a step needs them). Where the plank
    //    keeps its plain body, the line is taken from it, without copying its faces.
    CWoxPlankBody body;
    if (const CWoxPlankBody* kept = plank->PlainBody()) {
        body.handler = plank;
        body.bottomLine = kept->bottomLine;
    } else {
        body.SetPlank(plank);
    }
    const CWoxBottomLine3D& bl = body.bottomLine;
    CWoxMcList& list = plank->GetMcList();
    if (moved != nullptr)
        *moved = 0.0;
    // 2.
    flags |= KindFlags(kind);

    // A plane along the plank cuts nothing; it is refused before the end is touched, so that
    // a refused cut leaves the plank's machinings and operations as they were.
    Vector3D centreHit;
    bool meets = false;
    IntersectSectorPlane(centreHit, SectorOf(bl.p0, bl.p1), plane, meets);
    if (!meets)
        return false;

    // 3. The end's old shape goes, or at least the operations nothing refers to any more.
    if ((flags & kClearEnd) != 0)
        list.RemoveEndMachinings(atBegin);
    else
        plank->GetOpContainer().OnEndingsRemoved(atBegin, true);

    // 4. The plane pulled back into the plank by the gap.
    PlaneEq cut = plane;
    const double nx = PlaneNormal(cut).Dot(bl.xDir);
    const double s = std::fabs(nx) < 1e-5 ? 0.0 : (nx > 0.0 ? 1.0 : -1.0);
    cut.d += atBegin ? -s * gap : s * gap;

    // 6. The cut angles; square ones for the kinds that never add an ending.
    double angleW = mc::kPi / 2.0, angleH = mc::kPi / 2.0;
    if (kind != 3 && kind != 4)
        bl.GetEndAngles(PlaneNormal(cut), angleW, angleH, atBegin);

    // 7. Where the centre line and the long edges meet the plane, outward from the end.
    double lo = 0.0, centre = 0.0, hi = 0.0;
    bl.PlaneHitRange(cut, atBegin ? bl.p0 : bl.p1, atBegin ? -1.0 : 1.0, lo, centre, hi);

    // 8. The nominal end moves to the plane's farthest hit (the centre's for kind 3). The
    //    ending is anchored where the plane crosses the bottom centre line, so its depth is
    //    counted from that crossing: the ending then lies in the cut plane and the end fit
    //    below finds nothing to move.
    double offset = -centre;
    if ((flags & kKeepEnd) == 0) {
        const double e = kind == 3 ? centre : hi;
        plank->MoveBegEnd(body, atBegin ? e : 0.0, atBegin ? 0.0 : e);
        if (atBegin)
            list.MoveAll(e, 0.0);
        offset = e - centre;
        if (std::fabs(e) > 1e-4) {
            const int32_t oldTenon = atBegin ? 110 : 210;
            list.RemoveTypeRange(oldTenon, oldTenon);
        }
        const int32_t endSide = atBegin ? 5 : 6;
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).GetSide() == endSide)
                list.At(i).ExtendEnd(e);
        if (moved != nullptr)
            *moved = e;
    }

    // 9. The rest of a slanted cut, or every cut that keeps the end, is an angled ending.
    const bool square =
        std::fabs(angleW - mc::kPi / 2.0) <= kSquareTolerance && std::fabs(angleH - mc::kPi / 2.0) <= kSquareTolerance;
    if (!square || (flags & kKeepEnd) != 0) {
        auto ending = std::make_unique<CWoxMcAngledEnding>(atBegin ? 101 : 201, angleW, angleH, offset, 0.0, 0.0);
        ending->par[15] = opId;
        list.AddMerged(std::move(ending), 3);
    }

    // 10. The plank as the move left it: the body it keeps, built in its place.
    const CWoxPlankBody* now = plank->PlainBody();
    if (now == nullptr) {
        body.SetPlank(plank);
        now = &body;
    }
    if (now->bottomLine.length < kGoneLength) {
        plank->MarkForDelete(false);
    } else {
        list.RemoveCutOffEndMachinings(atBegin, cut);
        list.FitPlankEnd(atBegin);
    }

    // 11.
    if (sizeCheck && plank->DeleteState() == 0) {
        body.SetPlank(plank);
        if (TooSmallToUse(body, list))
            plank->MarkForDelete(false);
    }
    return true;
}

void CutPlankEndForJoinTo(const CWoxPlankBody& body, CWoxJoinToParams& params,
                          const std::vector<CWoxJoinToOpRecord>& ops, IWoxPlankHandler* target, bool atBegin,
                          double gap, const PlaneEq& plane, int32_t kind, int32_t flags)
{
    // 1.
    if (params.joint.noadjust == 0) {
        if (params.joint.deletefirst != 0) {
            const bool first = params.cutEnds.insert({target, atBegin ? 1 : 0}).second;
            // The end was cut once in this run: the later cut only adds its angled ending.
            if (!first && kind == 2)
                kind = 1;
        }
        if (CutPlankEndByPlane(target, 0, atBegin, gap, plane, kind, flags, params.checksize, nullptr))
            ++params.cutCount;
    }
    // 2.
    if (params.domark == 1)
        for (const CWoxJoinToOpRecord& op : ops)
            MarkPlankMeeting(body, params, plane, op.op);
}

namespace {

struct MeetingChords {
    double c1[4] = {0, 0, 0, 0};
    double c2[4] = {0, 0, 0, 0};
    double m[4] = {0, 0, 0, 0};
    double h2 = 0.0;
};

}  // namespace

void MarkPlankMeeting(const CWoxPlankBody& meeting, CWoxJoinToParams& params, const PlaneEq& plane,
                      IWoxPlankHandler* receiver)
{
    // 1.
    const CWoxPlankBody body(receiver);
    int face = -1;
    for (int i = 0; i < 6 && face < 0; ++i)
        if (CompareTo(body.faces[i].plane, plane, 0.001) != 0)
            face = i;
    if (face < 0)
        return;
    const PlanePolygon& poly = body.faces[face];

    // 2. to 6. The pair of the meeting plank's opposite long faces whose traces run most
    //    nearly across the face's first axis.
    MeetingChords best;
    double bestT = 1e100;
    for (const auto& pair : {std::make_pair(1, 3), std::make_pair(0, 2)}) {
        MeetingChords c;
        const int r1 = poly.ChordWithPlane(meeting.faces[pair.first].plane, c.c1[0], c.c1[1], c.c1[2], c.c1[3]);
        const int r2 = poly.ChordWithPlane(meeting.faces[pair.second].plane, c.c2[0], c.c2[1], c.c2[2], c.c2[3]);
        if (r1 == 0 || r2 == 0)
            continue;
        const double dx = c.c1[2] - c.c1[0], dy = c.c1[3] - c.c1[1];
        const double len = std::hypot(dx, dy);
        const double t = len < 1e-5 ? 0.0 : std::fabs(dx) / len;
        if (t > bestT)
            continue;
        // 4. Half way from C1 towards C2, along C1's right-hand normal.
        Line2D l1;
        l1.SetXY(c.c1[0], c.c1[1], c.c1[2], c.c1[3]);
        c.h2 = len < 1e-5 ? 0.0 : l1.Project({c.c2[0], c.c2[1]}, false, nullptr) / 2.0;
        const double nx = len < 1e-5 ? 0.0 : dy / len, ny = len < 1e-5 ? 0.0 : -dx / len;
        c.m[0] = c.c1[0] + nx * c.h2;
        c.m[1] = c.c1[1] + ny * c.h2;
        c.m[2] = c.c1[2] + nx * c.h2;
        c.m[3] = c.c1[3] + ny * c.h2;
        // 5.
        if (params.marklines != 0) {
            std::vector<Segment2D> pieces;
            poly.ClipSegment({c.m[0], c.m[1]}, {c.m[2], c.m[3]}, pieces, true, true, true, 1e-4);
            if (pieces.empty())
                continue;
            c.m[0] = pieces.front().x1;
            c.m[1] = pieces.front().y1;
            c.m[2] = pieces.front().x2;
            c.m[3] = pieces.front().y2;
        } else if (r1 != 2 && r2 != 2) {
            continue;
        }
        // 6.
        best = c;
        bestT = t;
    }
    // 7.
    if (bestT > 10.0)
        return;

    // 8. and 9.
    std::string text;
    ExpandMarkingText(meeting, params.marktext, text);
    const GS::UniString uniText = GS::UniString::FromCP1252(text);
    CWoxMcList& list = receiver->GetMcList();
    auto add = [&](const double* line, const GS::UniString& markText, double par9) {
        auto mark = std::make_unique<CWoxMcMarking>(markText, line[0], line[1], line[2], line[3],
                                                    params.markposx + 1.0, params.markposy + 1.0,
                                                    params.markfontsize, face + 1, par9);
        const int32_t flags = McValueToInt(mark->par[10]);
        mark->par[10] = params.markdir ? (flags | 2) : (flags & ~2);
        list.AddMerged(std::move(mark), 3);
    };
    if (params.marklines != 0) {
        add(best.m, uniText, 0.0);
    } else {
        const double* first = best.c1;
        const double* second = best.c2;
        if (best.c2[0] + best.c2[2] < best.c1[0] + best.c1[2])
            std::swap(first, second);
        const GS::UniString empty;
        if (params.markposx == 1) {
            add(first, uniText, best.h2);
            add(second, empty, 0.0);
        } else if (params.markposx == 2) {
            add(first, empty, 0.0);
            add(second, uniText, 0.0);
        } else {
            add(first, uniText, 0.0);
            add(second, empty, 0.0);
        }
    }
    // 10.
    ++params.markCount;
}
