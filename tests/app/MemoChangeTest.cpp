// Changing an element with memo parts: the host applies the parts the element carries and
// refuses, naming it, a part it cannot take; it never answers success for nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApiSectionView.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "ProjectFile.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Sends memo parts to elements through ACAPI_Element_Change and checks the code returned, the
// stored element and the host's last report line. Polygon builds outlines in the memo's layout and
// HandleOf copies them into handles; Make creates an element with simple geometry, and Change
// applies one memo to it in an undo step. Change also disposes of the memo's handles, whatever the
// result, so every call needs a newly filled memo. Tests that read a memo back dispose of it
// themselves.
template <typename T>
GSHandle HandleOf(const std::vector<T>& items)
{
    // The handle is made even for an empty vector, so the memo still carries the part, with a size
    // of 0; only the copy is skipped. The bytes are copied raw, so T has to be a plain struct or
    // number.
    GSHandle h = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (!items.empty())
        std::memcpy(*h, items.data(), items.size() * sizeof(T));
    return h;
}

// A memo polygon: coordinates 1-based, each contour closed by repeating its first point.
struct Polygon {
    // The entry at index 0 is a placeholder that makes the first real point number 1.
    std::vector<API_Coord> coords{{0, 0}};
    // The leading 0 stands for the end before the first contour, so contour i runs from ends[i -
    // 1] + 1 to ends[i].
    std::vector<int32_t> ends{0};
    std::vector<API_PolyArc> arcs;

    // Takes the points without the closing one, and at least one of them, since front() is read.
    // The square fills indices 1 to 5 and puts 5 into ends; a three-point hole after it fills 6 to
    // 9 and adds 9.
    Polygon& Contour(const std::vector<API_Coord>& pts)
    {
        coords.insert(coords.end(), pts.begin(), pts.end());
        coords.push_back(pts.front());
        ends.push_back(int32_t(coords.size()) - 1);
        return *this;
    }
    // from and to are indices into coords, so Arc(1, 2, ...) after the square bends its edge from
    // (0, 0) to (4, 0).
    Polygon& Arc(int32_t from, int32_t to, double angle)
    {
        arcs.push_back({from, to, angle});
        return *this;
    }
    // Overwrites the handles without freeing earlier ones, so the memo should be empty. Without
    // arcs parcs stays as it is, which is null in a new memo.
    void Into(API_ElementMemo& memo) const
    {
        memo.coords = HandleOf(coords);
        memo.pends = HandleOf(ends);
        if (!arcs.empty())
            memo.parcs = HandleOf(arcs);
    }
};

const std::vector<API_Coord> kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const std::vector<API_Coord> kHole = {{1, 1}, {2, 1}, {2, 2}};

class MemoChange : public woxtest::HostFixture {
protected:
    // Slabs and roofs get an open triangle of three points. A fill gets the same triangle in the
    // memo's layout, with the placeholder and the repeated first point, so its contour ends at 4.
    // Other types get no geometry here.
    API_Guid Make(API_ElemTypeID type)
    {
        API_Guid g = Application::Get().AddElement(type);
        ElementRec& e = *Application::Get().FindElement(g);
        if (type == API_SlabID || type == API_RoofID)
            e.geometry.points = {{0, 0}, {1, 0}, {1, 1}};
        if (type == API_HatchID)
            e.polyCoords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}}, e.polyEnds = {0, 4};
        return g;
    }
    // Changes the element with an empty record mask and the memo; answers the host's code.
    GSErrCode Change(const API_Guid& g, API_ElementMemo& memo, uint64_t mask)
    {
        // With noMask all zero no field of the record is marked, so whatever changes comes from
        // the memo.
        API_Element e{}, noMask{};
        e.header.guid = g;
        ACAPI_Element_Get(&e);
        GSErrCode err =
            woxtest::InUndoStep([&] { return ACAPI_Element_Change(&e, &noMask, &memo, mask, true); });
        ACAPI_DisposeElemMemoHdls(&memo);
        return err;
    }
    // The newest line, or an empty string when nothing has been reported.
    static std::string LastReport()
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return lines.empty() ? std::string() : lines.back();
    }
};

TEST_F(MemoChange, TheWholeMemoAsReadIsGivenBack)
{
    // What a redraw of a section element does: its whole memo back, with only its layer
    // marked; the element is changed (its stamp moves) and keeps what it had.
    Application& app = Application::Get();
    const API_Guid shows = Make(API_WallID);
    const API_Guid section = Make(API_SectElemID);
    app.FindElement(section)->rec.sectElem.parentGuid = shows;
    // Copied as a number before the change, to compare with the stamp afterwards.
    const uint64_t before = app.FindElement(section)->rec.header.modiStamp;
    API_Element e{}, mask{};
    e.header.guid = section;
    ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
    // Setting all bytes of the layer field marks just that field; the rest of the mask stays zero.
    std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&section, &memo, APIMemoMask_All), NoError);
    EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&e, &mask, &memo, APIMemoMask_All, true); }),
              NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
    const ElementRec& after = *app.FindElement(section);
    EXPECT_NE(after.rec.header.modiStamp, before);
    EXPECT_TRUE(after.rec.sectElem.parentGuid == shows);

    // A part this host does not know is still refused when it is asked for alone.
    memo = API_ElementMemo{};
    // The bare bit 0x2 is refused even though the memo is empty: the mask alone decides this.
    EXPECT_EQ(Change(shows, memo, 0x2ull), APIERR_NOTSUPPORTED);
}

TEST_F(MemoChange, PolygonsOfTheKindsThatCarryThem)
{
    // A fill keeps contours and arcs as given.
    const API_Guid fill = Make(API_HatchID);
    Polygon withHole;
    // Gives 10 coordinates, placeholder included, and the ends {0, 5, 9}.
    withHole.Contour(kSquare).Contour(kHole).Arc(1, 2, 0.5);
    API_ElementMemo memo{};
    withHole.Into(memo);
    ASSERT_EQ(Change(fill, memo, APIMemoMask_Polygon), NoError);
    const ElementRec& f = *Application::Get().FindElement(fill);
    EXPECT_EQ(f.polyCoords.size(), withHole.coords.size());
    EXPECT_EQ(f.polyEnds, withHole.ends);
    ASSERT_EQ(f.polyArcs.size(), 1u);
    EXPECT_EQ(f.polyArcs[0].arcAngle, 0.5);
    API_ElementMemo back{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&fill, &back, APIMemoMask_Polygon), NoError);
    // Three entries, the leading 0 and one end for each of the two contours.
    EXPECT_EQ(BMGetHandleSize(back.pends), GSSize(3 * sizeof(int32_t)));
    ACAPI_DisposeElemMemoHdls(&back);

    // Slabs and roofs take one outline of straight edges.
    for (API_ElemTypeID type : {API_SlabID, API_RoofID}) {
        SCOPED_TRACE(type);
        const API_Guid g = Make(type);
        Polygon square;
        square.Contour(kSquare);
        memo = API_ElementMemo{};
        square.Into(memo);
        ASSERT_EQ(Change(g, memo, APIMemoMask_Polygon), NoError);
        const auto& points = Application::Get().FindElement(g)->geometry.points;
        // The outline went in as six entries and is stored as four: the placeholder and the
        // closing point are dropped. Point 2 is therefore the corner (4, 4).
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points[2][0], 4.0);
        EXPECT_EQ(points[2][1], 4.0);
    }
    // Relies on the order of creation in this test: the fill is 0, the slab 1 and the roof 2. An
    // element made earlier would shift the index.
    const API_Guid slab = Application::Get().ElementGuids()[1];
    // The record counts the closing point, so four stored corners give 5.
    EXPECT_EQ(Application::Get().FindElement(slab)->rec.slab.nCoords, 5);

    // A slab takes holes too, and gives them back as it took them.
    Polygon holed;
    holed.Contour(kSquare).Contour(kHole);
    memo = API_ElementMemo{};
    holed.Into(memo);
    ASSERT_EQ(Change(slab, memo, APIMemoMask_Polygon), NoError);
    const ElementRec& s = *Application::Get().FindElement(slab);
    ASSERT_EQ(s.slabHoles.size(), 1u);
    // Holes are stored open like the outline, three points without the repeated first one.
    EXPECT_EQ(s.slabHoles[0], (std::vector<std::array<double, 2>>{{1, 1}, {2, 1}, {2, 2}}));
    back = API_ElementMemo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&slab, &back, APIMemoMask_Polygon), NoError);
    ASSERT_EQ(BMGetHandleSize(back.pends), GSSize(3 * sizeof(int32_t)));
    const auto* ends = reinterpret_cast<const int32_t*>(*back.pends);
    // Read back, the closing points are there again: the outline is 1 to 5 and the hole 6 to 9, so
    // c[6] and c[9] are the same point.
    EXPECT_EQ(ends[1], 5);
    EXPECT_EQ(ends[2], 9);
    const auto* c = reinterpret_cast<const API_Coord*>(*back.coords);
    EXPECT_EQ(c[6].x, 1.0);
    EXPECT_EQ(c[9].x, 1.0) << "the hole closed by its first point";
    ACAPI_DisposeElemMemoHdls(&back);

    // A section's main line.
    const API_Guid section = Make(API_CutPlaneID);
    memo = API_ElementMemo{};
    // The main line uses none of the polygon layout: no placeholder, no closing point and no
    // contour ends, just its two points from index 0.
    memo.coords = HandleOf(std::vector<API_Coord>{{1, 2}, {5, 2}});
    ASSERT_EQ(Change(section, memo, APIMemoMask_SectionMainCoords), NoError);
    EXPECT_EQ(Application::Get().FindElement(section)->geometry.points,
              (std::vector<std::array<double, 2>>{{1, 2}, {5, 2}}));
}

TEST_F(MemoChange, APartTheElementCannotTakeIsRefusedByName)
{
    // The codes follow a pattern: APIERR_BADPARS where the element's type has no such part,
    // APIERR_NOTSUPPORTED where the host does not handle the shape or the mask bit, APIERR_BADPOLY
    // where the polygon itself is wrong. Except for the unknown bit, each fill puts something into
    // the memo, if only an empty handle, since a part that is absent would be passed over without
    // an error.
    const struct Case {
        const char* name;
        API_ElemTypeID type;
        uint64_t mask;
        std::function<void(API_ElementMemo&)> fill;
        GSErrCode result;
        const char* named;
    } cases[] = {
        {"a wall has no polygon", API_WallID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) { Polygon().Contour(kSquare).Into(m); }, APIERR_BADPARS, "\"polygon\""},
        {"a slab with an arc", API_SlabID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) { Polygon().Contour(kSquare).Contour(kHole).Arc(1, 2, 0.3).Into(m); },
         APIERR_NOTSUPPORTED, "with arcs"},
        {"a roof with a hole", API_RoofID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) { Polygon().Contour(kSquare).Contour(kHole).Into(m); }, APIERR_NOTSUPPORTED,
         "with holes or arcs"},
        {"a slab's hole of two points", API_SlabID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) { Polygon().Contour(kSquare).Contour({{1, 1}, {2, 1}}).Into(m); }, APIERR_BADPOLY,
         "fewer than three"},
        {"a roof with an arc", API_RoofID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) { Polygon().Contour(kSquare).Arc(1, 2, 0.3).Into(m); }, APIERR_NOTSUPPORTED,
         "with holes or arcs"},
        {"contour ends past the coordinates", API_HatchID, APIMemoMask_Polygon,
         [](API_ElementMemo& m) {
             Polygon p;
             p.Contour(kSquare);
             // The square's last coordinate has index 5, so an end of 9 points past the array.
             p.ends.back() = 9;
             p.Into(m);
         },
         APIERR_BADPOLY, "malformed"},
        {"a wall has no parameters", API_WallID, APIMemoMask_AddPars,
         [](API_ElementMemo& m) { m.params = reinterpret_cast<API_AddParType**>(BMAllocateHandle(0, 0, 0)); },
         APIERR_BADPARS, "\"parameters\""},
        {"a slab has no main line", API_SlabID, APIMemoMask_SectionMainCoords,
         [](API_ElementMemo& m) { m.coords = HandleOf(std::vector<API_Coord>{{0, 0}, {1, 0}}); }, APIERR_BADPARS,
         "\"section main line\""},
        {"a wall's windows follow the windows", API_WallID, APIMemoMask_WallWindows,
         [](API_ElementMemo& m) {
             // This part is a plain pointer with a separate count, not a handle, so it comes from
             // BMAllocatePtr.
             m.wallWindows = reinterpret_cast<API_Guid*>(BMAllocatePtr(sizeof(API_Guid), 0, 0));
             *m.wallWindows = APINULLGuid;
             m.nWallWindows = 1;
         },
         APIERR_BADPARS, "\"wall windows\""},
        {"a part the host does not know", API_WallID, 0x40, [](API_ElementMemo&) {}, APIERR_NOTSUPPORTED, "0x40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid g = Make(c.type);
        // Taken after Make, so the new element is included. It covers the whole project, so a
        // refused change that touched another element would show as well.
        const std::string before = hostapp::ProjectToJson();
        API_ElementMemo memo{};
        c.fill(memo);
        EXPECT_EQ(Change(g, memo, c.mask), c.result);
        EXPECT_EQ(hostapp::ProjectToJson(), before) << "a refused change leaves the element as it was";
        const std::string report = LastReport();
        // rfind with position 0 can match only at the start, so the line has to begin with the
        // name of the call.
        EXPECT_EQ(report.rfind("ACAPI_Element_Change: ", 0), 0u) << report;
        EXPECT_NE(report.find(c.named), std::string::npos) << report;
    }
}

// The mask names parts that may change, but the memo's handles are null, so the call succeeds and
// the slab keeps the three points from Make. A null handle means the part is not given, not that
// it should be cleared.
TEST_F(MemoChange, APartTheMemoDoesNotCarryStays)
{
    const API_Guid slab = Make(API_SlabID);
    API_ElementMemo memo{};
    EXPECT_EQ(Change(slab, memo, APIMemoMask_Polygon | APIMemoMask_ElemInfoString), NoError);
    EXPECT_EQ(Application::Get().FindElement(slab)->geometry.points.size(), 3u);
}

}  // namespace
