/*
 * Places planks of the shipped library straight into the simulated host's records and collects the
 * solids the host makes of them, so that tests can hold these against the box the add-on computes.
 * LoadDataLibrary gives the part index that PlacePlankObject needs, and the header from there
 * leads BodiesOf to the element's bodies. BoxOf turns their vertices into a box of the same type
 * as BottomLineBox gives.
 */
#include "PlankObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "HostApp.h"
#include "LibraryParts.h"
#include "geometry/BottomLine3D.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"

namespace woxtest {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::LibParam;

int32_t LoadDataLibrary()
{
    std::string error;
    EXPECT_TRUE(hostapp::Library::Get().LoadFolder(WOX_SOURCE_DIR "/data/library", error)) << error;
    return hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
}

API_Elem_Head PlacePlankObject(int32_t partIndex, const Placement& at, const Params& params, double scale,
                               const std::vector<std::string>& without)
{
    Application& app = Application::Get();
    ElementRec& e = *app.FindElement(app.AddElement(API_ObjectID));
    const hostapp::LibraryPart& part = *hostapp::Library::Get().ByIndex(partIndex);
    e.libInd = partIndex;
    e.libPartGuid = part.mainGuid;
    for (const LibParam& p : part.params) {
        bool left = false;
        for (const std::string& w : without)
            left |= p.name == w;
        if (!left)
            e.params.push_back(p);
    }
    // Runs after the named parameters were left out, so a name given in both lists is not found:
    // that fails the test, and the remaining values are still set.
    for (const auto& [name, values] : params) {
        LibParam* p = nullptr;
        for (LibParam& q : e.params)
            p = q.name == name ? &q : p;
        EXPECT_NE(p, nullptr) << name;
        if (p == nullptr)
            continue;
        // The list only grows: fewer values than the part's default has replace the first ones and
        // leave the rest.
        p->numbers.resize(std::max(p->numbers.size(), values.size()));
        // A table keeps its columns and gets as many rows as its numbers fill: 32 numbers in 16
        // columns make dim1 2.
        if (p->dim1 > 0 && p->dim2 > 0)
            p->dim1 = int32_t(p->numbers.size() / size_t(p->dim2));
        for (size_t i = 0; i < values.size(); ++i)
            p->numbers[i] = values[i];
    }
    // Comes after the given values are in, so they are scaled along with the defaults: a length of
    // 4 at scale 0.001 becomes 0.004. Parameters of other kinds, such as angles, keep their
    // numbers.
    for (LibParam& p : e.params)
        if (p.kind == "length")
            for (double& v : p.numbers)
                v *= scale;
    e.rec.header.floorInd = at.floor;
    e.geometry.points = {{at.x * scale, at.y * scale}};
    e.geometry.level = at.level * scale;
    e.geometry.angle = at.angle;
    e.rec.object.isMirrored = at.mirrored;
    // Has to follow the geometry changes above, which the element's record would otherwise lack.
    hostapp::SyncRecordFromGeometry(e);
    return e.rec.header;
}

HostModel BodiesOf(const API_Elem_Head& head)
{
    HostModel m;
    API_ElemInfo3D info{};
    EXPECT_EQ(ACAPI_Element_Get3DInfo(&head, &info), NoError);
    for (int32_t b = info.fbody; b <= info.lbody; ++b) {
        API_Component3D c{};
        c.header.typeID = API_BodyID;
        c.header.index = b;
        EXPECT_EQ(ACAPI_3D_GetComponent(&c), NoError);
        // Copied because c is reused for every component below, while t goes on pointing into this
        // body's matrix.
        const API_BodyType body = c.body;
        const double* t = body.tranmat.tmx;
        // Vertex numbers start at 1 in each body, but verts holds those of all bodies in one list;
        // first is where this body's begin.
        const size_t first = m.verts.size();
        for (int32_t v = 1; v <= body.nVert; ++v) {
            c = API_Component3D{};
            c.header.typeID = API_VertID;
            c.header.index = v;
            c.header.bodyIndex = b;
            EXPECT_EQ(ACAPI_3D_GetComponent(&c), NoError);
            const double x = c.vert.x, y = c.vert.y, z = c.vert.z;
            m.verts.push_back({t[0] * x + t[1] * y + t[2] * z + t[3], t[4] * x + t[5] * y + t[6] * z + t[7],
                               t[8] * x + t[9] * y + t[10] * z + t[11]});
        }
        // Clears c before each request and returns a copy, so a result stays valid when the next
        // component is fetched.
        auto component = [&](API_3DTypeID type, int32_t index) {
            c = API_Component3D{};
            c.header.typeID = type;
            c.header.index = index;
            c.header.bodyIndex = b;
            EXPECT_EQ(ACAPI_3D_GetComponent(&c), NoError);
            return c;
        };
        for (int32_t p = 1; p <= body.nPgon; ++p) {
            const API_PgonType pgon = component(API_PgonID, p).pgon;
            std::vector<size_t> ring;
            for (int32_t k = pgon.fpedg; k <= pgon.lpedg; ++k) {
                const int32_t pedg = component(API_PedgID, k).pedg.pedg;
                const API_EdgeType edge = component(API_EdgeID, std::abs(pedg)).edge;
                // A negative pedg means that the polygon runs along the edge backwards and so
                // starts at its vert2. With first 8, an edge from 3 to 4 adds index 10 when
                // positive and 11 when negative.
                ring.push_back(first + size_t((pedg > 0 ? edge.vert1 : edge.vert2) - 1));
            }
            const API_VertType n = component(API_VectID, pgon.ivect).vert;
            // Normals turn with the body's axes.
            m.faces.push_back({ring, {t[0] * n.x + t[1] * n.y + t[2] * n.z, t[4] * n.x + t[5] * n.y + t[6] * n.z,
                                      t[8] * n.x + t[9] * n.y + t[10] * n.z}});
        }
    }
    return m;
}

API_Box3D BoxOf(const std::vector<Vector3D>& pts)
{
    // Without points the box stays the empty one.
    API_Box3D b = EmptyBox3D();
    for (const Vector3D& p : pts)
        ExtendBox3D(b, p);
    return b;
}

API_Box3D BottomLineBox(CWoxPlankHandlerPlank& plank)
{
    CWoxBottomLine3D line;
    plank.GetBottomLine3D(line, 0);
    API_Box3D box;
    line.GetBox3D(box);
    return box;
}

double ParamNum(CWoxPlankHandlerPlank& plank, const char* name)
{
    double v = -12345;
    plank.GetParams().GetNum(name, v);
    return v;
}

}  // namespace woxtest
