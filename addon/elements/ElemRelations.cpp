/*
 * Finds which layers of other elements a layer meets, and where along its length, by clipping
 * plank-shaped bodies against each other. Build reads the layer objects into m_mapItems, keyed by
 * GUID, and then widens the side planes of entries that share a group. FindRelations filters those
 * entries for one layer and calls ComputeRelation twice for a hit, once from either side.
 * DoElemGetRelations serves scripts: it gets the cache through GetElemRelationCache, which builds
 * it on first use, and turns the pairs into Lua tables.
 */
#include "elements/ElemRelations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemUtils.h"
#include "pieces/OpEnv.h"
#include "elements/ElemOutline.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/script/LuaHandler.h"

namespace {

// Two directions are parallel within one degree.
constexpr double kRelCosOneDegree = 0.9998476951563913;
constexpr double kRelRadToDeg = 180.0 / 3.14159265358979323846;

// The element layer's iElemTypeId, "" when it has none; 63 characters at most.
std::string RelLayerTypeId(CWoxElem& layer)
{
    char buffer[64] = "";
    if (!layer.Params().GetStr("iElemTypeId", buffer, int32_t(sizeof buffer)))
        return "";
    buffer[63] = '\0';
    return buffer;
}

// The body of an element layer: along its rotated outline's first axis over the box of its
// polygons, standing along the outline's second axis (upwards in a wall), its thickness
// across from the outline's plane along the normal; the bottom line runs in the middle of
// the thickness.
CWoxPlankBody RelLayerBody(CWoxElem& layer)
{
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    Box2DData box;
    outline.polys.GetBounds(box);
    double t = 0.0;
    layer.Params().GetNum("iThickness", t);
    // The negated comparisons also reject NaN, for which every > is false. A thickness left at 0
    // throws too, so no flat body is built.
    if (!(box.xMax - box.xMin > 1e-4) || !(box.yMax - box.yMin > 1e-4) || !(t > 1e-4))
        throw std::runtime_error("CWoxElemRelationCache: the layer has no body");
    CWoxBottomLine3D line;
    line.xDir = outline.xAxis;
    line.zDir = outline.yAxis;
    line.yDir = line.zDir.Cross(line.xDir);
    // With t 0.2, xMin 1, xMax 5 and yMin 0, p0 lies 0.1 along the normal and 1 along xDir from
    // the outline's origin, and the length is 4.
    line.p0 = outline.origin + outline.normal * (t / 2) + line.xDir * box.xMin + line.zDir * box.yMin;
    line.length = box.xMax - box.xMin;
    line.p1 = line.p0 + line.xDir * line.length;
    line.width = t;
    line.height = box.yMax - box.yMin;
    CWoxPlankBody body;
    if (!body.BuildFaces(line, PlankBodyOffsets()))
        throw std::runtime_error("CWoxElemRelationCache: the layer has no body");
    return body;
}

// The overall thickness of the element: over all layers, the signed distances of the layer
// plane and of that plane moved by the layer's iThickness along its normal, measured against
// the plane of the first layer; maximum minus minimum.
double RelElementThickness(CWoxElemParent& parent)
{
    if (parent.Layers().empty())
        return 0.0;
    CWoxElem& first = *parent.Layers().front();
    const Vector3D origin = first.Outline().origin;
    const Vector3D normal = first.Outline().normal;
    double lo = 1e300, hi = -1e300;
    for (const auto& l : parent.Layers()) {
        double t = 0.0;
        l->Params().GetNum("iThickness", t);
        const Vector3D o = l->Outline().origin;
        // Both faces of a layer count, so layers may come in any order. A first layer 0.10 thick
        // at 0 and a second 0.02 thick at 0.10 give 0, 0.10, 0.10 and 0.12, thus a thickness of
        // 0.12.
        for (const Vector3D& p : {o, o + l->Outline().normal * t}) {
            const double d = (p - origin).Dot(normal);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    return hi - lo;
}

// The body rebuilt from its bottom line with both ends moved out by ext.
CWoxPlankBody RelExtended(const CWoxPlankBody& body, double ext)
{
    CWoxPlankBody out;
    PlankBodyOffsets offsets;
    offsets.begExt = ext;
    offsets.endExt = ext;
    out.BuildFaces(body.bottomLine, offsets);
    return out;
}

// Whether the two bodies overlap (the clip test, on a copy).
bool RelBodiesOverlap(const CWoxPlankBody& a, const CWoxPlankBody& b)
{
    CWoxPlankBody copy = a;
    return copy.ClipToBody(b) != 0;
}

// The extent along the face's x axis of the part of the face inside every plane (on its
// negative side); false when nothing is left.
bool RelFaceExtentInside(const PlanePolygon& face, const PlaneEq (&planes)[4], double& xmin, double& xmax)
{
    Vector3D x = face.XDir(), y = face.YDir();
    const double w = face.width, h = face.height;
    x.Normalize();
    y.Normalize();
    const Vector3D o = face.Origin();
    std::vector<Vector3D> poly = {o, o + x * w, o + x * w + y * h, o + y * h};
    for (const PlaneEq& plane : planes) {
        std::vector<Vector3D> kept;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vector3D& a = poly[i];
            const Vector3D& b = poly[(i + 1) % poly.size()];
            const double da = PlaneDist(plane, a), db = PlaneDist(plane, b);
            if (da <= 1e-4)
                kept.push_back(a);
            // A new corner is made only where both ends are clearly off the plane, so da - db is
            // never near zero; an end within 1e-4 is kept as a corner itself. For da -0.3 and db
            // 0.1 the factor is 0.75.
            if ((da < -1e-4 && db > 1e-4) || (da > 1e-4 && db < -1e-4))
                kept.push_back(a + (b - a) * (da / (da - db)));
        }
        poly.swap(kept);
        if (poly.size() < 3)
            return false;
    }
    xmin = 1e300;
    xmax = -1e300;
    for (const Vector3D& p : poly) {
        const double u = (p - o).Dot(x);
        xmin = std::min(xmin, u);
        xmax = std::max(xmax, u);
    }
    // A sliver left by the tolerance is no region.
    return xmax - xmin > 1e-4;
}

bool RelIsLayerObject(const vx::CElemListHolder::CElem& item)
{
    return item.type == API_ObjectID && GetLibPartGuidMap().HasIndex(item.libInd, WoxSettings().ElemSubtype());
}

}  // namespace

CWoxElemRelationCache::Entry& CWoxElemRelationCache::AddEntry(const API_Element& elem)
{
    // The entry is filled locally and stored at the end, so a throw on the way leaves the map
    // without a half-read entry.
    Entry entry;
    const API_Guid own = elem.header.guid;
    CWoxElemParent parent;
    if (!parent.Open(own, true, nullptr, 0))
        throw std::runtime_error("CWoxElemRelationCache::AddEntry: opening parent failed");
    CWoxElem* layer = parent.FindElem(own);
    if (layer == nullptr)
        throw std::runtime_error("CWoxElemRelationCache::AddEntry: opening parent failed");
    entry.body = RelLayerBody(*layer);
    entry.planeA = entry.body.faces[1].plane;
    entry.planeB = entry.body.faces[3].plane;
    // Layers that all link to each other arrive at the same smallest GUID: 3, 5 and 8 each get
    // group 3. Without a link the group stays null, and FindRelations never merges the pairs of
    // such an entry.
    API_Guid smallest = own;
    bool linked = false;
    for (const CWoxElemRef& r : layer->Refs().Refs().Refs())
        if (r.kind == kRefLayerLink) {
            linked = true;
            if (r.guid < smallest)
                smallest = r.guid;
        }
    entry.group = linked ? smallest : APINULLGuid;
    entry.typeId = RelLayerTypeId(parent.GetMasterElemX());
    Entry& stored = m_mapItems[own];
    stored = std::move(entry);
    return stored;
}

void CWoxElemRelationCache::Build(CWoxOpEnv& env)
{
    // 1., 2.
    vx::CElemListHolderNoDup& all = env.GetAllObjectsList();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        const vx::CElemListHolder::CElem* item = all.GetElemPtr(i);
        if (item == nullptr || !RelIsLayerObject(*item))
            continue;
        try {
            API_Element elem{};
            if (all.GetElem(i, elem) != NoError)
                continue;
            AddEntry(elem);
        } catch (const std::exception&) {
            // An object that cannot be read adds no entry.
        }
    }
    // 3. The layers of one element share the planes that enclose all of them.
    std::map<API_Guid, std::vector<Entry*>> groups;
    for (auto& [guid, e] : m_mapItems)
        if (e.group != APINULLGuid)
            groups[e.group].push_back(&e);
    for (auto& [group, members] : groups) {
        Entry& base = *members.front();
        for (size_t i = 1; i < members.size(); ++i) {
            const Entry& e = *members[i];
            // A smaller d puts the plane farther out along its normal: from -0.10 and -0.12 the
            // base keeps -0.12. The normals are compared first, as d values of differently
            // directed planes cannot be compared.
            if (CompareDir3D(PlaneNormal(e.planeA), PlaneNormal(base.planeA), 0.001) == 1)
                base.planeA.d = std::min(base.planeA.d, e.planeA.d);
            if (CompareDir3D(PlaneNormal(e.planeB), PlaneNormal(base.planeB), 0.001) == 1)
                base.planeB.d = std::min(base.planeB.d, e.planeB.d);
        }
        // Written back once the whole group is compared, so that ComputeRelation tests a line's
        // end against the full thickness of the element, whichever of its layers was hit.
        for (Entry* e : members) {
            e->planeA = base.planeA;
            e->planeB = base.planeB;
        }
    }
}

void ComputeRelation(CWoxElemRelation& out, const CWoxBottomLine3D& line, const CWoxPlankBody& self,
                     const CWoxPlankBody& other, const API_Guid& otherGuid, const CWoxElemRelationCache::Entry& entry,
                     double tol)
{
    // 1.
    out = CWoxElemRelation();
    out.guidother = otherGuid;
    // The long copies let the cut run through the whole crossing even where one body stops inside
    // the other. They also overlap when the bodies themselves stand apart, so the caller must have
    // tested for real contact before.
    CWoxPlankBody p = RelExtended(self, 10.0);
    CWoxPlankBody q = RelExtended(other, 10.0);
    if (!RelBodiesOverlap(p, q))
        return;
    // 2.
    if (p.ClipToBody(q) == 0)
        return;
    double x1 = 1e300, x2 = -1e300;
    // p now holds only the part inside q. Its ends are measured from the begin point of line, so
    // x1 can be negative and x2 can exceed the line's length. A meeting from 1.9 to 2.1 gives mid
    // 2.0.
    for (const Vector3D& b : {p.bottomLine.p0, p.bottomLine.p1})
        for (int corner = 0; corner < 4; ++corner) {
            Vector3D c;
            p.bottomLine.CornerPoint(b, corner, c);
            const double d = (c - line.p0).Dot(line.xDir);
            x1 = std::min(x1, d);
            x2 = std::max(x2, d);
        }
    out.x1 = x1;
    out.x2 = x2;
    out.mid = (x1 + x2) / 2;
    // 3.
    if (q.ClipToBody(p) != 0) {
        const PlaneEq sides[4] = {q.faces[0].plane, q.faces[1].plane, q.faces[2].plane, q.faces[3].plane};
        for (int i = 0; i < 4; ++i) {
            double xmin = 0.0, xmax = 0.0;
            if (!RelFaceExtentInside(p.faces[i], sides, xmin, xmax))
                continue;
            // Both offsets start at 0 and take the largest gap over the four faces. For a length
            // of 0.30 and an extent from 0.05 to 0.25, both become at least 0.05; a face with
            // nothing inside adds nothing.
            out.x1off = std::max(out.x1off, xmin);
            out.x2off = std::max(out.x2off, p.bottomLine.length - xmax);
        }
    }
    // 4.
    auto within = [&](const Vector3D& point) {
        return PlaneDist(entry.planeA, point) < tol && PlaneDist(entry.planeB, point) < tol;
    };
    // The begin point is tested first, so a line with both ends between the planes gets 1.
    // Otherwise mid must lie more than 0.001 inside the line: at length 4, mid 2.0 gives 3, while
    // mid 4.0 leaves 0, and FindRelations drops the pair.
    if (within(line.p0))
        out.reltype = 1;
    else if (within(line.p1))
        out.reltype = 2;
    else if (out.mid > 0.001 && out.mid < line.length - 0.001)
        out.reltype = 3;
    // 5.
    Vector3D d = other.bottomLine.xDir;
    const Vector3D middle = (other.bottomLine.p0 + other.bottomLine.p1) * 0.5;
    const double side = (middle - line.p0).Dot(line.yDir);
    if (d.Dot(line.yDir) * side < 0.0)
        d = -d;
    out.angle = line.xDir.SignedAngle(d, line.zDir);
}

size_t CWoxElemRelationCache::FindRelations(CWoxElem& layer, std::vector<CWoxElemRelationPair>& out, bool merge,
                                            double tol)
{
    // 1.
    out.clear();
    CWoxPlankBody own;
    try {
        own = RelLayerBody(layer);
    } catch (const std::exception&) {
        return 0;
    }
    // 2. The layer's body reaches into a wall it ends against.
    const CWoxBottomLine3D line = own.bottomLine;
    double thickness = 0.0;
    {
        CWoxElemParent parent;
        // When Open returns false the thickness stays 0 and the body grows by only 0.001. With a
        // thickness of 0.12 it grows by 0.121 at both ends, while line keeps the true ends.
        if (parent.Open(layer.Guid(), true, nullptr, 0))
            thickness = RelElementThickness(parent);
    }
    CWoxPlankBody body;
    {
        PlankBodyOffsets offsets;
        offsets.begExt = thickness + 0.001;
        offsets.endExt = thickness + 0.001;
        body.BuildFaces(line, offsets);
    }
    const std::string ownType = RelLayerTypeId(layer);
    // 3.
    for (const auto& [guid, e] : m_mapItems) {
        if (guid == layer.Guid())
            continue;
        if (e.body.bottomLine.zDir.Dot(line.zDir) < kRelCosOneDegree)
            continue;
        const CWoxElemRef* link = layer.Refs().Refs().FindByTarget(guid);
        if (link != nullptr && link->kind == kRefLayerLink)
            continue;
        // The absolute value covers both directions, so two pieces running on in one line get no
        // relation.
        if (std::fabs(e.body.bottomLine.xDir.Dot(line.xDir)) > kRelCosOneDegree)
            continue;
        // This is the real contact test: the 10.0 extension inside ComputeRelation would also
        // accept entries that stand well apart.
        if (!RelBodiesOverlap(body, e.body))
            continue;
        CWoxElemRelationPair pair;
        ComputeRelation(pair.first, line, body, e.body, guid, e, tol);
        if (pair.first.reltype == 0)
            continue;
        pair.first.othergroup = e.group;
        pair.first.typeother = e.typeId;
        // The second side needs the planes of this layer's own entry, so a layer with a meeting
        // must be in the cache, or the search throws.
        const auto self = m_mapItems.find(layer.Guid());
        if (self == m_mapItems.end())
            throw std::runtime_error("m_mapItems.find(refElem.GetUnid()) NOT FOUND");
        // The roles are swapped: the other layer gives the line and this one the body, still
        // lengthened. The pair is kept even when this side gets reltype 0.
        ComputeRelation(pair.second, e.body.bottomLine, e.body, body, layer.Guid(), self->second, tol);
        out.push_back(std::move(pair));
    }
    // 4. One meeting per other element of the layer's own type.
    if (merge && !out.empty()) {
        const char* typeId = ownType.c_str();
        StableMergeSort(out, [typeId](const CWoxElemRelationPair& a, const CWoxElemRelationPair& b) {
            return CompareRelationPairs(typeId, {a.first.othergroup, a.first.typeother.c_str(), &a},
                                        {b.first.othergroup, b.first.typeother.c_str(), &b});
        });
        std::vector<CWoxElemRelationPair> kept;
        for (size_t i = 0; i < out.size(); ++i) {
            kept.push_back(std::move(out[i]));
            const CWoxElemRelation& r = kept.back().first;
            if (r.othergroup == APINULLGuid || r.typeother != ownType)
                continue;
            // This relies on the sort having put pairs of one group side by side. The first stands
            // for the group and the rest are skipped, so three hits on one group leave one.
            while (i + 1 < out.size() && out[i + 1].first.othergroup == r.othergroup)
                ++i;
        }
        out.swap(kept);
    }
    // 5.
    return out.size();
}

CWoxElemRelationCache& GetElemRelationCache(CWoxOpEnv& env)
{
    CWoxElemOpEnvData& data = env.GetRoot()->GetElemOpEnvData();
    if (!data.relationCache) {
        auto cache = std::make_shared<CWoxElemRelationCache>();
        // The cache is stored only after Build returns, so a throw leaves none behind and the next
        // call builds anew. Later calls do not rebuild it, so elements changed since then keep
        // their old entries.
        cache->Build(*env.GetRoot());
        data.relationCache = cache;
    }
    return *std::static_pointer_cast<CWoxElemRelationCache>(data.relationCache);
}

namespace {

void RelPushSide(lua_State* L, const CWoxElemRelation& r)
{
    lua_newtable(L);
    LuaSetFieldStr(L, "guidother", GS::GuidToString(r.guidother).c_str(), -3);
    LuaSetFieldStr(L, "typeother", r.typeother.c_str(), -3);
    LuaSetFieldNum(L, "reltype", r.reltype, -3);
    LuaSetFieldNum(L, "x1", r.x1, -3);
    LuaSetFieldNum(L, "x2", r.x2, -3);
    LuaSetFieldNum(L, "x1off", r.x1off, -3);
    LuaSetFieldNum(L, "x2off", r.x2off, -3);
    LuaSetFieldNum(L, "angledeg", r.angle * kRelRadToDeg, -3);
}

}  // namespace

int DoElemGetRelations(lua_State* L, int argCount)
{
    // 1.
    if (argCount < 2 || lua_isnil(L, 2))
        LuaRaiseError(L, "DoElemGetRelations: missing parameters");
    API_Guid guid = APINULLGuid;
    // lua_tostring would also turn a number into text, so the type is checked first.
    const char* text = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (text == nullptr || !GS::StringToGuid(text, guid) || guid == APINULLGuid)
        LuaRaiseError(L, "DoElemGetRelations: bad guid");
    double tol = 0.001;
    if (argCount >= 3 && lua_isnumber(L, 3))
        tol = lua_tonumber(L, 3);
    std::unique_ptr<CWoxOpEnv> ownEnv;
    CreateOpEnvIfNone(ownEnv, true);
    std::vector<CWoxElemRelationPair> pairs;
    {
        CWoxElemParent parent;
        bool opened = false;
        try {
            opened = parent.Open(guid, false, nullptr, 0);
        } catch (const std::exception&) {
            opened = false;
        }
        if (!opened)
            LuaRaiseError(L, "DoElemGetRelations: opening parent failed");
        // The GUID only picks the element; the search runs for its master layer, even if the
        // script named another layer.
        CWoxElem& layer = parent.GetMasterElemX();
        // 2.
        CWoxElemRelationCache& cache = GetElemRelationCache(*WoxSettings().GetOpEnvX());
        cache.FindRelations(layer, pairs, true, tol);
    }
    // 3.
    if (pairs.empty()) {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    int index = 1;
    for (const CWoxElemRelationPair& pair : pairs) {
        lua_newtable(L);
        // lua_settable takes key and value off the stack, so the pair's table is on top again when
        // lua_rawseti stores it in the outer array, counted from 1.
        lua_pushstring(L, "this");
        RelPushSide(L, pair.first);
        lua_settable(L, -3);
        lua_pushstring(L, "other");
        RelPushSide(L, pair.second);
        lua_settable(L, -3);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}
