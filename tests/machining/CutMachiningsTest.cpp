// The machinings cut operations leave and what they ask of pieces: the marking text, whether
// two bodies touch, and a split piece losing its ID text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "machining/CutMachinings.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/JoinTo.h"
#include "machining/SideCut.h"
#include "machining/TenonJoint.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::LengthText;
using woxtest::PieceFixture;
using woxtest::TestPiece;

// Checks cut machinings as numbers: a test places straight planks along +x in the host, wraps them
// in TestPiece or builds their bodies, calls one machining function and reads the par values it
// left in the piece's McList. Most tests run a table of rows against planks 0.1 wide and 0.2 high,
// so the expected figures follow from simple plane geometry. Joint and drill tests build new
// pieces for every row because the functions append to the piece's list, while the lookup tests
// share one piece and reset the record. Writes back to the host run inside an undo step.
class CutMachinings : public PieceFixture {};

// Both tags are replaced in all-lower and all-upper case, but the mixed <Id> and the unknown <x>
// stay in the text as they are.
TEST_F(CutMachinings, ExpandMarkingText)
{
    TestPiece piece(PlacePlank(0, 0, 0, 2.4));
    piece.SetElemId("A12");
    const CWoxPlankBody body(&piece);
    const std::string len = LengthText(2.4);
    // The expected strings are built from this text, so an empty one would let a length tag that
    // is merely dropped pass as expanded.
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
        // The old content must vanish even for an empty template, which shows that the result
        // replaces the string and is not appended to it.
        std::string out = "old";
        ExpandMarkingText(body, r.templ, out);
        EXPECT_EQ(out, r.want) << r.templ;
    }
}

TEST_F(CutMachinings, Touches)
{
    const CWoxBottomLine3D a = woxtest::MakeBottomLine(4, 0.1, 0.2);
    // The first plank covers x 0..4, y -0.05..0.05 and z 0..0.2. The crossing one runs along y
    // from -1 to 1 at x = 2; the next begins on the first one's axis, so only its end lies inside.
    // The last has the same plan position as the crossing one but starts at z = 1, well over the
    // top at 0.2, so an overlap in plan alone must not count.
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
    // The text is first saved to the host and read back there, so the empty text at the end can
    // only come from the cleared piece being saved again.
    const API_Guid g = PlacePlank(0, 0, 0, 2.4);
    TestPiece piece(g);
    piece.SetElemId("A12");
    woxtest::InUndoStep([&] { piece.SaveElem(true, false); });
    ASSERT_EQ(Model(g).idText, "A12");
    piece.ClearElemId();
    EXPECT_EQ(piece.GetElemId(), "");
    woxtest::InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_EQ(Model(g).idText, "");

    // A piece bound to no element has no parameters to clear and must throw. FAIL() catches a
    // silent return; an exception of another type leaves the handler unmatched and fails the test
    // as well.
    TestPiece unbound;
    try {
        unbound.ClearElemId();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CWoxElemBase::GetParams()");
    }
}

// A plane along a plank lying along +x (width 0.1 across y, height 0.2 up z) through the
// section point (y, z), its normal (0, ny, nz) made unit and turned by the angle about z.
PlaneEq AlongPlane(double y, double z, double ny, double nz, double turn = 0.0)
{
    // The angle is in radians. With no turn the normal has no x part, so the plane holds the
    // plank's direction; a turn tilts it out of that direction, which the 2 degree row needs.
    Vector3D n(-std::sin(turn) * ny, std::cos(turn) * ny, nz);
    n.Normalize();
    return MakePlane({0, y, z}, n);
}

// The top face's system: X = 0.05 - y, Y = 0.2 - z.
PlaneEq TopPlane(double x1, double y1, double x2, double y2)
{
    // Takes two points of the plane's trace in the section, X across the face and Y the depth
    // below it. (0, 0.03) and (0.03, 0) become y 0.05, z 0.17 and y 0.02, z 0.2, and the normal is
    // the segment between them turned by a right angle. Swapping the points reverses the normal.
    const double ya = 0.05 - x1, za = 0.2 - y1, yb = 0.05 - x2, zb = 0.2 - y2;
    return AlongPlane(ya, za, -(zb - za), yb - ya);
}

// On the top face, a is the depth of the saw's reference line, negative when it lies above the
// face, and b is its offset from the face's middle, 0.05 - X. c and d are the angles in degrees on
// its two sides, 0 where that side has no slope to cut.
struct SawSeen {
    int32_t face;
    double a, b, c, d;
};

TEST_F(CutMachinings, MakeSawCut)
{
    const double r = 180.0 / woxtest::kPi;
    // The first chamfer has depth 0.03 - X, which at the far side X = 0.1 gives -0.07 and offset
    // -0.05. The inner V meets at X = 0.05, depth 0.03, so one saw carries both angles. The planes
    // of the other V meet at X = 0.01, 0.01 above the face, so each gets its own saw, taken at X =
    // 0: -0.015 and -0.02. The steep chamfer goes 0.02 into the side but 0.0267 into the top, so
    // the side face 4 is chosen.
    const struct {
        const char* name;
        std::vector<PlaneEq> planes;
        int32_t face;  // the record's face; 0 chooses
        int32_t result;
        std::vector<SawSeen> saws;  // par1 and par4..par7, in list order
    } rows[] = {
        {"a chamfer deepening towards X 0 runs to the far side", {TopPlane(0, 0.03, 0.03, 0)}, 1, 1,
         {{1, -0.07, -0.05, 45, 0}}},
        {"a chamfer deepening towards the far side runs to X 0", {TopPlane(0.07, 0, 0.1, 0.03)}, 1, 1,
         {{1, -0.07, 0.05, 0, 45}}},
        {"a plane turned 2 degrees makes no saw", {AlongPlane(0.02, 0.2, 1, 1, 2.0 / r)}, 1, 0, {}},
        {"a plane straight into the face makes no saw", {AlongPlane(0, 0.2, 1, 0)}, 1, 0, {}},
        {"a plane missing the face makes no saw", {AlongPlane(0.3, 0.3, 1, 1)}, 1, 0, {}},
        {"a V inside the face", {TopPlane(0.02, 0, 0.05, 0.03), TopPlane(0.08, 0, 0.05, 0.03)}, 1, 1,
         {{1, 0.03, 0, 45, 45}}},
        {"a V chooses the face it reaches least deep",
         {TopPlane(0.02, 0, 0.05, 0.03), TopPlane(0.08, 0, 0.05, 0.03)}, 0, 1, {{1, 0.03, 0, 45, 45}}},
        {"a V meeting outside the face: two saws, the second plane's first",
         {TopPlane(0.02, 0, 0.1, 0.08), TopPlane(0.03, 0, 0.1, 0.035)}, 1, 1,
         {{1, -0.015, 0.05, 0, std::atan2(0.035, 0.07) * r}, {1, -0.02, 0.05, 0, 45}}},
        {"a steep chamfer chooses the side face", {AlongPlane(0.03, 0.2, 0.8, 0.6)}, 0, 4,
         {{4, 0.02 - 0.2 * 0.75, -0.1, std::atan2(0.02, 0.02 / 0.75) * r, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestPiece piece(PlacePlank(0, 0, 0, 4));
        const CWoxPlankBody body(&piece);
        WoxSideCutRecord record{};
        record.kind = 1;
        record.targetSurface = uint8_t(row.face);
        record.sides = 1;
        const PlaneEq* second = row.planes.size() > 1 ? &row.planes[1] : nullptr;
        // The result is the number of the face sawn, or 0 when no saw is made, in which case the
        // list must stay empty too. The 7 comes back in par15, and 0.5 and 2.0 in par2 and par3.
        EXPECT_EQ(MakeSawCut(body, 7, row.planes[0], second, 0.5, 2.0, record, 0.0, nullptr), row.result);
        CWoxMcList& list = piece.GetMcList();
        ASSERT_EQ(list.Size(), row.saws.size());
        for (size_t i = 0; i < row.saws.size(); ++i) {
            const CWoxMcBase& m = list.At(i);
            const SawSeen& w = row.saws[i];
            EXPECT_EQ(m.GetCode(), 305);
            EXPECT_EQ(McValueToInt(m.par[1]), w.face);
            EXPECT_DOUBLE_EQ(m.par[2], 0.5);
            EXPECT_DOUBLE_EQ(m.par[3], 2.0);
            EXPECT_NEAR(m.par[4], w.a, 1e-9);
            EXPECT_NEAR(m.par[5], w.b, 1e-9);
            EXPECT_NEAR(m.par[6], w.c, 1e-7);
            EXPECT_NEAR(m.par[7], w.d, 1e-7);
            EXPECT_EQ(m.par[8], 1.0);
            EXPECT_EQ(m.par[15], 7.0);
        }
    }
}

// The mortise of a tenon in an operator's end face: the plane square to the operator gives
// right angles, the origin's place in the face, the anchor face found from the tenon's
// height axis, the sizes with their gaps. Another face gives none.
TEST_F(CutMachinings, MakeEndMortise)
{
    TestPiece op(PlacePlank(0, 0, 0, 2));
    TestPiece target(PlacePlank(3, 0, 0, 1));
    CWoxJoinToParams params(false);
    params.joint.kind = CWoxJointSettings::kKindTenon;
    params.joint.sidegap = 0.001;
    params.joint.topgap = 0.002;
    params.joint.roundingr = 0.0225;
    // par0 tells the end from the begin, 212 against 112. par3 is how far the origin lies inside
    // the end, 2 - 1.99 = 0.01 in the third row. The last argument 0.06 arrives as par9, and the
    // tenon's 0.04 by 0.1 becomes 0.042 by 0.102, each 0.002 larger through the gaps.
    const struct {
        const char* name;
        int32_t face;
        double originX, originY, originZ;
        int32_t anchorSetting;
        std::vector<double> want;  // par0..par13, nan: not checked
    } rows[] = {
        {"the end face", 6, 2, 0.02, 0.05, 0,
         {212, 90, 90, 0, 0.02, 0.05, 3, 3, 0, 0.06, 0.042, 0.102, 0.0225, 0}},
        {"the begin face", 5, 0, -0.01, 0.08, 0,
         {112, 90, 90, 0, -0.01, 0.08, 3, 3, 0, 0.06, 0.042, 0.102, 0.0225, 0}},
        {"the origin inside the end", 6, 1.99, 0.02, 0.05, 0,
         {212, 90, 90, 0.01, 0.02, 0.05, 3, 3, 0, 0.06, 0.042, 0.102, 0.0225, 0}},
        {"the settings' anchor when both stand upright", 6, 2, 0.02, 0.05, 1,
         {212, 90, 90, 0, NAN, NAN, 1, 3, NAN, 0.06, 0.042, 0.102, 0.0225, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxTenonGeom tenon;
        // The plane must face the operator: its body lies at x below 2 for the end face, hence -x,
        // and above 0 for the begin face, hence +x. The width axis is derived from this normal, so
        // it flips with the face.
        const double nx = r.face == 6 ? -1.0 : 1.0;  // out of the target's end, towards the operator
        tenon.plane = MakePlane({r.face == 6 ? 2.0 : 0.0, 0, 0}, {nx, 0, 0});
        tenon.origin = {r.originX, r.originY, r.originZ};
        tenon.heightAxis = {0, 0, 1};
        tenon.widthAxis = PlaneNormal(tenon.plane).Cross(tenon.heightAxis);
        tenon.width = 0.04;
        tenon.height = 0.1;
        CWoxJoinToOpRecord record;
        record.op = &op;
        record.mortiseFace = r.face;
        params.joint.anchor = r.anchorSetting;
        const McOwned m = MakeEndMortise(tenon, CWoxPlankBody(&target), record, params, 0.06);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i <= 13; ++i) {
            // A comparison with nan is false, so EXPECT_NEAR would fail on it; these entries have
            // to be skipped.
            if (std::isnan(r.want[i]))
                continue;
            EXPECT_NEAR(m->par[i], r.want[i], 1e-9) << "par" << i;
        }
    }

    // The top face is neither the begin nor the end, so no end mortise comes back even though the
    // plane does lie on the operator.
    CWoxTenonGeom tenon;
    tenon.plane = MakePlane({1, 0, 0.2}, {0, 0, -1});
    CWoxJoinToOpRecord onTop;
    onTop.op = &op;
    onTop.mortiseFace = 1;
    EXPECT_EQ(MakeEndMortise(tenon, CWoxPlankBody(&target), onTop, params, 0.06), nullptr);
}

// The operator face that takes a mortise: the record's, a face in the plane, an end face the
// record found there, or none.
TEST_F(CutMachinings, MortiseFace)
{
    TestPiece op(PlacePlank(0, 0, 0, 2));
    const CWoxPlankBody body(&op);
    CWoxJoinToOpRecord record;
    record.op = &op;
    record.hasEnds = true;
    // Slot 1 stands for the end, face 6. Its plane at x = 2.5 is off the body, which stops at 2,
    // so a match there can come only from the record.
    record.ends.slots[1].plane = MakePlane({2.5, 0, 0}, {1, 0, 0});
    const struct {
        const char* name;
        int32_t own;
        PlaneEq plane;
        int32_t face;
    } rows[] = {
        {"the record's own", 4, MakePlane({0, 0, 0.2}, {0, 0, 1}), 4},
        {"the top face, either way round", 0, MakePlane({0, 0, 0.2}, {0, 0, -1}), 1},
        {"the left side", 0, MakePlane({0, 0.05, 0}, {0, 1, 0}), 4},
        {"the end face", 0, MakePlane({2, 0, 0}, {1, 0, 0}), 6},
        {"an end plane the record found", 0, MakePlane({2.5, 0, 0}, {-1, 0, 0}), 6},
        {"no face there", 0, MakePlane({1, 0, 0}, {1, 0, 0}), 0},
    };
    for (const auto& r : rows) {
        // A face set in the record wins without regard to the plane: the first row returns 4
        // although its plane is the top. 0 leaves the face to be searched for, so it must be set
        // anew for each row.
        record.mortiseFace = r.own;
        EXPECT_EQ(MortiseFace(record, body, r.plane), r.face) << r.name;
    }
}

// Kind 3 is the scarf. In the joint's machining a comes back as par3, b as par4, the drill
// diameter as par5, the count as par6 and the middle distance as par8.
WoxCutJoinSettings ScarfSettings(int32_t count, double dia, double a, double mid, int32_t side)
{
    WoxCutJoinSettings s{};
    s.kind = 3;
    s.cutType = 1;
    s.a = a;
    s.b = 0.05;
    s.drillDia = dia;
    s.drillCount = count;
    s.side = side;
    s.midDrillDist = mid;
    return s;
}

// par1 of every drill in the list, in list order, with the face each lies on.
std::vector<std::pair<double, int>> Drills(CWoxMcList& list)
{
    std::vector<std::pair<double, int>> out;
    // The joint's own machining, 113 or 213, sits in the same list ahead of the drills and is
    // passed over here.
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.At(i).par[0] == 302)
            out.emplace_back(list.At(i).par[1], int(list.At(i).par[5]));
    return out;
}

TEST_F(CutMachinings, MakeJointDrills)
{
    // The drills centre on A / 2 = 0.2 from the joint's end of the piece, or 3 - 0.2 = 2.8 when it
    // is at the end. Four stand 0.4 / 5 = 0.08 apart, the inner pair made first. A middle distance
    // of 0.1 puts a pair at 0.2 -/+ 0.05 and the third drill between them. 0.8 does not fit into
    // A, so the even spacing 0.4 / 3 is used instead.
    const struct {
        const char* name;
        int32_t count;
        double dia, a, mid;
        int32_t face;
        bool atBegin;
        std::vector<double> at;  // positions along the 3 m piece, in the order made
    } rows[] = {
        {"four spread over A", 4, 0.02, 0.4, 0.0, 0, true, {0.16, 0.24, 0.08, 0.32}},
        {"three around the middle distance", 3, 0.02, 0.4, 0.1, 1, true, {0.15, 0.25, 0.2}},
        {"two too wide for the middle distance", 2, 0.02, 0.4, 0.8, 2, true, {0.2 - 0.2 / 3, 0.2 + 0.2 / 3}},
        {"at the end", 1, 0.02, 0.4, 0.0, 3, false, {2.8}},
        {"no count", 0, 0.02, 0.4, 0.0, 0, true, {}},
        {"too thin", 2, 0.0009, 0.4, 0.0, 0, true, {}},
        {"face out of range", 2, 0.02, 0.4, 0.0, 4, true, {}},
    };
    for (const auto& r : rows) {
        TestPiece piece(PlacePlank(0, 0, 0, 3.0, 0.1, 0.2));
        // The face argument counts from 0 to 3 while par5 counts from 1, so 4 is already out of
        // range and makes nothing.
        MakeJointDrills(ScarfSettings(r.count, r.dia, r.a, r.mid, 1), &piece, r.face, 7, r.atBegin);
        CWoxMcList& list = piece.GetMcList();
        ASSERT_EQ(list.Size(), r.at.size()) << r.name;
        for (size_t i = 0; i < r.at.size(); ++i) {
            const CWoxMcBase& d = list.At(i);
            EXPECT_EQ(d.par[0], 302) << r.name;
            EXPECT_NEAR(d.par[1], r.at[i], 1e-12) << r.name << " drill " << i;
            // Faces 1 and 3 span the width 0.1, faces 2 and 4 the height 0.2.
            EXPECT_NEAR(d.par[2], r.face % 2 == 0 ? 0.05 : 0.1, 1e-12) << r.name;
            EXPECT_EQ(d.par[3], r.dia) << r.name;
            EXPECT_EQ(d.par[4], 0.0) << r.name;
            EXPECT_EQ(d.par[5], r.face + 1) << r.name;
            EXPECT_EQ(d.par[15], 7) << r.name;
            EXPECT_EQ(d.state, 1) << r.name;
        }
    }
}

TEST_F(CutMachinings, MakeCutJointEndsHalvesMatch)
{
    // One scarf: A runs 0..2 and ends in the joint, B runs 1.6..4 and begins in it; they
    // overlap by A = 0.4. Whatever the side, A's and B's joints lie on opposite faces and their
    // drills meet in the same places.
    const struct {
        // Side 0 gives the same faces as side 1. The second piece's face is two further on,
        // wrapping after 4: 3 goes to 1 and 4 to 2.
        int32_t side, faceA, faceB;
    } rows[] = {{0, 1, 3}, {1, 1, 3}, {2, 2, 4}, {3, 3, 1}, {4, 4, 2}};
    for (const auto& r : rows) {
        TestPiece a(PlacePlank(0, 0, 0, 2.0));
        TestPiece b(PlacePlank(1.6, 0, 0, 2.4));
        const WoxCutJoinSettings s = ScarfSettings(3, 0.02, 0.4, 0.1, r.side);
        // Each flag says whether the joint is at that piece's begin, and each piece's machinings
        // carry its own id, 11 or 12.
        MakeCutJointEnds(s, &a, 11, false, &b, 12, true);
        CWoxMcList& la = a.GetMcList();
        CWoxMcList& lb = b.GetMcList();
        ASSERT_GE(la.Size(), 1u);
        ASSERT_GE(lb.Size(), 1u);
        const CWoxMcBase& ea = la.At(0);
        const CWoxMcBase& eb = lb.At(0);
        EXPECT_EQ(ea.par[0], 213) << r.side;
        EXPECT_EQ(eb.par[0], 113) << r.side;
        EXPECT_EQ(ea.par[1], r.faceA) << r.side;
        EXPECT_EQ(eb.par[1], r.faceB) << r.side;
        for (const CWoxMcBase* e : {&ea, &eb}) {
            EXPECT_EQ(e->par[2], 0.0);
            EXPECT_EQ(e->par[3], 0.4);
            EXPECT_EQ(e->par[4], 0.05);
            EXPECT_EQ(e->par[5], 0.02);
            EXPECT_EQ(e->par[6], 3);
            EXPECT_EQ(e->par[7], 0);
            EXPECT_EQ(e->par[8], 0.1);
            EXPECT_EQ(e->state, 1);
        }
        EXPECT_EQ(ea.par[15], 11);
        EXPECT_EQ(eb.par[15], 12);
        auto da = Drills(la);
        auto db = Drills(lb);
        ASSERT_EQ(da.size(), 3u) << r.side;
        ASSERT_EQ(db.size(), 3u) << r.side;
        std::vector<double> wa, wb;
        for (const auto& d : da) {
            EXPECT_EQ(d.second, r.faceA);
            wa.push_back(d.first);
        }
        for (const auto& d : db) {
            EXPECT_EQ(d.second, r.faceB);
            // Drill positions count from the piece's own begin. B starts at x = 1.6, so its middle
            // drill at 0.2 lies at 1.8, where A has its own at 2 - 0.2.
            wb.push_back(1.6 + d.first);
        }
        // The two halves may make their drills in a different order, so only the sorted places are
        // compared.
        std::sort(wa.begin(), wa.end());
        std::sort(wb.begin(), wb.end());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(wa[i], wb[i], 1e-12) << r.side;
        EXPECT_NEAR(wa[0], 1.75, 1e-12);
        EXPECT_NEAR(wa[1], 1.8, 1e-12);
        EXPECT_NEAR(wa[2], 1.85, 1e-12);
    }
}

TEST_F(CutMachinings, MakeCutJointEndsWithoutDrills)
{
    // No count and a diameter of 1e-5 both leave just the joint's machining. The begin flags are
    // the other way round from the test above, so the first piece gets 113 and the second 213,
    // while the second still takes the face opposite side 2, which is 4.
    for (const auto& s : {ScarfSettings(0, 0.02, 0.4, 0.0, 2), ScarfSettings(2, 1e-5, 0.4, 0.0, 2)}) {
        TestPiece a(PlacePlank(0, 0, 0, 2.0));
        TestPiece b(PlacePlank(1.6, 0, 0, 2.4));
        MakeCutJointEnds(s, &a, 0, true, &b, 0, false);
        ASSERT_EQ(a.GetMcList().Size(), 1u);
        ASSERT_EQ(b.GetMcList().Size(), 1u);
        EXPECT_EQ(a.GetMcList().At(0).par[0], 113);
        EXPECT_EQ(b.GetMcList().At(0).par[0], 213);
        EXPECT_EQ(b.GetMcList().At(0).par[1], 4);
    }
}

}  // namespace
