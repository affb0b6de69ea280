#include "machining/CutPlankEnd.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/McEndings.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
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
    // 1.
    CWoxPlankBody body(plank);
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

    // 10.
    body.SetPlank(plank);
    if (body.bottomLine.length < kGoneLength) {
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
