// Lap joints over plank objects of the shipped plank part: the grooves of both planks, the
// three refusals with their log lines, the side strips, the linked operation pair and the
// list command.
//
// Oracle: a female of section 0.1 x 0.2 runs along y at x = 1 from y = -1 to 1, a male of
// the same section along x from 0 to 2, both at level 0 (everything times the scale s). With
// A = C = 0 the lap lies at half height: the male loses its top half where the two cross,
// x in [0.95, 1.05], y in [-0.05, 0.05], z in [0.1, 0.2], and the female its bottom half
// there, z in [0, 0.1]. A groove is checked by the world box of its solid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "GSGuid.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "machining/LapJoint.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankIntersection.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::CornerBox;

const char* const kMaleCuts = "Lap joint removed: Male part cuts the female part - check anchor side";
const char* const kNotParallel = "Lap joint removed: Need to be parallel surfaces";
const char* const kNoIntersection = "Lap joint removed: No intersection (";

// A plank from (x0, y0) to (x1, y1) in plan at the level, rising by the tilt (radians).
struct LapPlankDef {
    double x0, y0, x1, y1;
    double level = 0.0;
    double height = 0.2;
    double tilt = 0.0;
    double width = 0.1;
};

WoxLapSettings Lap(double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, int8_t adjust = 0)
{
    WoxLapSettings s{};
    s.follow = 1;
    s.adjust = adjust;
    s.a = a;
    s.b = b;
    s.c = c;
    s.d = d;
    s.e = e;
    return s;
}

WoxLapSettings Scaled(WoxLapSettings s, double k)
{
    s.a *= k;
    s.b *= k;
    s.c *= k;
    s.d *= k;
    s.e *= k;
    return s;
}

class LapJoint : public woxtest::PlankJoinFixture {
protected:
    IWoxPlankHandler* Place(const LapPlankDef& d, double s = 1.0)
    {
        const double plan = std::hypot(d.x1 - d.x0, d.y1 - d.y0) * s;
        const API_Elem_Head head = woxtest::PlacePlankObject(
            part_, {d.x0 * s, d.y0 * s, d.level * s, std::atan2(d.y1 - d.y0, d.x1 - d.x0)},
            {{"iEndX", {plan}},
             {"iEndZ", {plan * std::tan(d.tilt)}},
             {"iWidth", {d.width * s}},
             {"iHeight", {d.height * s}}});
        return WoxSettings().FindPlankHandler(head.guid, true);
    }

    static size_t LogLinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    // The grooves of the piece, in list order.
    static std::vector<const CWoxMcGroove*> Grooves(IWoxPlankHandler* piece)
    {
        std::vector<const CWoxMcGroove*> out;
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            if (const auto* g = dynamic_cast<const CWoxMcGroove*>(&list.At(i)))
                out.push_back(g);
        return out;
    }

    // The world box of the groove's solid on the piece.
    static void ExpectGrooveBox(IWoxPlankHandler* piece, const CWoxMcGroove& g, const CornerBox& want, double s,
                                const std::string& name)
    {
        const CWoxPlankBody body(piece);
        CWoxBottomLine3D line;
        CWoxPlankBody solid;
        ASSERT_TRUE(g.CalcGroAxes(body, line, solid)) << name;
        API_Box3D box;
        solid.GetBoundingBox(box);
        EXPECT_NEAR(box.xMin, want.x0 * s, 1e-6) << name;
        EXPECT_NEAR(box.yMin, want.y0 * s, 1e-6) << name;
        EXPECT_NEAR(box.zMin, want.z0 * s, 1e-6) << name;
        EXPECT_NEAR(box.xMax, want.x1 * s, 1e-6) << name;
        EXPECT_NEAR(box.yMax, want.y1 * s, 1e-6) << name;
        EXPECT_NEAR(box.zMax, want.z1 * s, 1e-6) << name;
    }
};

const LapPlankDef kFemale{1, -1, 1, 1};
const LapPlankDef kMale{0, 0, 2, 0};

// The grooves of both planks as the settings shape them, at two scales.
TEST_F(LapJoint, GroovesTable)
{
    // A male crossing at an angle in plan also enters the female's sides; the groove search
    // takes the female's top only while those side grooves are deeper than the deepest
    // groove allowed (0.16), so the angled rows run at the full size alone.
    auto across = [](double degrees) {
        const double r = degrees * woxtest::kPi / 180;
        return LapPlankDef{1 - std::cos(r), -std::sin(r), 1 + std::cos(r), std::sin(r)};
    };
    const struct {
        const char* name;
        LapPlankDef male;
        WoxLapSettings lap;
        std::vector<CornerBox> maleGrooves, femaleGrooves;  // nan in x and y: only the heights are checked
        bool fullSizeOnly = false;
    } rows[] = {
        {"at half height", kMale, Lap(), {{.95, -.05, .1, 1.05, .05, .2}}, {{.95, -.05, 0, 1.05, .05, .1}}},
        {"A lowers the lap", kMale, Lap(0.02), {{.95, -.05, .08, 1.05, .05, .2}}, {{.95, -.05, 0, 1.05, .05, .08}}},
        {"C leaves that much between the two halves", kMale, Lap(0, 0, 0.02),
         {{.95, -.05, .09, 1.05, .05, .2}}, {{.95, -.05, 0, 1.05, .05, .11}}},
        {"B widens the male's groove along it on both sides", kMale, Lap(0, 0.01),
         {{.94, -.05, .1, 1.06, .05, .2}}, {{.95, -.05, 0, 1.05, .05, .1}}},
        {"D adds a strip along the male's left side", kMale, Lap(0, 0, 0, 0.02),
         {{.95, -.05, .1, 1.05, .05, .2}, {.95, .03, 0, 1.05, .05, .2}}, {{.95, -.05, 0, 1.05, .05, .1}}},
        {"E along its right side", kMale, Lap(0, 0, 0, 0, 0.02),
         {{.95, -.05, .1, 1.05, .05, .2}, {.95, -.05, 0, 1.05, -.03, .2}}, {{.95, -.05, 0, 1.05, .05, .1}}},
        {"a negative D widens the female's groove on the male's left", kMale, Lap(0, 0, 0, -0.02),
         {{.95, -.05, .1, 1.05, .05, .2}}, {{.95, -.05, 0, 1.05, .07, .1}}},
        {"cut side 1 turns the male upside down", kMale, [] { auto l = Lap(); l.cutside = 1; return l; }(),
         {{.95, -.05, 0, 1.05, .05, .1}}, {{.95, -.05, .1, 1.05, .05, .2}}},
        {"a male across at 30 degrees in plan", across(30), Lap(), {{NAN, NAN, .1, NAN, NAN, .2}},
         {{NAN, NAN, 0, NAN, NAN, .1}}, true},
        {"a male across at 45 degrees in plan", across(45), Lap(), {{NAN, NAN, .1, NAN, NAN, .2}},
         {{NAN, NAN, 0, NAN, NAN, .1}}, true},
    };
    for (const double s : {1.0, 0.5}) {
        for (const auto& r : rows) {
            if (r.fullSizeOnly && s != 1.0)
                continue;
            const std::string name = std::string(r.name) + " at scale " + std::to_string(s);
            IWoxPlankHandler* female = Place(kFemale, s);
            IWoxPlankHandler* male = Place(r.male, s);
            ASSERT_TRUE(MakeLapJoint(male, female, Scaled(r.lap, s), 0, 0, true, false)) << name;
            for (const auto& [piece, want] : {std::make_pair(male, &r.maleGrooves), std::make_pair(female, &r.femaleGrooves)}) {
                const auto grooves = Grooves(piece);
                ASSERT_EQ(grooves.size(), want->size()) << name;
                for (size_t i = 0; i < grooves.size(); ++i) {
                    EXPECT_EQ(grooves[i]->par[15], 1.0) << name << ": the groove carries its piece's lap operation";
                    const CornerBox& b = (*want)[i];
                    if (std::isnan(b.x0)) {
                        CWoxBottomLine3D line;
                        CWoxPlankBody solid;
                        ASSERT_TRUE(grooves[i]->CalcGroAxes(CWoxPlankBody(piece), line, solid)) << name;
                        API_Box3D box;
                        solid.GetBoundingBox(box);
                        EXPECT_NEAR(box.zMin, b.z0 * s, 1e-6) << name;
                        EXPECT_NEAR(box.zMax, b.z1 * s, 1e-6) << name;
                    } else {
                        ExpectGrooveBox(piece, *grooves[i], b, s, name);
                    }
                }
            }
        }
    }
}

// The three refusals, each logged for the female when asked to; nothing is grooved and no
// operation stored.
TEST_F(LapJoint, RefusedTable)
{
    const double deg = woxtest::kPi / 180;
    const struct {
        const char* name;
        LapPlankDef female, male;
        const char* message;  // null: refused without a message
        bool made;
    } rows[] = {
        {"the male's upper part passes through a thin female", {1, -1, 1, 1, 0.12, 0.05}, kMale, kMaleCuts, false},
        {"a male tilted by 2 degrees", kFemale, {0, 0, 2, 0, -2 * std::tan(2 * deg) / 2, 0.2, 2 * deg}, kNotParallel,
         false},
        {"tilted by half a degree it is still parallel", kFemale, {0, 0, 2, 0, -std::tan(0.5 * deg), 0.2, 0.5 * deg},
         nullptr, true},
        {"a male lying on the female does not sink into it", kFemale, {0, 0, 2, 0, 0.2}, nullptr, false},
        {"a male far above it", kFemale, {0, 0, 2, 0, 1.0}, nullptr, false},
    };
    const size_t logged = LogLinesWith("Lap joint removed");
    for (const bool report : {true, false}) {
        for (const auto& r : rows) {
            const std::string name = std::string(r.name) + (report ? " (reported)" : "");
            IWoxPlankHandler* female = Place(r.female);
            IWoxPlankHandler* male = Place(r.male);
            const size_t before = r.message != nullptr ? LogLinesWith(r.message) : 0;
            EXPECT_EQ(MakeLapJoint(male, female, Lap(), 0, 0, report, false), r.made) << name;
            if (r.message != nullptr) {
                EXPECT_EQ(LogLinesWith(r.message) - before, report ? 1u : 0u) << name;
                EXPECT_EQ(LogLinesWith("GUID=" + GS::GuidToString(female->Guid())), report ? 1u : 0u)
                    << name << ": the line names the female";
            }
            if (r.made)
                continue;
            for (IWoxPlankHandler* p : {male, female}) {
                EXPECT_TRUE(Grooves(p).empty()) << name;
                EXPECT_EQ(p->GetOpContainer().Count(), 0u) << name;
                EXPECT_EQ(p->GetOpContainer().NextId(), 0) << name << ": no id was taken";
            }
        }
    }
    EXPECT_EQ(LogLinesWith("Lap joint removed") - logged, 2u) << "only the reported refusals are logged";
}

// The male holds the main operation with the settings, the female a linked one; each names
// the other, and each groove carries its piece's operation.
TEST_F(LapJoint, OperationsAndLinks)
{
    IWoxPlankHandler* female = Place(kFemale);
    IWoxPlankHandler* male = Place(kMale);
    // Earlier operations on both pieces: the lap takes the next ids.
    male->GetOpContainer().NewId();
    for (int i = 0; i < 3; ++i)
        female->GetOpContainer().NewId();
    WoxLapSettings lap = Lap(0, 0, 0, 0.02);
    lap.carried[3] = 0x5a;
    ASSERT_TRUE(MakeLapJoint(male, female, lap, 0, 0, true, false));

    CWoxOpContainer& mOps = male->GetOpContainer();
    CWoxOpContainer& fOps = female->GetOpContainer();
    ASSERT_EQ(mOps.Count(), 1u);
    ASSERT_EQ(fOps.Count(), 1u);
    auto* main = dynamic_cast<CWoxOpLap*>(mOps.At(0));
    auto* linked = dynamic_cast<CWoxOpLap*>(fOps.At(0));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(main->id, 2);
    EXPECT_EQ(linked->id, 4);
    ASSERT_NE(main->data, nullptr);
    EXPECT_EQ(main->linkData, nullptr);
    EXPECT_EQ(std::memcmp(&main->data->lap, &lap, sizeof lap), 0) << "the settings are kept as given";
    EXPECT_EQ(main->data->direction, 0) << "no fitting: the lap lies at neither end";
    ASSERT_EQ(main->targets.size(), 1u);
    EXPECT_EQ(main->targets[0].guid, female->Guid());
    EXPECT_EQ(main->targets[0].partnerId, 4);
    EXPECT_EQ(linked->data, nullptr);
    ASSERT_NE(linked->linkData, nullptr);
    ASSERT_EQ(linked->targets.size(), 1u);
    EXPECT_EQ(linked->targets[0].guid, male->Guid());
    EXPECT_EQ(linked->targets[0].partnerId, 2);
    WoxOpLapRecord found{};
    EXPECT_EQ(linked->GetData(found), main) << "the female reads the settings through its link";
    EXPECT_TRUE(linked->TestFollow());
    for (const CWoxMcGroove* g : Grooves(male))
        EXPECT_EQ(g->par[15], 2.0);
    ASSERT_EQ(Grooves(female).size(), 1u);
    EXPECT_EQ(Grooves(female)[0]->par[15], 4.0);

    // Made again with other settings: the old grooves go, the same pair stays and holds the
    // new settings.
    ASSERT_TRUE(MakeLapJoint(male, female, Lap(0.02), 2, 4, true, false));
    EXPECT_EQ(mOps.Count(), 1u);
    EXPECT_EQ(fOps.Count(), 1u);
    EXPECT_EQ(main->targets.size(), 1u);
    EXPECT_DOUBLE_EQ(main->data->lap.a, 0.02);
    EXPECT_EQ(main->data->lap.d, 0.0);
    ASSERT_EQ(Grooves(male).size(), 1u) << "the strip went with the margin";
    ExpectGrooveBox(male, *Grooves(male)[0], {.95, -.05, .08, 1.05, .05, .2}, 1.0, "made again");
    ASSERT_EQ(Grooves(female).size(), 1u);
    ExpectGrooveBox(female, *Grooves(female)[0], {.95, -.05, 0, 1.05, .05, .08}, 1.0, "made again");
}

// A lap made again after its male moved down out of the female: the part above the lap only
// reaches into the female's bottom, the part below it misses.
TEST_F(LapJoint, MadeAgainAfterTheMaleMovedAway)
{
    IWoxPlankHandler* female = Place(kFemale);
    IWoxPlankHandler* male = Place(kMale);
    ASSERT_TRUE(MakeLapJoint(male, female, Lap(), 0, 0, true, false));
    male->MoveBy(0, 0, -0.15);
    const std::string line = std::string(kNoIntersection) + "0) (OBJ TYPE=";
    EXPECT_FALSE(MakeLapJoint(male, female, Lap(), 1, 1, true, false));
    EXPECT_EQ(LogLinesWith(line), 1u);
    EXPECT_EQ(LogLinesWith(GS::GuidToString(female->Guid())), 1u) << "the line names the female";
    EXPECT_TRUE(Grooves(male).empty());
    EXPECT_TRUE(Grooves(female).empty());
    // A new lap there is refused without a word: there was nothing to remove.
    EXPECT_FALSE(MakeLapJoint(male, female, Lap(), 0, 0, true, false));
    EXPECT_EQ(LogLinesWith(kNoIntersection), 1u);
    // An id the male does not hold still asks for a lap made again: the line is logged.
    EXPECT_FALSE(MakeLapJoint(male, female, Lap(), 7, 0, true, false));
    EXPECT_EQ(LogLinesWith(kNoIntersection), 2u);
}

// Adjusting fits a corner's two ends to each other's far faces (adjust 1), or only the
// male's (adjust 2); the side each fitting took is stored, and making the lap again keeps
// its operations although the fitting cuts those same ends.
TEST_F(LapJoint, CornerFittedAndMadeAgain)
{
    const struct {
        int8_t adjust;
        double femaleLength;
        int8_t femaleSide;
        int32_t direction;  // where the male's operation says the lap lies
    } rows[] = {{1, 1.05, 1, 1}, {2, 1.1, 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "adjust " << int(r.adjust));
        IWoxPlankHandler* female = Place({1, -1, 1, 0.1});
        IWoxPlankHandler* male = Place({0, 0, 1.1, 0});
        const WoxLapSettings lap = Lap(0, 0, 0, 0, 0, r.adjust);
        ASSERT_TRUE(MakeLapJoint(male, female, lap, 0, 0, true, false));
        CWoxBottomLine3D m, f;
        male->GetBottomLine3D(m, 0);
        female->GetBottomLine3D(f, 0);
        EXPECT_NEAR(m.length, 1.05, 1e-9) << "the male ends at the female's far face";
        EXPECT_NEAR(f.length, r.femaleLength, 1e-9) << "the female ends at the male's far face when fitted";
        auto* main = dynamic_cast<CWoxOpLap*>(male->GetOpContainer().FindById(1));
        auto* linked = dynamic_cast<CWoxOpLap*>(female->GetOpContainer().FindById(1));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(main->data->direction, 1);
        EXPECT_EQ(linked->linkData->direction, r.femaleSide);
        EXPECT_EQ(main->Direction(male), r.direction);
        ExpectGrooveBox(male, *Grooves(male).at(0), {.95, -.05, .1, 1.05, .05, .2}, 1.0, "male");
        ExpectGrooveBox(female, *Grooves(female).at(0), {.95, -.05, 0, 1.05, .05, .1}, 1.0, "female");

        ASSERT_TRUE(MakeLapJoint(male, female, lap, 1, 1, true, false));
        EXPECT_EQ(male->GetOpContainer().Count(), 1u);
        EXPECT_EQ(female->GetOpContainer().Count(), 1u);
        EXPECT_EQ(main->applyDepth, 0);
        EXPECT_EQ(Grooves(male).size(), 1u);
        EXPECT_EQ(Grooves(female).size(), 1u);
        male->GetBottomLine3D(m, 0);
        female->GetBottomLine3D(f, 0);
        EXPECT_NEAR(m.length, 1.05, 1e-9);
        EXPECT_NEAR(f.length, r.femaleLength, 1e-9);
    }
}

// The list command: which planks are males and which females, and a new lap over an old one.
TEST_F(LapJoint, MakeLapJointsTable)
{
    constexpr uint32_t T = 1, O = 2;
    const struct {
        const char* name;
        std::vector<std::pair<LapPlankDef, uint32_t>> planks;
        int32_t parts;
        std::vector<size_t> grooved;  // the grooves of each listed plank
    } rows[] = {
        {"two targets: the first is the male", {{kMale, T}, {kFemale, T}}, 2, {1, 1}},
        {"a target and an operator", {{kFemale, T}, {kMale, O}}, 2, {1, 1}},
        {"two males across one female", {{kMale, T}, {{0, 0.5, 2, 0.5}, T}, {kFemale, O}}, 3, {1, 1, 2}},
        {"an operator is never a male", {{kMale, O}, {kFemale, O}}, 0, {0, 0}},
        {"planks that do not meet", {{kMale, T}, {{0, 1, 2, 1}, T}}, 0, {0, 0}},
    };
    for (const auto& r : rows) {
        CWoxPlankList list;
        std::vector<IWoxPlankHandler*> pieces;
        for (const auto& [def, flags] : r.planks) {
            pieces.push_back(Place(def));
            list.AddOnce(pieces.back(), flags);
        }
        EXPECT_EQ(MakeLapJoints(list, Lap()), r.parts) << r.name;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(Grooves(pieces[i]).size(), r.grooved[i]) << r.name << ": plank " << i;
    }
}

TEST_F(LapJoint, NewLapReplacesTheOneItCovers)
{
    IWoxPlankHandler* female = Place(kFemale);
    IWoxPlankHandler* male = Place(kMale);
    CWoxPlankList list;
    list.AddOnce(male, 1);
    list.AddOnce(female, 1);
    ASSERT_EQ(MakeLapJoints(list, Lap()), 2);
    ASSERT_EQ(MakeLapJoints(list, Lap()), 2);
    for (IWoxPlankHandler* p : {male, female}) {
        ASSERT_EQ(p->GetOpContainer().Count(), 1u);
        EXPECT_EQ(p->GetOpContainer().At(0)->id, 2);
        ASSERT_EQ(Grooves(p).size(), 1u);
        EXPECT_EQ(Grooves(p)[0]->par[15], 2.0);
    }
    // Made directly without that, both laps stay.
    ASSERT_TRUE(MakeLapJoint(male, female, Lap(), 0, 0, false, false));
    for (IWoxPlankHandler* p : {male, female}) {
        EXPECT_EQ(p->GetOpContainer().Count(), 2u);
        EXPECT_EQ(Grooves(p).size(), 2u);
    }
}

}  // namespace
