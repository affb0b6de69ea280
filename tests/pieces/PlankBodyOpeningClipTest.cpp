// Clipping a body whose wide faces are cut open (a board around a window) to the pieces near
// it: only the board's material counts, never the opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GeometryTestUtils.h"
#include "geometry/PolyShape.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::kPi;

CWoxPlankBody OpeningTestBody(Vector3D at, double len, double w, double h, double angle = 0)
{
    return woxtest::MakeBody(woxtest::MakeBottomLine(len, w, h, angle, 0, 0, at));
}

// A board 1.2 long, 0.062 thick, 2.7 high (x 0..1.2, y -0.031..0.031, z 0..2.7): a hole
// x 0.3..0.9, z 1.0..2.0 inside it, or a notch x 0.8..1.2, z 1.5..2.7 at its top corner.
TEST(PlankBodyOpeningClip, OnlyTheBoardsMaterialIsClipped)
{
    struct Row {
        const char* name;
        bool notch;  // else the hole
        CWoxPlankBody other;
        int expected;
        API_Box3D clipped;  // the board's box afterwards
    } rows[] = {
        {"a block in the hole, as thick as the board", false, OpeningTestBody({0.4, 0, 1.2}, 0.4, 0.062, 0.4), 0, {}},
        {"a thinner block in the hole", false, OpeningTestBody({0.4, 0, 1.2}, 0.4, 0.03, 0.4), 0, {}},
        {"a rail through the hole", false, OpeningTestBody({0.5, -0.5, 1.2}, 1, 0.1, 0.2, kPi / 2), 0, {}},
        {"a block filling the hole", false, OpeningTestBody({0.3, 0, 1.0}, 0.6, 0.062, 1.0), 0, {}},
        {"a block behind the hole reaching into it", false, OpeningTestBody({0.4, -0.061, 1.2}, 0.4, 0.1, 0.6), 0,
         {}},
        // From (0.4, 1.1) rising at 0.8 radians to about (0.75, 1.46), 0.04 high, in the hole.
        {"a brace leaning in the hole", false,
         woxtest::MakeBody(woxtest::MakeBottomLine(0.5, 0.03, 0.04, 0, 0.8, 0, {0.4, 0, 1.1})), 0, {}},
        {"a block across the hole's left edge",
         false,
         OpeningTestBody({0.2, 0, 1.2}, 0.3, 0.062, 0.4),
         2,
         {0.2, -0.031, 1.2, 0.3, 0.031, 1.6}},
        {"a rail through the hole and the board beside it",
         false,
         OpeningTestBody({0.3, -0.5, 1.2}, 1, 0.4, 0.2, kPi / 2),
         2,
         {0.1, -0.031, 1.2, 0.3, 0.031, 1.4}},
        {"a block in the board below the hole",
         false,
         OpeningTestBody({0.4, 0, 0.5}, 0.4, 0.03, 0.3),
         3,
         {0.4, -0.015, 0.5, 0.8, 0.015, 0.8}},
        {"a frame around the hole", false, OpeningTestBody({0.2, 0, 0.9}, 0.8, 0.062, 1.2), 3,
         {0.2, -0.031, 0.9, 1.0, 0.031, 2.1}},
        {"a block in the notch", true, OpeningTestBody({0.9, 0, 1.8}, 0.2, 0.062, 0.4), 0, {}},
        {"a block across the notch's lower edge",
         true,
         OpeningTestBody({0.9, 0, 1.3}, 0.2, 0.062, 0.4),
         2,
         {0.9, -0.031, 1.3, 1.1, 0.031, 1.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankBody board = OpeningTestBody({}, 1.2, 0.062, 2.7);
        if (r.notch)
            woxtest::CutFaceOpening(board, 0.8, 1.5, 1.2 + 0.5, 2.7 + 0.5);
        else
            woxtest::CutFaceOpening(board, 0.3, 1.0, 0.9, 2.0);
        EXPECT_EQ(board.ClipToBody(r.other), r.expected);
        if (r.expected == 0)
            continue;
        API_Box3D b;
        board.GetBoundingBox(b);
        woxtest::ExpectBoxNear(b, r.clipped, 1e-6);
    }
}

}  // namespace
