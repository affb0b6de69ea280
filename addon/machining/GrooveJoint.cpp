#include "machining/GrooveJoint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/ConnFilter.h"
#include "machining/CreateOps.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinTo.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankIntersection.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/HostUtils.h"

namespace {

constexpr uint32_t kFlagTarget = 1;
constexpr uint32_t kFlagOperator = 2;
constexpr uint32_t kFlagFromOp = 4;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPosTol = 0.001;
// An operator's end cut at a target face: the end's old shape goes (ending kind 2).
constexpr int32_t kCutKindClear = 2;
// How far below the face the sections of GrooveDepthAlongLine reach.
constexpr double kSectionDepth = 100.0;
constexpr int32_t kShiftKey = 0;

const PolyShape* RegionOf(CWoxPlankList& planks)
{
    const PolyShape& region = planks.Marquee().Polygon();
    return region.HasSize() ? &region : nullptr;
}

bool BoxMeetsRegion(const PolyShape* region, const CWoxPlankBody& body)
{
    if (region == nullptr)
        return true;
    API_Box3D box;
    body.GetBoundingBox(box);
    return region->IntersectsRect(box.xMin, box.yMin, box.xMax, box.yMax);
}

// Where the piece's centre line meets the plane, as the distance along it from its begin
// section; false when they run parallel.
bool CentreHit(const CWoxBottomLine3D& bl, const PlaneEq& plane, double& pos, Vector3D* point = nullptr)
{
    const Vector3D c = bl.p0 + bl.zDir * (bl.height / 2.0);
    const Sector3D line = SectorOf(c, c + bl.xDir);
    Vector3D hit;
    bool ok = false;
    IntersectSectorPlane(hit, line, plane, ok);
    if (!ok)
        return false;
    pos = hit.SignedDistAlong(line);
    if (point != nullptr)
        *point = hit;
    return true;
}

// A piece that does not exist in the host yet is created there first, so that stored
// operations can name it.
void EnsureSaved(IWoxPlankHandler* piece)
{
    if (piece == nullptr || piece->Guid() != APINULLGuid)
        return;
    const int32_t saved = piece->SaveElem(true, false);
    piece->HighestSaveResult() = std::max(piece->HighestSaveResult(), saved);
}

// The linked operation id the grooves of the pair carry, made on first use; 0 without a
// link. The operator holds one main operation per run, listing each piece it grooved.
int32_t PairId(CWoxGroRun& run, IWoxPlankHandler* grooved, IWoxPlankHandler* maker)
{
    if (run.link == nullptr || grooved == nullptr || maker == nullptr)
        return 0;
    const auto key = std::make_pair(maker, grooved);
    const auto found = run.pairIds.find(key);
    if (found != run.pairIds.end())
        return found->second;
    const auto main = run.mainIds.find(maker);
    run.link->mainId = main != run.mainIds.end() ? main->second : 0;
    run.link->reuseId = 0;
    const int32_t id = LinkGrooveOps(run.link, grooved, maker);
    if (id != 0) {
        run.mainIds[maker] = run.link->mainId;
        run.pairIds[key] = id;
    }
    return id;
}

// The id an operator's end cut carries: its main operation of the run when it has one.
int32_t MainIdOf(const CWoxGroRun& run, IWoxPlankHandler* op)
{
    if (run.link == nullptr)
        return 0;
    const auto found = run.mainIds.find(op);
    return found != run.mainIds.end() ? found->second : 0;
}

// The groove square to its face: the maker's footprint on the face gives a box; along each
// of its four edges the depth the maker reaches below the face is found, widening the box
// where the maker widens below the face. The groove is that box, as deep as the deepest.
// The depths are measured along the footprint box's edges, not along the face's own edges:
// a maker sunk inside the face, touching none of its edges, would find nothing below them
// and get depth 0. For the same reason a maker with no footprint on the face makes no
// groove here.
bool SquareGrooveToFace(CWoxMcGroove& groove, const CWoxPlankBody& receiverBody, const CWoxPlankBody& makerBody)
{
    CWoxMcGroove::SParams p = groove.Params();
    const int face = int(p.face()) - 1;
    if (face < 0 || face > 5)
        return false;
    const PlanePolygon& f = receiverBody.faces[face];
    const double w = f.width, h = f.height;
    const auto clipToFace = [w, h](Box2DData& b) {
        b.xMin = std::max(b.xMin, 0.0);
        b.yMin = std::max(b.yMin, 0.0);
        b.xMax = std::min(b.xMax, w);
        b.yMax = std::min(b.yMax, h);
    };
    PolyShape footprint;
    if (!CWoxPlankBody::SectionByPlane(makerBody, f, footprint) || !footprint.HasSize())
        return false;
    Box2DData box = footprint.Box();
    clipToFace(box);
    if (box.xMin > box.xMax || box.yMin > box.yMax)
        return false;
    const Point2D corners[4] = {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
    double depth = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Point2D& a = corners[i];
        const Point2D& b = corners[(i + 1) % 4];
        depth = std::max(depth, GrooveDepthAlongLine(makerBody, f, box, a, b, std::hypot(b.x - a.x, b.y - a.y)));
    }
    clipToFace(box);
    if (box.xMin > box.xMax || depth <= 0.0)
        return false;
    p.depth() = depth;
    p.crossAngle() = 0.0;
    p.tilt() = 0.0;
    if (box.yMin < 0.0001 && box.yMax > h - 0.0001) {
        // Across the whole face: up the face at the box's right edge, the width to its left.
        p.x1() = p.x2() = box.xMax;
        p.y1() = 0.0;
        p.y2() = h;
        p.width() = box.xMax - box.xMin;
    } else {
        p.x1() = box.xMin;
        p.x2() = box.xMax;
        p.y1() = p.y2() = box.yMin;
        p.width() = box.yMax - box.yMin;
    }
    return true;
}

// A groove with a forced depth made square: its walls stand up from the face and it stays
// centred in its sloping mouth.
void SquareForcedGroove(CWoxMcGroove& groove)
{
    CWoxMcGroove::SParams p = groove.Params();
    const double angle = p.crossAngle() * kPi / 180.0;
    const double w = p.width();
    p.depth() -= std::sin(angle) * w / 2.0;
    const double len = std::hypot(p.x2() - p.x1(), p.y2() - p.y1());
    if (len > 1e-9) {
        const double shift = (w / std::cos(angle) - w) / 2.0;
        const double lx = -(p.y2() - p.y1()) / len * shift, ly = (p.x2() - p.x1()) / len * shift;
        p.x1() += lx;
        p.y1() += ly;
        p.x2() += lx;
        p.y2() += ly;
    }
    p.crossAngle() = 0.0;
}

// The box of a forced-depth pass square to the receiver's face: the maker's section at the
// forced depth below the face, reaching one unit out of it.
bool SquarePassBody(const PlanePolygon& face, const CWoxPlankBody& maker, double depth, CWoxPlankBody& out)
{
    PlanePolygon below = face;
    const Vector3D n = PlaneNormal(face.plane);
    below.Offset(n * -1.0, depth);
    PolyShape section;
    if (!CWoxPlankBody::SectionByPlane(maker, below, section) || !section.HasSize())
        return false;
    const Box2DData& b = section.Box();
    Vector3D xf = face.XDir(), yf = face.YDir();
    xf.Normalize();
    yf.Normalize();
    // The box runs into the piece; its width lies along the face's y axis and its height
    // along the x axis, either way as the turn of the axes asks.
    CWoxBottomLine3D line;
    line.xDir = n * -1.0;
    line.yDir = yf;
    line.zDir = line.xDir.Cross(yf);
    Vector3D start;
    face.ToWorld(line.zDir.Dot(xf) > 0.0 ? b.xMin : b.xMax, (b.yMin + b.yMax) / 2.0, start);
    line.p0 = start + n * 1.0;
    line.length = depth + 1.0;
    line.p1 = line.p0 + line.xDir * line.length;
    line.width = b.yMax - b.yMin;
    line.height = b.xMax - b.xMin;
    out.handler = nullptr;
    return out.BuildFaces(line, PlankBodyOffsets());
}

// The operator end (5 begin, 6 end; 0 neither) that lies flat on a face of the target body
// and overlaps it: where a cut at that face leaves the operator. Such an end only touches
// the body, so the body alone would groove nothing there.
int32_t EndOnFace(const CWoxPlankBody& opBody, const CWoxPlankBody& body)
{
    constexpr double kCoincide = 0.0001;
    for (int end = 4; end <= 5; ++end) {
        const PlanePolygon& section = opBody.faces[end];
        for (const PlanePolygon& face : body.faces) {
            if (CompareTo(section.plane, face.plane, kCoincide) != -1)
                continue;
            PolyShape overlap;
            double area = 0.0, second = 0.0;
            if (MapPolygonToPlane(face, section, overlap, true, false, nullptr, true) &&
                overlap.GetArea(area, second) && std::fabs(area) > kCoincide * kCoincide)
                return end + 1;
        }
    }
    return 0;
}

// One groove run over one (target, operator) meeting.
class GrooveStep {
public:
    GrooveStep(CWoxGroRun& run, CWoxPlankList& planks) : run_(run), region_(RegionOf(planks)) {}

    // The groove the maker body leaves in the receiver; true when one was added.
    bool Groove(const CWoxPlankBody& receiverBody, IWoxPlankHandler* receiver, const CWoxPlankBody& makerBody,
                IWoxPlankHandler* maker, int32_t forcedSide, bool receiverIsTarget);

private:
    CWoxGroRun& run_;
    const PolyShape* region_;
};

bool GrooveStep::Groove(const CWoxPlankBody& receiverBody, IWoxPlankHandler* receiver,
                        const CWoxPlankBody& makerBody, IWoxPlankHandler* maker, int32_t forcedSide,
                        bool receiverIsTarget)
{
    if (receiver == nullptr)
        return false;
    const CWoxGroCutSettings& s = run_.settings;
    IntersectionOptions options;
    options.box = region_;
    options.otherFace = forcedSide;
    // The stored forcetargetside names the face of the grooved piece that may take the
    // groove; it filters the target's faces here rather than being handed on as the
    // operator's forced side, which stays the face a cut end left the operator with.
    if (receiverIsTarget)
        options.targetFace = s.forcetargetside;
    PlankIntersection answer;
    if (AnalyzePlankIntersection(receiverBody, makerBody, options, answer) != 1)
        return false;
    auto groove = std::make_unique<CWoxMcGroove>();
    SetGrooveFromIntersection(answer, receiverBody, *groove);
    if (s.force90) {
        if (s.forcedepth > 1e-5)
            SquareForcedGroove(*groove);
        else if (!SquareGrooveToFace(*groove, receiverBody, makerBody))
            return false;
    }
    // A groove the receiver has already (or a larger one) is not made twice; one this groove
    // covers goes. Once an operator of the run was split, its parts each make their own.
    CWoxMcList& list = receiver->GetMcList();
    if (run_.link != nullptr && !run_.opSplit) {
        for (size_t i = list.Size(); i-- > 0;) {
            CWoxMcBase& old = list.At(i);
            if (old.par[0] != groove->par[0])
                continue;
            if (old.Compare(*groove) == 2)
                return false;
            if (groove->Compare(old) == 2)
                list.RemoveAt(i, true);
        }
    }
    groove->par[15] = PairId(run_, receiver, maker);
    groove->par[10] = s.forceoperatorside < 4 ? s.forceoperatorside : 0;
    list.Add(McOwned(groove.release()), 1);
    ++run_.count;
    return true;
}

}  // namespace

double GrooveDepthAlongLine(const CWoxPlankBody& opBody, const PlanePolygon& face, Box2DData& box,
                            const Point2D& start, const Point2D& end, double length)
{
    double ux = end.x - start.x, uy = end.y - start.y;
    const double len = std::hypot(ux, uy);
    if (len < 1e-9 || length <= 0.0)
        return 0.0;
    ux /= len;
    uy /= len;
    // The plane stands square on the face through the edge: x along the edge, y down into
    // the piece.
    Vector3D along(ux, uy, 0.0);
    face.DirToWorld(along);
    along.Normalize();
    const Vector3D down = PlaneNormal(face.plane) * -1.0;
    Vector3D origin;
    face.ToWorld(start.x, start.y, origin);
    PlanePolygon rect;
    rect.InitRect(MakePlane(origin, along.Cross(down)), along, down, origin, length, kSectionDepth);
    PolyShape section;
    if (!CWoxPlankBody::SectionByPlane(opBody, rect, section) || !section.HasSize())
        return 0.0;
    PolyShapePtrList inside;
    uint16_t status = 0;
    PolyIntersect(section, rect, inside, status, nullptr, true);
    double depth = 0.0;
    bool any = false;
    for (const PolyShape* piece : inside.items) {
        const Box2DData& b = piece->Box();
        if (b.xMax - b.xMin < 1e-9 && b.yMax - b.yMin < 1e-9)
            continue;
        any = true;
        depth = std::max(depth, b.yMax);
        for (double x : {b.xMin, b.xMax}) {
            const double fx = start.x + ux * x, fy = start.y + uy * x;
            box.xMin = std::min(box.xMin, fx);
            box.xMax = std::max(box.xMax, fx);
            box.yMin = std::min(box.yMin, fy);
            box.yMax = std::max(box.yMax, fy);
        }
    }
    return any ? depth : 0.0;
}

namespace {

// GrooveByOperator with the operator's body given as a shape (a forced-depth pass) instead of
// being built from the operator; the operator is still the piece the groove is tied to.
bool GrooveWithShape(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
                     const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op,
                     const CWoxPlankBody* opShape, CWoxGroDoneSet& done, int32_t mode, int32_t forcedSide,
                     bool checkDone)
{
    if (op == nullptr)
        return false;
    // 1.
    if (checkDone && !done[op].insert(target).second)
        return false;
    const CWoxGroCutSettings& s = run.settings;
    const bool forced = s.forcedepth > 1e-5;
    GrooveStep step(run, planks);
    // 2. Operations name their pieces by GUID: new pieces are created in the host first.
    if (run.link != nullptr) {
        EnsureSaved(target);
        EnsureSaved(op);
    }
    CWoxPlankBody body = targetBody;
    if (target != nullptr && mode == 0)
        body.SetPlankOffset(target, offsets);
    IntersectionOptions options;
    options.box = RegionOf(planks);
    bool cutDone = false;
    int32_t side = forcedSide;
    for (int pass = 0;; ++pass) {
        const CWoxPlankBody opBody = opShape != nullptr ? *opShape : CWoxPlankBody(op);
        PlankIntersection how;
        const int classified = AnalyzePlankIntersection(opBody, body, options, how);
        // 4. Wholly inside: the operator goes when the command ends. A pass shape inside the
        //    target says nothing of the operator itself.
        if (classified == 4 && opShape == nullptr) {
            op->MarkForDelete(false);
            ++run.count;
            return true;
        }
        // 5. Through the target: the operator is cut at its faces, on the first
        //    classification only; after the cut the groove follows.
        if ((classified == 2 || classified == 3) && !forced && pass == 0) {
            const PlankCrossing& c = how.crossing;
            if (c.kind3 != 0 && mode != 0)
                return false;
            const bool sizeCheck = !IsModifierKeyDown(kShiftKey);
            // With a link the operator's cuts belong to the pair's operations: the pair is
            // made before the first cut, so that a cut made before any groove carries them.
            if (target != nullptr)
                PairId(run, target, op);
            const int32_t id = MainIdOf(run, op);
            if (c.kind3 != 0) {
                // It goes on beyond the far face: the part beyond becomes a copy.
                CWoxElemBase* dup = op->DuplicateInEnv(2);
                IWoxPlankHandler* copy = dup != nullptr ? dup->ToPlank() : nullptr;
                if (copy == nullptr)
                    return false;
                run.opSplit = true;
                // A stored operation being made again belongs to the operator, not to its
                // copy: the copy's duplicate of it goes, its machinings kept.
                if (run.existingOp && id != 0)
                    copy->GetOpContainer().RemoveById(id, kOpRemovePartners | kOpRemoveKeepMc);
                CutPlankEndByPlane(copy, id, true, 0.0, c.plane3, kCutKindClear, 0, sizeCheck, nullptr);
                planks.AddOnce(copy, listFlags);
                const CWoxPlankBody copyBody(copy);
                PlankIntersection again;
                const int copyClass = AnalyzePlankIntersection(copyBody, body, options, again);
                if (copyClass == 2 || copyClass == 3) {
                    GrooveByOperator(body, target, listFlags, run, offsets, planks, copy, done, -1, 5, checkDone);
                } else {
                    done[copy].insert(target);
                    if (target != nullptr)
                        step.Groove(CWoxPlankBody(target), target, copyBody, copy, 5, true);
                }
            }
            bool cut = false;
            cutDone = true;
            if (c.kind1 != 0) {
                cut = CutPlankEndByPlane(op, id, true, 0.0, c.plane1, kCutKindClear, 0, sizeCheck, nullptr) || cut;
                if (side == 0)
                    side = 5;
            }
            if (c.kind2 != 0) {
                cut = CutPlankEndByPlane(op, id, false, 0.0, c.plane2, kCutKindClear, 0, sizeCheck, nullptr) || cut;
                if (side == 0)
                    side = 6;
            }
            ++run.count;
            if (classified == 2 && cut)
                continue;
            // The offsets may have left the cut operator sunk into the target: the target is
            // grooved where it now sits.
            if (target != nullptr)
                step.Groove(CWoxPlankBody(target), target, CWoxPlankBody(op), op, side, true);
            return true;
        }
        // 3. Apart.
        if (classified == 0 && target == nullptr)
            return cutDone;
        // 6. With a forced depth, an operator passing through the target grooves it from each
        //    face it crosses, as deep as forced.
        //    The faces are the target's, so the positions are taken along the operator's
        //    centre line, its end clearances are the ones asked, and it is the operator's
        //    body that is cut back to reach forcedepth past the face: the operator is what
        //    enters the target through those faces. The target's own centre line runs along
        //    its long faces and would meet none of them, and a target cut back along its
        //    length would give a groove measured along the target instead of into the face.
        if (forced && mode == 0 && target != nullptr && (classified == 2 || classified == 3)) {
            BodyHits hits;
            int first = -1, second = -1;
            opBody.IntersectWithBody(body, hits);
            if (!FindCrossedFacePair(hits, opBody, body, first, second, nullptr, 0))
                return false;
            const CWoxBottomLine3D& bl = opBody.bottomLine;
            const CWoxPlankBody plainTarget(target);
            bool made = false;
            for (int k = 0; k < 2; ++k) {
                const PlanePolygon& face = body.faces[k == 0 ? first : second];
                double h = 0.0;
                if (!CentreHit(bl, face.plane, h))
                    continue;
                // The operator must reach the face from outside the target, with room at
                // that end; once it does not, no further pass is made.
                if (k == 0 ? h < 0.0001 : h > bl.length - 0.0001)
                    break;
                if (op->GetMcList().EndOutlineDistance(k == 0, face.plane) < 0.0001)
                    break;
                CWoxPlankBody passBody;
                if (s.force90) {
                    if (!SquarePassBody(face, opBody, s.forcedepth, passBody))
                        continue;
                } else {
                    PlankBodyOffsets cutBack;
                    if (k == 0)
                        cutBack.endExt = h + s.forcedepth - bl.length;
                    else
                        cutBack.begExt = -(h - s.forcedepth);
                    if (!passBody.BuildFaces(bl, cutBack))
                        continue;
                }
                made = GrooveWithShape(plainTarget, target, listFlags, run, PlankBodyOffsets(), planks, op, &passBody,
                                       done, 1, side, false) ||
                       made;
            }
            return made;
        }
        // 6. One groove: into the target, or for a shape without a piece into the operator.
        if (target == nullptr) {
            if (classified != 1)
                return cutDone;
            return step.Groove(opBody, op, body, nullptr, side, false) || cutDone;
        }
        // After a cut the groove is where the operator now sits in the target itself. An
        // operator that a cut at the body's face left before (the run that made a stored
        // groove) sits there just the same, though only touching the body: it is grooved as
        // the cut one was, or a groove made again would be lost.
        if (!cutDone && classified == 0 && opShape == nullptr) {
            const int32_t end = EndOnFace(opBody, body);
            if (end != 0) {
                if (side == 0)
                    side = end;
                return step.Groove(CWoxPlankBody(target), target, opBody, op, side, true);
            }
        }
        return step.Groove(cutDone ? CWoxPlankBody(target) : body, target, opBody, op, side, true) || cutDone;
    }
}

}  // namespace

bool GrooveByOperator(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
                      const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op,
                      CWoxGroDoneSet& done, int32_t mode, int32_t forcedSide, bool checkDone)
{
    return GrooveWithShape(targetBody, target, listFlags, run, offsets, planks, op, nullptr, done, mode, forcedSide,
                           checkDone);
}

bool GrooveOne(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
               const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op, int32_t forcedSide)
{
    CWoxGroDoneSet done;
    return GrooveByOperator(targetBody, target, listFlags, run, offsets, planks, op, done, 0, forcedSide, false);
}

namespace {

// The hits of one target in a balk-border run: the operators it meets in order along it.
class KindOneWalk {
public:
    KindOneWalk(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                const PlankBodyOffsets& searchOffsets, CWoxGroDoneSet& done)
        : planks_(planks), run_(run), grooveOffsets_(grooveOffsets), searchOffsets_(searchOffsets), done_(done)
    {
    }

    void Target(size_t index);

private:
    void BodyHit(const CWoxPlankBody& a, const CWoxPlankBody& aSearch, const CWoxPlankBody& b, const BodyHits& hits);
    void Trim(double length);

    CWoxPlankList& planks_;
    CWoxGroRun& run_;
    const PlankBodyOffsets& grooveOffsets_;
    const PlankBodyOffsets& searchOffsets_;
    CWoxGroDoneSet& done_;
    CWoxJoinToHitMap hits_;
};

void KindOneWalk::BodyHit(const CWoxPlankBody& a, const CWoxPlankBody& aSearch, const CWoxPlankBody& b,
                          const BodyHits& hits)
{
    int first = -1, second = -1;
    if (!FindCrossedFacePair(hits, aSearch, b, first, second, nullptr, 0))
        return;
    // Positions are found along the search body's centre line, from its begin, and then
    // start that body's begin offset earlier, so that they count from the target's own begin.
    const CWoxBottomLine3D& bl = aSearch.bottomLine;
    const double startOffset = -searchOffsets_.begExt;
    double nearPos = 0.0, farPos = 0.0;
    Vector3D nearPoint, farPoint;
    if (!CentreHit(bl, b.faces[first].plane, nearPos, &nearPoint) ||
        !CentreHit(bl, b.faces[second].plane, farPos, &farPoint))
        return;
    nearPos += startOffset;
    farPos += startOffset;
    if (nearPos > farPos) {
        std::swap(nearPos, farPos);
        std::swap(nearPoint, farPoint);
        std::swap(first, second);
    }
    const MarqueeArea& region = planks_.Marquee();
    if (region.Polygon().HasSize() && !region.ContainsPoint(nearPoint.x, nearPoint.y, true) &&
        !region.ContainsPoint(farPoint.x, farPoint.y, true))
        return;
    // The search body reaches as far as its begin and end offsets beyond the target.
    const double reach = searchOffsets_.begExt + searchOffsets_.endExt;
    if (reach < -farPos - kPosTol || reach < nearPos - a.bottomLine.length - kPosTol)
        return;
    CWoxJoinToHitKey key;
    key.plane = {1, 0, 0, 0};
    key.position = nearPos;
    const auto found = hits_.find(key);
    CWoxJoinToHit& hit = hits_[key];
    if (found == hits_.end()) {
        hit.nearPlane = b.faces[first].plane;
        hit.nearPos = nearPos;
        hit.farPlane = b.faces[second].plane;
        hit.farPos = farPos;
    } else if (farPos > hit.farPos) {
        hit.farPlane = b.faces[second].plane;
        hit.farPos = farPos;
    }
    CWoxJoinToOpRecord record;
    record.op = b.handler;
    hit.ops.push_back(record);
}

void KindOneWalk::Trim(double length)
{
    const double from = -searchOffsets_.begExt, to = length + searchOffsets_.endExt;
    // Of the hits starting before the range only the one reaching farthest stays, and only
    // when it reaches into it.
    auto farthest = hits_.end();
    for (auto it = hits_.begin(); it != hits_.end();) {
        if (it->second.nearPos >= from) {
            ++it;
            continue;
        }
        if (farthest == hits_.end() || it->second.farPos > farthest->second.farPos) {
            if (farthest != hits_.end())
                hits_.erase(farthest);
            farthest = it++;
        } else {
            it = hits_.erase(it);
        }
    }
    if (farthest != hits_.end() && farthest->second.farPos < from + kPosTol)
        hits_.erase(farthest);
    // Of those starting beyond its end only the first stays.
    bool firstBeyond = true;
    for (auto it = hits_.begin(); it != hits_.end();) {
        if (it->second.nearPos <= to) {
            ++it;
        } else if (firstBeyond) {
            firstBeyond = false;
            ++it;
        } else {
            it = hits_.erase(it);
        }
    }
}

void KindOneWalk::Target(size_t index)
{
    const CWoxPlankList::Entry entry = planks_.Entries()[index];
    IWoxPlankHandler* target = entry.piece;
    const CWoxPlankBody a(target);
    // 1.
    if (!BoxMeetsRegion(RegionOf(planks_), a))
        return;
    // 2.
    CWoxPlankBody aSearch;
    aSearch.SetPlankOffset(target, searchOffsets_);
    hits_.clear();
    // 3.
    for (size_t i = 0; i < planks_.Count(); ++i) {
        IWoxPlankHandler* op = planks_.Entries()[i].piece;
        if (i == index || op == target || op->DeleteState() != 0)
            continue;
        if (target->Guid() != APINULLGuid && op->Guid() == target->Guid())
            continue;
        const CWoxPlankBody b(op);
        BodyHits hits;
        if (!aSearch.IntersectWithBody(b, hits))
            continue;
        BodyHit(a, aSearch, b, hits);
    }
    // 4.
    Trim(a.bottomLine.length);
    // 5.
    const CWoxGroCutSettings& s = run_.settings;
    const bool borders = s.bordertop > 0.0001 || s.borderbot > 0.0001 || s.borderside > 0.0001;
    double reached = -1e100;
    for (auto& [key, hit] : hits_) {
        if (hit.nearPos < reached + kPosTol)
            continue;
        const double length = a.bottomLine.length;
        if (s.kind == 1 && borders && hit.farPos > 0.0001 && hit.nearPos < length - 0.0001) {
            McOwned balk(new CWoxMcBalkJoint((hit.nearPos + hit.farPos) / 2.0,
                                             hit.farPos - hit.nearPos + 2.0 * s.overlen[0], s.bordertop, s.borderbot,
                                             s.borderside));
            target->GetMcList().Add(std::move(balk), 1);
            ++run_.count;
        }
        for (const CWoxJoinToOpRecord& record : hit.ops)
            GrooveByOperator(a, target, entry.flags, run_, grooveOffsets_, planks_, record.op, done_, 0, 0, true);
        reached = hit.farPos;
    }
}

}  // namespace

void MakeGrooveJoint(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                     const PlankBodyOffsets& searchOffsets)
{
    CWoxGroDoneSet done;
    const PolyShape* region = RegionOf(planks);
    if (run.settings.kind != 2) {
        // Target by target; only the targets listed when the run starts.
        KindOneWalk walk(planks, run, grooveOffsets, searchOffsets, done);
        const size_t count = planks.Count();
        for (size_t i = 0; i < count; ++i) {
            const CWoxPlankList::Entry e = planks.Entries()[i];
            if ((e.flags & kFlagTarget) != 0 && e.piece->DeleteState() == 0)
                walk.Target(i);
        }
        return;
    }
    // Operator by operator; the parts an operator is split into go on as operators.
    for (size_t i = 0; i < planks.Count(); ++i) {
        const CWoxPlankList::Entry e = planks.Entries()[i];
        IWoxPlankHandler* op = e.piece;
        if ((e.flags & kFlagOperator) == 0 || op->DeleteState() != 0)
            continue;
        const CWoxPlankBody opBody(op);
        if (!BoxMeetsRegion(region, opBody))
            continue;
        if (run.filter != nullptr)
            run.filter->ClearKeptEnds();
        for (size_t j = 0; j < planks.Count(); ++j) {
            const CWoxPlankList::Entry t = planks.Entries()[j];
            IWoxPlankHandler* target = t.piece;
            if ((t.flags & kFlagTarget) == 0 || target == op || target->DeleteState() != 0 || op->DeleteState() != 0)
                continue;
            CWoxPlankBody search;
            search.SetPlankOffset(target, searchOffsets);
            if (!run.settings.marginsearch) {
                BodyHits hits;
                if (!search.IntersectWithBody(opBody, hits) && !opBody.IntersectWithBody(search, hits))
                    continue;
            }
            if (run.filter != nullptr && !run.filter->Accepts(opBody, CWoxPlankBody(target)))
                continue;
            // The stored forcetargetside is applied as the filter of the target's faces where
            // the groove is made (GrooveStep), not as the operator's forced side: that one
            // names the operator face left by an end cut.
            GrooveByOperator(search, target, e.flags, run, grooveOffsets, planks, op, done, 0, 0, true);
        }
    }
}

void RunGrooveRule(const XmlNode& rule, CWoxPlankList& planks)
{
    const XmlNode node = rule.Child(0);
    if (!node)
        throw XMLException(std::string("Operation ") + rule.Name() + " has no settings element", rule);
    CWoxGroRun run;
    run.settings.ReadXml(node);
    run.settings.extendmaxlen = 50.0;
    CWoxConnFilter filter;
    filter.ReadXml(node);
    run.filter = &filter;
    // The grooves a rule makes follow later changes of their pieces.
    const CWoxGroCutSettings& s = run.settings;
    WoxGroLink link;
    WoxGroToolValues& v = link.record;
    v.usemargins = 1;
    v.marginsearch = s.marginsearch ? 1 : 0;
    v.force90 = s.force90 ? 1 : 0;
    v.separateright = std::fabs(s.overleft - s.overright) > 0.0001 ? 1 : 0;
    v.forcetargetside = s.forcetargetside;
    v.forceoperatorside = s.forceoperatorside;
    v.follow = 1;
    v.overtop = s.overtop;
    v.overbot = s.overbot;
    v.overleft = s.overleft;
    v.forcedepth = s.forcedepth;
    v.overlen = s.overlen[0];
    v.overright = s.overright;
    run.link = &link;
    PlankBodyOffsets grooveOffsets, searchOffsets;
    s.GetExpansion(grooveOffsets, true);
    s.GetExpansion(searchOffsets, true);
    MakeGrooveJoint(planks, run, grooveOffsets, searchOffsets);
}

int32_t ReapplyGrooveOp(CWoxOpGro& op, IWoxPlankHandler* piece, bool)
{
    // 1. The edited fields are in the record already.
    if (op.data == nullptr || piece == nullptr || op.targets.empty())
        return 1;
    // 2.
    CWoxGroRun run;
    run.settings.extendmaxlen = 50.0;
    PlankBodyOffsets grooveOffsets, searchOffsets;
    run.settings.FromToolValues(*op.data, grooveOffsets);
    if (op.data->marginsearch != 0)
        run.settings.GetExpansion(searchOffsets, true);
    // The operation and its partners are being made again: nothing removes them meanwhile.
    ++op.applyDepth;
    struct Restore {
        CWoxOpGro& op;
        ~Restore() { --op.applyDepth; }
    } restore{op};
    // 3. Each grooved piece is grooved again by the piece holding the operation.
    const std::vector<CWoxOpTarget> targets = op.targets;
    for (const CWoxOpTarget& t : targets) {
        IWoxPlankHandler* partner = WoxSettings().FindPlankHandler(t.guid, false);
        CWoxOpBase* partnerOp = partner != nullptr ? partner->GetOpContainer().FindById(t.partnerId) : nullptr;
        const auto drop = [&op, &t]() {
            for (size_t k = op.targets.size(); k-- > 0;)
                if (op.targets[k].guid == t.guid && op.targets[k].partnerId == t.partnerId)
                    op.targets.erase(op.targets.begin() + long(k));
        };
        if (partnerOp == nullptr || partnerOp->type != CWoxOpBase::kTypeGro) {
            drop();
            continue;
        }
        partner->GetMcList().RemoveByOp(t.partnerId);
        ++partnerOp->applyDepth;
        run.opSplit = false;
        run.existingOp = true;
        run.mainIds.clear();
        run.pairIds.clear();
        run.mainIds[piece] = op.id;
        run.pairIds[{piece, partner}] = t.partnerId;
        WoxGroLink link;
        link.record = *op.data;
        link.mainId = op.id;
        run.link = &link;
        // The grooved piece is the target; the piece that made the groove is its operator.
        CWoxPlankList list;
        list.AddOnce(partner, kFlagTarget | kFlagFromOp);
        list.AddOnce(piece, kFlagOperator | kFlagFromOp);
        MakeGrooveJoint(list, run, grooveOffsets, searchOffsets);
        --partnerOp->applyDepth;
        // 4. A partner link that was re-pointed to a copy goes when it got nothing; an
        //    operator split in the run leaves the pair to its parts.
        const bool made = partner->GetMcList().FindByOp(t.partnerId) != nullptr;
        if (run.opSplit || (t.relinked != 0 && !made)) {
            partner->GetOpContainer().RemoveById(t.partnerId, run.opSplit ? kOpRemoveKeepMc : kOpRemoveMcById);
            drop();
        }
    }
    // 5.
    return op.targets.empty() ? 1 : 0;
}
