// The connection filter of joins: reading "conntype" and its distances, each rule of the
// connection test, and the kept ends it notes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GeometryTestUtils.h"
#include "machining/ConnFilter.h"
#include "pieces/body/PlankBody.h"
#include "shell/XmlAccess.h"

namespace {

// A parse failure is reported as a non-fatal expectation with the parser's message, and the empty
// node is still returned. The caller therefore carries on, and a typo in a row's XML shows up here
// before the checks on the filter fail.
XmlNode Node(const std::string& xml)
{
    XmlParseError error;
    XmlNode node = XmlParseText(xml, nullptr, &error);
    EXPECT_FALSE(node.IsEmpty()) << error.Message();
    return node;
}

// A plank of width 0.1 and height 0.2 lying in plan from (x0, y0) to (x1, y1).
CWoxPlankBody Plank(double x0, double y0, double x1, double y1)
{
    // The length and the angle both come from the two points, so their order matters: (x0, y0)
    // becomes the begin p0 and (x1, y1) the end p1. Plank(0.2, 2, 0.2, 0) is 2 long, runs towards
    // -y and ends at y = 0. Swapping the points would swap the ends that the kept-end rows expect.
    const double len = std::hypot(x1 - x0, y1 - y0);
    return woxtest::MakeBody(woxtest::MakeBottomLine(len, 0.1, 0.2, std::atan2(y1 - y0, x1 - x0), 0, 0, {x0, y0, 0}));
}

// The rows fix the bits: endtoend 1, endtoline 2, linetoend 4, linex 8 and hasx 0x100, so
// 'endtoline|linetoend' gives 2 + 4 = 6. Spaces around a bar, quotes inside the value, a trailing
// bar and another letter case of the attribute name are accepted. Without a conntype the distances
// stay 0 even when they are given, and text that is no number also reads as 0.
TEST(ConnFilter, ReadXml)
{
    const struct {
        const char* xml;
        int32_t flags;
        double mindisttoend, disttoend, maxdisttoend, maxdisttoendop;
    } rows[] = {
        {"<r conntype='endtoline|linetoend'/>", 6, 0, 0, 0, 0},
        {"<r conntype='endtoend | linex|hasx' mindisttoend='0.2' disttoend='0.3' maxdisttoend='0.4' "
         "maxdisttoendop='0.5'/>",
         1 | 8 | 0x100, 0.2, 0.3, 0.4, 0.5},
        {"<r ConnType='\"linex\"'/>", 8, 0, 0, 0, 0},
        {"<r conntype=''/>", 0, 0, 0, 0, 0},
        {"<r conntype='linex|'/>", 8, 0, 0, 0, 0},
        {"<r mindisttoend='0.2' disttoend='0.3'/>", 0, 0, 0, 0, 0},
        {"<r conntype='hasx' disttoend='x'/>", 0x100, 0, 0, 0, 0},
        // A distance that is not finite is left out.
        {"<r conntype='endtoline' mindisttoend='nan' disttoend='inf' maxdisttoend='-1e999' maxdisttoendop='0.5'/>", 2,
         0, 0, 0, 0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.xml);
        CWoxConnFilter f;
        // The filter starts with stale values, so a row expecting 0 shows that ReadXml resets the
        // flags and these distances and does not just skip what is absent.
        f.flags = 99;
        f.mindisttoend = f.disttoend = 9;
        f.keptEnds.push_back({});
        f.ReadXml(Node(r.xml));
        EXPECT_EQ(f.flags, r.flags);
        EXPECT_EQ(f.mindisttoend, r.mindisttoend);
        EXPECT_EQ(f.disttoend, r.disttoend);
        EXPECT_EQ(f.maxdisttoend, r.maxdisttoend);
        EXPECT_EQ(f.maxdisttoendop, r.maxdisttoendop);
        EXPECT_EQ(f.keptEnds.size(), 1u) << "the kept ends are left alone";
    }
}

// An empty part is an error at the front or in the middle, unlike the trailing bar that ReadXml
// accepts, and the names themselves are case sensitive. One bad part rejects the whole value, even
// next to a good one as in "endtoend|corner".
TEST(ConnFilter, BadConnTypeNamesTheWholeValue)
{
    for (const char* value : {"endtoend||linex", "endtoend|corner", "|linex", "ENDTOEND"}) {
        SCOPED_TRACE(value);
        CWoxConnFilter f;
        try {
            f.ReadXml(Node(std::string("<r conntype='") + value + "'/>"));
            ADD_FAILURE() << "no error";
        } catch (const XMLException& e) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. The message may go on after the quoted value.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("Bad conntype=\"") + value + "\"", 0), 0u) << e.what();
        }
    }
}

// Each rule: which pairs it takes, and the end it keeps. A is the plank being worked on.
TEST(ConnFilter, Accepts)
{
    // Only the addresses of these two bytes are used, as two distinct handler values. There is no
    // handler object behind them, so the filter may store and compare the pointers but must not
    // call through them.
    static char tagA, tagB;
    IWoxPlankHandler* const ha = reinterpret_cast<IWoxPlankHandler*>(&tagA);
    IWoxPlankHandler* const hb = reinterpret_cast<IWoxPlankHandler*>(&tagB);
    // With a distance rule the kept end is the one away from the joint. A crossing at x = 0.3 on a
    // plank from 0 to 2 lies within maxdisttoend 0.4 of the begin, so the end is kept; at x = 1
    // both ends are 1 away and the pair is refused. mindisttoend works the other way: a crossing
    // at 1.7 is 0.3 from the end, under 0.4, and is refused.
    const struct {
        const char* name;
        int32_t flags;
        double mindisttoend, disttoend, maxdisttoend, maxdisttoendop;
        CWoxPlankBody a, b;
        bool accepted;
        int kept;  // 0 none, 1 A's begin, 2 A's end, 3 B's begin, 4 B's end
    } rows[] = {
        {"no flags: planks apart", 0, 0, 0, 0, 0, Plank(0, 0, 1, 0), Plank(5, 5, 6, 5), true, 0},
        {"end to end", 1, 0, 0, 0, 0, Plank(0, 0, 1, 0), Plank(1, 0, 1, 1), true, 0},
        {"end to end, apart", 1, 0, 0, 0, 0, Plank(0, 0, 1, 0), Plank(1.01, 0, 1, 1), false, 0},
        {"A's end on B's line", 2, 0, 0, 0, 0, Plank(0, 0, 1, 0), Plank(1, -1, 1, 1), true, 0},
        {"A's begin beyond B's end falls through to its end point", 2, 0, 0, 0, 0, Plank(1, 2, 1, 0.5),
         Plank(1, -1, 1, 1), true, 0},
        {"A's ends both off B's line", 2, 0, 0, 0, 0, Plank(0, 0, 1, 0), Plank(2, -1, 2, 1), false, 0},
        {"endtoline does not see B's end on A's line", 2, 0, 0, 0, 0, Plank(1, -1, 1, 1), Plank(0, 0, 1, 0), false, 0},
        {"B's end on A's line, 0.2 from A's begin, keeps A's end", 4, 0, 0.2, 0, 0, Plank(0, 0, 1, 0),
         Plank(0.2, 2, 0.2, 0), true, 2},
        {"B's end on A's line, 0.2 from A's end, keeps A's begin", 4, 0, 0.2, 0, 0, Plank(0, 0, 1, 0),
         Plank(0.8, 2, 0.8, 0), true, 1},
        {"B's end elsewhere on A's line with disttoend", 4, 0, 0.2, 0, 0, Plank(0, 0, 1, 0), Plank(0.5, 2, 0.5, 0),
         false, 0},
        {"an end on the line near the other's end with mindisttoend", 2, 0.3, 0, 0, 0, Plank(0, 0, 1, 0),
         Plank(1, -0.2, 1, 2), false, 0},
        {"an end on the line far from the other's ends with mindisttoend", 2, 0.3, 0, 0, 0, Plank(0, 0, 1, 0),
         Plank(1, -1, 1, 2), true, 0},
        {"crossing", 8, 0, 0, 0, 0, Plank(0, 0, 2, 0), Plank(1, -1, 1, 1), true, 0},
        {"not crossing", 8, 0, 0, 0, 0, Plank(0, 0, 2, 0), Plank(3, -1, 3, 1), false, 0},
        {"crossing near A's begin with maxdisttoend keeps A's end", 8, 0, 0, 0.4, 0, Plank(0, 0, 2, 0),
         Plank(0.3, -1, 0.3, 1), true, 2},
        {"crossing near A's end with maxdisttoend keeps A's begin", 8, 0, 0, 0.4, 0, Plank(0, 0, 2, 0),
         Plank(1.7, -1, 1.7, 1), true, 1},
        {"crossing in A's middle with maxdisttoend", 8, 0, 0, 0.4, 0, Plank(0, 0, 2, 0), Plank(1, -1, 1, 1), false, 0},
        {"crossing near A's end with mindisttoend", 8, 0.4, 0, 0, 0, Plank(0, 0, 2, 0), Plank(1.7, -1, 1.7, 1), false,
         0},
        {"crossing near B's begin with maxdisttoendop keeps B's end", 8, 0, 0, 0, 0.4, Plank(0, 0, 2, 0),
         Plank(1, -0.2, 1, 2), true, 4},
        {"crossing in B's middle with maxdisttoendop", 8, 0, 0, 0, 0.4, Plank(0, 0, 2, 0), Plank(1, -1, 1, 1), false,
         0},
        {"any intersection", 0x100, 0, 0, 0, 0, Plank(0, 0, 2, 0), Plank(1.95, -1, 1.95, 1), true, 0},
        {"no intersection", 0x100, 0, 0, 0, 0, Plank(0, 0, 2, 0), Plank(2.1, -1, 2.1, 1), false, 0},
        {"rules are tried in turn", 1 | 0x100, 0, 0, 0, 0, Plank(0, 0, 2, 0), Plank(1, -1, 1, 1), true, 0},
    };
    // Each row is copied because the table is const and the handlers still have to be set on its
    // bodies.
    for (auto r : rows) {
        SCOPED_TRACE(r.name);
        CWoxConnFilter f;
        f.flags = r.flags;
        f.mindisttoend = r.mindisttoend;
        f.disttoend = r.disttoend;
        f.maxdisttoend = r.maxdisttoend;
        f.maxdisttoendop = r.maxdisttoendop;
        r.a.handler = ha;
        r.b.handler = hb;
        EXPECT_EQ(f.Accepts(r.a, r.b), r.accepted);
        // Accepted rows without a distance to pick an end by, and all refused rows, must leave the
        // list empty. A wrong count ends the whole test, since the checks below need that one
        // entry.
        ASSERT_EQ(f.keptEnds.size(), r.kept == 0 ? 0u : 1u);
        if (r.kept == 0)
            continue;
        const Vector3D want = r.kept == 1   ? r.a.bottomLine.p0
                              : r.kept == 2 ? r.a.bottomLine.p1
                              : r.kept == 3 ? r.b.bottomLine.p0
                                            : r.b.bottomLine.p1;
        // The end kept is noted with the handler of the other plank of the connection.
        IWoxPlankHandler* const by = r.kept <= 2 ? hb : ha;
        EXPECT_TRUE(f.HasKeptEnd(want, by));
        // A null handler matches an end noted for either plank. The two offsets bracket the point
        // tolerance: 0.0004 still matches and 0.0006 no longer does.
        EXPECT_TRUE(f.HasKeptEnd(want + Vector3D(0.0004, 0, 0), nullptr));
        EXPECT_FALSE(f.HasKeptEnd(want + Vector3D(0.0006, 0, 0), nullptr));
        // The right point with the wrong handler must not match.
        EXPECT_FALSE(f.HasKeptEnd(want, by == ha ? hb : ha));
        f.ClearKeptEnds();
        EXPECT_FALSE(f.HasKeptEnd(want, nullptr));
    }
}

}  // namespace
