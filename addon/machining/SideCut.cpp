/*
 * Turns a stored side-cut record into one saw cut along a plank, either from the record's own
 * planes or from a face of an operator piece. Both routes check their input, settle the plane and
 * hand it to MakeSawCut, whose zero result becomes false. Only the operator route limits the cut
 * to a stretch and ignores the record's gap.
 */
#include "machining/SideCut.h"

#include <cmath>

#include "geometry/Vector3D.h"
#include "machining/CutMachinings.h"
#include "pieces/body/PlankBody.h"

namespace {

bool NoNormal(const double plane[4]) { return plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0; }

PlaneEq ToPlane(const double plane[4]) { return {plane[0], plane[1], plane[2], plane[3]}; }

// sin(1 degree): a face turned less than this from the target's length runs along it.
constexpr double kSinOneDegree = 0.01745240643728351;

}  // namespace

bool SideCutByPlanes(IWoxPlankHandler* piece, int32_t opId, const WoxSideCutRecord& record)
{
    if (piece == nullptr)
        return false;
    WoxSideCutRecord r = record;
    if (NoNormal(r.plane1)) {
        if (NoNormal(r.plane2))
            return false;
        // A lone plane moves to the first slot, leaving the second without a normal, so a null
        // second plane is passed below.
        for (int i = 0; i < 4; ++i)
            std::swap(r.plane1[i], r.plane2[i]);
    }
    const PlaneEq first = ToPlane(r.plane1);
    const PlaneEq second = ToPlane(r.plane2);
    const CWoxPlankBody body(piece);
    return MakeSawCut(body, opId, first, NoNormal(r.plane2) ? nullptr : &second, 0.0, 0.0, r, r.gap, nullptr) != 0;
}

bool SideCutByOperator(const CWoxPlankBody& targetBody, IWoxPlankHandler* op, int32_t opId,
                       const WoxSideCutRecord& record)
{
    if (op == nullptr || targetBody.handler == nullptr)
        return false;
    // The operator as large as the record's oversizes make it.
    PlankBodyOffsets grown;
    grown.top = record.oversize[0];
    grown.bottom = record.oversize[1];
    grown.left = record.oversize[2];
    grown.right = record.oversize[3];
    grown.begExt = record.oversizeEnds;
    grown.endExt = record.oversizeEnds;
    CWoxPlankBody opBody;
    if (!opBody.SetPlankOffset(op, grown))
        return false;
    // Clipping works on a copy because the cut and the face tests still need the whole target.
    CWoxPlankBody clipped = targetBody;
    if (clipped.ClipToBody(opBody) == 0)
        return false;
    const CWoxBottomLine3D& tl = targetBody.bottomLine;
    // Signed distance along the target: a clipped line beginning 1.0 past p0 with length 0.5 gives
    // start 1.0, length 0.5.
    const double start = (clipped.bottomLine.p0 - tl.p0).Dot(tl.xDir);
    const double length = clipped.bottomLine.length;
    const int32_t f = record.targetSurface >= 1 && record.targetSurface <= 4 ? record.targetSurface : 1;
    const Vector3D faceNormal = f == 1 ? tl.zDir : f == 2 ? -tl.yDir : f == 3 ? -tl.zDir : tl.yDir;
    for (const PlanePolygon& face : opBody.faces) {
        const Vector3D n = PlaneNormal(face.plane);
        // With surface 1, an operator face pointing along -zDir gives -1 and stays; one along yDir
        // gives 0 and is skipped.
        if (std::fabs(n.Dot(tl.xDir)) > kSinOneDegree || n.Dot(faceNormal) > -kSinOneDegree)
            continue;
        bool crosses = false;
        for (int k = 0; k < 4 && !crosses; ++k) {
            double uA = 0, vA = 0, uB = 0, vB = 0;
            crosses = face.CommonChord(targetBody.faces[k], uA, vA, uB, vB) == 2;
        }
        // The first face that qualifies decides the result; later ones are not tried even if this
        // cut fails.
        if (crosses)
            return MakeSawCut(targetBody, opId, face.plane, nullptr, start, length, record, 0.0, nullptr) != 0;
    }
    return false;
}
