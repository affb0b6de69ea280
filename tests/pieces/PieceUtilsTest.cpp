// The shared piece utilities: reference strings that only ever name the cache's own
// handlers, bar lists, plank heights, polygons from drawings, local moves, the side popup,
// element selection, target element lists and outline drawing.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "ElemRecords.h"
#include "GSGuid.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "ApiWindows.h"
#include "LibraryParts.h"
#include "GeometryTestUtils.h"
#include "PieceTestSupport.h"
#include "Prompts.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "VectorImage.h"
#include "geometry/ElemModelCut.h"
#include "pieces/Container.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"

namespace {

using hostapp::Application;
using woxtest::kPi;

// Each test starts from a host with the plank library loaded and the library kinds and
// configuration record set up. The tests create their own elements on top of that, so no test
// leans on another's.
class PieceUtilsTest : public woxtest::HostFixture {
protected:
    // The order matters: the base fixture comes first, then the library is loaded, and only after
    // that are the library kinds updated. If no plank part is found the assertion leaves SetUp at
    // once, and gtest then skips the test body instead of running it with part 0.
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = woxtest::LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
    }

    // Places a new plank on every call, at the given x with the other coordinates zero and no
    // parameters overridden, and hands back only its GUID. Tests that need the record fetch it
    // again by that GUID.
    API_Guid Plank(double x = 0) { return woxtest::PlacePlankObject(plankPart_, {x, 0, 0, 0}, {}).guid; }

    // Index of the loaded plank part. It is 0 until SetUp has run, and SetUp insists on a positive
    // value.
    int32_t plankPart_ = 0;
};

// A piece can be named in two ways, by '@' with the handler's address or by the text of its
// element's GUID. Both are tried while an environment is open and again after it has gone.
TEST_F(PieceUtilsTest, ReferenceStrings)
{
    const API_Guid plank = Plank();
    const API_Guid roof = Application::Get().AddElement(API_RoofID);
    char ref[32];
    std::string kept;
    {
        // The environment lives only as long as this block, so that the checks after the block run
        // without one.
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(plank, true);
        ASSERT_NE(piece, nullptr);
        // The text is copied into a string that outlives the block. Afterwards it still spells the
        // address of a handler from the ended environment, which is the stale reference tried at
        // the end of the test.
        kept = WXMISC_ElemToRefString(piece, ref);
        EXPECT_EQ(kept[0], '@');
        // The first function answers with the base class and the second with the plank handler.
        // The cast makes the comparison one between pointers of the same base type.
        EXPECT_EQ(WXMISC_RefStringToPointer(ref), static_cast<CWoxElemBase*>(piece));
        EXPECT_EQ(WXMISC_ElemFromRefString(ref), piece);

        // Only the cache's own handlers are answered: never an address a text makes up.
        CWoxPlankHandlerPlank foreign;
        // This handler is a real object, but it was made here on the stack and not by the cache.
        // Its reference string is well formed and still has to be refused.
        char other[32];
        WXMISC_ElemToRefString(&foreign, other);
        char past[48];
        // One byte past the handler is an address that parses but at which no handler begins, so
        // being close to a known handler must not be enough.
        std::snprintf(past, sizeof past, "@%p", static_cast<const void*>(reinterpret_cast<const char*>(piece) + 1));
        // The first two rows are well-formed addresses the cache does not know. The rest are
        // malformed or empty: no hexadecimal number, nothing after the '@', no text at all, a zero
        // address, a number with a stray letter behind it, and a null pointer.
        for (const char* text : {static_cast<const char*>(other), static_cast<const char*>(past), "@junk", "@", "",
                                 "@0", "@12x", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(text != nullptr ? text : "null");
            EXPECT_EQ(WXMISC_RefStringToPointer(text), nullptr);
            EXPECT_EQ(WXMISC_ElemFromRefString(text), nullptr);
        }

        // A GUID in text form names editable pieces only.
        const std::string plankText = GS::GuidToString(plank), roofText = GS::GuidToString(roof);
        // The GUID text must lead to the very handler found before, not to a second one for the
        // same plank. The roof exists in the project too, but it is not an editable piece and
        // gives null.
        EXPECT_EQ(WXMISC_ElemFromRefString(plankText.c_str()), piece);
        EXPECT_EQ(WXMISC_ElemFromRefString(roofText.c_str()), nullptr);
        EXPECT_EQ(WXMISC_ElemFromRefString("not a guid"), nullptr);
        // The environment is closed inside an undo step and has to report success before the block
        // ends.
        EXPECT_TRUE(woxtest::InUndoStep([&] { return env.Close(nullptr, true); }));
    }
    // No environment: nothing is named.
    EXPECT_EQ(WXMISC_RefStringToPointer(kept.c_str()), nullptr);
    EXPECT_EQ(WXMISC_ElemFromRefString(kept.c_str()), nullptr);
    // The plank itself is still in the project, so it is the lack of an environment that makes the
    // answer null here.
    EXPECT_EQ(WXMISC_ElemFromRefString(GS::GuidToString(plank).c_str()), nullptr);
}

// The rows fix the pattern rules: bars separate the patterns, blanks around a pattern do not
// count, '*' and '?' are wildcards, case matters, and quotes keep a bar inside a pattern. For
// example "Roof | W*" gives "Roof" and "W*", and the second matches "Wall". Empty patterns match
// nothing here, whereas "*" matches even an empty name.
TEST_F(PieceUtilsTest, MatchBarList)
{
    struct Row {
        const char* list;
        const char* name;
        bool match;
    } rows[] = {
        {"Roof|Wall", "Wall", true},      {"Roof | W*", "Wall", true},   {"R*|x", "Wall", false},
        {"wall", "Wall", false},          {"|||", "Wall", false},        {"", "Wall", false},
        {"\"W|x\"|W?ll", "Wall", true},   {"\"W|x\"", "W|x", true},      {"*", "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.list) + " ~ " + r.name);
        EXPECT_EQ(WXMISC_MatchBarList(r.list, r.name), r.match);
    }
}

// The tilt is given in degrees. Rows at 89.5 and -89.6 count as upright and get the extra value
// written, while 88 does not, so the limit lies between 88 and 89.5 degrees and applies to both
// signs.
TEST_F(PieceUtilsTest, PlankHeightKeepsTheHostHeightOfUprightPlanks)
{
    struct Row {
        double tilt;
        bool written;
    } rows[] = {{89.5, true}, {88, false}, {-89.6, true}, {0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tilt);
        // Each row fetches a newly placed plank, so a value written for one row cannot show up in
        // the next.
        CWoxPlankHandlerPlank plank(woxtest::PieceFixture::Fetch(Plank()), nullptr, false);
        double before = 0;
        // The old value is read from the plank first, so that the rows that must not write compare
        // with what was there and not with a fixed number.
        plank.GetParams().GetNum("zzyzx", before);
        // The function takes radians, so 89.5 degrees goes in as about 1.562. The height of 0.3
        // has to arrive in every row, and 7.5 only for upright planks.
        WXMISC_SetPlankHeight(plank, 0.3, r.tilt * kPi / 180, 7.5);
        EXPECT_DOUBLE_EQ(plank.GetHeight(), 0.3);
        double zzyzx = 0;
        plank.GetParams().GetNum("zzyzx", zzyzx);
        EXPECT_DOUBLE_EQ(zzyzx, r.written ? 7.5 : before);
    }
}

TEST_F(PieceUtilsTest, PolygonFromDrawing)
{
    vi::VectorImage none, lines, twoPolys, degenerate;
    lines.AddLine({0, 0}, {1, 1});
    // The first polygon that finishes counts: a flat one before it does not.
    degenerate.AddPolygon({{0, 0}, {1, 0}, {2, 0}});
    // A right triangle with legs 2 and 3 has the area 3, which tells it apart from the flat
    // polygon before it.
    degenerate.AddPolygon({{0, 0}, {2, 0}, {2, 3}});
    twoPolys.AddLine({0, 0}, {1, 1});
    // The unit square has the area 1 and the triangle after it 12.5, so the area shows which of
    // the two was taken.
    twoPolys.AddPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    twoPolys.AddPolygon({{0, 0}, {5, 0}, {5, 5}});
    struct Row {
        const char* name;
        const vi::VectorImage* drawing;
        bool found;
        double area;
    } rows[] = {{"an empty drawing", &none, false, 0},
                {"lines only", &lines, false, 0},
                {"the first of two polygons", &twoPolys, true, 1},
                {"a flat polygon is passed over", &degenerate, true, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape polygon;
        // The polygon starts out as a 9 by 9 square. A call that finds nothing therefore has to
        // empty it, or the size check below fails.
        polygon.SetRect(0, 0, 9, 9);
        EXPECT_EQ(WXMISC_PolyFromDrawing(*r.drawing, polygon), r.found);
        EXPECT_EQ(polygon.HasSize(), r.found);
        if (r.found) {
            double area = 0, second = 0;
            ASSERT_TRUE(polygon.GetArea(area, second));
            // The sign of the area depends on which way round the outline runs, so only its size
            // is compared.
            EXPECT_NEAR(std::fabs(area), r.area, 1e-12);
        }
    }
}

TEST_F(PieceUtilsTest, LocalMoves)
{
    // A wall face x = 0: X along +y, Y up, the normal +x.
    PlanePolygon plane;
    // With these axes the three offsets map to different coordinates: 0.1 along X changes y, 0.2
    // along Y changes the level, and 0.3 along the normal changes x. Using three different numbers
    // shows up any mix-up.
    plane.InitRect(MakePlane({0, 0, 0}, {1, 0, 0}), {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 4, 3);
    CWoxPlankHandlerPlank plank(woxtest::PieceFixture::Fetch(Plank(1)), nullptr, false);
    // A copy is needed, as the move changes the handler's own element. The plank was placed at x =
    // 1, so it should end at x = 1.3.
    const API_ObjectType before = plank.Elem().object;
    WXMISC_MoveByLocalOffsets(plane, plank, 0.1, 0.2, 0.3);
    EXPECT_NEAR(plank.Elem().object.pos.x, before.pos.x + 0.3, 1e-12);
    EXPECT_NEAR(plank.Elem().object.pos.y, before.pos.y + 0.1, 1e-12);
    EXPECT_NEAR(plank.Elem().object.level, before.level + 0.2, 1e-12);

    struct Row {
        const char* name;
        double endX, rotation, across, down;
        double begY, z;
    } rows[] = {
        {"down the height", 2, 0, 0, 0.2, 0, 0.8},
        {"across to the right", 2, 0, 0.1, 0, -0.1, 1},
        {"turned a quarter: down goes sideways", 2, kPi / 2, 0, 0.2, -0.2, 1},
        {"no plan extent: nothing", 0, 0, 0.1, 0.2, 0, 1},
    };
    // The axis runs from the origin along x at height 1. Without rotation, 0.1 across moves it to
    // y = -0.1, which is to the right when looking from begin to end, and 0.2 down lowers z to
    // 0.8. With a quarter turn the same 0.2 down becomes y = -0.2 and z stays 1. An axis of zero
    // length in plan has no direction, so neither offset moves it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElemPlankAxis axis;
        axis.endX = r.endX;
        axis.z = 1;
        axis.rotation = r.rotation;
        axis.ShiftLocal(r.across, r.down);
        EXPECT_NEAR(axis.begX, 0, 1e-12);
        EXPECT_NEAR(axis.begY, r.begY, 1e-12);
        // Both ends must shift by the same amount, otherwise the axis would turn.
        EXPECT_NEAR(axis.endY, r.begY, 1e-12);
        EXPECT_NEAR(axis.endX, r.endX, 1e-12);
        EXPECT_NEAR(axis.z, r.z, 1e-12);
    }
}

// The side popup, the show button of a stored area and the level popup's texts.
TEST_F(PieceUtilsTest, PopupsAndTexts)
{
    // Host dialog state is reset first, then a small dialog with one popup and one button is
    // registered. The palette below is built from that resource, so registration has to come
    // before it.
    hostdg::ResetHostState();
    GS::DialogResource d;
    d.id = 9302;
    d.kind = "palette";
    d.title = "Sides";
    d.width = 200;
    d.height = 100;
    GS::DialogItemResource popupItem, button;
    popupItem.id = 1;
    popupItem.kind = "popup";
    popupItem.width = 100;
    popupItem.height = 20;
    button.id = 2;
    button.kind = "button";
    button.width = 100;
    button.height = 20;
    d.items = {popupItem, button};
    GS::RegisterDialog(d);
    hostdg::EventScope scope;
    DG::Palette palette(0, 9302, 0, APINULLGuid);
    palette.BeginEventProcessing();
    UC::UC257 popup(palette, 1);
    // The first flag puts "Automatic" at the top and the second adds "Begin" and "End" at the
    // bottom, which gives 4, 5 and 7 entries.
    struct Row {
        bool automatic, six;
        std::vector<std::string> items;
    } rows[] = {
        {false, false, {"Top", "Front", "Bottom", "Back"}},
        {true, false, {"Automatic", "Top", "Front", "Bottom", "Back"}},
        {true, true, {"Automatic", "Top", "Front", "Bottom", "Back", "Begin", "End"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.items.size());
        // The value is set to 3 before each fill, so the check for 1 at the end of the row shows
        // that filling selects the first entry again. The same popup serves all rows, so the exact
        // counts also show that old entries are replaced and not added to.
        popup.SetValue(3);
        WXMISC_FillSideControl(popup, r.automatic, r.six);
        ASSERT_EQ(popup.GetItemCount(), int32_t(r.items.size()));
        for (size_t i = 0; i < r.items.size(); ++i)
            EXPECT_EQ(popup.GetItemText(int32_t(i + 1)).ToUTF8(), r.items[i]);
        EXPECT_EQ(popup.GetValue(), 1);
    }
    // The popup still holds the seven entries of the last row, so a count of 2 means that they
    // were dropped.
    WXMISC_FillPopupFromRes(93, popup, 2);
    EXPECT_EQ(popup.GetItemCount(), 2);

    DG::Button show(palette, 2);
    // A new polygon has no size, which disables the button and labels it "Empty". Once the same
    // polygon has an extent, the same button has to switch back on.
    PolyShape area;
    WXMISC_SetShowEmptyText(area, show);
    EXPECT_FALSE(show.IsEnabled());
    EXPECT_EQ(show.GetText().ToUTF8(), "Empty");
    area.SetRect(0, 0, 1, 1);
    WXMISC_SetShowEmptyText(area, show);
    EXPECT_TRUE(show.IsEnabled());
    EXPECT_EQ(show.GetText().ToUTF8(), "Show");

    // The buffer starts with a known text, so a successful call must visibly overwrite it. The
    // failing call for layer 999 has to leave an empty string, not the name from the call before.
    char name[64] = "x";
    EXPECT_EQ(WXMISC_GetLayerName(1, name, sizeof name), NoError);
    EXPECT_STRNE(name, "x");
    EXPECT_NE(WXMISC_GetLayerName(999, name, sizeof name), NoError);
    EXPECT_STREQ(name, "");
}

// The target elements: objects first (the list cleared), then walls, columns, beams, slabs
// and roofs, from the floor plan.
TEST_F(PieceUtilsTest, TargetElementTypes)
{
    // The elements are created in a different order from the one expected in the list, so the
    // result shows sorting by type and not by creation.
    Application& app = Application::Get();
    const API_Guid roof = app.AddElement(API_RoofID), wall = app.AddElement(API_WallID);
    const API_Guid line = app.AddElement(API_LineID), plank = Plank(), beam = app.AddElement(API_BeamID);
    vx::CElemListHolder list(true);
    // The line is already in the list before the call. Its absence from the result shows that the
    // list was cleared.
    list.AddByGuid(API_LineID, line, nullptr);
    WXMISC_AddTargetElemTypes(list, 0);
    std::vector<API_Guid> got;
    for (size_t i = 0; i < list.GetCount(); ++i)
        got.push_back(list.GetElemPtr(i)->guid);
    EXPECT_EQ(got, (std::vector<API_Guid>{plank, wall, beam, roof}));
}

// A reported exception that names an element selects and shows it.
TEST_F(PieceUtilsTest, ReportedExceptionsSelectTheirElement)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    // The answer has to be queued before the report asks for it. FinishPrompts at the end of the
    // test must come back empty, which covers both reports.
    hostapp::QueueMessageBoxAnswer(IDOK, "", "report");
    WoxSettings().ReportException(vx::CAcadException(APIERR_GENERAL, wall, "bad wall"));
    ASSERT_EQ(hostapp::HostEdits::Get().Selection().size(), 1u);
    EXPECT_TRUE(hostapp::HostEdits::Get().Selection()[0] == wall);
    // An element that is gone leaves the selection alone.
    hostapp::QueueMessageBoxAnswer(IDOK, "", "report");
    API_Guid gone = wall;
    // Flipping every bit of the last byte gives a GUID that differs from the wall's and belongs to
    // no element of this test.
    gone.node[5] ^= 0xFF;
    WoxSettings().ReportException(vx::CAcadException(APIERR_GENERAL, gone, "gone"));
    EXPECT_EQ(hostapp::HostEdits::Get().Selection().size(), 1u);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

// Outline drawing: in place the element moves to the temporary layer and is drawn as its
// outline; as a copy a new element of the add-on's own does, which takes the parts of the
// memo that make it the same element (a slab's and a roof's outline, an object's
// parameters). Both are listed and projected onto the plane.
TEST_F(PieceUtilsTest, PrepareForOutline)
{
    Application& app = Application::Get();
    // Builds a test element directly in the host's record: slabs and roofs get a 4 by 3 outline
    // and no height, other types a line of length 4 and a height of 2.5.
    auto make = [&](API_ElemTypeID type) {
        hostapp::ElementRec& e = *app.FindElement(app.AddElement(type));
        const bool flat = type == API_SlabID || type == API_RoofID;
        e.geometry.points = flat ? std::vector<std::array<double, 2>>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}
                                 : std::vector<std::array<double, 2>>{{0, 0}, {4, 0}};
        e.geometry.thickness = 0.2;
        e.geometry.height = flat ? 0.0 : 2.5;
        // The record is derived from the geometry first. The roof plane and the header values are
        // then set on the finished record.
        hostapp::RecordFromGeometry(e);
        if (type == API_RoofID) {
            e.rec.roof.planeRoof.baseLine[1] = {4, 0};
            e.rec.roof.planeRoof.angle = 0.5;
        }
        // The story mask and the marker get recognisable values for later: an element changed in
        // place must keep the mask 3, and a copy must come out with the marker 0 instead of 5.
        e.rec.header.storyMask = 3;
        e.rec.header.marker = 5;
        return e.rec.header.guid;
    };
    // The width is overridden so that comparing the copy's parameters with the source's has a
    // value of the plank's own to compare.
    const API_Guid plank = woxtest::PlacePlankObject(plankPart_, {1, -1, 0, 0}, {{"iWidth", {0.3}}}).guid;
    struct Row {
        const char* name;
        API_Guid source;
        bool asCopy;
    } rows[] = {
        {"a wall in place", make(API_WallID), false},     {"a wall as a copy", make(API_WallID), true},
        {"a slab as a copy", make(API_SlabID), true},     {"a roof as a copy", make(API_RoofID), true},
        {"a plank as a copy", plank, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t count = app.ElementGuids().size();
        CWoxOpEnv env;
        // The element is passed in and updated by the call. Afterwards its GUID names the element
        // to look at, which is the source itself in place and the new element for a copy.
        API_Element elem = woxtest::PieceFixture::Fetch(r.source);
        vx::CElemListHolder list(true);
        PolyShapeList projected;
        // The lambda returns NoError in any case, as the function reports trouble by throwing and
        // not through a result.
        ASSERT_EQ(woxtest::InUndoStep([&] {
                      WXMISC_PrepareForOutLine(elem, env, list, {0, -10, 0}, {0, -1, 0}, {1, 0, 0}, &projected,
                                               r.asCopy);
                      return NoError;
                  }),
                  NoError);
        const hostapp::ElementRec& made = *app.FindElement(elem.header.guid);
        EXPECT_EQ(made.rec.header.layer, env.EnsureTempLayer());
        EXPECT_EQ(made.rec.header.planDisplay, APIPlanDisplay_OutlineOnly);
        EXPECT_EQ(list.GetCount(), 1u);
        EXPECT_TRUE(list.GetElemPtr(0)->guid == elem.header.guid);
        EXPECT_GE(projected.Size(), 1u) << "the model is projected";
        // No 3D model may stay cached for the element once its outline has been prepared.
        EXPECT_FALSE(HasCachedElemModel3D(elem.header.guid));
        if (r.asCopy) {
            EXPECT_NE(elem.header.guid, r.source);
            // The count was taken before the call, so exactly one element may have been added.
            EXPECT_EQ(app.ElementGuids().size(), count + 1);
            EXPECT_EQ(made.rec.header.origin, APIOrigin_AddOnCopy);
            EXPECT_EQ(made.rec.header.marker, 0);
            EXPECT_EQ(made.geometry, app.FindElement(r.source)->geometry) << "the copy stands where it was";
            EXPECT_EQ(made.params, app.FindElement(r.source)->params);
        } else {
            EXPECT_EQ(elem.header.guid, r.source);
            EXPECT_EQ(made.rec.header.storyMask, 3u) << "in place the element keeps what the mask leaves";
        }
        EXPECT_TRUE(woxtest::InUndoStep([&] { return env.Close(nullptr, true); }));
    }

    // Refused by the host (outside an undo step): the element's GUID and the text.
    CWoxOpEnv env;
    const API_Guid wall = make(API_WallID);
    API_Element elem = woxtest::PieceFixture::Fetch(wall);
    vx::CElemListHolder list(true);
    try {
        // With no undo step open the change is refused. The null pointer shows that the projection
        // list is optional as far as this call gets.
        WXMISC_PrepareForOutLine(elem, env, list, {}, {0, -1, 0}, {1, 0, 0}, nullptr, false);
        ADD_FAILURE() << "changed outside an undo step";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ElemGuid(), wall);
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // test for the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("WXMISC_PrepareForOutLine failed", 0), 0u) << e.what();
    }
    // The refused element must not have been listed.
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(woxtest::InUndoStep([&] { return env.Close(nullptr, true); }));
}

}  // namespace
