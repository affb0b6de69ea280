/*
 * Checks the collector that breaks model elements into simple drawing elements and then places
 * them. BeginCollect starts a collection and sets the clip box, AddElement fills the items, and
 * PlaceDrawing or CreateCollected uses them. PlaceDrawing prepares a drawing record that the
 * caller still has to create, while CreateCollected makes separate elements in the model. The
 * fixture creates the source elements through the host's own API, so the collector reads them as
 * it would read real ones. Creating and placing run inside an undo step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostDrawings.h"
#include "HostFixture.h"
#include "geometry/ShapePrimCollector.h"
#include "shell/ApiForward.h"
#include "shell/host/HostMemo.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Its helpers create one source element each and return the header, whose guid is what AddElement
// needs to find the element again. Except for the plank they start from the tool's defaults and
// overwrite just the geometry, so pens, layers and text settings are the host's.
class ShapePrims : public woxtest::HostFixture {
protected:
    // The record is a copy: creation fills in the new guid there, and the header is returned from
    // it.
    API_Elem_Head Create(API_Element rec, API_ElementMemo* memo = nullptr)
    {
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&rec, memo); }), NoError);
        return rec.header;
    }

    API_Elem_Head Line(double x1, double y1, double x2, double y2)
    {
        API_Element rec{};
        rec.header.typeID = API_LineID;
        // The type has to be set before this call, because it tells the host which tool's defaults
        // to give.
        ACAPI_Element_GetDefaults(&rec, nullptr);
        // This is a copy of the record's line part, so the changed values reach the host only
        // after SetElemRecord.
        auto l = ElemRecordAs<API_LineType>(rec);
        l.begC = {x1, y1};
        l.endC = {x2, y2};
        SetElemRecord(rec, l);
        return Create(rec);
    }

    API_Elem_Head Arc(double cx, double cy, double r, double beg, double end)
    {
        API_Element rec{};
        rec.header.typeID = API_ArcID;
        ACAPI_Element_GetDefaults(&rec, nullptr);
        auto a = ElemRecordAs<API_ArcType>(rec);
        a.origC = {cx, cy};
        a.r = r;
        a.begAng = beg;
        a.endAng = end;
        SetElemRecord(rec, a);
        return Create(rec);
    }

    API_Elem_Head Text(double x, double y, const char* content)
    {
        API_Element rec{};
        rec.header.typeID = API_TextID;
        ACAPI_Element_GetDefaults(&rec, nullptr);
        auto t = ElemRecordAs<API_TextType>(rec);
        t.loc = {x, y};
        std::strncpy(t.content, content, sizeof t.content - 1);
        SetElemRecord(rec, t);
        return Create(rec);
    }

    // A filled rectangle.
    API_Elem_Head Fill(double x1, double y1, double x2, double y2)
    {
        API_Element rec{};
        rec.header.typeID = API_HatchID;
        ACAPI_Element_GetDefaults(&rec, nullptr);
        // Element polygons count from 1: entry 0 is a placeholder, the rectangle is entries 1 to
        // 5, and the last repeats the first to close it. The ends array therefore holds 0 and then
        // 5.
        const API_Coord coords[] = {{0, 0}, {x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        const int32_t ends[] = {0, 5};
        API_ElementMemo memo{};
        memo.coords = BMAllocateHandle(sizeof coords, 0, 0);
        std::memcpy(*memo.coords, coords, sizeof coords);
        memo.pends = BMAllocateHandle(sizeof ends, 0, 0);
        std::memcpy(*memo.pends, ends, sizeof ends);
        const API_Elem_Head head = Create(rec, &memo);
        // The handles belong to this helper and are released once the element has been created.
        HostDisposeElemMemo(&memo);
        return head;
    }

    // A plank object 2 long along x from (1, 1), 0.2 wide.
    API_Elem_Head Plank()
    {
        Application& app = Application::Get();
        ElementRec* e = app.FindElement(app.AddElement(API_ObjectID));
        GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", e->libPartGuid);
        // A single point places the object; its length and width come from the parameters below.
        e->geometry.points = {{1, 1}};
        for (auto [name, v] : {std::pair{"iEndX", 2.0}, {"A", 0.2}, {"B", 0.1}}) {
            hostapp::LibParam p;
            p.name = name;
            p.kind = "length";
            p.numbers = {v};
            e->params.push_back(p);
        }
        return e->rec.header;
    }

    static std::vector<API_ElemTypeID> Kinds(const ShapePrimCollector& c)
    {
        std::vector<API_ElemTypeID> out;
        for (const ShapePrimItem& item : c.items)
            out.push_back(item.record.header.typeID);
        return out;
    }
};

TEST_F(ShapePrims, AddingBeforeCollectingIsRefused)
{
    ShapePrimCollector c(0);
    // BeginCollect has not been called, so the element is refused and nothing is stored.
    EXPECT_EQ(c.AddElement(Text(0, 0, "A")), APIERR_GENERAL);
    EXPECT_TRUE(c.items.empty());
}

TEST_F(ShapePrims, TextsAreExplodedWithTheirAnchorMoved)
{
    const API_Elem_Head text = Text(1, 2, "Beam 1");
    struct Row {
        const char* name;
        // Being left out by an option or by the clip box is no failure: AddElement still returns
        // NoError in those rows, and just the number of items shows the difference.
        uint32_t options;
        bool clip;
        size_t count;
    } rows[] = {
        {"collected", 0, false, 1},
        {"left out with option bit 0", ShapePrimCollector::kNoTexts, false, 0},
        {"anchor outside the clip box", 0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ShapePrimCollector c(r.options);
        const Box2DData clip{1.5, 0, 5, 5};  // the letters may reach in; the anchor does not
        c.BeginCollect(r.clip ? &clip : nullptr);
        EXPECT_EQ(c.AddElement(text), NoError);
        ASSERT_EQ(c.items.size(), r.count);
        if (r.count == 0)
            continue;
        const auto t = ElemRecordAs<API_TextType>(c.items[0].record);
        EXPECT_STREQ(t.content, "Beam 1");
        EXPECT_DOUBLE_EQ(t.size, 250.0);  // 2.5 mm at 1:100
        // s = 100 * 0.001 * 2.5; the default font's metrics 800, 200, 100.
        const double s = 0.25, w = 300.0 * s / 1100.0 + s + 0.075 * s;
        EXPECT_NEAR(t.loc.x, 1.0, 1e-12);
        // The anchor moves up by w, which is 0.0682 + 0.25 + 0.0188, or about 0.337, so y goes
        // from 2 to 2.337 while x stays.
        EXPECT_NEAR(t.loc.y, 2.0 + w, 1e-12);
        EXPECT_TRUE(c.anythingMade);
    }
}

TEST_F(ShapePrims, OutlinesOnlyTurnsAFillIntoItsEdgesAndCutsLinesAtTheClipBox)
{
    const API_Elem_Head fill = Fill(0, 0, 2, 1);
    const API_Elem_Head line = Line(-1, 0.5, 1, 0.5);
    ShapePrimCollector c(ShapePrimCollector::kOutlinesOnly);
    c.BeginCollect(nullptr);
    ASSERT_EQ(c.AddElement(fill), NoError);
    // The fill itself is dropped in this mode, leaving one line for each of its four edges.
    EXPECT_EQ(Kinds(c), std::vector<API_ElemTypeID>(4, API_LineID));

    const Box2DData clip{0, 0, 5, 5};
    // A new BeginCollect empties the items of the previous run as well as setting the box, so the
    // count of 1 below is the line alone.
    c.BeginCollect(&clip);
    ASSERT_EQ(c.AddElement(line), NoError);
    ASSERT_EQ(c.items.size(), 1u);
    const auto l = ElemRecordAs<API_LineType>(c.items[0].record);
    EXPECT_NEAR(l.begC.x, 0.0, 1e-9);
    EXPECT_NEAR(l.endC.x, 1.0, 1e-9);
    // The item remembers the element it came from, even though its geometry was cut.
    EXPECT_EQ(c.items[0].source, line.guid);

    c.BeginCollect(&clip);
    // The line ends at x = -1, left of the box. That leaves no item and anythingMade false, but it
    // is not an error.
    ASSERT_EQ(c.AddElement(Line(-3, 0.5, -1, 0.5)), NoError);
    EXPECT_TRUE(c.items.empty());
    EXPECT_FALSE(c.anythingMade);
}

TEST_F(ShapePrims, ObjectPlacedAsADrawing)
{
    const API_Elem_Head plank = Plank();
    const API_Elem_Head text = Text(1, 0.5, "P1");
    ShapePrimCollector c(0);
    c.BeginCollect(nullptr);
    ASSERT_EQ(c.AddElement(plank), NoError);
    // Its plan outline: a filled rectangle and its four edges.
    const std::vector<API_ElemTypeID> expected = {API_HatchID, API_LineID, API_LineID, API_LineID, API_LineID};
    EXPECT_EQ(Kinds(c), expected);
    const auto h = ElemRecordAs<API_HatchType>(c.items[0].record);
    EXPECT_EQ(h.fillInd, 1);
    // Five points, the closing one included; the placeholder at index 0 is not counted.
    EXPECT_EQ(h.poly.nCoords, 5);
    ASSERT_EQ(c.AddElement(text), NoError);

    Box2DData bounds{};
    // The second argument is the layer of the content and the third a margin. The returned bounds
    // are without the margin: x from 1 to 3 and y from 0.9 to 1.1, the plank's 0.2 width about its
    // axis. The text at y = 0.5 does not widen them.
    ASSERT_EQ(woxtest::InUndoStep([&] { return c.PlaceDrawing(0, 3, 0.1, nullptr, &bounds); }), NoError);
    EXPECT_NEAR(bounds.xMin, 1.0, 1e-9);
    EXPECT_NEAR(bounds.xMax, 3.0, 1e-9);
    EXPECT_NEAR(bounds.yMin, 0.9, 1e-9);
    EXPECT_NEAR(bounds.yMax, 1.1, 1e-9);
    auto d = ElemRecordAs<API_DrawingType>(c.drawingRecord);
    EXPECT_EQ(d.drawingScale, 100.0);
    EXPECT_EQ(d.anchorPoint, 6);
    EXPECT_EQ(d.penTableInd, 2);  // the pen table the model is drawn with
    // The drawing's own frame is the same box grown by the margin of 0.1 on each side.
    EXPECT_NEAR(d.bounds.xMin, 0.9, 1e-9);
    EXPECT_NEAR(d.bounds.xMax, 3.1, 1e-9);
    ASSERT_NE(d.drawingData, nullptr);

    // The caller names and creates the drawing: it shows the collected elements.
    std::strcpy(d.name, "Plank P1");
    // The name was set in a copy, so it has to be written back before the record is used for
    // creation.
    SetElemRecord(c.drawingRecord, d);
    // Creation works on a copy of its own, whose header then holds the drawing's guid for the
    // lookup below.
    API_Element drawing = c.drawingRecord;
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&drawing, nullptr); }), NoError);
    const auto* content = hostapp::DrawingContent(drawing.header.guid);
    ASSERT_NE(content, nullptr);
    // The plank's five items and the text, in the order in which they were added.
    ASSERT_EQ(content->size(), 6u);
    EXPECT_EQ(content->front().rec.header.layer, 3);
    // The placeholder at index 0 and the five points of the closed rectangle.
    EXPECT_EQ(content->front().polyCoords.size(), 6u);
    EXPECT_EQ(content->back().rec.header.typeID, API_TextID);
    // Elements drawn into a drawing are not elements of the model.
    EXPECT_EQ(Application::Get().ElementGuids().size(), 3u);
}

TEST_F(ShapePrims, FilterPolygonDecidesLinesAndArcsOnly)
{
    ShapePrimCollector c(ShapePrimCollector::kOutlinesOnly);
    c.BeginCollect(nullptr);
    ASSERT_EQ(c.AddElement(Line(0, 0, 1, 0)), NoError);
    ASSERT_EQ(c.AddElement(Arc(5, 5, 1, 0, 1.5)), NoError);
    PolyShape far;
    far.SetRect(20, 20, 21, 21);
    // Both elements lie far from the filter, so nothing is left to place and the result is
    // APIERR_CANCEL, not NoError with an empty drawing.
    EXPECT_EQ(woxtest::InUndoStep([&] { return c.PlaceDrawing(0, 0, 0, &far, nullptr); }), APIERR_CANCEL);

    // The arc's box reaches the filter's box: the arc is placed whole.
    PolyShape nearArc;
    // The filter's corner (5.9, 5.9) is about 1.27 from the arc's centre, so the arc of radius 1
    // does not enter it. Their boxes overlap all the same, and that is enough: xMax 6.0 is the
    // untrimmed arc.
    nearArc.SetRect(5.9, 5.9, 7, 7);
    Box2DData bounds{};
    EXPECT_EQ(woxtest::InUndoStep([&] { return c.PlaceDrawing(0, 0, 0, &nearArc, &bounds); }), NoError);
    EXPECT_NEAR(bounds.xMax, 6.0, 1e-9);

    c.BeginCollect(nullptr);
    ASSERT_EQ(c.AddElement(Text(30, 30, "far away")), NoError);
    // The text stands at (30, 30), outside the filter, and is placed nevertheless, because the
    // filter does not apply to texts.
    EXPECT_EQ(woxtest::InUndoStep([&] { return c.PlaceDrawing(0, 0, 0, &far, nullptr); }), NoError);
}

TEST_F(ShapePrims, LineInFilterKeepsItsFirstInsideStretch)
{
    // A U-shaped filter: a line across both arms leaves and re-enters.
    PolyShape u;
    u.AddVertex(0, 0);
    u.AddVertex(3, 0);
    u.AddVertex(3, 3);
    u.AddVertex(2, 3);
    u.AddVertex(2, 1);
    u.AddVertex(1, 1);
    u.AddVertex(1, 3);
    u.AddVertex(0, 3);
    ASSERT_TRUE(u.Finish());
    API_Element rec{};
    API_LineType l{};
    l.head.typeID = API_LineID;
    l.begC = {-1, 2};
    l.endC = {4, 2};
    SetElemRecord(rec, l);
    // Starts inverted, with the minimum above the maximum, so that the first point added sets all
    // four sides.
    Box2DData bounds{1e100, 1e100, -1e100, -1e100};
    // At y = 2 the arms cover x from 0 to 1 and from 2 to 3. The record itself is changed to the
    // first stretch, and the second one is lost.
    ASSERT_TRUE(ElemInFilter(rec, &u, &bounds));
    const auto cut = ElemRecordAs<API_LineType>(rec);
    EXPECT_NEAR(cut.begC.x, 0, 1e-9);
    EXPECT_NEAR(cut.endC.x, 1, 1e-9);
    EXPECT_NEAR(bounds.xMax, 1, 1e-9);

    l.begC = {-1, 5};
    l.endC = {4, 5};
    SetElemRecord(rec, l);
    EXPECT_FALSE(ElemInFilter(rec, &u, nullptr));

    const API_Coord pts[] = {{0, 0}, {1, 1}, {9, 9}, {2, 2}};
    Box2DData inner{1e100, 1e100, -1e100, -1e100};
    // The points count from 1, so a count of 3 means entries 1 to 3. The point (9, 9) is outside
    // the limits and is skipped, which leaves 2 as the maximum. Counted from 0, the range would
    // have ended before (2, 2) and given 1.
    EXPECT_TRUE(ExtendBoxByInnerPoints({0, 0, 5, 5}, 3, pts, inner));
    EXPECT_EQ(inner.xMax, 2.0);
    // Only the placeholder (0, 0) lies in this small box; the result is false because it is not
    // looked at.
    EXPECT_FALSE(ExtendBoxByInnerPoints({0, 0, 0.5, 0.5}, 3, pts, inner));
}

TEST_F(ShapePrims, PlainElementsAreCopiedWhole)
{
    API_Element rec{};
    rec.header.typeID = API_PolyLineID;
    ACAPI_Element_GetDefaults(&rec, nullptr);
    // Entry 0 is the placeholder again. The first real point lies well outside the clip box, which
    // shows whether the polyline gets cut.
    const API_Coord coords[] = {{0, 0}, {-5, 0.5}, {1, 0.5}, {1, 3}};
    const int32_t ends[] = {0, 3};
    API_ElementMemo memo{};
    memo.coords = BMAllocateHandle(sizeof coords, 0, 0);
    std::memcpy(*memo.coords, coords, sizeof coords);
    memo.pends = BMAllocateHandle(sizeof ends, 0, 0);
    std::memcpy(*memo.pends, ends, sizeof ends);
    const API_Elem_Head pline = Create(rec, &memo);
    HostDisposeElemMemo(&memo);
    const API_Elem_Head line = Line(-1, 0.5, 1, 0.5);

    ShapePrimCollector c(0);
    const Box2DData clip{0, 0, 2, 2};
    c.BeginCollect(&clip);
    ASSERT_EQ(c.AddElement(pline), NoError);
    ASSERT_EQ(c.AddElement(line), NoError);
    ASSERT_EQ(c.items.size(), 2u);
    // The polyline keeps its points outside the box; the line is cut at the box's edge.
    ASSERT_NE(c.items[0].memo.coords, nullptr);
    // The item has its own coordinates of the full size, the placeholder included.
    EXPECT_EQ(BMGetHandleSize(c.items[0].memo.coords), GSSize(sizeof coords));
    EXPECT_EQ(reinterpret_cast<const API_Coord*>(*c.items[0].memo.coords)[1].x, -5.0);
    EXPECT_NEAR(ElemRecordAs<API_LineType>(c.items[1].record).begC.x, 0.0, 1e-9);
}

TEST_F(ShapePrims, CreatedSeparatelyAndMoved)
{
    ShapePrimCollector c(ShapePrimCollector::kOutlinesOnly);
    // As with AddElement, nothing can be created before a collection has been started.
    EXPECT_EQ(c.CreateCollected(0, 0, 0, 0, nullptr, false), APIERR_GENERAL);
    c.BeginCollect(nullptr);
    ASSERT_EQ(c.AddElement(Line(0, 0, 1, 0)), NoError);
    ASSERT_EQ(c.AddElement(Text(0, 0, "T")), NoError);
    // The source line and text are themselves in the model, so the new elements are counted from
    // here; they follow at the end of the list in the order collected.
    const size_t before = Application::Get().ElementGuids().size();
    const double factor = 2.0;
    // The first two arguments shift everything: the line's start goes from x = 0 to 10 and its end
    // from y = 0 to 20. The factor doubles the text size from 250 to 500.
    ASSERT_EQ(woxtest::InUndoStep([&] { return c.CreateCollected(10, 20, 0, 0, &factor, false); }), NoError);
    const auto guids = Application::Get().ElementGuids();
    ASSERT_EQ(guids.size(), before + 2);
    const ElementRec* line = Application::Get().FindElement(guids[before]);
    const auto l = ElemRecordAs<API_LineType>(line->rec);
    EXPECT_EQ(l.begC.x, 10.0);
    EXPECT_EQ(l.endC.y, 20.0);
    const auto t = ElemRecordAs<API_TextType>(Application::Get().FindElement(guids[before + 1])->rec);
    EXPECT_DOUBLE_EQ(t.size, 500.0);

    // As one new group.
    ASSERT_EQ(woxtest::InUndoStep([&] { return c.CreateCollected(0, 0, 0, 0, nullptr, true); }), NoError);
    const auto all = Application::Get().ElementGuids();
    ASSERT_EQ(all.size(), before + 4);
    const API_Guid g1 = Application::Get().FindElement(all[before + 2])->rec.header.groupGuid;
    const API_Guid g2 = Application::Get().FindElement(all[before + 3])->rec.header.groupGuid;
    // Two empty guids would be equal as well, so the first check is needed to show that there is a
    // group at all.
    EXPECT_NE(g1, APINULLGuid);
    EXPECT_EQ(g1, g2);
}

}  // namespace
