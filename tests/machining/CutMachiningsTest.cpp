// The machinings cut operations leave and what they ask of pieces: the marking text, whether
// two bodies touch, and a split piece losing its ID text.

#include <gtest/gtest.h>

#include <string>

#include "GeometryTestUtils.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "machining/CutMachinings.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/Units.h"

namespace {

using woxtest::PieceFixture;
using woxtest::TestPiece;

class CutMachinings : public PieceFixture {};

std::string LengthText(double length)
{
    char buffer[256] = {};
    FormatValueInUnits(length, kUnitLength, buffer, sizeof buffer, kUnitPrefsDimension, nullptr);
    return buffer;
}

TEST_F(CutMachinings, ExpandMarkingText)
{
    TestPiece piece(PlacePlank(0, 0, 0, 2.4));
    piece.SetElemId("A12");
    const CWoxPlankBody body(&piece);
    const std::string len = LengthText(2.4);
    ASSERT_FALSE(len.empty());
    const struct {
        const char* templ;
        std::string want;
    } rows[] = {
        {"L=<l> <ID>", "L=" + len + " A12"},
        {"<L>/<id>/<l>", len + "/A12/" + len},
        {"no tags", "no tags"},
        {"<Id> <x>", "<Id> <x>"},
        {"", ""},
    };
    for (const auto& r : rows) {
        std::string out = "old";
        ExpandMarkingText(body, r.templ, out);
        EXPECT_EQ(out, r.want) << r.templ;
    }
}

TEST_F(CutMachinings, Touches)
{
    const CWoxBottomLine3D a = woxtest::MakeBottomLine(4, 0.1, 0.2);
    const struct {
        const char* name;
        CWoxBottomLine3D b;
        bool touches;
    } rows[] = {
        {"crossing", woxtest::MakeBottomLine(2, 0.1, 0.2, woxtest::kPi / 2, 0, 0, {2, -1, 0}), true},
        {"one end into the other's side", woxtest::MakeBottomLine(2, 0.1, 0.2, woxtest::kPi / 2, 0, 0, {2, 0, 0}),
         true},
        {"beside it", woxtest::MakeBottomLine(4, 0.1, 0.2, 0, 0, 0, {0, 1, 0}), false},
        {"crossing above it", woxtest::MakeBottomLine(2, 0.1, 0.2, woxtest::kPi / 2, 0, 0, {2, -1, 1}), false},
    };
    for (const auto& r : rows) {
        CWoxPlankBody ba, bb;
        ba.BuildFaces(a, PlankBodyOffsets());
        bb.BuildFaces(r.b, PlankBodyOffsets());
        EXPECT_EQ(ba.Touches(bb), r.touches) << r.name;
    }
}

// A piece split or joined loses its ID text; the host element follows at the save.
TEST_F(CutMachinings, ClearElemId)
{
    const API_Guid g = PlacePlank(0, 0, 0, 2.4);
    TestPiece piece(g);
    piece.SetElemId("A12");
    woxtest::InUndoStep([&] { piece.SaveElem(true, false); });
    ASSERT_EQ(Model(g).idText, "A12");
    piece.ClearElemId();
    EXPECT_EQ(piece.GetElemId(), "");
    woxtest::InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_EQ(Model(g).idText, "");

    TestPiece unbound;
    try {
        unbound.ClearElemId();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CWoxElemBase::GetParams()");
    }
}

}  // namespace
