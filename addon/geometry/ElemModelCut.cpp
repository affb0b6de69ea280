/*
 * Turns the 3D bodies of an element into flat polygons in a given plane, either as a section or as
 * a projection of the faces. CutElemModelByPlane takes the model from a cache shared by the whole
 * file, or loads it through ElemModel3D::Load. For a section, FaceCrossings finds where face edges
 * meet the plane, PairCrossings joins those points into segments, and TraceContour walks the
 * segments into contours. For a projection, ProjectFaceToPlane yields the outline of a face. Both
 * ways end in merging and in NestPolygons, which makes inner polygons into holes.
 */
#include "geometry/ElemModelCut.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "geometry/GeomEps.h"
#include "shell/ApiForward.h"
#include "shell/host/WaitCursor.h"

namespace {


// Entries are looked up by guid alone and not compared with the element again, so a model loaded
// before a change stays in use until EraseElemModel3D or ClearElemModelCache drops it.
std::map<API_Guid, ElemModel3D>& ModelCache()
{
    static std::map<API_Guid, ElemModel3D> cache;
    return cache;
}

GSErrCode GetComponent(API_Component3D& c, API_3DTypeID type, int32_t index, int32_t body)
{
    c = API_Component3D{};
    c.header.typeID = type;
    c.header.index = index;
    c.header.bodyIndex = body;
    return ACAPI_3D_GetComponent(&c);
}

// The point's local coordinates in the cut plane.
struct PlaneAxes {
    PlaneEq plane;
    Sector3D u;
    Sector3D v;

    // Drops the point onto the plane and then onto the two axis lines; the signed distances along
    // u and v become x and y.
    Point2D Local(const Vector3D& p) const
    {
        const Coord3D c = p;
        const Vector3D onPlane = ProjCoord3DToPlane(&c, &plane);
        Vector3D pu = onPlane, pv = onPlane;
        double du = 0.0, dv = 0.0;
        ProjectPointToSector3D(pu, u, &du);
        ProjectPointToSector3D(pv, v, &dv);
        return {du, dv};
    }
};

// ---- Crossings and segments of the section -------------------------------------------------

struct Crossing {
    double u, v;
    int kind;  // 0 touch leaving to the negative side, 1 to the positive, 2 in-plane edge end, 3 crossing
};

int CompareTol(double a, double b) { return a < b - kOnPlane ? -1 : (a > b + kOnPlane ? 1 : 0); }

struct Seg {
    double uA, vA, uB, vB;
};

// Compares the four coordinates in turn, with differences up to kOnPlane counting as equal, so
// that segments computed from two faces with slightly different ends fall on one key.
struct SegLess {
    bool operator()(const Seg& a, const Seg& b) const
    {
        for (auto [x, y] : {std::pair{a.uA, b.uA}, {a.vA, b.vA}, {a.uB, b.uB}, {a.vB, b.vB}}) {
            const int c = CompareTol(x, y);
            if (c != 0)
                return c < 0;
        }
        return false;
    }
};

// Segments kept both ways, so that those ending at a point are found as fast as those
// starting there.
class SegmentSet {
public:
    size_t Size() const { return fwd_.size(); }
    const Seg& First() const { return *fwd_.begin(); }

    // Each segment is stored once, from its smaller end to its larger one, so an edge that two
    // faces both bring is kept a single time whichever way they run it. A segment whose ends agree
    // within the tolerance is dropped. Both sets have to change together.
    void Add(Point2D a, Point2D b)
    {
        if (CompareTol(a.x, b.x) == 0 && CompareTol(a.y, b.y) == 0)
            return;
        if (CompareTol(a.x, b.x) > 0 || (CompareTol(a.x, b.x) == 0 && CompareTol(a.y, b.y) > 0))
            std::swap(a, b);
        const Seg s{a.x, a.y, b.x, b.y};
        if (fwd_.count(s) != 0)
            return;
        fwd_.insert(s);
        rev_.insert({s.uB, s.vB, s.uA, s.vA});
    }

    void Remove(const Seg& s)  // s as stored forwards
    {
        fwd_.erase(s);
        rev_.erase({s.uB, s.vB, s.uA, s.vA});
    }

    // Segments leaving the point, each as (its far end, the forward segment).
    void Leaving(const Point2D& p, std::vector<std::pair<Point2D, Seg>>& out) const
    {
        out.clear();
        // The far end of the key is lower than any real coordinate, so lower_bound lands on the
        // first segment starting at p and the loop takes the run that follows.
        const Seg key{p.x, p.y, -1e300, -1e300};
        for (auto it = fwd_.lower_bound(key); it != fwd_.end() && StartsAt(*it, p); ++it)
            out.push_back({{it->uB, it->vB}, *it});
        // Entries of rev_ are turned back into forward order, because that is the only order in
        // which Remove finds them.
        for (auto it = rev_.lower_bound(key); it != rev_.end() && StartsAt(*it, p); ++it)
            out.push_back({{it->uB, it->vB}, Seg{it->uB, it->vB, it->uA, it->vA}});
    }

private:
    static bool StartsAt(const Seg& s, const Point2D& p)
    {
        return CompareTol(s.uA, p.x) == 0 && CompareTol(s.vA, p.y) == 0;
    }
    std::set<Seg, SegLess> fwd_;
    std::set<Seg, SegLess> rev_;
};

// Records where the outline of one face meets the plane. An edge lying in the plane gives both its
// ends, any other at most one point. An edge that merely ends on the plane is marked with the side
// it leaves to, which lets PairCrossings tell an outline passing through at a corner from one that
// only touches there.
void FaceCrossings(const ElemBody3D& body, const ElemPgon3D& pgon, const PlaneAxes& axes, const Vector3D& n,
                   const Triangle3D& tri, std::vector<Crossing>& recs, bool& allInPlane)
{
    allInPlane = true;
    for (const ElemEdge3D& e : pgon.edges) {
        if (e.separator)
            continue;
        const Vector3D p1 = body.ToModel(e.beg), p2 = body.ToModel(e.end);
        const Coord3D c1 = p1, c2 = p2;
        if (IsPlaneCoord3D(&c1, &axes.plane) && IsPlaneCoord3D(&c2, &axes.plane)) {
            const Point2D a = axes.Local(p1), b = axes.Local(p2);
            recs.push_back({a.x, a.y, 2});
            recs.push_back({b.x, b.y, 2});
            continue;
        }
        allInPlane = false;
        const Sector3D sec{c1, c2};
        bool ok = false;
        const Vector3D x = XSectorPlane(&sec, &tri, &ok);
        if (!ok)
            continue;
        const double a = x.SignedDistAlong(sec);
        const double len = (p2 - p1).Length();
        // The hit is sought on the endless line, so points beyond either end are refused, with
        // kSamePoint of slack so that a corner on the plane is not lost.
        if (a < -kSamePoint || a > len + kSamePoint)
            continue;
        int kind = 3;
        if (a < kSamePoint || a > len - kSamePoint) {
            const double d1 = PlaneDist(axes.plane, p1), d2 = PlaneDist(axes.plane, p2);
            // The end farther from the plane tells the side; the nearer one is almost on it, and
            // the sign of its distance means nothing.
            const double far = std::fabs(d1) > std::fabs(d2) ? d1 : d2;
            kind = far > kSamePoint ? 1 : 0;
        }
        (void)n;
        const Point2D l = axes.Local(x);
        recs.push_back({l.x, l.y, kind});
    }
}

// Where a face crosses the plane its points lie on one line, so sorting puts them in order along
// it and inside and outside alternate: points at u = 0, 10, 30 and 40 give the segments 0 to 10
// and 30 to 40. When the whole face lies in the plane, the records already come as the two ends of
// each edge, and sorting would mix those pairs up.
void PairCrossings(std::vector<Crossing>& recs, bool allInPlane, SegmentSet& segs)
{
    if (recs.size() < 2)
        return;
    if (!allInPlane)
        std::stable_sort(recs.begin(), recs.end(), [](const Crossing& a, const Crossing& b) {
            if (int c = CompareTol(a.u, b.u))
                return c < 0;
            if (int c = CompareTol(a.v, b.v))
                return c < 0;
            return a.kind < b.kind;
        });
    std::vector<Crossing> kept;
    for (size_t i = 0; i < recs.size(); ++i) {
        const Crossing& r = recs[i];
        if (r.kind >= 2) {
            kept.push_back(r);
            continue;
        }
        // Two touches in a row with different sides are the two edges at a corner where the
        // outline passes through, and count as one crossing. A tip that only rests on the plane
        // gives two touches of the same side, which are dropped and start no segment.
        if (i + 1 < recs.size() && recs[i + 1].kind <= 1 && recs[i + 1].kind != r.kind) {
            kept.push_back({r.u, r.v, 3});
            ++i;
        }
    }
    for (size_t i = 0; i + 1 < kept.size(); i += 2)
        segs.Add({kept[i].u, kept[i].v}, {kept[i + 1].u, kept[i + 1].v});
}

// One closed contour from the segment set, finished into the list. False when it cannot be
// finished.
bool TraceContour(SegmentSet& segs, PolyShapePtrList& result)
{
    const Seg& first = segs.First();
    Point2D cur{first.uA, first.vA};
    Coord dir{1.0, 0.0};
    PolyShape contour;
    std::vector<std::pair<Point2D, Seg>> cands;
    while (segs.Size() > 0) {
        segs.Leaving(cur, cands);
        double best = 100.0;
        const std::pair<Point2D, Seg>* chosen = nullptr;
        for (const auto& c : cands) {
            const Coord d{c.first.x - cur.x, c.first.y - cur.y};
            const double a = GetVectorsRelAngle(&dir, &d);
            if (a < best) {
                best = a;
                chosen = &c;
            }
        }
        if (chosen == nullptr)
            break;
        contour.AddVertex(cur.x, cur.y);
        dir = {chosen->first.x - cur.x, chosen->first.y - cur.y};
        const Seg taken = chosen->second;
        cur = chosen->first;
        segs.Remove(taken);
    }
    contour.CloseContour();
    return contour.Finish(&result);
}

// Closing first makes the copied vertices a contour of their own within target. Only the first
// contour of the source is taken; its own holes are left behind.
void AddFirstContourAsHole(PolyShape& target, const PolyShape& source)
{
    target.CloseContour();
    for (const PolyVertex& v : source.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_ARC)
            target.AddArcVertex(v.x, v.y, v.cx, v.cy, v.r, v.begAng, v.endAng, (v.flags & PV_CLOCKWISE) != 0);
        else
            target.AddVertex(v.x, v.y);
        if (v.flags & PV_CONTOUREND)
            break;
    }
}

void AddFirstContour(PolyShape& target, const PolyShape& source)
{
    for (const PolyVertex& v : source.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_ARC)
            target.AddArcVertex(v.x, v.y, v.cx, v.cy, v.r, v.begAng, v.endAng, (v.flags & PV_CLOCKWISE) != 0);
        else
            target.AddVertex(v.x, v.y);
        if (v.flags & PV_CONTOUREND)
            break;
    }
}

}  // namespace

Vector3D ElemBody3D::ToModel(const Vector3D& p) const
{
    const double* m = rec.tranmat.tmx;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Vertices stay in body coordinates until ToModel places them. A deleted body keeps its empty slot
// with present false, and a polygon that cannot be fetched is skipped; any other failure returns
// at once and leaves in out what had come so far.
GSErrCode ElemModel3D::Load(ElemModel3D& out, const API_Elem_Head& head)
{
    API_ElemInfo3D info{};
    GSErrCode err = ACAPI_Element_Get3DInfo(&head, &info);
    if (err != NoError)
        return err;
    out.guid = head.guid;
    out.bodies.assign(size_t(std::max(0, info.lbody - info.fbody + 1)), ElemBody3D{});
    for (int32_t bi = info.fbody; bi <= info.lbody; ++bi) {
        ElemBody3D& body = out.bodies[size_t(bi - info.fbody)];
        API_Component3D c;
        err = GetComponent(c, API_BodyID, bi, bi);
        if (err == APIERR_DELETED)
            continue;
        if (err != NoError)
            return err;
        body.present = true;
        body.rec = c.body;
        for (int32_t k = 1; k <= body.rec.nPgon; ++k) {
            if (GetComponent(c, API_PgonID, k, bi) != NoError)
                continue;
            ElemPgon3D pg;
            pg.rec = c.pgon;
            if ((err = GetComponent(c, API_VectID, std::abs(pg.rec.ivect), bi)) != NoError)
                return err;
            pg.normal = c.vect;
            if ((pg.rec.status & 1) == 0) {
                for (int32_t pe = pg.rec.fpedg; pe <= pg.rec.lpedg; ++pe) {
                    if ((err = GetComponent(c, API_PedgID, pe, bi)) != NoError)
                        return err;
                    const int32_t e = c.pedg.pedg;
                    // A zero entry marks the break between two contours of the polygon, such as
                    // the outline and a hole.
                    if (e == 0) {
                        ElemEdge3D sep;
                        sep.separator = true;
                        pg.edges.push_back(sep);
                        continue;
                    }
                    if ((err = GetComponent(c, API_EdgeID, std::abs(e), bi)) != NoError)
                        return err;
                    // A negative entry runs the edge backwards, so its vertices are swapped to
                    // keep each edge starting where the last one ended. ProjectFaceToPlane relies
                    // on that, as it reads only the starts. Both numbers are copied out before the
                    // next fetch overwrites c.
                    const int32_t v1 = e > 0 ? c.edge.vert1 : c.edge.vert2;
                    const int32_t v2 = e > 0 ? c.edge.vert2 : c.edge.vert1;
                    ElemEdge3D edge;
                    if ((err = GetComponent(c, API_VertID, v1, bi)) != NoError)
                        return err;
                    edge.beg = {c.vert.x, c.vert.y, c.vert.z};
                    if ((err = GetComponent(c, API_VertID, v2, bi)) != NoError)
                        return err;
                    edge.end = {c.vert.x, c.vert.y, c.vert.z};
                    pg.edges.push_back(edge);
                }
            }
            body.pgons.push_back(std::move(pg));
        }
    }
    return NoError;
}

GSErrCode ProjectFaceToPlane(const ElemBody3D& body, const ElemPgon3D& pgon, PolyShape& out, const PlaneEq& plane,
                             const Sector3D& uAxis, const Sector3D& vAxis)
{
    const PlaneAxes axes{plane, uAxis, vAxis};
    for (const ElemEdge3D& e : pgon.edges) {
        if (e.separator) {
            out.CloseContour();
            continue;
        }
        const Point2D p = axes.Local(body.ToModel(e.beg));
        out.AddVertex(p.x, p.y);
    }
    return out.Finish() ? NoError : GSErrCode(out.status);
}

// Going from the largest area down, each polygon not yet used takes in the later ones it contains
// as holes: a 10 x 10 square with a 2 x 2 square inside becomes one polygon with a hole. order
// points into list.items, so the result is built apart and swapped in at the end, and only when
// the count has changed. On a failure the list stays as it was.
GSErrCode NestPolygons(PolyShapeList& list)
{
    std::vector<std::pair<double, const PolyShape*>> order;
    for (const PolyShape& p : list.items) {
        double area = 0.0, second = 0.0;
        p.GetArea(area, second);
        order.push_back({std::fabs(area), &p});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<bool> used(order.size(), false);
    PolyShapeList nested;
    for (size_t i = 0; i < order.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        PolyShape poly;
        AddFirstContour(poly, *order[i].second);
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (used[j] || !order[i].second->Contains(*order[j].second))
                continue;
            AddFirstContourAsHole(poly, *order[j].second);
            used[j] = true;
        }
        PolyShapePtrList pieces;
        if (!poly.Finish(&pieces))
            return GSErrCode(poly.status);
        for (PolyShape* p : pieces.items)
            nested.items.push_back(*p);
    }
    if (nested.Size() != list.Size())
        list.items.swap(nested.items);
    return NoError;
}

void EraseElemModel3D(const API_Guid& guid) { ModelCache().erase(guid); }

void ClearElemModelCache() { ModelCache().clear(); }

bool HasCachedElemModel3D(const API_Guid& guid) { return ModelCache().count(guid) != 0; }

GSErrCode CutElemModelByPlane(const API_Elem_Head& head, const Vector3D& origin, const Vector3D& normal,
                              const Vector3D& xDir, PolyShapeList& out, int mode)
{
    GeomEpsGuard eps(kModelCutGeomEps);
    WaitCursor cursor;
    out.items.clear();
    // out is already empty when the arguments are refused. normal has to be a unit vector and xDir
    // perpendicular to it.
    if (std::fabs(1.0 - normal.Length()) > kSameUnitDirection || std::fabs(normal.Dot(xDir)) > kSameUnitDirection)
        return APIERR_BADPARS;
    Vector3D u = xDir;
    // The result's x runs along xDir after a quarter turn about normal, and its y along xDir
    // itself. With normal (0, 0, 1) and xDir (1, 0, 0), a point 3 along x and 4 along y from the
    // origin comes out as (4, 3).
    TMRotateVect(normal.x, normal.y, normal.z, 3.14159265358979323846 / 2.0, &u.x, &u.y, &u.z);
    PlaneAxes axes{MakePlane(origin, normal), {origin, origin + u}, {origin, origin + xDir}};
    const Triangle3D tri{origin, origin + xDir, origin + u};

    // A model whose load failed part-way never stays in the cache: a later cut would take
    // the partial model for the element. A general error still lets this cut use what came.
    auto& cache = ModelCache();
    const ElemModel3D* model = nullptr;
    // Declared outside the branch that fills it, because model may point at it for the rest of the
    // cut.
    ElemModel3D partial;
    auto it = cache.find(head.guid);
    if (it != cache.end()) {
        model = &it->second;
    } else {
        ElemModel3D loaded;
        const GSErrCode err = ElemModel3D::Load(loaded, head);
        if (err == NoError) {
            model = &cache.emplace(head.guid, std::move(loaded)).first->second;
        } else if (err == APIERR_GENERAL) {
            partial = std::move(loaded);
            model = &partial;
        } else {
            return err;
        }
    }

    SegmentSet segs;
    for (const ElemBody3D& body : model->bodies) {
        if (!body.present)
            continue;
        for (const ElemPgon3D& pgon : body.pgons) {
            if (pgon.rec.status & 1)
                continue;
            if (mode == ElemCutProjectFaces) {
                PolyShape face;
                const GSErrCode err = ProjectFaceToPlane(body, pgon, face, axes.plane, axes.u, axes.v);
                // A face seen edge-on projects onto a line and leaves nothing.
                if (err == PGErr_Degenerate)
                    continue;
                if (err != NoError)
                    return err;
                out.items.push_back(face);
            } else {
                std::vector<Crossing> recs;
                recs.reserve(64);
                bool allInPlane = true;
                FaceCrossings(body, pgon, axes, normal, tri, recs, allInPlane);
                PairCrossings(recs, allInPlane, segs);
            }
        }
    }
    if (mode != ElemCutProjectFaces) {
        // A closed contour needs at least three segments, so one or two left over are ignored.
        while (segs.Size() > 2) {
            PolyShapePtrList pieces;
            if (!TraceContour(segs, pieces))
                return APIERR_BADPOLY;
            for (PolyShape* p : pieces.items)
                out.items.push_back(*p);
        }
    }
    out.items.remove_if([](const PolyShape& p) { return p.IsCollinear(); });
    out.MergeOverlapping(mode == ElemCutProjectFaces);
    return NestPolygons(out);
}
