#include "InputSurface.h"

#include <array>
#include <cmath>
#include <vector>

#include "ApiModel3D.h"
#include "ApiNotify.h"
#include "ApiSectionView.h"
#include "ApiDrawing.h"
#include "HostUi.h"
#include "Model3D.h"

namespace hostapp {

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

Vec3 Unit(const Vec3& a)
{
    const double l = Length(a);
    return l > 0.0 ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{};
}

// Body coordinates to the model by the body's matrix.
Vec3 ToModel(const Body3D& b, const Vec3& v)
{
    const auto& m = b.tranmat;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}

// A direction normal to a face, taken into the model: by the inverse transpose of the
// matrix's linear part, so that it stays normal to the face under any matrix, and turned
// back round where the matrix mirrors.
Vec3 NormalToModel(const Body3D& b, const Vec3& n)
{
    const auto& m = b.tranmat;
    const Vec3 r0{m[0], m[1], m[2]}, r1{m[4], m[5], m[6]}, r2{m[8], m[9], m[10]};
    // The cofactors: det · (inverse transpose).
    const Vec3 c0 = Cross(r1, r2), c1 = Cross(r2, r0), c2 = Cross(r0, r1);
    const double det = Dot(r0, c0);
    const Vec3 t{Dot(c0, n), Dot(c1, n), Dot(c2, n)};
    return Unit(det < 0.0 ? Vec3{-t.x, -t.y, -t.z} : t);
}

// The contours of a face as model points, the outline first.
std::vector<std::vector<Vec3>> FaceContours(const Body3D& b, const Body3D::Pgon& pg)
{
    std::vector<std::vector<Vec3>> contours(1);
    for (int32_t k = pg.fpedg; k <= pg.lpedg && k >= 1 && k <= int32_t(b.pedges.size()); ++k) {
        const int32_t pe = b.pedges[size_t(k - 1)];
        if (pe == 0) {
            contours.emplace_back();
            continue;
        }
        const int32_t e = std::abs(pe);
        if (e > int32_t(b.edges.size()))
            continue;
        const int32_t v = pe > 0 ? b.edges[size_t(e - 1)][0] : b.edges[size_t(e - 1)][1];
        if (v >= 1 && v <= int32_t(b.verts.size()))
            contours.back().push_back(ToModel(b, b.verts[size_t(v - 1)]));
    }
    return contours;
}

double SegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = Sub(b, a), ap = Sub(p, a);
    const double l2 = Dot(ab, ab);
    double t = l2 > 0.0 ? Dot(ap, ab) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return Length(Sub(ap, Vec3{ab.x * t, ab.y * t, ab.z * t}));
}

// Whether the point, lying in the face's plane, is inside the face or on its border: the
// border within the tolerance, the inside by crossings (even-odd over all contours) in the
// coordinate plane the face is least slanted to.
bool InFace(const std::vector<std::vector<Vec3>>& contours, const Vec3& p, const Vec3& n)
{
    for (const auto& ring : contours)
        for (size_t i = 0; i < ring.size(); ++i)
            if (SegmentDistance(p, ring[i], ring[(i + 1) % ring.size()]) <= kSurfaceTolerance)
                return true;
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    auto uv = [&](const Vec3& v) {
        if (az >= ax && az >= ay)
            return std::array<double, 2>{v.x, v.y};
        if (ay >= ax)
            return std::array<double, 2>{v.z, v.x};
        return std::array<double, 2>{v.y, v.z};
    };
    const auto q = uv(p);
    bool inside = false;
    for (const auto& ring : contours)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const auto a = uv(ring[i]), c = uv(ring[j]);
            if ((a[1] > q[1]) != (c[1] > q[1]) && q[0] < (c[0] - a[0]) * (q[1] - a[1]) / (c[1] - a[1]) + a[0])
                inside = !inside;
        }
    return inside;
}

}  // namespace

bool FaceNormalAt(Application& app, const ElementRec& elem, const API_Coord3D& point, API_Coord3D& normal)
{
    const Vec3 p{point.x, point.y, point.z};
    for (const Body3D& b : BuildElementBodies(app, elem)) {
        for (const Body3D::Pgon& pg : b.pgons) {
            if ((pg.status & APIPgon_Invisible) != 0)
                continue;
            const auto contours = FaceContours(b, pg);
            if (contours.front().size() < 3)
                continue;
            const Vec3 plane = Unit(Newell(contours.front()));
            if (Length(plane) == 0.0 || std::fabs(Dot(plane, Sub(p, contours.front()[0]))) > kSurfaceTolerance)
                continue;
            if (!InFace(contours, p, plane))
                continue;
            // The face's own normal says which side is outside; a face without one is
            // taken as its outline runs, counterclockwise seen from outside.
            Vec3 n = plane;
            const int32_t iv = std::abs(pg.ivect);
            if (iv >= 1 && iv <= int32_t(b.vects.size())) {
                Vec3 own = b.vects[size_t(iv - 1)];
                if (pg.ivect < 0)
                    own = {-own.x, -own.y, -own.z};
                own = NormalToModel(b, own);
                if (Length(own) > 0.0)
                    n = own;
            }
            normal = {n.x, n.y, n.z};
            return true;
        }
    }
    return false;
}

bool WindowPointToModel(const API_Coord3D& window, API_Coord3D& model)
{
    const HostUi& ui = HostUi::Get();
    const int32_t type = ui.CurrentWindowType();
    if (type != APIWind_SectionID && type != APIWind_ElevationID && type != APIWind_InteriorElevationID) {
        model = window;
        return true;
    }
    const ElementRec* section = Application::View().FindElement(ui.CurrentWindowElement());
    if (section == nullptr || section->geometry.points.size() != 2)
        return false;
    const API_ElemTypeID kind = section->rec.header.typeID;
    if (kind != API_CutPlaneID && kind != API_ElevationID && kind != API_InteriorElevationID)
        return false;
    const auto& a = section->geometry.points[0];
    const auto& b = section->geometry.points[1];
    const Vec3 d = Unit(Vec3{b[0] - a[0], b[1] - a[1], 0.0});
    if (Length(d) == 0.0)
        return false;
    // The window looks at the main line from its left side, so its x runs against the
    // line; seen from the other side it runs along it. Its origin is the model's origin
    // taken onto the plane.
    const bool reversed = ElemRecordAs<API_SectionViewType>(section->rec).reversedSide;
    const Vec3 x = reversed ? d : Vec3{-d.x, -d.y, 0.0};
    const Vec3 n{x.y, -x.x, 0.0};  // x × up
    const double k = n.x * a[0] + n.y * a[1];
    model = {k * n.x + window.x * x.x, k * n.y + window.x * x.y, window.y};
    return true;
}

}  // namespace hostapp
