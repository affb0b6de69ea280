// What each machining class answers: positions and sides, comparisons, clipping to the
// piece, merging, end planes and end face planes, and the operations of single classes.
// The piece is 4 long, 0.1 wide and 0.2 high unless a row says otherwise.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "McTestUtils.h"
#include "machining/McEndings.h"
#include "machining/McGeometry.h"
#include "machining/McGroove.h"
#include "machining/McNails.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"
#include "shell/XmlAccess.h"

namespace {

using woxtest::ExpectNear;
using woxtest::ExpectPlaneNear;
using woxtest::kPi;
using woxtest::MakeMc;
using woxtest::McDef;
using woxtest::McPtr;
using woxtest::kC30;
using woxtest::kS30;

// The three arguments are length, width and height; the lean, turn and origin that other tests
// pass as well are left at their defaults here. The body comes back by value, so a test that calls
// this owns its own copy and shares no state with the others.
CWoxPlankBody Body() { return woxtest::MakeBody(woxtest::MakeBottomLine(4, 0.1, 0.2)); }

// A machining along the piece answers its coordinate from the begin, while one on an end face
// answers a fixed -1000 or 1000, which lies outside the 4 long piece on the matching end. The side
// numbers in the rows run from 1 to 4 along the piece, 5 is the begin face and 6 the end face.
TEST(McBehaviour, PositionsAndSides)
{
    // The values in braces fill the parameters from par1 on, so their order is the one of each
    // machining code. For a groove or marking the lower of the two end coordinates counts: the
    // groove from x = 2 to x = 1 answers 1, the marking from 3 to 2.5 answers 2.5. The saw is the
    // exception among the end face rows: its side 5 stands in par1 and it still answers its start,
    // 0.7. An unknown code answers 1000 and side 0.
    const struct {
        const char* name;
        McDef mc;
        double pos;
        int32_t side;
    } rows[] = {
        {"groove", {301, {2, 0, 1, 0, 0.02, 0.05, 0, 1}}, 1, 1},
        {"groove on the begin face", {301, {0.02, 0.05, 0.08, 0.05, 0.02, 0.05, 0, 5}}, -1000, 5},
        {"groove on the end face", {301, {0.02, 0.05, 0.08, 0.05, 0.02, 0.05, 0, 6}}, 1000, 6},
        {"marking", {303, {3, 0.05, 2.5, 0.05, 1, 1, 0.05, 2}}, 2.5, 2},
        {"drill", {302, {1.5, 0.05, 0.01, 0, 3}}, 1.5, 3},
        {"drill on the end face", {302, {0.05, 0.1, 0.01, 0, 6}}, 1000, 6},
        {"reinforcement", {304, {2.2, 0.1, 1, 0.1, 0.01, 4}}, 2.2, 4},
        {"nail group", {306, {0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}}, 0.7, 1},
        {"nail line on the begin face", {307, {0.01, 0.02, 0.09, 0.02, 0.03, 0, 5}}, -1000, 5},
        {"side tenon", {400, {1.2, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1}}, 1.2, 2},
        {"saw on the begin face keeps its start", {305, {5, 0.7, 0.5}}, 0.7, 5},
        {"balk narrowing", {401, {2.5, 0.4}}, 2.5, 1},
        {"unknown", {999, {1, 2, 3}}, 1000, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const McPtr mc = r.mc.Make();
        // Exact equality is meant here: the expected position is either one of the given values
        // unchanged or the fixed 1000, so no rounding should come in.
        EXPECT_EQ(mc->GetPos(), r.pos);
        EXPECT_EQ(mc->GetSide(), r.side);
    }
    // Codes in the 100s sit at the begin and the same code plus 100 at the end. No values are
    // passed, so position and side have to follow from the code: 112 gives -1000 and side 5, 212
    // gives 1000 and side 6.
    for (int32_t code : {100, 101, 110, 111, 112, 113, 114}) {
        EXPECT_EQ(MakeMc(code)->GetPos(), -1000) << code;
        EXPECT_EQ(MakeMc(code)->GetSide(), 5) << code;
        EXPECT_EQ(MakeMc(code + 100)->GetPos(), 1000) << code + 100;
        EXPECT_EQ(MakeMc(code + 100)->GetSide(), 6) << code + 100;
    }
}

// Compare answers from the view of the object it is called on: 2 when that object covers the
// other, 1 when they share something but it does not cover the other, 0 when they are apart or
// cannot be compared. The answer is therefore not symmetric: a through drill against a shallow one
// gives 2, the reverse gives 1. Swapping the two operands in a row changes what it checks.
TEST(McBehaviour, Compare)
{
    // Position along and across, diameter, depth and side. The third value is a diameter, not a
    // radius: in the clipping table a drill of 0.01 centred at -0.0045 still reaches in by 0.0005.
    const std::vector<double> drill = {1, 0.05, 0.01, 0, 1};
    // The rows below vary par4 (offset), par6 (anchor side) and par9 (length), among others. With
    // par11 at 0.1, moving par4 by 0.03 still leaves an overlap, while moving it by the full 0.1
    // leaves none. A different anchor side gives 2 in its row although the sizes are equal.
    const std::vector<double> tenonEnd = {90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1};
    const std::vector<double> line = {1, 0.05, 2, 0.05, 0.1, 0, 1};
    // The nails stand at x = 1, 1.1 and 1.2 and at y = 0.02 and 0.05. The single nail at (1.1,
    // 0.035) lies between the rows and still counts as covered, so it is the outline of the group
    // that matters and not the nail positions.
    const std::vector<double> group = {1, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1};
    // The last value, par12, tells the form. With 1 the length is par3 and the width par4, and
    // par6 is an angle in degrees. With 0, the old form, par6 is added to the length and par7 to
    // the width. A row that changes par12 must change the sizes along with it.
    const std::vector<double> sideTenon = {1, 0.02, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1};
    const struct {
        const char* name;
        McDef self, other;
        int32_t expected;
    } rows[] = {
        // Endings.
        {"two angled endings never", {101, {90, 90}}, {101, {90, 90}}, 0},
        {"old angled endings of one end", {100, {10}}, {100, {20}}, 2},
        {"old angled endings of both ends", {100, {}}, {200, {}}, 0},
        {"old tenon endings", {110, {0.05}}, {110, {0.02}}, 2},
        {"hidden shoes", {211, {}}, {211, {}}, 2},
        {"joint endings", {113, {1}}, {113, {3}}, 2},
        {"V-cut endings", {214, {}}, {214, {}}, 2},
        {"tenon endings anchored on different sides", {112, tenonEnd}, {112, {90, 90, 0, 0, 0.05, 1, 1, 0, 0.06, 0.04, 0.1}}, 2},
        {"tenon ending covering a shorter one", {112, tenonEnd}, {112, {90, 90, 0, 0, 0.06, 3, 1, 0, 0.05, 0.02, 0.05}}, 2},
        {"tenon ending covering a longer one", {112, tenonEnd}, {112, {90, 90, 0, 0, 0.06, 3, 1, 0, 0.08, 0.02, 0.05}}, 1},
        {"tenon endings overlapping", {112, tenonEnd}, {112, {90, 90, 0, 0.03, 0.05, 3, 1, 0, 0.06, 0.04, 0.1}}, 1},
        {"tenon endings apart", {112, tenonEnd}, {112, {90, 90, 0, 0.1, 0.05, 3, 1, 0, 0.06, 0.04, 0.1}}, 0},
        {"tenon endings of both ends", {112, tenonEnd}, {212, tenonEnd}, 0},
        // Drills: a depth of 0 is a through drill.
        {"through drill against a shallow one", {302, drill}, {302, {1, 0.05, 0.01, 0.05, 1}}, 2},
        {"shallow drill against a through one", {302, {1, 0.05, 0.01, 0.05, 1}}, {302, drill}, 1},
        {"drill within 5e-4", {302, drill}, {302, {1.0004, 0.0504, 0.01, 0, 1}}, 2},
        {"drill beside", {302, drill}, {302, {1.0006, 0.05, 0.01, 0, 1}}, 0},
        {"wider drill", {302, drill}, {302, {1, 0.05, 0.0102, 0, 1}}, 1},
        {"drill on another side", {302, drill}, {302, {1, 0.05, 0.01, 0, 3}}, 0},
        {"a drill is no marking", {302, drill}, {303, drill}, 0},
        // Saws: start 1, length 2.
        {"saw covering", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {1, 1.5, 1, 0.01, 0.02, 5.9, 5}}, 2},
        {"saws overlapping", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {1, 2.5, 1, 0.01, 0.02, 5, 5}}, 1},
        {"saws apart", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {1, 3.5, 1, 0.01, 0.02, 5, 5}}, 0},
        {"saws of other angles", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {1, 1.5, 1, 0.01, 0.02, 6.1, 5}}, 0},
        {"saws of other sizes", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {1, 1.5, 1, 0.0106, 0.02, 5, 5}}, 0},
        {"saws on other sides", {305, {1, 1, 2, 0.01, 0.02, 5, 5}}, {305, {3, 1.5, 1, 0.01, 0.02, 5, 5}}, 0},
        // Balk narrowings over [1.5, 2.5].
        {"balk narrowing covering", {401, {2, 1}}, {401, {2.0002, 1}}, 2},
        {"balk narrowings overlapping", {401, {2, 1}}, {401, {2.6, 0.5}}, 1},
        {"balk narrowings touching", {401, {2, 1}}, {401, {2.75, 0.5}}, 0},
        // Reinforcements.
        {"reinforcement covering", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {2, 0.05, 0.5, 0.05, 0.01, 1}}, 2},
        {"reinforcements overlapping", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {2.6, 0.05, 0.5, 0.1, 0.01, 1}}, 1},
        {"reinforcements apart", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {3, 0.05, 0.5, 0.1, 0.01, 1}}, 0},
        {"reinforcements on other sides", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {2, 0.05, 0.5, 0.05, 0.01, 3}}, 0},
        // Nail groups: 3 columns 0.1 apart, 2 rows 0.03 apart.
        {"equal nail groups", {306, group}, {306, group}, 2},
        {"one nail inside the group", {306, group}, {306, {1.1, 0.035, 1, 1, 0, 90, 0.1, 0.03, 0, 1}}, 2},
        {"one nail against the group around it", {306, {1.1, 0.035, 1, 1, 0, 90, 0.1, 0.03, 0, 1}}, {306, group}, 1},
        {"nail groups overlapping", {306, group}, {306, {1.15, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}}, 1},
        {"nail groups apart", {306, group}, {306, {2, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}}, 0},
        {"nail groups on other sides", {306, group}, {306, {1, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 3}}, 0},
        // Nail lines from (1, 0.05) to (2, 0.05).
        {"a nail on the line", {307, line}, {307, {1.5, 0.0505, 1.5, 0.0505, 0.1, 0, 1}}, 2},
        {"a nail beside the line", {307, line}, {307, {1.5, 0.052, 1.5, 0.052, 0.1, 0, 1}}, 0},
        {"the line from one of its nails", {307, {1.5, 0.05, 1.5, 0.05, 0.1, 0, 1}}, {307, line}, 1},
        {"a line from a nail beside it", {307, {1.5, 0.052, 1.5, 0.052, 0.1, 0, 1}}, {307, line}, 0},
        {"two nails together", {307, {1.5, 0.05, 1.5, 0.05, 0.1, 0, 1}}, {307, {1.5005, 0.05, 1.5005, 0.05, 0.1, 0, 1}}, 2},
        {"two nails apart", {307, {1.5, 0.05, 1.5, 0.05, 0.1, 0, 1}}, {307, {1.502, 0.05, 1.502, 0.05, 0.1, 0, 1}}, 0},
        {"a line inside the line", {307, line}, {307, {1.8, 0.05, 1.2, 0.05, 0.1, 0, 1}}, 2},
        {"lines overlapping", {307, line}, {307, {1.5, 0.05, 2.5, 0.05, 0.1, 0, 1}}, 1},
        {"lines end to end", {307, line}, {307, {2.0005, 0.05, 3, 0.05, 0.1, 0, 1}}, 0},
        {"nail lines on other sides", {307, line}, {307, {1.2, 0.05, 1.8, 0.05, 0.1, 0, 3}}, 0},
        // Collinear means both ends within 0.001 of the line, however long the lines are.
        {"a 10 m line with one end 0.0009 off", {307, {0, 0.05, 10, 0.05, 0.1, 0, 1}}, {307, {0, 0.05, 10, 0.0509, 0.1, 0, 1}}, 2},
        {"a 10 m line 0.0009 beside it", {307, {0, 0.05, 10, 0.05, 0.1, 0, 1}}, {307, {2, 0.0509, 8, 0.0509, 0.1, 0, 1}}, 2},
        {"a 10 m line with one end 0.0011 off", {307, {0, 0.05, 10, 0.05, 0.1, 0, 1}}, {307, {0, 0.05, 10, 0.0511, 0.1, 0, 1}}, 0},
        {"a 10 m line overlapping by 5 m", {307, {0, 0.05, 10, 0.05, 0.1, 0, 1}}, {307, {15, 0.05, 5, 0.0505, 0.1, 0, 1}}, 1},
        // Markings on one line.
        {"marking inside with the same text", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.2, 0.05, 1.8, 0.05, 0, 0, 0, 1}, u"A"}, 2},
        {"marking inside drawn the other way", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.8, 0.05, 1.2, 0.05, 0, 0, 0, 1}, u"A"}, 2},
        {"marking inside with another text", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.2, 0.05, 1.8, 0.05, 0, 0, 0, 1}, u"B"}, 1},
        {"markings touching end to end", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {2.00005, 0.05, 3, 0.05, 0, 0, 0, 1}, u"A"}, 1},
        {"markings apart", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {2.0002, 0.05, 3, 0.05, 0, 0, 0, 1}, u"A"}, 0},
        {"markings on lines side by side", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.2, 0.051, 1.8, 0.051, 0, 0, 0, 1}, u"A"}, 0},
        {"markings across each other", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.5, 0.05, 1.5, 0.09, 0, 0, 0, 1}, u"A"}, 0},
        {"markings on other sides", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.2, 0.05, 1.8, 0.05, 0, 0, 0, 3}, u"A"}, 0},
        // Side tenons on side 2.
        {"side tenon covering a shorter one", {400, sideTenon}, {400, {1, 0.03, 0.04, 0.02, 0.05, 0, 0, 0, 2, 1, 0, 1}}, 2},
        {"side tenon covering a longer one", {400, sideTenon}, {400, {1, 0.03, 0.06, 0.02, 0.05, 0, 0, 0, 2, 1, 0, 1}}, 1},
        {"side tenons overlapping", {400, sideTenon}, {400, {1.03, 0.02, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, 1},
        {"side tenons apart", {400, sideTenon}, {400, {1.5, 0.02, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, 0},
        {"side tenons on other sides", {400, sideTenon}, {400, {1, 0.02, 0.05, 0.04, 0.1, 0, 0, 0, 4, 1, 0, 1}}, 0},
        {"unknown rows", {999, {1}}, {999, {1}}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Both objects are temporaries. They live until the whole comparison expression has ended,
        // so the reference handed to Compare stays valid during the call.
        EXPECT_EQ(r.self.Make()->Compare(*r.other.Make()), r.expected);
    }
}

// ClipToPlank changes the machining in place and answers whether anything of it is left on the
// piece. A false answer means the caller should drop the machining, so its values are of no
// interest then.
TEST(McBehaviour, ClipToPlank)
{
    const CWoxPlankBody body = Body();
    // Lengths given by a centre are cut as intervals and then centred again: the reinforcement at
    // -0.2 of length 1 covers [-0.7, 0.3], keeps [0, 0.3] and becomes centre 0.15, length 0.3. A
    // saw is given by its start, and length 0 means to the end; 0.0005 left over drops it, 0.0015
    // keeps it. The side tenon at 4.0185, half 0.02 wide, starts at 3.9985 and stays, while the
    // one at 4.02 starts exactly at the end and goes. A marking whose ends are swapped also has
    // the sign of par9 turned.
    const struct {
        const char* name;
        McDef mc;
        bool kept;
        // The list may be shorter than the parameters: those it does not reach are expected to
        // keep their old values. A side effect on a later parameter is therefore caught without
        // being listed in the row.
        std::vector<double> after;  // par1 .. when kept; empty: unchanged
    } rows[] = {
        {"drill inside", {302, {1, 0.05, 0.01, 0, 1}}, true, {}},
        {"drill reaching in by its radius", {302, {-0.0045, 0.05, 0.01, 0, 1}}, true, {}},
        {"drill before the begin", {302, {-0.0055, 0.05, 0.01, 0, 1}}, false, {}},
        {"drill beyond the top's width", {302, {1, 0.106, 0.01, 0, 1}}, false, {}},
        {"drill on a side, within its height", {302, {1, 0.15, 0.01, 0, 2}}, true, {}},
        {"drill on the begin face", {302, {0.05, 0.15, 0.01, 0, 5}}, true, {}},
        {"drill beyond the begin face's width", {302, {0.106, 0.15, 0.01, 0, 5}}, false, {}},
        {"drill on no face", {302, {1, 0.05, 0.01, 0, 7}}, false, {}},
        {"reinforcement inside", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, true, {}},
        {"reinforcement over the begin", {304, {-0.2, 0.05, 1, 0.1, 0.01, 1}}, true, {0.15, 0.05, 0.3}},
        {"reinforcement over the end", {304, {4.2, 0.05, 1, 0.1, 0.01, 1}}, true, {3.85, 0.05, 0.3}},
        {"reinforcement before the begin", {304, {-0.6, 0.05, 1, 0.1, 0.01, 1}}, false, {}},
        {"reinforcement beyond the end", {304, {4.6, 0.05, 1, 0.1, 0.01, 1}}, false, {}},
        {"reinforcement on an end face", {304, {-5, 0.05, 1, 0.1, 0.01, 5}}, true, {}},
        {"balk narrowing over the begin", {401, {0.2, 1}}, true, {0.35, 0.7}},
        {"balk narrowing moved by less than 1e-5 is not rewritten", {401, {0.499995, 1}}, true, {}},
        {"balk narrowing beyond the end", {401, {4.6, 1}}, false, {}},
        {"saw to the end", {305, {1, 1, 0}}, true, {}},
        {"saw of length 0 from before the begin", {305, {1, -0.5, 0}}, true, {1, 0, 0}},
        {"saw from before the begin", {305, {1, -0.5, 1}}, true, {1, 0, 0.5}},
        {"saw over the end", {305, {1, 3.5, 1}}, true, {1, 3.5, 0.5}},
        {"saw ending before the begin", {305, {1, -1, 0.5}}, false, {}},
        {"saw starting at the end", {305, {1, 3.9995, 0}}, false, {}},
        {"saw keeping 0.0015", {305, {1, 3.9985, 1}}, true, {1, 3.9985, 0.0015}},
        {"side tenon in its face", {400, {1, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, true, {}},
        {"side tenon reaching 0.0015 into the face", {400, {4.0185, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, true, {}},
        {"side tenon beyond the end", {400, {4.02, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, false, {}},
        {"side tenon of the old form reaching in by its width addition", {400, {4.0185, 0.05, 0.05, 0.02, 0.1, 0, 0.02, 0, 2, 1, 0, 0}}, true, {}},
        {"side tenon above the face", {400, {1, 0.2015, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, false, {}},
        {"side tenon below the face", {400, {1, -0.2, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1}}, false, {}},
        {"side tenon on an end face", {400, {9, 9, 0.05, 0.04, 0.1, 0, 0, 0, 5, 1, 0, 1}}, true, {}},
        {"side tenon on no face", {400, {9, 9, 0.05, 0.04, 0.1, 0, 0, 0, 7, 1, 0, 1}}, true, {}},
        {"marking drawn right to left", {303, {2, 0.05, 1, 0.05, 1, 1, 0.05, 1, 3}}, true, {1, 0.05, 2, 0.05, 1, 1, 0.05, 1, -3}},
        {"marking drawn downwards", {303, {1, 0.08, 1, 0.02, 1, 1, 0.05, 1, 3}}, true, {1, 0.02, 1, 0.08, 1, 1, 0.05, 1, -3}},
        {"marking over the begin", {303, {-1, 0.05, 2, 0.05, 1, 1, 0.05, 1, 3}}, true, {0, 0.05, 2, 0.05, 1, 1, 0.05, 1, 3}},
        {"marking along the top's edge within 1e-4", {303, {1, -0.00005, 2, -0.00005, 1, 1, 0.05, 1, 3}}, true, {}},
        {"marking beyond the end", {303, {5, 0.05, 6, 0.05, 1, 1, 0.05, 1, 3}}, false, {}},
        {"marking across a side's height", {303, {1, 0.15, 2, 0.15, 1, 1, 0.05, 2, 3}}, true, {}},
        {"marking beyond the top's width", {303, {1, 0.15, 2, 0.15, 1, 1, 0.05, 1, 3}}, false, {}},
        {"angled ending", {101, {60, 90}}, true, {}},
        {"V-cut ending of no face: derived values cleared", {114, {5, 1, 0, 90, 90, 90, 90, 7, 7, 7, 7, 7}}, true,
         {5, 1, 0, 90, 90, 90, 90, 0, 0, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = r.mc.Make();
        // The copy has to be taken before the call, because clipping writes into the object itself
        // and the old values would be gone.
        const McPtr before = woxtest::CloneMc(*mc);
        // The clip data is left empty, so no groove takes part and the result depends on the
        // outline of the piece alone. Grooves are covered by the test after this one.
        McClipData clip;
        EXPECT_EQ(mc->ClipToPlank(body, clip), r.kept);
        // A machining that was dropped may hold half-worked values, so the parameters are compared
        // only for one that stays.
        if (!r.kept)
            continue;
        for (int i = 1; i < 16; ++i) {
            // The list starts at par1, which puts par[i] at index i - 1. With three values in the
            // list, i = 3 still reads the list and i = 4 falls back to the copy taken before the
            // call.
            const double expected = size_t(i) <= r.after.size() ? r.after[i - 1] : before->par[i];
            EXPECT_NEAR(mc->par[i], expected, 1e-12) << "par" << i;
        }
    }
}

// Markings inside a groove of their face go with the groove.
TEST(McBehaviour, MarkingsInsideGrooves)
{
    const CWoxPlankBody body = Body();
    McClipData clip;
    // One list for each of the six faces. Only the first gets a groove, the one for side 1, so the
    // marking on side 3 finds nothing to lie in.
    clip.lists.resize(6);
    PolyShape groove;
    // The groove covers x from 0.5 to 2.5 and y from 0.03 to 0.08. The row from x = 1 to 3 leaves
    // it at 2.5 and stays, and the one at y = 0.03 lies on the border, which does not count as
    // inside.
    groove.SetRect(0.5, 0.03, 2.5, 0.08);
    clip.lists[0].items.push_back(groove);
    const struct {
        const char* name;
        std::vector<double> values;
        bool kept;
    } rows[] = {
        {"inside", {1, 0.05, 2, 0.05, 1, 1, 0.05, 1}, false},
        {"reaching out of it", {1, 0.05, 3, 0.05, 1, 1, 0.05, 1}, true},
        {"along its edge", {1, 0.03, 2, 0.03, 1, 1, 0.05, 1}, true},
        {"a text at a point inside", {1.5, 0.05, 1.5, 0.05, 1, 1, 0.05, 1}, false},
        {"a text at a point beside it", {3, 0.05, 3, 0.05, 1, 1, 0.05, 1}, true},
        {"a short one beside it", {3, 0.05, 3.0005, 0.05, 1, 1, 0.05, 1}, true},
        {"on another face", {1, 0.05, 2, 0.05, 1, 1, 0.05, 3}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = McDef{303, r.values}.Make();
        // The same clip data serves all rows. The point inside the groove comes after three other
        // calls and is dropped only if those calls left the groove in the list.
        EXPECT_EQ(mc->ClipToPlank(body, clip), r.kept);
    }
}

// Merge takes the other machining into the one it is called on and answers whether it did. After
// true the other is redundant and the receiver may have grown; after false both must be as before.
// Overlap alone is not enough for every kind: overlapping reinforcements and saws join, while
// overlapping nail lines stay two.
TEST(McBehaviour, Merge)
{
    // Joined intervals are the union of both. Reinforcements over [1.5, 2.5] and [2.35, 2.85] give
    // [1.5, 2.85], stored as centre 2.175 and length 1.35. Saws bridge a gap of 0.0003 but not one
    // of 0.001, and joining one that runs to the end leaves length 0. Side tenons from 0.02 to
    // 0.07 and from 0.0705 to 0.1205 become one of height 0.1005. In the row with two forms, 0.03
    // + 0.02 and 0.03 + 0.01 equal the other's 0.05 and 0.04, so the sizes agree.
    const struct {
        const char* name;
        McDef self, other;
        bool merged;
        std::vector<double> after;  // par1 ..; empty: unchanged
        // Texts are joined with a space, the receiver's first. An empty one adds no space, so a
        // marking without a text simply takes over the other's.
        const char16_t* text;       // null: unchanged
    } rows[] = {
        {"reinforcement covering", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {2, 0.05, 0.5, 0.05, 0.01, 1}}, true, {}, nullptr},
        {"reinforcements overlapping", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {2.6, 0.05, 0.5, 0.1, 0.01, 1}}, true,
         {2.175, 0.05, 1.35}, nullptr},
        {"reinforcements apart", {304, {2, 0.05, 1, 0.1, 0.01, 1}}, {304, {3, 0.05, 0.5, 0.1, 0.01, 1}}, false, {}, nullptr},
        {"saws touching", {305, {1, 1, 1, 0.01, 0.02, 5, 5}}, {305, {1, 2.0003, 0.5, 0.01, 0.02, 5, 5}}, true,
         {1, 1, 1.5003}, nullptr},
        {"saw touching one to the end", {305, {1, 1, 1, 0.01, 0.02, 5, 5}}, {305, {1, 2, 0, 0.01, 0.02, 5, 5}}, true,
         {1, 1, 0}, nullptr},
        {"saw covering", {305, {1, 1, 1, 0.01, 0.02, 5, 5}}, {305, {1, 1.2, 0.5, 0.01, 0.02, 5, 5}}, true, {}, nullptr},
        {"saws apart", {305, {1, 1, 1, 0.01, 0.02, 5, 5}}, {305, {1, 2.001, 0.5, 0.01, 0.02, 5, 5}}, false, {}, nullptr},
        {"saws of other angles", {305, {1, 1, 1, 0.01, 0.02, 5, 5}}, {305, {1, 2, 0.5, 0.01, 0.02, 5, 7}}, false, {}, nullptr},
        {"balk narrowings overlapping", {401, {2, 1, 0.01, 0.02, 0.03}}, {401, {2.6, 0.5, 0.01, 0.02, 0.03}}, true,
         {2.175, 1.35}, nullptr},
        {"balk narrowings of other cuts", {401, {2, 1, 0.01, 0.02, 0.03}}, {401, {2.6, 0.5, 0.01, 0.021, 0.03}}, false,
         {}, nullptr},
        {"markings overlapping", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.5, 0.05, 2.5, 0.05, 0, 0, 0, 1}, u"B"},
         true, {1, 0.05, 2.5, 0.05}, u"A B"},
        {"marking without a text", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}}, {303, {1.5, 0.05, 2.5, 0.05, 0, 0, 0, 1}, u"B"},
         true, {1, 0.05, 2.5, 0.05}, u"B"},
        {"texts on one line", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.0005, 0.05, 2.0005, 0.05, 0, 0, 0, 1}, u"B"},
         true, {}, u"A B"},
        {"markings side by side", {303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, u"A"}, {303, {1.5, 0.0503, 2.5, 0.0503, 0, 0, 0, 1}, u"B"},
         false, {}, nullptr},
        {"drill covering", {302, {1, 0.05, 0.01, 0, 1}}, {302, {1, 0.05, 0.01, 0.02, 1}}, true, {}, nullptr},
        {"drills beside", {302, {1, 0.05, 0.01, 0, 1}}, {302, {1.1, 0.05, 0.01, 0, 1}}, false, {}, nullptr},
        {"nail line covering", {307, {1, 0.05, 2, 0.05, 0.1, 0, 1}}, {307, {1.2, 0.05, 1.8, 0.05, 0.1, 0, 1}}, true, {}, nullptr},
        {"nail lines overlapping", {307, {1, 0.05, 2, 0.05, 0.1, 0, 1}}, {307, {1.5, 0.05, 2.5, 0.05, 0.1, 0, 1}}, false, {}, nullptr},
        {"nail group covering", {306, {1, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}}, {306, {1.1, 0.035, 1, 1, 0, 90, 0.1, 0.03, 0, 1}},
         true, {}, nullptr},
        {"side tenons one above the other", {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}},
         {400, {1, 0.0705, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}}, true, {1, 0.02, 0.05, 0.04, 0.1005}, nullptr},
        {"side tenons of the same size in two forms", {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}},
         {400, {1, 0.03, 0.03, 0.03, 0.05, 0.02, 0.01, 0, 2, 1, 0, 0}}, true, {1, 0.02, 0.05, 0.04, 0.06}, nullptr},
        {"side tenons apart in height", {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}},
         {400, {1, 0.072, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}}, false, {}, nullptr},
        {"side tenons turned differently", {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}},
         {400, {1, 0.02, 0.05, 0.04, 0.05, 1, 0, 0, 2, 1, 0, 1}}, false, {}, nullptr},
        {"side tenons of other kinds", {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 1, 0, 1}},
         {400, {1, 0.02, 0.05, 0.04, 0.05, 0, 0, 0, 2, 2, 0, 1}}, false, {}, nullptr},
        {"endings do not merge", {100, {}}, {100, {}}, false, {}, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = r.self.Make();
        const McPtr before = woxtest::CloneMc(*mc);
        // Unlike in the comparison test, the other object is kept in a variable, since it is
        // compared with its own copy after the merge.
        const McPtr other = r.other.Make();
        const McPtr otherBefore = woxtest::CloneMc(*other);
        EXPECT_EQ(mc->Merge(*other), r.merged);
        for (int i = 1; i < 16; ++i) {
            const double expected = size_t(i) <= r.after.size() ? r.after[i - 1] : before->par[i];
            EXPECT_NEAR(mc->par[i], expected, 1e-12) << "par" << i;
        }
        EXPECT_EQ(mc->text.ToCP1252(), r.text != nullptr ? GS::UniString(r.text).ToCP1252() : before->text.ToCP1252());
        // This runs for refused merges as well as for successful ones, so a merge that moves
        // values out of its argument would fail here.
        EXPECT_EQ(CompareMcValues(*other, *otherBefore), 0) << "the other stays as it was";
    }
}

// End planes of the endings against the body's own faces, on a piece that leans and turns.
TEST(McBehaviour, EndPlanes)
{
    // The piece is turned about several axes and moved away from the origin, so a plane computed
    // in the piece's own axes but never carried over to world coordinates cannot match by
    // accident.
    const CWoxBottomLine3D bl = woxtest::MakeBottomLine(4, 0.1, 0.2, 0.7, 0.3, 0.4, {1, 2, 3});
    const CWoxPlankBody body = woxtest::MakeBody(bl);
    // The begin or end face moved into the piece by the distance.
    auto face = [&](bool begin, double inward) {
        // The face list holds the begin face at index 4 and the end face at index 5, one below
        // their side numbers 5 and 6.
        PlaneEq p = body.faces[begin ? 4 : 5].plane;
        // The face normals point out of the piece, so raising d shifts the plane inward. For an
        // end face at x = 5 with normal +x, d is -5; adding 0.3 gives -4.7, a plane at x = 4.7. A
        // negative distance moves it outward.
        p.d += inward;
        return p;
    };
    // The flag chooses between the two planes of a tenon: false gives the tip, true the shoulder.
    // The old tenon has its tip on the face and its shoulder 0.05 inside. In the newer form the
    // shoulder lies at par3 and the tip par9 further out, so the dovetail with 0.1 and 0.06 ends
    // 0.04 inside the face. A mortise, kind 3 or 4 in par7, answers as a plain cut, and the flag
    // makes no difference in its row.
    const struct {
        const char* name;
        McDef mc;
        bool tenonFlag;
        int32_t result;
        PlaneEq plane;
    } rows[] = {
        {"square angled ending", {101, {90, 90}}, false, -1, face(true, 0)},
        {"square angled ending of the end", {201, {90, 90}}, false, 1, face(false, 0)},
        {"square angled ending into the piece", {101, {90, 90, 0.3, 0.02, 0.05}}, false, -1, face(true, 0.3)},
        {"old angled ending", {100, {0, 0}}, false, -1, face(true, 0)},
        {"old angled ending of the end", {200, {0, 0}}, false, 1, face(false, 0)},
        {"old tenon ending", {110, {0.05}}, false, -2, face(true, 0)},
        {"old tenon ending's shoulder", {110, {0.05}}, true, -2, face(true, 0.05)},
        {"old tenon ending's shoulder at the end", {210, {0.05}}, true, 2, face(false, 0.05)},
        {"tenon ending's tip", {112, {90, 90, 0, 0.01, 0.05, 3, 1, 0, 0.06}}, false, -2, face(true, -0.06)},
        {"tenon ending's shoulder", {112, {90, 90, 0, 0.01, 0.05, 3, 1, 0, 0.06}}, true, -2, face(true, 0)},
        {"dovetail at the end, anchored on the top", {212, {90, 90, 0.1, 0, 0, 1, 2, 0, 0.06}}, false, 2, face(false, 0.04)},
        {"mortise", {112, {90, 90, 0.1, 0, 0, 3, 3, 0, 0.06}}, false, -1, face(true, 0.1)},
        {"mortise with the flag", {212, {90, 90, 0.1, 0, 0, 2, 4, 0, 0.06}}, true, 1, face(false, 0.1)},
        {"joint ending", {113, {0, 0.3}}, false, -1, face(true, 0.3)},
        {"joint ending of the end on side 2", {213, {2, 0.3}}, false, 1, face(false, 0.3)},
        {"joint ending anchored on side 5 counts as on the top", {113, {5, 0.3}}, false, -1, face(true, 0.3)},
        {"joint ending anchored on side -1 counts as on the top", {213, {-1, 0.3}}, false, 1, face(false, 0.3)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PlaneEq plane{};
        EXPECT_EQ(r.mc.Make()->GetEndPlane(body, plane, r.tenonFlag), r.result);
        ExpectPlaneNear(plane, r.plane, 1e-12);
    }
    // Machinings that are no endings leave the plane alone.
    for (const McDef& d : {McDef{111, {}}, McDef{302, {0, 0, 0.01, 0, 5}}, McDef{114, {5}}, McDef{301, {}}}) {
        // The plane starts with recognisable values, because a zeroed one could not show whether
        // the call had written to it. The drill is on the begin face and still answers 0: a hole
        // there does not form the end of the piece.
        PlaneEq plane{1, 2, 3, 4};
        EXPECT_EQ(d.Make()->GetEndPlane(body, plane, false), 0) << d.code;
        EXPECT_EQ(plane.d, 4);
    }
}

// Angled endings by hand on a piece along x: the plan angle turns the end about the height,
// the tilt about the width.
TEST(McBehaviour, AngledEndPlanesByHand)
{
    const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(4, 0.1, 0.2, 0, 0, 0, {1, 2, 3}));
    // A square end has 90 degrees, so 60 turns the normal by 30 from the piece's axis: from (-1,
    // 0, 0) to (-cos 30, sin 30, 0). The begin lies at (1, 2, 3) and the end 4 further along x, at
    // (5, 2, 3). In the last row par4 and par5 shift the point by 0.2 across and 0.1 up.
    const struct {
        const char* name;
        McDef mc;
        Vector3D normal, point;
    } rows[] = {
        {"60 degrees in plan", {101, {60, 90}}, {-kC30, kS30, 0}, {1, 2, 3}},
        {"tilted to 60 degrees", {101, {90, 60}}, {-kC30, 0, kS30}, {1, 2, 3}},
        {"60 degrees at the end", {201, {60, 90}}, {kC30, kS30, 0}, {5, 2, 3}},
        {"offset across and up", {101, {60, 90, 0, 0.2, 0.1}}, {-kC30, kS30, 0}, {1, 2.2, 3.1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PlaneEq plane{};
        // The answer is not looked at; the sign and kind are checked by the test above. The plane
        // starts zeroed, so a call that wrote nothing would fail the comparison below.
        r.mc.Make()->GetEndPlane(body, plane, false);
        ExpectPlaneNear(plane, woxtest::PlaneAt(r.point, r.normal), 1e-12);
    }
}

// This is the counterpart to GetEndPlane for machinings that sink into an end face without cutting
// the whole end. The hidden shoe shows the split: it answers 0 there and -1 or 1 here, while an
// angled ending does the reverse.
TEST(McBehaviour, EndFacePlanes)
{
    const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(4, 0.1, 0.2, 0.7, 0.3, 0.4, {1, 2, 3}));
    // The plane is the bottom of the recess: the drill's depth from par4, 0.04, or the shoe's
    // par4, 0.02. A through drill has depth 0 and no bottom, and the plane of the face itself is
    // expected for it.
    const struct {
        const char* name;
        McDef mc;
        int32_t result;
        int face;
        double inward;
    } rows[] = {
        {"drill into the begin face", {302, {0.05, 0.1, 0.01, 0.04, 5}}, -1, 4, 0.04},
        {"drill into the end face", {302, {0.05, 0.1, 0.01, 0.04, 6}}, 1, 5, 0.04},
        {"through drill in the end face", {302, {0.05, 0.1, 0.01, 0, 6}}, 1, 5, 0},
        {"hidden shoe at the begin", {111, {0.1, 0.2, 0.03, 0.02}}, -1, 4, 0.02},
        {"hidden shoe at the end", {211, {0.1, 0.2, 0.03, 0.02}}, 1, 5, 0.02},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PlaneEq plane{};
        EXPECT_EQ(r.mc.Make()->GetEndFacePlane(body, plane), r.result);
        PlaneEq expected = body.faces[r.face].plane;
        // Raising d moves the plane into the piece, by the same rule as in the end plane test.
        expected.d += r.inward;
        ExpectPlaneNear(plane, expected, 1e-12);
    }
    // Four ways to get no plane: a drill on side 1, a reinforcement that does lie on the begin
    // face, a groove on side 3 and an ending. Being on an end face is thus not enough by itself.
    for (const McDef& d : {McDef{302, {1, 0.05, 0.01, 0.04, 1}}, McDef{304, {0.05, 0.1, 0, 0.1, 0.01, 5}},
                           McDef{301, {0, 0, 1, 0, 0.02, 0.05, 0, 3}}, McDef{101, {90, 90}}}) {
        PlaneEq plane{1, 2, 3, 4};
        EXPECT_EQ(d.Make()->GetEndFacePlane(body, plane), 0) << d.code;
        EXPECT_EQ(plane.d, 4);
    }
}

// Making an angled ending on another piece cuts that piece's end, which is not available
// yet: the call says so instead of answering.
TEST(McBehaviour, RealizeOfAnAngledEnding)
{
    const CWoxPlankBody body = Body();
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ((McDef{101, {60, 90}}.Make()->Realize(body, body)), -1) << "a body of no piece cannot be cut";
    // For these codes 0 is the expected answer, which has to stay distinct from the -1 of a cut
    // that was tried and could not be made.
    for (int32_t code : {100, 110, 111, 112, 113, 302, 303, 304, 305, 306, 307, 400, 401, 999})
        EXPECT_EQ(MakeMc(code)->Realize(body, body), 0) << code;
}

// Nails on an end face are not clipped; the rest is in NailClipTest.cpp.
TEST(McBehaviour, NailGroupsAndNailLinesOnEndFacesStay)
{
    const CWoxPlankBody body = Body();
    McClipData clip;
    for (int32_t code : {306, 307}) {
        // The side is stored at a different index in the two kinds: par10 for a nail group, par7
        // for a nail line. Using one index for both would overwrite another value and leave the
        // side unset.
        const int sideIndex = code == 306 ? 10 : 7;
        for (int side : {5, 6}) {
            McPtr mc = MakeMc(code, {0.02, 0.05, 0.08, 0.05});
            mc->par[sideIndex] = side;
            const McPtr before = woxtest::CloneMc(*mc);
            EXPECT_TRUE(mc->ClipToPlank(body, clip)) << code;
            // The loop starts at 0 and compares exactly, which is stricter than in the clipping
            // table: not even a rounding change is allowed on an end face.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(mc->par[i], before->par[i]) << code << " par" << i;
        }
    }
}

// Two things are checked: the outline a side tenon leaves on its face, and the order CompareShape
// gives. Both have to treat the old and the current form alike once the additions of the old form
// are counted in.
TEST(McBehaviour, SideTenonOutlineAndShape)
{
    const CWoxPlankBody body = Body();
    // Current form 0.04 wide; old form 0.02 + 0.02.
    for (const std::vector<double>& values :
         {std::vector<double>{1, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1, 0, 1},
          std::vector<double>{1, 0.05, 0.03, 0.02, 0.1, 0.02, 0.02, 0, 2, 1, 0, 0}}) {
        // The cast to the side tenon class further down relies on code 400 producing that class; a
        // different code here would make it invalid.
        const McPtr tenon = McDef{400, values}.Make();
        PolyShape outline;
        static_cast<CWoxMcTenonSide&>(*tenon).GetOutline(body, body.faces[3], outline);
        // The tenon is centred on par1 and stands on par2: 0.04 wide around x = 1 gives 0.98 to
        // 1.02, and 0.1 high from 0.05 gives 0.05 to 0.15. The area is 0.04 * 0.1 = 0.004 for both
        // forms.
        EXPECT_NEAR(woxtest::PolyArea(outline), 0.004, 1e-12);
        EXPECT_NEAR(outline.Box().xMin, 0.98, 1e-12);
        EXPECT_NEAR(outline.Box().xMax, 1.02, 1e-12);
        EXPECT_NEAR(outline.Box().yMin, 0.05, 1e-12);
        EXPECT_NEAR(outline.Box().yMax, 0.15, 1e-12);
    }
    PolyShape outline;
    CWoxMcTenonSide noFace;
    // Side 7 does not exist. The outline must then stay without size instead of falling back on
    // the face that is passed in.
    noFace.par[9] = 7;
    noFace.GetOutline(body, body.faces[3], outline);
    EXPECT_FALSE(outline.HasSize());

    // The eleventh value, 3, is the widening in degrees, chosen above zero so that the rows can go
    // both up and down from it.
    const std::vector<double> base = {1, 0.05, 0.05, 0.04, 0.1, 0, 0, 0.005, 2, 1, 3, 1};
    // Each row changes one parameter of the other tenon. A negative answer means the receiver
    // comes first, a positive one that it comes after: the other at 1.001 gives -1, the other
    // lower at 0.049 gives 1. Kind and side match the plain difference, 1 - 2 = -1 and 2 - 4 = -2.
    // Angles have their own tolerances: a turn of 0.05 degrees is ignored and 0.2 is not, and a
    // widening of 3.9 against 3 is equal while 1.9 is not.
    const struct {
        const char* name;
        int index;
        double value;
        int32_t expected;
    } rows[] = {
        {"the same", 0, 1, 0},
        {"another kind", 10, 2, -1},
        {"another side", 9, 4, -2},
        {"further along", 1, 1.001, -1},
        {"within 5e-4", 1, 1.0004, 0},
        {"lower", 2, 0.049, 1},
        {"turned by 0.05 degree", 6, 0.05, 0},
        {"turned by 0.2 degree", 6, 0.2, -1},
        {"widening within a degree", 11, 3.9, 0},
        {"widening beyond a degree", 11, 1.9, 1},
    };
    const McPtr mine = McDef{400, base}.Make();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The other tenon is made anew for each row, so a change made by one row does not carry
        // over into the next.
        McPtr other = McDef{400, base}.Make();
        other->par[r.index] = r.value;
        EXPECT_EQ(static_cast<CWoxMcTenonSide&>(*mine).CompareShape(*other), r.expected);
    }
    // The lengths add up to 0.03 + 0.02 = 0.05 and the widths to 0.02 + 0.02 = 0.04, the sizes of
    // the current form above.
    McPtr oldForm = McDef{400, {1, 0.05, 0.03, 0.02, 0.1, 0.02, 0.02, 0.005, 2, 1, 3, 0}}.Make();
    EXPECT_EQ(static_cast<CWoxMcTenonSide&>(*mine).CompareShape(*oldForm), 0) << "the same size in the old form";
}

TEST(McBehaviour, NailGroupAndLineOutlines)
{
    // The outline runs between the outermost nails, so three columns 0.1 apart span 0.2 and two
    // rows 0.03 apart span 0.03. The margin is added on both sides: 0.001 makes that 0.202 by
    // 0.032, and it turns a single nail into a square of 0.002. The two angles, for the columns
    // and the rows, are separate: with 0 and 45 the outline is a parallelogram, and its area
    // shrinks by sin 45.
    const struct {
        const char* name;
        std::vector<double> values;
        double margin, area;
        Box2DData box;
    } rows[] = {
        {"rows and columns", {1, 0.02, 3, 2, 0, 90, 0.1, 0.03}, 0, 0.2 * 0.03, {1, 0.02, 1.2, 0.05}},
        {"grown", {1, 0.02, 3, 2, 0, 90, 0.1, 0.03}, 0.001, 0.202 * 0.032, {0.999, 0.019, 1.201, 0.051}},
        {"one nail", {1, 0.02, 1, 1, 0, 90, 0.1, 0.03}, 0.001, 0.002 * 0.002, {0.999, 0.019, 1.001, 0.021}},
        {"turned by 180 degrees", {1, 0.02, 3, 2, 180, 270, 0.1, 0.03}, 0, 0.2 * 0.03, {0.8, -0.01, 1, 0.02}},
        {"slanting rows", {1, 0.02, 3, 2, 0, 45, 0.1, 0.03}, 0, 0.2 * 0.03 * std::sqrt(0.5),
         {1, 0.02, 1.2 + 0.03 * std::sqrt(0.5), 0.02 + 0.03 * std::sqrt(0.5)}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcNailGroup group;
        // The destination starts one further on, since the values begin at par1 and par[0] is not
        // part of them.
        std::copy(r.values.begin(), r.values.end(), group.par + 1);
        PolyShape outline;
        group.NailGroupOutline(r.margin, outline);
        EXPECT_NEAR(woxtest::PolyArea(outline), r.area, 1e-12);
        EXPECT_NEAR(outline.Box().xMin, r.box.xMin, 1e-12);
        EXPECT_NEAR(outline.Box().yMin, r.box.yMin, 1e-12);
        EXPECT_NEAR(outline.Box().xMax, r.box.xMax, 1e-12);
        EXPECT_NEAR(outline.Box().yMax, r.box.yMax, 1e-12);
    }

    CWoxMcNailLine line;
    const double ends[] = {1, 0.05, 2, 0.05};
    std::copy(ends, ends + 4, line.par + 1);
    PolyShape outline;
    // The margin widens the line to both sides but does not lengthen it: a line of length 1 with
    // 0.01 gives an area of 1 * 0.02, and y runs from 0.04 to 0.06.
    McLineOutline(line, 0.01, outline);
    EXPECT_NEAR(woxtest::PolyArea(outline), 0.02, 1e-12);
    EXPECT_NEAR(outline.Box().yMin, 0.04, 1e-12);
    EXPECT_NEAR(outline.Box().yMax, 0.06, 1e-12);
    // The line now goes 0.6 along and 0.8 across, which is again length 1, so the area must not
    // change with the direction.
    line.par[3] = 1.6;
    line.par[4] = 0.85;
    McLineOutline(line, 0.01, outline);
    EXPECT_NEAR(woxtest::PolyArea(outline), 0.02 * 1.0, 1e-12) << "a line of length 1 across";
    // Both ends now fall together, leaving no direction to widen across. The outline still holds
    // the previous band, so the call has to empty it for the check below to hold.
    line.par[3] = 1;
    line.par[4] = 0.05;
    McLineOutline(line, 0.01, outline);
    EXPECT_FALSE(outline.HasSize());
}

// ReadMarkSettings changes what the XML names and leaves the rest, so the starting values below
// show through wherever an attribute is absent.
TEST(McBehaviour, MarkSettings)
{
    // The position 1.7 is read as 1, dropping the fraction and not rounding it. The text direction
    // is held as the value 2 within par10 and must not disturb the rest: setting it turns 1 into 3
    // and 8 into 10, and clearing it turns 3 into 1.
    const struct {
        const char* name;
        const char* xml;
        double before10, after5, after6, after7, after10;
    } rows[] = {
        {"all of them", "<m markxpos='3' markypos='1.7' marksize='0.05' marktextdir='1'/>", 1, 3, 1, 0.05, 3},
        {"text not along the line", "<m marktextdir='0'/>", 3, 2, 2, 0.1, 1},
        {"text along the line again", "<m marktextdir='1'/>", 8, 2, 2, 0.1, 10},
        {"none of them", "<m other='1'/>", 3, 2, 2, 0.1, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const XmlNode node = XmlParseText(r.xml, nullptr, nullptr);
        // Without this stop, a text that failed to parse would still pass the row that expects no
        // change.
        ASSERT_FALSE(node.IsEmpty());
        CWoxMcMarking marking;
        // These starting values differ from those in the first row's XML, so a setting that was
        // not taken over is noticed.
        marking.par[5] = 2;
        marking.par[6] = 2;
        marking.par[7] = 0.1;
        marking.par[10] = r.before10;
        marking.ReadMarkSettings(node);
        EXPECT_EQ(marking.par[5], r.after5);
        EXPECT_EQ(marking.par[6], r.after6);
        EXPECT_EQ(marking.par[7], r.after7);
        EXPECT_EQ(marking.par[10], r.after10);
    }
}

}  // namespace
