// Regularising, booleans, conversions and offsets of polygons over the host's engine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "GSRoot.h"
#include "geometry/PolyShape.h"
#include "shell/ApiForward.h"
#include "shell/host/HostMemo.h"

namespace {
constexpr double kPolyBoolPi = 3.14159265358979323846;
constexpr double kPolyBoolTwoPi = 2.0 * kPolyBoolPi;

PGRESPOLYEXT ResultDesc(PolyShapePtrList& list)
{
    PGRESPOLYEXT res{};
    res.userData = &list;
    res.newPolygon = &NewResultPoly;
    return res;
}

// Appends the contour [from, to) of src reversed: each arc moves to the vertex that now
// starts it, runs the other way, and its angles swap.
void AppendReversedContour(PolyVertexList& out, const PolyVertexList& src, size_t from, size_t to,
                           bool asHole)
{
    const size_t n = to - from;
    const size_t base = out.size();
    for (size_t k = 0; k < n; ++k) {
        // New vertex k sits at old vertex (n - k) mod n; the edge it starts is the old edge
        // that ended there, carried by old vertex (n - k - 1).
        const PolyVertex& at = src[from + (n - k) % n];
        const PolyVertex& carrier = src[from + (2 * n - k - 1) % n];
        PolyVertex v{};
        v.edgeValue = -1.0;
        v.x = at.x;
        v.y = at.y;
        if (carrier.flags & PV_ARC) {
            v.flags = uint8_t(PV_ARC | ((carrier.flags & PV_CLOCKWISE) ? 0 : PV_CLOCKWISE));
            v.cx = carrier.cx;
            v.cy = carrier.cy;
            v.r = carrier.r;
            v.begAng = carrier.endAng;
            v.endAng = carrier.begAng;
        }
        out.push_back(v);
    }
    if (n > 0) {
        if (asHole)
            out[base].flags |= PV_HOLESTART;
        out.back().flags |= PV_CONTOUREND;
    }
}

// Contour ranges [begin, end) of a vertex list.
std::vector<std::pair<size_t, size_t>> Contours(const PolyVertexList& vs)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    size_t i = 0;
    for (; i < vs.size() && !(vs[i].flags & PV_ENDMARK); ++i) {
        if ((vs[i].flags & PV_HOLESTART) && i > start) {
            out.push_back({start, i});
            start = i;
        }
        if (vs[i].flags & PV_CONTOUREND) {
            out.push_back({start, i + 1});
            start = i + 1;
        }
    }
    if (i > start)
        out.push_back({start, i});
    return out;
}

// Makes target what target.Copy(source) makes it, taking over the vertex storage of
// source, a result about to be freed, instead of copying it.
void TakeOver(PolyShape& target, PolyShape& source)
{
    target.Clear();
    target.status = source.status;
    target.vertices.swap(source.vertices);
    target.closedCount = source.closedCount;
    target.desc = source.desc;
    std::copy(std::begin(source.reserved), std::end(source.reserved), std::begin(target.reserved));
    target.desc.userData = &target;
    target.hostError = 0;
}

PolyShape* AppendCopy(PolyShapePtrList& list, const PolyShape& p)
{
    auto* c = new PolyShape(p);
    list.Append(c);
    return c;
}

// A minus B for B inside A: A with B's outline as a further hole, and B's holes as islands.
bool AppendWithHole(PolyShapePtrList& list, const PolyShape& a, const PolyShape& b, uint16_t& status)
{
    auto* r = new PolyShape;
    list.Append(r);
    for (const PolyVertex& v : a.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        r->vertices.push_back(v);
    }
    const auto bc = Contours(b.vertices);
    if (!bc.empty())
        AppendReversedContour(r->vertices, b.vertices, bc[0].first, bc[0].second, true);
    r->closedCount = int32_t(r->vertices.size());
    for (size_t k = 1; k < bc.size(); ++k) {
        auto* island = new PolyShape;
        list.Append(island);
        AppendReversedContour(island->vertices, b.vertices, bc[k].first, bc[k].second, false);
    }
    return list.MakeRegular(status);
}
}  // namespace

GSErrCode NewResultPoly(const PGRESPOLYEXT* res, PGPOLYEXT** newPoly)
{
    auto* list = static_cast<PolyShapePtrList*>(res->userData);
    auto* p = new PolyShape;
    p->BuildPolyExt(nullptr);
    list->Append(p);
    *newPoly = &p->desc;
    return NoError;
}

// ---- Regularising ----------------------------------------------------------------------------

bool PolyShape::MakeRegular(PolyShapePtrList* list, bool clear)
{
    if (status != 0)
        return false;
    PolyShapePtrList temp;
    PolyShapePtrList& target = list != nullptr ? *list : temp;
    if (list != nullptr && clear)
        list->Clear();
    const size_t before = target.Size();
    PGRESPOLYEXT res = ResultDesc(target);
    const GSErrCode err = PGPolyMakeRegularExt(&desc, &res, nullptr);
    if (err != NoError) {
        status = uint16_t(err);
        return false;
    }
    if (status != 0)
        return false;
    const size_t added = target.Size() - before;
    if (added == 0) {
        if (list != nullptr)
            AppendCopy(*list, *this);
        return true;
    }
    if (list != nullptr) {
        for (PolyShape* p : list->items)
            p->BuildPolyExt(&p->vertices);
        return true;
    }
    if (added > 1) {
        status = PolyStatus::SplitWithoutList;
        return false;
    }
    TakeOver(*this, *target.items.back());
    BuildPolyExt(&vertices);
    return true;
}

bool PolyShapePtrList::MakeRegular(uint16_t& statusOut)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        PolyShape* p = *it;
        // The polygons were written one after the other before this pass, so each one's
        // vertices have long left the cache when it comes: the next one's are asked for
        // while this one is regularised, and the record of the one after it, which tells
        // where its vertices are.
        if (auto next = std::next(it); next != items.end()) {
            const char* const from = reinterpret_cast<const char*>((*next)->vertices.data());
            const size_t bytes = (*next)->vertices.size() * sizeof(PolyVertex);
            for (size_t at = 0; at < bytes; at += 64)
                __builtin_prefetch(from + at);
            if (auto after = std::next(next); after != items.end())
                __builtin_prefetch(*after);
        }
        p->BuildPolyExt(&p->vertices);
        if (p->MakeRegular(nullptr, false))
            continue;
        if (p->status != PolyStatus::SplitWithoutList) {
            statusOut = p->status;
            return false;
        }
        p->status = 0;
        PolyShapePtrList parts;
        if (!p->MakeRegular(&parts, true) || parts.Empty()) {
            statusOut = p->status;
            return false;
        }
        delete p;
        *it = parts.items.front();
        parts.items.pop_front();
        items.splice(items.end(), parts.items);
    }
    return true;
}

// ---- Booleans ------------------------------------------------------------------------------------

bool PolyBoolOp(PGBoolHostFn host, bool boxCheck, const PolyShape& a, const PolyShape& b, PolyShapePtrList& list,
                uint16_t& status, int* inside, int operation, bool clear)
{
    if (clear)
        list.Clear();
    status = 0;
    if (inside != nullptr)
        *inside = 0;
    if (a.status != 0) {
        status = a.status;
        return false;
    }
    if (b.status != 0) {
        status = b.status;
        return false;
    }
    if (!a.HasSize() || !b.HasSize()) {
        status = PolyStatus::EmptyOperand;
        return false;
    }
    const Box2DData& A = a.Box();
    const Box2DData& B = b.Box();
    if (boxCheck && (A.xMin > B.xMax + GeomEps || B.xMin - GeomEps > A.xMax || A.yMin > B.yMax + GeomEps ||
                     B.yMin - GeomEps > A.yMax))
        return false;
    const size_t before = list.Size();
    PGRESPOLYEXT res = ResultDesc(list);
    PGRelPolyPosExt rel = PGRel_Result;
    if (GSErrCode err = host(&a.desc, &b.desc, &res, &rel); err != NoError) {
        status = uint16_t(err);
        return false;
    }
    if (operation == PolyOpUnion && rel == PGRel_NoRelation && list.Size() == before) {
        if (GSErrCode err = host(&b.desc, &a.desc, &res, &rel); err != NoError) {
            status = uint16_t(err);
            return false;
        }
        switch (rel) {
            case PGRel_BInsideA: rel = PGRel_AInsideB; break;
            case PGRel_AInsideB: rel = PGRel_BInsideA; break;
            case PGRel_AInsideBTouching: rel = PGRel_BInsideATouching; break;
            case PGRel_BInsideATouching: rel = PGRel_AInsideBTouching; break;
            default: break;
        }
    }
    if (operation == PolyOpUnion && rel == PGRel_Undecided) {
        if (list.Size() == before)
            return false;
        rel = PGRel_Result;
    }
    const bool appended = list.Size() > before;
    auto regularise = [&]() { return list.MakeRegular(status); };
    switch (rel) {
        case PGRel_BInsideA:
        case PGRel_BInsideATouching:
            if (inside != nullptr) {
                *inside = 1;
                return regularise();
            }
            if (appended)
                return regularise();
            if (operation == PolyOpUnion)
                return AppendCopy(list, a) != nullptr;
            if (operation == PolyOpIntersect)
                return AppendCopy(list, b) != nullptr;
            return AppendWithHole(list, a, b, status);
        case PGRel_Same:
            if (inside != nullptr) {
                *inside = 1;
                return regularise();
            }
            if (operation == PolyOpDifference) {
                status = PolyStatus::DifferenceEmpty;
                return false;
            }
            if (appended)
                return regularise();
            return AppendCopy(list, operation == PolyOpUnion ? a : b) != nullptr;
        case PGRel_AInsideB:
        case PGRel_AInsideBTouching:
            if (operation == PolyOpDifference) {
                status = PolyStatus::DifferenceEmpty;
                return false;
            }
            if (inside != nullptr) {
                *inside = 2;
                return regularise();
            }
            if (appended)
                return regularise();
            return AppendCopy(list, operation == PolyOpUnion ? b : a) != nullptr;
        case PGRel_NoRelation:
        case PGRel_Disjoint:
        case PGRel_Undecided:
            return false;
        default:
            return regularise();
    }
}

namespace {
GSErrCode HostDifference(const PGPOLYEXT* a, const PGPOLYEXT* b, const PGRESPOLYEXT* res, PGRelPolyPosExt* rel)
{
    return PGPolyDifferenceExt(a, b, res, rel, nullptr);
}
}  // namespace

bool PolyUnion(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
               bool clear)
{
    return PolyBoolOp(&PGPolyUnionExt, false, a, b, list, status, inside, PolyOpUnion, clear);
}

bool PolyIntersect(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
                   bool clear)
{
    return PolyBoolOp(&PGPolyIntersectionExt, true, a, b, list, status, inside, PolyOpIntersect, clear);
}

bool PolyDifference(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status, int* inside,
                    bool clear)
{
    return PolyBoolOp(&HostDifference, true, a, b, list, status, inside, PolyOpDifference, clear);
}

bool PolyShape::ApplyBoolOp(const PolyShape& other, PolyBoolFn op)
{
    PolyShapePtrList temp;
    uint16_t st = 0;
    int inside = 0;
    if (!op(*this, other, temp, st, &inside, true))
        return false;
    if (op != &PolyDifference) {
        if (inside == 1) {
            if (op == &PolyIntersect)
                Copy(other);
            return true;
        }
        if (inside == 2) {
            if (op == &PolyUnion)
                Copy(other);
            return true;
        }
    }
    if (temp.Size() == 1) {
        TakeOver(*this, *temp.Front());
        return true;
    }
    return false;
}

bool PolyShape::Overlaps(const PolyShape& other) const
{
    PolyShapePtrList temp;
    uint16_t st = 0;
    int inside = 0;
    PolyIntersect(*this, other, temp, st, &inside, true);
    return !temp.Empty() || inside != 0;
}

bool PolyShape::HasSameVertices(const PolyShape& other) const
{
    if (vertices.size() != other.vertices.size())
        return false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const PolyVertex& v = vertices[i];
        const PolyVertex& w = other.vertices[i];
        if (v.flags != w.flags || v.x != w.x || v.y != w.y || v.cx != w.cx || v.cy != w.cy || v.r != w.r ||
            v.begAng != w.begAng || v.endAng != w.endAng)
            return false;
    }
    return true;
}

bool PolyShape::IsSameArea(const PolyShape& other) const
{
    PolyShapePtrList temp;
    uint16_t st = 0;
    PolyDifference(*this, other, temp, st, nullptr, true);
    if (!temp.Empty() || st != PolyStatus::DifferenceEmpty)
        return false;
    PolyDifference(other, *this, temp, st, nullptr, true);
    return temp.Empty() && st == PolyStatus::DifferenceEmpty;
}

bool PolyShape::Contains(const PolyShape& other) const
{
    const Box2DData& t = Box();
    const Box2DData& o = other.Box();
    if (t.xMin > o.xMin + kShortEdge || t.yMin > o.yMin + kShortEdge || o.xMax - kShortEdge > t.xMax ||
        o.yMax - kShortEdge > t.yMax)
        return false;
    PolyShapePtrList temp;
    uint16_t st = 0;
    int inside = 0;
    if (!PolyDifference(other, *this, temp, st, &inside, true))
        return st == PolyStatus::DifferenceEmpty;
    return inside == 2 || temp.Empty();
}

bool PolyShape::IntersectsRect(double x1, double y1, double x2, double y2) const
{
    PolyShape rect;
    rect.SetRect(x1, y1, x2, y2);
    PolyShapePtrList temp;
    uint16_t st = 0;
    int inside = 0;
    return PolyIntersect(*this, rect, temp, st, &inside, true);
}

const PolyShape* PolyShapeList::FindIntersecting(const PolyShapeList& list, const PolyShape& poly, uint16_t& statusOut)
{
    for (const PolyShape& item : list.items) {
        PolyShapePtrList temp;
        uint16_t st = 0;
        if (PolyIntersect(poly, item, temp, st, nullptr, true))
            return &item;
        if (st != 0)
            statusOut = st;
    }
    return nullptr;
}

bool PolyShape::CutByLine(const Point2D& p1, const Point2D& p2, int side)
{
    Box2DData ext;
    GetReachAlongLine(p1, p2, ext, true);
    const bool keepLeft = side >= 0;
    if (keepLeft) {
        if (ext.xMin > -kOnPlane) {
            Clear();
            return false;
        }
        if (ext.xMax < kOnPlane)
            return true;
    } else {
        if (ext.xMax < kOnPlane) {
            Clear();
            return false;
        }
        if (ext.xMin > -kOnPlane)
            return true;
    }
    Line2D line;
    line.Set(p1, p2);
    Point2D a, b;
    line.PointAt(ext.yMin - 1.0, a);
    line.PointAt(ext.yMax + 1.0, b);
    Line2D base;
    base.Set(a, b);
    PolyShape rect;
    rect.SetLineStrip(base, keepLeft ? ext.xMax + 1.0 : -(std::fabs(ext.xMin) + 1.0));
    PolyShapePtrList temp;
    uint16_t st = 0;
    const bool ok = PolyDifference(*this, rect, temp, st, nullptr, true);
    if (ok && temp.Size() == 1) {
        TakeOver(*this, *temp.Front());
        return true;
    }
    if (!ok && st == PolyStatus::DifferenceEmpty) {
        Clear();
        return false;
    }
    return true;
}

// ---- Elements ----------------------------------------------------------------------------------

namespace {
void AddMemoArc(PolyShape& p, const API_Coord& s, const API_Coord& t, double h)
{
    if (std::fabs(h) < kSameAngle) {
        // An arc of no angle is a straight edge.
        p.AddVertex(s.x, s.y);
        return;
    }
    API_Coord c;
    const double mx = 0.5 * (s.x + t.x), my = 0.5 * (s.y + t.y);
    if (std::fabs(std::fabs(h) - kPolyBoolPi) < kSameAngle) {
        c = {mx, my};
    } else {
        const double k = 2.0 * std::tan(h / 2.0);
        c = {mx - (t.y - s.y) / k, my + (t.x - s.x) / k};
    }
    auto angle = [&](const API_Coord& q) {
        if (std::fabs(q.x - c.x) < kSamePoint && std::fabs(q.y - c.y) < kSamePoint)
            return 0.0;
        return FloatModPositive(std::atan2(q.y - c.y, q.x - c.x), kPolyBoolTwoPi);
    };
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    p.AddArc(s.x, s.y, c.x, c.y, r, angle(s), angle(t), h < 0.0);
}
}  // namespace

bool PolyShape::SetFromElement(const API_Element& element, bool fallback, bool orientContours, API_ElementMemo* memo)
{
    Clear();
    API_ElementMemo own{};
    API_ElementMemo* m = memo;
    struct Disposer {
        API_ElementMemo* memo;
        ~Disposer()
        {
            if (memo != nullptr)
                HostDisposeElemMemo(memo);
        }
    } disposer{nullptr};
    if (m == nullptr) {
        if (GSErrCode err = HostGetElementMemo(element.header.guid, &own, 0x1EFFFFFFFull); err != NoError) {
            hostError = err;
            return false;
        }
        m = &own;
        disposer.memo = &own;
    }
    const GSSize nCoordEntries = m->coords != nullptr ? BMGetHandleSize(m->coords) / GSSize(sizeof(API_Coord)) : 0;
    const GSSize nEnds = m->pends != nullptr ? BMGetHandleSize(m->pends) / GSSize(sizeof(int32_t)) : 0;
    if (nCoordEntries > 1 && nEnds > 1) {
        const auto* coords = reinterpret_cast<const API_Coord*>(*m->coords);
        const auto* pends = reinterpret_cast<const int32_t*>(*m->pends);
        const GSSize nArcs = m->parcs != nullptr ? BMGetHandleSize(m->parcs) / GSSize(sizeof(API_PolyArc)) : 0;
        const auto* arcs = nArcs > 0 ? reinterpret_cast<const API_PolyArc*>(*m->parcs) : nullptr;
        const int contours = int(nEnds - 1);
        std::vector<PolyShape> parts(orientContours && contours > 1 ? size_t(contours) : 0);
        for (int k = 1; k <= contours; ++k) {
            PolyShape& target = parts.empty() ? *this : parts[size_t(k - 1)];
            const int32_t from = pends[k - 1] + 1, to = pends[k];
            if (from < 1 || to >= nCoordEntries || to < from) {
                status = PolyStatus::NoVertices;
                return false;
            }
            for (int32_t i = from; i <= to; ++i) {
                const API_PolyArc* arc = nullptr;
                for (GSSize a = 0; a < nArcs; ++a)
                    if (arcs[a].begIndex == i) {
                        arc = &arcs[a];
                        break;
                    }
                if (arc != nullptr && arc->endIndex >= 1 && arc->endIndex < nCoordEntries)
                    AddMemoArc(target, coords[i], coords[arc->endIndex], arc->arcAngle);
                else
                    target.AddVertex(coords[i].x, coords[i].y);
            }
            target.CloseContour();
        }
        if (!parts.empty()) {
            for (PolyShape& part : parts)
                if (!part.Finish()) {
                    status = part.status;
                    return false;
                }
            const auto first = Contours(parts[0].vertices);
            for (size_t i = first[0].first; i < first[0].second; ++i)
                vertices.push_back(parts[0].vertices[i]);
            for (size_t k = 1; k < parts.size(); ++k) {
                const auto c = Contours(parts[k].vertices);
                AppendReversedContour(vertices, parts[k].vertices, c[0].first, c[0].second, true);
            }
            closedCount = int32_t(vertices.size());
        }
        return Finish();
    }
    if (!fallback)
        return false;
    const API_ElemTypeID type = element.header.typeID;
    if (type == API_ColumnID || type == API_BeamID)
        return SetElementFootprint(element);
    API_Box3D box{};
    API_Guid guid = element.header.guid;
    if (GSErrCode err = ACAPI_Database(APIDb_CalcBoundsID, &guid, &box, nullptr); err != NoError) {
        hostError = err;
        return false;
    }
    if (SetRect(box.xMin, box.yMin, box.xMax, box.yMax))
        return true;
    if (type == API_ObjectID) {
        const API_Coord& p = element.object.pos;
        return SetRect(p.x - 0.005, p.y - 0.005, p.x + 0.005, p.y + 0.005);
    }
    return false;
}

bool PolyShape::SetElementFootprint(const API_Element& element)
{
    const API_ElemTypeID type = element.header.typeID;
    if (type == API_ColumnID) {
        const API_ColumnType& c = element.column;
        const double w = c.coreWidth + 2.0 * c.veneerThickness;
        const double d = c.coreDepth + 2.0 * c.veneerThickness;
        return SetColumnFootprint({c.origoPos.x, c.origoPos.y}, c.axisRotationAngle, w, d, c.circleBased);
    }
    if (type == API_BeamID) {
        const API_BeamType& b = element.beam;
        return SetBeamFootprint({b.begC.x, b.begC.y}, {b.endC.x, b.endC.y}, b.width, b.offset);
    }
    return false;
}

bool PolyShape::SetColumnFootprint(const Point2D& o, double r, double w, double d, bool circular)
{
    Clear();
    if (circular) {
        AddArc(o.x + d / 2.0, o.y, o.x, o.y, d / 2.0, 0.0, kPolyBoolTwoPi, false);
    } else {
        const double ux = std::cos(r), uy = std::sin(r), nx = -uy, ny = ux;
        const Point2D c0{o.x - d / 2.0 * ux + w / 2.0 * nx, o.y - d / 2.0 * uy + w / 2.0 * ny};
        const Point2D c1{c0.x + d * ux, c0.y + d * uy};
        const Point2D c2{c1.x - w * nx, c1.y - w * ny};
        const Point2D c3{c0.x - w * nx, c0.y - w * ny};
        for (const Point2D& c : {c0, c1, c2, c3})
            AddVertex(c.x, c.y);
    }
    CloseContour();
    if (!Finish()) {
        Clear();
        return false;
    }
    return true;
}

bool PolyShape::SetBeamFootprint(const Point2D& b, const Point2D& e, double w, double f)
{
    Clear();
    double ux, uy;
    Normalize2D(e.x - b.x, e.y - b.y, ux, uy);
    const double nx = -uy, ny = ux;
    AddVertex(b.x - (w / 2.0 - f) * nx, b.y - (w / 2.0 - f) * ny);
    AddVertex(b.x + (w / 2.0 + f) * nx, b.y + (w / 2.0 + f) * ny);
    AddVertex(e.x + (w / 2.0 + f) * nx, e.y + (w / 2.0 + f) * ny);
    AddVertex(e.x - (w / 2.0 - f) * nx, e.y - (w / 2.0 - f) * ny);
    CloseContour();
    if (!Finish()) {
        Clear();
        return false;
    }
    return true;
}

// ---- Arcs to chords and offsets ------------------------------------------------------------------

bool PolyShape::ArcsToSegments(PolyShape& target, double maxStep, double maxDeviation) const
{
    target.Clear();
    target.vertices.reserve(vertices.size());
    for (const PolyVertex& v : vertices) {
        if (!(v.flags & PV_ARC)) {
            target.vertices.push_back(v);
            continue;
        }
        const bool cw = (v.flags & PV_CLOCKWISE) != 0;
        const double s = ArcSweep(v.begAng, v.endAng, cw);
        const double sign = cw ? -1.0 : 1.0;
        double step = maxStep;
        if (maxDeviation != 0.0 && maxDeviation < v.r - kSamePoint) {
            const double arg = std::clamp((v.r - maxDeviation) / v.r, -1.0, 1.0);
            step = std::min(maxStep, 2.0 * std::acos(arg));
        }
        PolyVertex start{};
        start.flags = v.flags & PV_HOLESTART;
        start.edgeValue = -1.0;
        start.x = v.x;
        start.y = v.y;
        target.vertices.push_back(start);
        const double q = s / step;
        double whole = std::floor(q);
        if (q - whole > 1e-5)
            whole += 1.0;
        const int n = std::max(1, int(std::floor(whole + 0.1)));
        for (int k = 1; k <= n; ++k) {
            const double t = v.begAng + sign * k * s / n;
            PolyVertex p{};
            p.edgeValue = -1.0;
            p.x = v.cx + v.r * std::cos(t);
            p.y = v.cy + v.r * std::sin(t);
            target.vertices.push_back(p);
        }
        PolyVertex end{};
        end.flags = v.flags & (PV_CONTOUREND | PV_ENDMARK);
        end.edgeValue = -1.0;
        end.x = v.cx + v.r * std::cos(v.endAng);
        end.y = v.cy + v.r * std::sin(v.endAng);
        target.vertices.push_back(end);
    }
    return target.Finish();
}

bool PolyShape::ResizeContour(int contour, double distance, PolyShapePtrList& list, uint16_t* statusOut) const
{
    list.Clear();
    PGRESPOLYEXT res = ResultDesc(list);
    const GSErrCode err = PGPolyResizeContourExt(&desc, contour, distance, &res);
    if (statusOut != nullptr)
        *statusOut = uint16_t(err);
    if (err != NoError)
        return false;
    uint16_t st = 0;
    const bool ok = list.MakeRegular(st);
    if (statusOut != nullptr)
        *statusOut = st;
    return ok;
}

bool PolyShape::OffsetEdge(int edge, double distance, PolyShapePtrList& list)
{
    list.Clear();
    PGRESPOLYEXT res = ResultDesc(list);
    const GSErrCode err = PGPolyOffsetEdgeExt(&desc, edge + 1, distance, &res);
    if (err != NoError) {
        status = uint16_t(err);
        return false;
    }
    return list.MakeRegular(status);
}
