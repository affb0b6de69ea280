// Hotspots of objects (from their library part, placed in 3D by the host) and of other
// elements, and an unreadable element leaving the list empty.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemHotspots.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// Adds one story above the ground and helpers that put elements on it, so that wrong heights show
// up in the z values.
class ElemHotspots : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Story 1 lies at 3.0. Elements are added with floor index 1, so their hotspots lie at 3.0
        // plus their own level.
        Application::Get().Stories().push_back({1, 3.0, "First floor"});
    }
    // Checks with EXPECT because ASSERT can't be used in a function that returns a value.
    static API_Element Get(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
    static API_Guid Place(API_ElemTypeID type, const hostapp::ElemGeometry& geometry)
    {
        API_Guid g = Application::Get().AddElement(type, 1);
        Application::Get().FindElement(g)->geometry = geometry;
        HostEdits::Get().Place(g);
        return g;
    }
    // Makes an object whose part is a box of 0.5 (A) by 0.25 (B), positioned at (2, 3) with level
    // 0.5 and turned by 90 degrees.
    static API_Guid Box()
    {
        hostapp::LibraryPart part;
        part.name = "Box";
        part.mainGuid = GS::NewGuid();
        part.params = {{"A", "length", 0, 0, {0.5}, {}}, {"B", "length", 0, 0, {0.25}, {}}};
        // The library is emptied first, so that the part just added is number 1, the number stored
        // in libInd below.
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part);
        API_Guid g = Application::Get().AddElement(API_ObjectID, 1);
        hostapp::ElementRec& e = *Application::Get().FindElement(g);
        e.libInd = 1;
        e.params = part.params;
        e.geometry = {{{2, 3}}, 0, 0, 0.5, M_PI / 2};
        // This object doesn't go through HostEdits::Place, so position, level and angle are
        // carried into the API record here.
        hostapp::SyncRecordFromGeometry(e);
        return g;
    }
    static void ExpectCoord(const API_Coord3D& c, double x, double y, double z)
    {
        EXPECT_NEAR(c.x, x, 1e-9);
        EXPECT_NEAR(c.y, y, 1e-9);
        EXPECT_NEAR(c.z, z, 1e-9);
    }
};

TEST_F(ElemHotspots, ObjectHotspotsComeFromItsPartAndLieIn3D)
{
    const API_Guid g = Box();
    const API_Element e = Get(g);
    ASSERT_NEAR(e.object.angle, M_PI / 2, 1e-12);
    std::vector<HotspotItem> items(3);  // emptied first
    ASSERT_EQ(GetElemHotspots(e, items), 4);
    ASSERT_EQ(items.size(), 4u);
    // The A × B box turned by 90° about the object's position, at story level + level.
    const double expected[4][2] = {{2, 3}, {2, 3.5}, {1.75, 3.5}, {1.75, 3}};
    // Worked out for the second corner: (0.5, 0) turned by 90 degrees is (0, 0.5), and with the
    // position (2, 3) added it is (2, 3.5). The height is 3.0 for the story plus 0.5 for the
    // level.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectCoord(items[i].coord, expected[i][0], expected[i][1], 3.5);
        EXPECT_EQ(items[i].hotspot.kind, 1);
        EXPECT_NEAR(items[i].hotspot.loc.x, expected[i][0], 1e-9);
        EXPECT_EQ(items[i].neig.neigID, APINeig_Hot);
        // Hotspot numbers in the selection item count from 1, list positions from 0.
        EXPECT_EQ(items[i].neig.inIndex, i + 1);
        EXPECT_EQ(items[i].neig.guid, g);
    }
}

TEST_F(ElemHotspots, OtherElementsUseTheHostsElementHotspots)
{
    // The wall's level is 0.2, so its hotspots are expected at 3.0 + 0.2 = 3.2.
    const API_Guid wall = Place(API_WallID, {{{0, 0}, {4, 0}}, 0.3, 2.7, 0.2, 0});
    std::vector<HotspotItem> items;
    ASSERT_EQ(GetElemHotspots(Get(wall), items), 4);
    for (const HotspotItem& h : items) {
        EXPECT_EQ(h.neig.neigID, APINeig_Wall);
        EXPECT_EQ(h.hotspot.kind, 0);  // zeroed: only the position is set
        EXPECT_DOUBLE_EQ(h.hotspot.loc.x, h.coord.x);
        EXPECT_DOUBLE_EQ(h.hotspot.loc.y, h.coord.y);
        EXPECT_NEAR(h.coord.z, 3.2, 1e-9);
    }
    // The host places each hotspot's selection item where the list says.
    API_Coord3D c{};
    ASSERT_EQ(ACAPI_Goodies(APIAny_NeigToCoord3DID, &items[2].neig, &c, nullptr), NoError);
    ExpectCoord(c, items[2].coord.x, items[2].coord.y, items[2].coord.z);
}

TEST_F(ElemHotspots, FailingHostCallsLeaveTheListEmpty)
{
    std::vector<HotspotItem> items;
    const API_Guid box = Box();
    API_Element object = Get(box);
    // Changed in the fetched copy alone; the host's own object keeps its part, which the last
    // check of this test relies on.
    object.object.libInd = 0;  // no part lists hotspots for it
    // Two leftover items show that the list is emptied on failure too, not just left untouched.
    items.resize(2);
    EXPECT_EQ(GetElemHotspots(object, items), 0);
    EXPECT_TRUE(items.empty());

    const API_Guid wall = Place(API_WallID, {{{0, 0}, {4, 0}}, 0.3, 2.7, 0, 0});
    // Fetched before the deletion, so the record still looks complete while the host no longer
    // knows its GUID.
    const API_Element gone = Get(wall);
    ASSERT_TRUE(Application::Get().DeleteElement(wall));
    items.resize(2);
    EXPECT_EQ(GetElemHotspots(gone, items), 0);
    EXPECT_TRUE(items.empty());

    // A hotspot number past the object's list is no hotspot.
    API_Neig neig{APINeig_Hot, 5, box, 0, {}};
    API_Coord3D c{};
    // The box has four hotspots, so number 5 is the first one past the end and the host refuses
    // it.
    EXPECT_EQ(ACAPI_Goodies(APIAny_NeigToCoord3DID, &neig, &c, nullptr), APIERR_BADPARS);
}

}  // namespace
