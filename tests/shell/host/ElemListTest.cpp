// Element lists, the marquee and the element functions, against the simulated host.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemList.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// Helpers to put slabs, walls and section elements into the host; the tests then read them back
// through the marquee and the list holders.
class ElemList : public woxtest::HostFixture {
protected:
    API_Guid Place(API_ElemTypeID type, const hostapp::ElemGeometry& g)
    {
        API_Guid guid = Application::Get().AddElement(type);
        Application::Get().FindElement(guid)->geometry = g;
        HostEdits::Get().Place(guid);
        return guid;
    }
    // A unit square with its lower left corner at (x, y), so its box is simply x to x + 1 and y to
    // y + 1.
    API_Guid Slab(double x, double y)
    {
        return Place(API_SlabID, {{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}, 0.2, 0, 0, 0});
    }
    API_Guid Wall() { return Place(API_WallID, {{{0, 0}, {4, 0}}, 0.3, 2.7, 0, 0}); }
    // Ties a section element to the element it shows, by GUID and type. The parent must already
    // exist in the host, because its type is read from there. The section element gets no
    // geometry.
    API_Guid Section(const API_Guid& parent)
    {
        API_Guid g = Application::Get().AddElement(API_SectElemID);
        hostapp::ElementRec* e = Application::Get().FindElement(g);
        e->rec.sectElem.parentGuid = parent;
        e->rec.sectElem.parentID = Application::Get().FindElement(parent)->rec.header.typeID;
        return g;
    }
    static API_Element Fetch(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
};

// One row per kind of selection area: what the host is set to, and what ReadCurrent should make of
// it. The box counts just where read is true.
struct MarqueeCase {
    const char* name;
    API_SelTypeID kind;
    bool read;                    // ReadCurrent answers true
    double xMin, yMin, xMax, yMax;  // box of the polygon read
};

TEST_F(ElemList, EachMarqueeKind)
{
    const double a = M_PI / 2;
    const MarqueeCase cases[] = {
        {"none", API_SelEmpty, false, 0, 0, 0, 0},
        {"element selection", API_SelElems, false, 0, 0, 0, 0},
        {"polygon", API_MarqueePoly, true, 0, 0, 2, 3},
        {"horizontal box", API_MarqueeHorBox, true, 1, 1, 3, 2},
        {"rotated box", API_MarqueeRotBox, true, -2, 1, -1, 3},  // the box (1,1)-(3,2) turned by 90 degrees
    };
    API_Guid slab = Slab(10, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostapp::Marquee m;
        // An element selection is not a marquee kind of the host. For that row the marquee stays
        // empty and the slab is selected instead.
        m.kind = c.kind == API_SelElems ? API_SelEmpty : c.kind;
        if (c.kind == API_MarqueePoly)
            m.coords = {{0, 0}, {2, 0}, {2, 3}};
        m.box = {1, 1, 3, 2};
        // The turn is about the origin: 90 degrees takes (x, y) to (-y, x), so x from 1 to 3 and y
        // from 1 to 2 become x from -2 to -1 and y from 1 to 3.
        m.angle = c.kind == API_MarqueeRotBox ? a : 0.0;
        HostEdits::Get().SetMarquee(m);
        // Select adds to what is selected, so each row starts from an empty selection.
        HostEdits::Get().ClearSelection();
        if (c.kind == API_SelElems)
            HostEdits::Get().Select({slab}, true);
        MarqueeArea area;
        ASSERT_EQ(area.ReadCurrent(false), c.read);
        EXPECT_EQ(area.Info().typeID, c.kind);
        // Where nothing was read there is no polygon to compare and no marquee to restore.
        if (!c.read)
            continue;
        const auto& box = area.Polygon().Box();
        EXPECT_NEAR(box.xMin, c.xMin, 1e-9);
        EXPECT_NEAR(box.yMin, c.yMin, 1e-9);
        EXPECT_NEAR(box.xMax, c.xMax, 1e-9);
        EXPECT_NEAR(box.yMax, c.yMax, 1e-9);
        if (c.kind != API_SelEmpty) {
            // The host's marquee is removed first, so that the kind found afterwards must have
            // been put back by Restore.
            HostEdits::Get().SetMarquee({});
            EXPECT_TRUE(area.Restore());
            EXPECT_EQ(HostEdits::Get().GetMarquee().kind, c.kind);
        }
    }
}

TEST_F(ElemList, SingleSelectedSlabBecomesThePolygonMarquee)
{
    API_Guid slab = Slab(2, 3);
    HostEdits::Get().Select({slab}, true);
    MarqueeArea area;
    // The argument allows the fallback to a single selected slab: with false the same selection
    // gives no area.
    EXPECT_FALSE(area.ReadCurrent(false));
    ASSERT_TRUE(area.ReadCurrent(true));
    EXPECT_EQ(area.Info().typeID, API_MarqueePoly);
    // Four corners, with no closing point that repeats the first.
    EXPECT_EQ(area.Info().nCoords, 4);
    EXPECT_NEAR(area.Polygon().Box().xMax, 3.0, 1e-9);
    HostEdits::Get().Select({Slab(8, 8)}, true);  // two selected: no fallback
    EXPECT_FALSE(area.ReadCurrent(true));
}

TEST_F(ElemList, KeepInMarqueeDropsOutsideAndKeepsUnknownExtent)
{
    API_Guid in = Slab(0, 0), out = Slab(10, 0);
    API_Guid hotspot = Application::Get().AddElement(API_HotspotID);  // no extent the host knows
    vx::CElemListHolderNoDup h;
    // Without a marquee there is nothing to filter by, and the answer is false.
    EXPECT_FALSE(h.KeepInMarquee());  // no marquee
    // The first slab covers 0 to 1 and lies inside the box from -1 to 2; the second starts at x =
    // 10 and is dropped. The order of the others is kept.
    h.AddFromGuidVector({in, out, hotspot});
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    m.box = {-1, -1, 2, 2};
    HostEdits::Get().SetMarquee(m);
    ASSERT_TRUE(h.KeepInMarquee());
    ASSERT_EQ(h.GetCount(), 2u);
    EXPECT_EQ(h.GetElemPtr(0)->guid, in);
    EXPECT_EQ(h.GetElemPtr(1)->guid, hotspot);
    EXPECT_TRUE(h.MarqueeFiltered());
}

TEST_F(ElemList, SectionElementIsHeldAsTheElementItShows)
{
    API_Guid wall = Wall();
    API_Guid sect = Section(wall);
    vx::CElemListHolderNoDup h;
    ASSERT_EQ(h.AddElem(Fetch(sect), nullptr), NoError);
    ASSERT_EQ(h.AddElem(Fetch(wall), nullptr), NoError);
    ASSERT_EQ(h.AddElem(Fetch(wall), nullptr), NoError);
    // Three additions give one entry, since the section element counts as the wall it shows. The
    // first addition decides the details: the entry stays marked as coming from the section.
    ASSERT_EQ(h.GetCount(), 1u);
    const auto* e = h.GetElemPtr(0);
    EXPECT_EQ(e->guid, wall);
    EXPECT_EQ(e->type, API_WallID);
    EXPECT_TRUE(e->fromSection);
    EXPECT_EQ(e->sectionGuid, sect);
    // A plain holder keeps the section element as itself, with what it shows.
    vx::CElemListHolder plain(false);
    plain.AddElem(Fetch(sect), nullptr);
    EXPECT_EQ(plain.GetElemPtr(0)->parentGuid, wall);
    EXPECT_FALSE(plain.GetElemPtr(0)->fromSection);
}

TEST_F(ElemList, CollectSelection)
{
    API_Guid wall = Wall(), slab = Slab(0, 0);
    API_Guid sect = Section(wall);
    HostEdits::Get().Select({slab, wall}, true);
    vx::CElemListHolderNoDup h;
    // The slab is selected as well, but the type given keeps it out.
    EXPECT_EQ(h.CollectSelection(API_WallID, false, false, true, true), NoError);
    ASSERT_EQ(h.GetCount(), 1u);
    EXPECT_EQ(h.CollectedType(), API_WallID);
    HostEdits::Get().Select({sect}, true);  // the wall again, through its section element
    h.CollectSelection(API_ZombieElemID, false, false, true, true);
    // Slab, wall and section element are all selected now. API_ZombieElemID sets no type limit,
    // and the section element falls together with its wall, which leaves two entries.
    EXPECT_EQ(h.GetCount(), 2u);
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    HostEdits::Get().SetMarquee(m);
    EXPECT_EQ(h.CollectSelection(API_ZombieElemID, false, false, true, true), NoError);
    // The two entries from before are gone as well: collecting starts from an empty list even when
    // it finds nothing.
    EXPECT_EQ(h.GetCount(), 0u);  // element selection only, and a marquee is active
}

TEST_F(ElemList, CollectByTypeVisitsTypesInOrderAndFilters)
{
    // The slab is added first, so finding the wall at position 0 shows the order by type and not
    // by creation.
    API_Guid slab = Slab(0, 0), wall = Wall();
    Application::Get().FindElement(wall)->rec.header.variationID = APIVarId_WallEnd;
    vx::CElemListHolder h(false);
    ASSERT_EQ(h.CollectByType(API_ZombieElemID, 0, true), NoError);
    ASSERT_EQ(h.GetCount(), 2u);
    EXPECT_EQ(h.GetElemPtr(0)->guid, wall);  // type 1 before type 8
    EXPECT_EQ(h.GetElemPtr(1)->guid, slab);
    EXPECT_TRUE(h.FilledByType());
    vx::CAcadFilterElemList list(false);
    EXPECT_EQ(list.Fill(API_WallID, 0, APIVarId_WallEnd), 1u);
    // Same type but a variation the wall doesn't have, so nothing passes the filter.
    EXPECT_EQ(list.Fill(API_WallID, 0, WoxFourCC("XXXX")), 0u);
    API_Element e;
    EXPECT_EQ(list.GetElem(3, e), APIERR_BADINDEX);
}

TEST_F(ElemList, IndexErrorsAndDeletion)
{
    vx::CElemListHolder h(false);
    API_Guid a = Slab(0, 0), b = Slab(2, 0), c = Slab(4, 0);
    h.AddFromGuidVector({a, b, c});
    try {
        h.GetElemPtrX(5);
        // Reached if the call above doesn't throw. The exception expected carries the name of the
        // method as its text.
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CElemListHolder::GetElemPtrX");
    }
    API_Element elem;
    // Three entries have the positions 0 to 2, so 3 is the first one out of range; this variant
    // answers an error code instead of throwing.
    EXPECT_EQ(h.GetElem(3, elem), APIERR_BADINDEX);
    // Sorting may move the entries, so from here on they are looked up by GUID and not by
    // position.
    h.SortByGuid();
    for (const API_Guid& g : {a, b, c})
        EXPECT_EQ(h.FindEntry(g, true)->guid, g);
    EXPECT_EQ(h.FindEntry(APINULLGuid, true), nullptr);
    HostEdits::Get().Delete({a, b, c});  // the user deleted them meanwhile
    // Elements that are already gone are no error, and the list is emptied all the same. The call
    // runs inside an undo step because the host's database is changed.
    EXPECT_EQ(woxtest::InUndoStep([&] { return h.DeleteElems(); }), NoError);
    EXPECT_EQ(h.GetCount(), 0u);
    h.AddFromGuidVector({Slab(6, 0)});
    EXPECT_EQ(woxtest::InUndoStep([&] { return h.DeleteElems(); }), NoError);
    // The slab added last still existed, so this shows that it was really deleted in the host and
    // not just dropped from the list.
    EXPECT_TRUE(Application::Get().ElementGuids().empty());
}

TEST_F(ElemList, ElementFunctions)
{
    API_Guid wall = Wall();
    API_Element e;
    EXPECT_EQ(vx::GetElemOfType(API_WallID, wall, e), NoError);
    // The element exists but has another type. That is answered as a bad index here, and as an
    // exception by the X variant below.
    EXPECT_EQ(vx::GetElemOfType(API_SlabID, wall, e), APIERR_BADINDEX);
    EXPECT_THROW(vx::GetElemOfTypeX(API_SlabID, wall, e), vx::CAcadException);
    API_Neig n;
    const std::pair<API_ElemTypeID, std::pair<int, int>> table[] = {
        {API_WallID, {1, 1}}, {API_ColumnID, {5, 0}}, {API_DoorID, {12, 0}}, {API_DetailID, {58, 1}}};
    for (const auto& [type, kind] : table) {
        // Only the type is changed; the wall's GUID stays in the header, which is why each round
        // trip below must give back that same GUID.
        e.header.typeID = type;
        ASSERT_TRUE(vx::ElemToNeig(n, e));
        EXPECT_EQ(n.neigID, kind.first);
        EXPECT_EQ(n.inIndex, kind.second);
        API_Elem_Head head;
        vx::NeigToElemHead(n, head);
        EXPECT_EQ(head.typeID, type);
        EXPECT_EQ(head.guid, wall);
    }
    e.header.typeID = API_SectElemID;
    // A section element has no matching selection item, and the answer says so.
    EXPECT_FALSE(vx::ElemToNeig(n, e));
}

}  // namespace

namespace {

// One source with three links: two made by ACAPI_Element_Link with flags and data, and one made by
// ACAPI_ElementLink_Create with flags alone. The last argument of CopyElemLinks decides whether
// that second family is copied too.
TEST_F(ElemList, CopyElemLinksBothFamilies)
{
    API_Guid src = Slab(0, 0), dst = Slab(2, 0), a = Slab(4, 0), b = Slab(6, 0), c = Slab(8, 0);
    ASSERT_EQ(ACAPI_Element_Link(&src, &a, 3, 77), NoError);
    ASSERT_EQ(ACAPI_Element_Link(&src, &b, 5, -1), NoError);
    ASSERT_EQ(ACAPI_ElementLink_Create(&src, &c, 9), NoError);
    ASSERT_EQ(vx::CopyElemLinks(dst, src, false), NoError);
    uint32_t flags = 0;
    int64_t data = 0;
    ASSERT_EQ(ACAPI_Element_GetLinkFlags(&dst, &b, &flags, &data), NoError);
    EXPECT_EQ(flags, 5u);
    // The negative value shows that the sign of the 64-bit data survives the copying.
    EXPECT_EQ(data, -1);
    // The first copy was made with false, so the link to c has not been carried over yet.
    EXPECT_EQ(ACAPI_ElementLink_GetLinkFlags(&dst, &c, &flags), APIERR_LINKNOTEXIST);
    // Copying again meets the links that exist now: the first error is answered, the
    // extended links are still copied.
    EXPECT_EQ(vx::CopyElemLinks(dst, src, true), APIERR_LINKEXIST);
    ASSERT_EQ(ACAPI_ElementLink_GetLinkFlags(&dst, &c, &flags), NoError);
    EXPECT_EQ(flags, 9u);
}

}  // namespace
