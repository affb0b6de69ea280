// The 3D model store and the 3D access operations.
#include "Model3D.h"

#include <cmath>

#include "HostOpsImpl.h"

namespace hostapp {

// Sums over the edges, closing the ring with the modulo, so concave rings work too. The result is
// not normalized: its length is twice the area, and it points to the side from which the ring runs
// counter-clockwise. A unit square in the plan, counter-clockwise, gives (0, 0, 2).
Vec3 Newell(const std::vector<Vec3>& pts)
{
    Vec3 n;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& a = pts[i];
        const Vec3& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The size after the push is the new vertex's 1-based index. Equal points are not merged, so faces
// share an edge only when they use the same indices.
int32_t BodyMaker::AddVertex(double x, double y, double z)
{
    body_.verts.push_back({x, y, z});
    return int32_t(body_.verts.size());
}

// Adds one polygon whose contours list 1-based vertex indices, the outer one first. Its edge
// references go to pedges as one run from fpedg to lpedg, with a 0 between contours: a four-sided
// face with a four-sided hole takes 4 + 1 + 4 = 9 entries.
void BodyMaker::AddFace(const std::vector<std::vector<int32_t>>& contours, const Vec3& normal, int32_t status)
{
    Body3D::Pgon pg;
    pg.status = status;
    pg.fpedg = int32_t(body_.pedges.size()) + 1;
    for (size_t c = 0; c < contours.size(); ++c) {
        if (c > 0)
            body_.pedges.push_back(0);
        const auto& ring = contours[c];
        for (size_t i = 0; i < ring.size(); ++i) {
            const int32_t a = ring[i], b = ring[(i + 1) % ring.size()];
            // Ordering the pair makes the key the same in both directions, so neighbouring faces
            // find the same edge.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = edgeIndex_.find(key);
            int32_t e;
            if (it == edgeIndex_.end()) {
                body_.edges.push_back({a, b});
                e = int32_t(body_.edges.size());
                edgeIndex_[key] = e;
            } else {
                e = it->second;
            }
            // The sign tells the direction of travel: if edge 1 was made from vertex 1 to 2, a
            // face passing from 2 to 1 refers to it as -1.
            body_.pedges.push_back(body_.edges[size_t(e - 1)][0] == a ? e : -e);
        }
    }
    pg.lpedg = int32_t(body_.pedges.size());
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Each face gets a vector of its own; a degenerate face gets a zero vector instead of a
    // division by zero.
    body_.vects.push_back(len > 0.0 ? Vec3{normal.x / len, normal.y / len, normal.z / len} : Vec3{});
    pg.ivect = int32_t(body_.vects.size());
    body_.pgons.push_back(pg);
}

// The heights are functions of the plan position, so either end may slope. Each point gives one
// low and one high vertex, which keeps the rings paired as AddSolid needs.
void BodyMaker::AddPrism(const std::vector<std::vector<std::array<double, 2>>>& contours,
                         const std::function<double(double, double)>& bottom,
                         const std::function<double(double, double)>& top)
{
    std::vector<std::vector<Vec3>> lows, highs;
    for (const auto& ring : contours) {
        std::vector<Vec3> lo, hi;
        for (const auto& p : ring) {
            lo.push_back({p[0], p[1], bottom(p[0], p[1])});
            hi.push_back({p[0], p[1], top(p[0], p[1])});
        }
        lows.push_back(lo);
        highs.push_back(hi);
    }
    AddSolid(lows, highs);
}

// Bottom and top rings must match point by point. Outer rings are expected counter-clockwise from
// above and holes clockwise, so that the side normals point out of the material. Faces are added
// as bottom, top, then the sides ring by ring; a box gets 8 vertices, 12 edges and 6 faces.
void BodyMaker::AddSolid(const std::vector<std::vector<Vec3>>& bottom, const std::vector<std::vector<Vec3>>& top)
{
    std::vector<std::vector<int32_t>> lows, highs;
    for (size_t c = 0; c < bottom.size() && c < top.size(); ++c) {
        // Unpaired rings cannot be joined by side faces; leaving here means that no face is added.
        if (bottom[c].size() != top[c].size())
            return;
        std::vector<int32_t> lo, hi;
        for (size_t i = 0; i < bottom[c].size(); ++i) {
            lo.push_back(AddVertex(bottom[c][i].x, bottom[c][i].y, bottom[c][i].z));
            hi.push_back(AddVertex(top[c][i].x, top[c][i].y, top[c][i].z));
        }
        lows.push_back(lo);
        highs.push_back(hi);
    }
    if (lows.empty())
        return;
    auto points = [&](const std::vector<int32_t>& ring) {
        std::vector<Vec3> pts;
        for (int32_t i : ring)
            pts.push_back(body_.verts[size_t(i - 1)]);
        return pts;
    };
    std::vector<std::vector<int32_t>> bottomFace;
    // Reversed so that the bottom face is seen from below and its normal points away from the
    // solid.
    for (const auto& lo : lows)
        bottomFace.emplace_back(lo.rbegin(), lo.rend());
    // The outer ring alone sets the normal; holes lie in the same face.
    AddFace(bottomFace, Newell(points(bottomFace.front())));
    AddFace(highs, Newell(points(highs.front())));
    for (size_t c = 0; c < lows.size(); ++c) {
        const size_t n = lows[c].size();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const std::vector<int32_t> quad = {lows[c][i], lows[c][j], highs[c][j], highs[c][i]};
            AddFace({quad}, Newell(points(quad)));
        }
    }
}

void BodyMaker::AddBox(double sx, double sy, double sz)
{
    AddPrism({{{0, 0}, {sx, 0}, {sx, sy}, {0, sy}}}, [](double, double) { return 0.0; },
             [sz](double, double) { return sz; });
}

// Three rows of four: the axes stand in the columns and the origin comes last in each row, so
// local (1, 0, 0) lands at o + x. ModelVertices reads the same layout.
void SetBodyAxes(Body3D& body, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z)
{
    body.tranmat = {x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z};
}

std::vector<Vec3> ModelVertices(const Body3D& b)
{
    const auto& m = b.tranmat;
    std::vector<Vec3> out;
    out.reserve(b.verts.size());
    for (const Vec3& v : b.verts)
        out.push_back({m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                       m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]});
    return out;
}

Model3DStore& Model3DStore::Get()
{
    static Model3DStore store;
    return store;
}

// Entries hold index ranges into bodies_, so both go together. Numbering restarts at 1, and
// indices handed out before no longer hold.
void Model3DStore::Reset()
{
    bodies_.clear();
    entries_.clear();
}

// Builds an element's bodies at the first request and again only when its signature differs from
// the stored one; otherwise the known range is returned.
GSErrCode Model3DStore::Info(Application& app, const ElementRec& elem, API_ElemInfo3D& info)
{
    const API_Guid guid = elem.rec.header.guid;
    const std::string sig = BodySignature(app, elem);
    auto it = entries_.find(guid);
    if (it == entries_.end() || it->second.signature != sig) {
        if (it != entries_.end())
            for (int32_t i = it->second.first; i <= it->second.last; ++i) {
                // Old slots are marked, not erased, because erasing would shift the indices of
                // other elements' bodies. With 7 bodies stored, an element that had 3 and 4 leaves
                // those deleted and gets 8 and 9.
                Body3D gone;
                gone.elemGuid = guid;
                gone.deleted = true;
                bodies_[size_t(i - 1)] = gone;
            }
        std::vector<Body3D> made = BuildElementBodies(app, elem);
        Entry e;
        e.signature = sig;
        // If nothing was built, last ends up one below first, an empty range that the loop above
        // also passes over.
        e.first = int32_t(bodies_.size()) + 1;
        for (Body3D& b : made) {
            b.elemGuid = guid;
            bodies_.push_back(std::move(b));
        }
        e.last = int32_t(bodies_.size());
        it = entries_.insert_or_assign(guid, e).first;
    }
    info = API_ElemInfo3D{};
    info.fbody = it->second.first;
    info.lbody = it->second.last;
    return NoError;
}

// Reads the wanted kind and index from the header and fills in the matching part. Coordinates and
// normals are in the body's own system; the caller applies the body's tranmat.
GSErrCode Model3DStore::Component(API_Component3D& c) const
{
    const int32_t bodyIndex = c.header.typeID == API_BodyID ? c.header.index : c.header.bodyIndex;
    if (bodyIndex < 1 || bodyIndex > int32_t(bodies_.size()))
        return APIERR_BADINDEX;
    const Body3D& b = bodies_[size_t(bodyIndex - 1)];
    // Reached with an index from before a rebuild; the caller has to ask for the element's body
    // range again.
    if (b.deleted)
        return APIERR_DELETED;
    const int32_t i = c.header.index;
    auto inRange = [i](size_t n) { return i >= 1 && i <= int32_t(n); };
    // Wraps around for an index of 0, so it may be used only after inRange has passed.
    const size_t k = size_t(i - 1);
    switch (c.header.typeID) {
    case API_BodyID:
        c.body.nPgon = int32_t(b.pgons.size());
        c.body.nEdge = int32_t(b.edges.size());
        c.body.nVert = int32_t(b.verts.size());
        c.body.nVect = int32_t(b.vects.size());
        c.body.status = 0;
        std::copy(b.tranmat.begin(), b.tranmat.end(), c.body.tranmat.tmx);
        c.body.elemGuid = b.elemGuid;
        return NoError;
    case API_PgonID:
        if (!inRange(b.pgons.size()))
            return APIERR_BADINDEX;
        c.pgon.status = b.pgons[k].status;
        c.pgon.fpedg = b.pgons[k].fpedg;
        c.pgon.lpedg = b.pgons[k].lpedg;
        c.pgon.ivect = b.pgons[k].ivect;
        return NoError;
    case API_PedgID:
        if (!inRange(b.pedges.size()))
            return APIERR_BADINDEX;
        c.pedg.pedg = b.pedges[k];
        return NoError;
    case API_EdgeID:
        if (!inRange(b.edges.size()))
            return APIERR_BADINDEX;
        c.edge.vert1 = b.edges[k][0];
        c.edge.vert2 = b.edges[k][1];
        return NoError;
    // Vertices and vectors are separate lists with separate numbering, but both are returned
    // through the vert fields.
    case API_VertID:
    case API_VectID: {
        const auto& v = c.header.typeID == API_VertID ? b.verts : b.vects;
        if (!inRange(v.size()))
            return APIERR_BADINDEX;
        c.vert.x = v[k].x;
        c.vert.y = v[k].y;
        c.vert.z = v[k].z;
        return NoError;
    }
    default:
        return APIERR_BADPARS;
    }
}

}  // namespace hostapp

using hostapp::Application;
using hostapp::Model3DStore;

GSErrCode Host_ACAPI_Element_Get3DInfo(const API_Elem_Head* head, API_ElemInfo3D* info3D)
{
    if (head == nullptr || info3D == nullptr)
        return APIERR_BADPARS;
    Application& app = Application::Get();
    const hostapp::ElementRec* e = app.View().FindAnyElement(head->guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->deleted)
        return APIERR_DELETED;
    // Checked before the store is asked, so kinds without bodies never get an entry there.
    if (!hostapp::HasBodyKind(e->rec.header.typeID))
        return APIERR_NO3D;
    return Model3DStore::Get().Info(app, *e, *info3D);
}

// Builds nothing itself: bodies exist only once Get3DInfo has been called for their element.
GSErrCode Host_ACAPI_3D_GetComponent(API_Component3D* component)
{
    if (component == nullptr)
        return APIERR_BADPARS;
    return Model3DStore::Get().Component(*component);
}
