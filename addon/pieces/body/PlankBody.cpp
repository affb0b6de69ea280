/*
 * Builds the six-face box of a framing piece from its bottom line and answers questions about
 * corners, planes and ends. SetPlank and SetPlankOffset read the piece's line, take over a plain
 * body the piece has kept when there is one, and otherwise run BuildFaces, which first places the
 * line by the offsets and then derives the faces from it. FacePlanes runs the same two steps but
 * stops at the planes. The queries work from the stored faces and bottom line, so one of the
 * setters or BuildFaces has to come first; those about machined ends also go back to the borrowed
 * piece for its machining list.
 */
#include "pieces/body/PlankBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "geometry/GeomEps.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "shell/TextUtils.h"

namespace {

// The four rectangle corners of a face as it was set up, in 3D.
void RectCorners(const PlanePolygon& face, Vector3D out[4])
{
    // The corners go row by row, not around the outline: entries 1 and 2 are diagonal to each
    // other. They come from the face's width and height, so a polygon that has been cut since
    // still gives the full rectangle.
    face.ToWorld(0.0, 0.0, out[0]);
    face.ToWorld(face.width, 0.0, out[1]);
    face.ToWorld(0.0, face.height, out[2]);
    face.ToWorld(face.width, face.height, out[3]);
}

}  // namespace

void BodyHits::Clear()
{
    for (BodyFaceHit& f : faces) {
        f.lineMeetsPlane = false;
        f.inBand = false;
        f.point = {};
        f.position = 0.0;
        f.cut.Clear();
        f.overlap.Clear();
    }
    overlapCount = 0;
    bandCount = 0;
}

void McClipData::Clear()
{
    // Clearing a vector keeps its capacity; swapping with an empty temporary gives the storage
    // back. The borrowed list pointer stays as it is.
    std::vector<PolyShapeList>().swap(lists);
    std::vector<PlankSidePolygons>().swap(sides);
}

namespace {

// No offset at all, bit for bit (a negative zero moves nothing but may turn a zero's sign).
bool IsPlain(const PlankBodyOffsets& o)
{
    const double values[] = {o.top,  o.bottom,        o.left,           o.right,  o.lift,  o.sideShift, o.refX,
                             o.refY, o.refZ,          o.widthOverride,  o.heightOverride, o.begExt, o.endExt};
    static const double kZero = 0.0;
    for (const double& v : values)
        if (std::memcmp(&v, &kZero, sizeof v) != 0)
            return false;
    // A set reference point makes the body count as not plain even when every offset is zero.
    return o.useRefPoint == 0;
}

}  // namespace

CWoxPlankBody::CWoxPlankBody(IWoxPlankHandler* piece) { SetPlank(piece); }

void CWoxPlankBody::SetPlank(IWoxPlankHandler* piece) { SetPlankOffset(piece, PlankBodyOffsets()); }

bool CWoxPlankBody::SetPlankOffset(IWoxPlankHandler* piece, const PlankBodyOffsets& offsets)
{
    handler = piece;
    CWoxBottomLine3D line;
    if (piece != nullptr)
        piece->GetBottomLine3D(line, 0);
    // A kept body replaces every field of every face; otherwise the faces start empty, and
    // stay so where no piece or too thin a section leaves them unbuilt.
    if (piece != nullptr && IsPlain(offsets))
        if (const CWoxPlankBody* kept = piece->KeptPlainBody(line)) {
            // The handler is not taken from the kept body; it stays the piece passed in.
            bottomLine = kept->bottomLine;
            for (int i = 0; i < 6; ++i)
                faces[i] = kept->faces[i];
            return true;
        }
    // BuildFaces leaves the faces alone when it fails, so a reused body would keep those of its
    // previous piece if they were not emptied first.
    bottomLine = CWoxBottomLine3D();
    for (PlanePolygon& f : faces)
        f.Clear();
    if (piece == nullptr)
        return false;
    if (!IsPlain(offsets))
        return BuildFaces(line, offsets);
    if (!BuildFaces(line, offsets))
        return false;
    // Only a plain body that was built in full is handed over, with the same unshifted line
    // KeptPlainBody was asked with.
    piece->KeepPlainBody(line, *this);
    return true;
}

namespace {

// Where each face of a body lies, from the bottom line the offsets placed.
struct PlankFaceSetup {
    Vector3D normal, origin, xAxis, yAxis;
    // w runs along xAxis and h along yAxis, so on the long faces w is the piece's length, not its
    // width.
    double w, h;
};

// Steps 1 to 5 of BuildFaces: the bottom line placed by the offsets into bl, false when the
// width or height comes out below 1e-4.
bool PlaceBottomLine(const CWoxBottomLine3D& line, const PlankBodyOffsets& offsets, CWoxBottomLine3D& bl)
{
    bl = line;
    // 1. The section's size.
    bl.width = offsets.widthOverride != 0.0 ? offsets.widthOverride : bl.width + offsets.left + offsets.right;
    // An override replaces the size only: top has no effect then, but bottom still lowers the line
    // below, and left and right still shift it sideways.
    bl.height = offsets.heightOverride != 0.0 ? offsets.heightOverride : bl.height + offsets.top + offsets.bottom;
    if (bl.width < 1e-4 || bl.height < 1e-4)
        return false;
    // 2. and 3. Up and down.
    if (std::fabs(offsets.bottom) > 1e-5) {
        // Lowering the line by what was added below keeps the top in place: height 0.2 with bottom
        // 0.05 gives 0.25, and from -0.05 the top is again at 0.2.
        bl.p0 = bl.p0 - bl.zDir * offsets.bottom;
        bl.p1 = bl.p1 - bl.zDir * offsets.bottom;
    }
    bl.p0 = bl.p0 + bl.zDir * offsets.lift;
    bl.p1 = bl.p1 + bl.zDir * offsets.lift;
    // 4. Along.
    bl.p0 = bl.p0 - bl.xDir * offsets.begExt;
    bl.p1 = bl.p1 + bl.xDir * offsets.endExt;
    bl.length += offsets.begExt + offsets.endExt;
    // 5. Sideways: half the width difference keeps the other side in place.
    const double s = (offsets.left - offsets.right) / 2.0 + offsets.sideShift;
    // With left 0.04 and right 0 the width grows by 0.04 and the line moves 0.02 towards +Y, so
    // the right side stays where it was.
    if (std::fabs(s) > 1e-5) {
        double g = 1.0;
        if (offsets.useRefPoint != 0) {
            const Vector3D ref(offsets.refX, offsets.refY, offsets.refZ);
            // The plane runs through the bottom line, so the sign tells the side the point is on.
            // A point on the right turns the whole move round, sideShift included; one on the
            // plane counts as left.
            const int side = SignTol(PlaneDist(MakePlane(bl.p0, bl.yDir), ref));
            g = side != 0 ? double(side) : 1.0;
        }
        bl.p0 = bl.p0 + bl.yDir * (g * s);
        bl.p1 = bl.p1 + bl.yDir * (g * s);
    }
    return true;
}

// Step 6 of BuildFaces: the faces of the placed bottom line.
void SetUpFaces(const CWoxBottomLine3D& bl, PlankFaceSetup setup[6])
{
    const Vector3D &x = bl.xDir, &y = bl.yDir, &z = bl.zDir;
    const double w = bl.width, h = bl.height, len = bl.length;
    const Vector3D right = bl.p0 - y * (w / 2.0), left = bl.p0 + y * (w / 2.0);
    // Opposite faces share their axes and differ in normal and origin, so the same local
    // coordinates on both name points straight across from each other: (3, 0.1) on the top lies
    // above (3, 0.1) on the bottom.
    setup[0] = {z, right + z * h, x, y, len, w};
    setup[1] = {-y, right, x, z, len, h};
    setup[2] = {-z, right, x, y, len, w};
    setup[3] = {y, left, x, z, len, h};
    setup[4] = {-x, left, -y, z, w, h};
    setup[5] = {x, left + x * len, -y, z, w, h};
}

}  // namespace

bool CWoxPlankBody::BuildFaces(const CWoxBottomLine3D& line, const PlankBodyOffsets& offsets)
{
    if (!PlaceBottomLine(line, offsets, bottomLine))
        return false;
    // 6. The faces.
    PlankFaceSetup setup[6];
    SetUpFaces(bottomLine, setup);
    // Opposite faces have the same rectangle: the second takes the first's polygon, which
    // the same corners made the same.
    for (int i = 0; i < 6; ++i) {
        const PlankFaceSetup& f = setup[i];
        const PlaneEq plane = MakePlane(f.origin, f.normal);
        // Faces 2, 3 and 5 take from 0, 1 and 4, which the rising index has already built; another
        // loop order would copy stale polygons.
        if (i == 2 || i == 3 || i == 5) {
            const PlanePolygon& same = faces[i == 5 ? 4 : i - 2];
            faces[i].SetAxes(plane, f.xAxis, f.yAxis, f.origin);
            // The cast assigns the polygon part alone. Assigning the whole face would overwrite
            // the plane and origin just set with those of the opposite face.
            static_cast<PolyShape&>(faces[i]) = same;
            faces[i].width = same.width;
            faces[i].height = same.height;
        } else {
            faces[i].InitRect(plane, f.xAxis, f.yAxis, f.origin, f.w, f.h);
        }
    }
    return true;
}

bool CWoxPlankBody::FacePlanes(const CWoxBottomLine3D& line, const PlankBodyOffsets& offsets, PlaneEq planes[6])
{
    CWoxBottomLine3D bl;
    // Sharing this step with BuildFaces keeps the two in agreement about when a section is too
    // thin; planes is not written in that case.
    if (!PlaceBottomLine(line, offsets, bl))
        return false;
    PlankFaceSetup setup[6];
    SetUpFaces(bl, setup);
    for (int i = 0; i < 6; ++i)
        planes[i] = MakePlane(setup[i].origin, setup[i].normal);
    return true;
}

void CWoxPlankBody::GetBoundingBox(API_Box3D& box) const
{
    box = EmptyBox3D();
    // The top and bottom rectangles together hold all eight corners, so the other four faces would
    // add nothing.
    for (int f : {0, 2}) {
        Vector3D c[4];
        RectCorners(faces[f], c);
        for (const Vector3D& p : c)
            ExtendBox3D(box, p);
    }
}

void CWoxPlankBody::VectorToLocal(Vector3D& v) const
{
    // The three products are all computed from the old v before it is assigned. P0 is not
    // subtracted, so this suits directions, not points.
    v = {v.Dot(bottomLine.xDir), v.Dot(bottomLine.yDir), v.Dot(bottomLine.zDir)};
}

void CWoxPlankBody::GetRotatedLengthDir(double angle, Vector3D& out) const
{
    out = TurnedAbout(bottomLine.xDir, {0.0, 0.0, 1.0}, angle);
}

void CWoxPlankBody::GetPlaneRange(const PlaneEq& plane, double& min, double& max) const
{
    // The distance from a plane changes linearly across the box, so its extremes lie at corners.
    // The reversed start values make the first corner set both.
    min = 1e100;
    max = -1e100;
    for (int f : {0, 2}) {
        Vector3D c[4];
        RectCorners(faces[f], c);
        for (const Vector3D& p : c) {
            const double d = PlaneDist(plane, p);
            min = std::min(min, d);
            max = std::max(max, d);
        }
    }
}

void CWoxPlankBody::GetCorners(Vector3D out[8]) const
{
    // Both faces use the same axes, so out[i + 4] lies directly below out[i].
    RectCorners(faces[0], out);
    RectCorners(faces[2], out + 4);
}

bool CWoxPlankBody::WithinFacePlanes(const CWoxPlankBody& body, const Vector3D& p)
{
    for (const PlanePolygon& f : body.faces)
        if (!(PlaneDist(f.plane, p) < -kOnPlane))
            return false;
    return true;
}

void CWoxPlankBody::GetBoxPosition(const Vector3D& p, double out[3]) const
{
    const CWoxBottomLine3D& bl = bottomLine;
    const Vector3D d = p - bl.p0;
    // std::clamp needs its bounds in order, so the length, width and height must not be negative.
    out[0] = std::clamp(d.Dot(bl.xDir), 0.0, bl.length);
    // The line runs along the middle of the width, hence the half width added: with width 0.2, a
    // point 0.05 to the left gives 0.15, and one 0.3 to the left is held at 0.2.
    out[1] = std::clamp(d.Dot(bl.yDir) + bl.width / 2.0, 0.0, bl.width);
    out[2] = std::clamp(d.Dot(bl.zDir), 0.0, bl.height);
}

bool CWoxPlankBody::IsPlainFace(const PlanePolygon& face)
{
    // The rectangle is one contour of four corners, each at 0 or the width across and at 0
    // or the height up.
    constexpr double kCorner = 1e-9;
    int n = 0, seen = 0;
    for (const PolyVertex& v : face.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if (n == 4 || (v.flags & (PV_ARC | PV_HOLESTART)) != 0)
            return false;
        const bool atX = std::fabs(v.x) < kCorner || std::fabs(v.x - face.width) < kCorner;
        const bool atY = std::fabs(v.y) < kCorner || std::fabs(v.y - face.height) < kCorner;
        if (!atX || !atY)
            return false;
        // Each corner has its own bit: 1 for (0, 0), 2 for (width, 0), 4 for (0, height), 8 for
        // both. Four vertices with a repeated corner leave a bit unset and miss the 15 asked for
        // below.
        seen |= 1 << ((std::fabs(v.x) < kCorner ? 0 : 1) + (std::fabs(v.y) < kCorner ? 0 : 2));
        ++n;
        // A contour that closes before its fourth corner cannot be the rectangle, even if a later
        // contour supplies the rest.
        if (n < 4 && (v.flags & PV_CONTOUREND) != 0)
            return false;
    }
    return n == 4 && seen == 15 && face.width > kCorner && face.height > kCorner;
}

CWoxMcList* CWoxPlankBody::PieceMcList() const { return handler != nullptr ? &handler->GetMcList() : nullptr; }

void CWoxPlankBody::GetPieceEndPlanes(std::vector<PlaneEq>& planes, std::vector<int>* sides) const
{
    const CWoxMcList* list = PieceMcList();
    if (list == nullptr)
        return;
    for (size_t i = 0; i < list->Size(); ++i) {
        PlaneEq plane{};
        const int32_t end = list->At(i).GetEndPlane(*this, plane, false);
        if (end == 0)
            continue;
        // Planes are appended after those the caller already has, so an entry of sides matches a
        // plane counted from the end of the caller's own.
        planes.push_back(plane);
        // The answer is reduced to its sign: a tenon's 2 counts as 1 here, while GetEndFace passes
        // it over.
        if (sides != nullptr)
            sides->push_back(end < 0 ? -1 : 1);
    }
}

void CWoxPlankBody::GetEndFace(bool atBegin, PlanePolygon& out) const
{
    // Only an ending that ends the piece at its plane shapes the face; a tenon ending (2)
    // has material beyond its plane.
    const int32_t wanted = atBegin ? -1 : 1;
    if (const CWoxMcList* list = PieceMcList())
        for (size_t i = 0; i < list->Size(); ++i) {
            PlaneEq plane{};
            if (list->At(i).GetEndPlane(*this, plane, false) != wanted)
                continue;
            // The first matching machining decides. If its plane cannot cut all four edges, the
            // plain end is used and later machinings are not tried.
            if (!EndFaceAtPlane(atBegin, plane, out))
                out = faces[atBegin ? 4 : 5];
            return;
        }
    out = faces[atBegin ? 4 : 5];
}

bool CWoxPlankBody::EndFaceAtPlane(bool atBegin, const PlaneEq& plane, PlanePolygon& out) const
{
    const CWoxBottomLine3D& bl = bottomLine;
    Vector3D q[4];
    for (int k = 0; k < 4; ++k) {
        Vector3D a, b;
        bl.CornerPoint(bl.p0, k, a);
        bl.CornerPoint(bl.p1, k, b);
        bool ok = false;
        IntersectSectorPlane(q[k], SectorOf(a, b), plane, ok);
        if (!ok)
            return false;
    }
    // The plane's normal points out of the piece. Turning it round at the end makes both normals
    // run towards -X, and with x towards the right side, -Y, the cross product (-X) x (-Y) gives
    // +Z, up the section.
    const Vector3D normal = atBegin ? PlaneNormal(plane) : -PlaneNormal(plane);
    Vector3D xAxis;
    Normalize3D(q[1].x - q[2].x, q[1].y - q[2].y, q[1].z - q[2].z, xAxis.x, xAxis.y, xAxis.z);
    const Vector3D yAxis = normal.Cross(xAxis);
    out.InitRect(MakePlane(q[2], normal), xAxis, yAxis, q[2], (q[1] - q[2]).Length(), (q[3] - q[2]).Length());
    return true;
}

void CWoxPlankBody::Get2DTran(int face, TranMat3D tran[2]) const
{
    if (face < 0 || face > 5)
        throw std::out_of_range("Get2DTran");
    const PlanePolygon& f = faces[face];
    const Vector3D fx = f.XDir(), fy = f.YDir(), fn = PlaneNormal(f.plane);
    Vector3D origin = f.Origin();
    Vector3D tx(1, 0, 0), ty(0, 1, 0), tz(0, 0, 1);
    WoxProjInfo info;
    if (handler != nullptr && handler->GetProjInfo(&info) != 0) {
        // For a projection piece the face's origin goes to the piece's position in the drawing, at
        // height 0, instead of to its place in the world.
        origin = {info.pos.x, info.pos.y, 0.0};
        tx = info.xAxis;
        ty = info.yAxis;
        tz = info.normal;
    }
    const Vector3D zero;
    // The two calls swap source and target, so each matrix undoes the other; a change to one must
    // be made in both.
    TranMat3D::SetAxesToAxes(tran[1], origin, fx, fy, fn, zero, tx, ty, tz);
    TranMat3D::SetAxesToAxes(tran[0], zero, tx, ty, tz, origin, fx, fy, fn);
}
