// One run of making stored joint operations again: a lap or a groove that several changed
// pieces lead to is made once per run; a lap that can no longer be made goes with both of
// its operations, and a copied groove made nowhere with its own, whichever of their pieces
// the run reaches first; the operation dialogs' edit records reach the lap, the groove and the side
// cut and make the joint again with the new values, whether or not the joint follows
// changes; an apply that removes its own operation never takes another one with it; a copy
// not yet in the host gets no operations.
//
// Oracle (all shifted along x by a row's offset so that rows do not meet):
// - lap: a female of section 0.1 x 0.2 along y at x = 1 from y = -1 to 1, a male of the same
//   section along x from 0 to 2. With A = C = 0 the male loses its top half where they cross
//   (x 0.95..1.05, y -0.05..0.05, z 0.1..0.2) and the female its bottom half (z 0..0.1);
//   with A = 0.02 the lap sits 0.02 lower: z 0.08..0.2 and 0..0.08.
// - groove: a batten 0.1 x 0.1 along y at x = 1, its bottom at z = 0.07, across five joists
//   0.2 wide and 0.1 high along x at y = 0, 0.5 .. 2: each joist is grooved 0.03 deep (par5);
//   0.02 once the batten is raised by 0.01; 0.04 when the joists' tops, where the groove is
//   measured, grow by 0.01.
// - side cut: a plank 0.1 wide and 0.2 high along x sawn by the plane y + z = 0.15: the saw's
//   corner lies 0.05 off the middle (par5 = -0.05) at the depth of the plane there, 0
//   (par4); by the plane y + z = 0.17 it lies 0.02 deeper (par4 = -0.02).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostUi.h"
#include "OpTestSupport.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "machining/CreateOps.h"
#include "machining/GrooveJoint.h"
#include "machining/LapJoint.h"
#include "machining/McBase.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/RemapOps.h"
#include "machining/SideCut.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "scripting/CopiedElemMap.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::CornerBox;

class ReapplyRun : public woxtest::PlankJoinFixture {
protected:
    // A plank from (x0, y0, z0) to (x1, y1, z1).
    IWoxPlankHandler* Place(double x0, double y0, double z0, double x1, double y1, double z1, double width,
                            double height)
    {
        const double plan = std::hypot(x1 - x0, y1 - y0);
        const API_Elem_Head head = woxtest::PlacePlankObject(
            part_, {x0, y0, z0, std::atan2(y1 - y0, x1 - x0)},
            {{"iEndX", {plan}}, {"iEndZ", {z1 - z0}}, {"iWidth", {width}}, {"iHeight", {height}}});
        return WoxSettings().FindPlankHandler(head.guid, true);
    }

    // The element of a plank placed in the project, for a piece of the tests' own.
    API_Guid PlaceGuid()
    {
        return woxtest::PlacePlankObject(part_, {0, 0, 0, 0}, {{"iEndX", {3.0}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
            .guid;
    }
    // Every machining of the piece, as its values.
    static std::vector<std::vector<double>> McValues(IWoxPlankHandler* piece)
    {
        std::vector<std::vector<double>> out;
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            out.emplace_back(list.At(i).par, list.At(i).par + 16);
        return out;
    }
    static void ExpectGrooveBox(IWoxPlankHandler* piece, const CornerBox& want, double ox)
    {
        const std::vector<const CWoxMcBase*> grooves = woxtest::McsOfCode(piece, 301);
        ASSERT_EQ(grooves.size(), 1u);
        const auto* groove = dynamic_cast<const CWoxMcGroove*>(grooves[0]);
        ASSERT_NE(groove, nullptr);
        const CWoxPlankBody body(piece);
        CWoxBottomLine3D line;
        CWoxPlankBody solid;
        ASSERT_TRUE(groove->CalcGroAxes(body, line, solid));
        API_Box3D box;
        solid.GetBoundingBox(box);
        EXPECT_NEAR(box.xMin, want.x0 + ox, 1e-6);
        EXPECT_NEAR(box.yMin, want.y0, 1e-6);
        EXPECT_NEAR(box.zMin, want.z0, 1e-6);
        EXPECT_NEAR(box.xMax, want.x1 + ox, 1e-6);
        EXPECT_NEAR(box.yMax, want.y1, 1e-6);
        EXPECT_NEAR(box.zMax, want.z1, 1e-6);
    }
    static size_t LogLinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Applies the piece's only operation as a run does, with the context's edit when there is one.
    static int32_t ApplyOnly(IWoxPlankHandler* piece, CWoxOpApplyContext& context, bool edit = false)
    {
        CWoxOpContainer& ops = piece->GetOpContainer();
        EXPECT_EQ(ops.Count(), 1u);
        context.owner = piece;
        return edit ? ops.At(0)->ApplyEdit(context) : ops.At(0)->Apply(context);
    }

    // --- a lap of a male on a female
    struct LapPair {
        IWoxPlankHandler* male;
        IWoxPlankHandler* female;
        CWoxOpLap* main;
    };
    LapPair MakeLap(double ox, uint8_t follow = 1)
    {
        IWoxPlankHandler* female = Place(1 + ox, -1, 0, 1 + ox, 1, 0, 0.1, 0.2);
        IWoxPlankHandler* male = Place(ox, 0, 0, 2 + ox, 0, 0, 0.1, 0.2);
        WoxLapSettings lap{};
        lap.follow = follow;
        EXPECT_TRUE(MakeLapJoint(male, female, lap, 0, 0, true, false));
        EXPECT_EQ(female->GetOpContainer().Count(), 1u);
        return {male, female, dynamic_cast<CWoxOpLap*>(male->GetOpContainer().At(0))};
    }

    // --- a batten grooving five joists; entries 0..4 the joists, 5 the batten
    std::vector<IWoxPlankHandler*> MakeFiveJoists(double ox, uint8_t follow = 1)
    {
        CWoxPlankList list;
        std::vector<IWoxPlankHandler*> pieces;
        for (int j = 0; j < 5; ++j) {
            pieces.push_back(Place(ox, 0.5 * j, 0, 2 + ox, 0.5 * j, 0, 0.2, 0.1));
            list.AddOnce(pieces.back(), 1);
        }
        pieces.push_back(Place(1 + ox, -0.5, 0.07, 1 + ox, 2.5, 0.07, 0.1, 0.1));
        list.AddOnce(pieces.back(), 2);
        WoxGroLink link;
        link.record.usemargins = 1;
        link.record.follow = follow;
        CWoxGroRun run;
        run.settings.kind = 2;
        run.settings.extendmaxlen = 50.0;
        run.link = &link;
        MakeGrooveJoint(list, run, PlankBodyOffsets(), PlankBodyOffsets());
        EXPECT_EQ(run.count, 5);
        return pieces;
    }
    // The depth of each joist's groove; -1 for a joist without exactly one.
    static std::vector<double> Depths(const std::vector<IWoxPlankHandler*>& pieces)
    {
        std::vector<double> out;
        for (size_t j = 0; j < 5; ++j) {
            const std::vector<const CWoxMcBase*> grooves = woxtest::McsOfCode(pieces[j], 301);
            out.push_back(grooves.size() == 1 ? grooves[0]->par[5] : -1.0);
        }
        return out;
    }
    static void ExpectDepths(const std::vector<IWoxPlankHandler*>& pieces, double depth)
    {
        for (double d : Depths(pieces))
            EXPECT_NEAR(d, depth, 1e-9);
    }
    // The batten's one groove operation names every joist's, and each joist's names it back.
    static void ExpectGroovePairs(const std::vector<IWoxPlankHandler*>& pieces)
    {
        CWoxOpContainer& ops = pieces[5]->GetOpContainer();
        ASSERT_EQ(ops.Count(), 1u);
        const CWoxOpBase& main = *ops.At(0);
        ASSERT_EQ(main.targets.size(), 5u);
        for (size_t j = 0; j < 5; ++j) {
            ASSERT_EQ(pieces[j]->GetOpContainer().Count(), 1u);
            const CWoxOpBase& linked = *pieces[j]->GetOpContainer().At(0);
            EXPECT_EQ(main.targets[j].partnerId, linked.id);
            ASSERT_EQ(linked.targets.size(), 1u);
            EXPECT_EQ(linked.targets[0].partnerId, main.id);
        }
    }
};

std::set<API_Guid> GuidsOf(const std::vector<IWoxPlankHandler*>& pieces)
{
    std::set<API_Guid> out;
    for (IWoxPlankHandler* p : pieces)
        out.insert(p->Guid());
    return out;
}

// One run shares its done set: once a groove was made from one of its pieces, the other
// pieces leading to it make nothing more in that run, even when the batten moved meanwhile;
// the next run makes it again from wherever it starts.
TEST_F(ReapplyRun, GrooveOfOnePieceInFiveIsMadeOncePerRun)
{
    const std::vector<IWoxPlankHandler*> pieces = MakeFiveJoists(0);
    ExpectDepths(pieces, 0.03);
    const API_Guid batten = pieces[5]->Guid();
    const int32_t mainId = pieces[5]->GetOpContainer().At(0)->id;

    CWoxOpApplyContext run;
    EXPECT_EQ(ApplyOnly(pieces[0], run), 0);
    ExpectDepths(pieces, 0.03);
    pieces[5]->MoveBy(0, 0, 0.01);
    for (size_t i = 1; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        EXPECT_EQ(ApplyOnly(pieces[i], run), 0);
    }
    ExpectDepths(pieces, 0.03);
    EXPECT_EQ(run.done, (std::set<std::pair<API_Guid, int32_t>>{{batten, mainId}})) << "the main operation alone";
    ExpectGroovePairs(pieces);

    CWoxOpApplyContext next;
    EXPECT_EQ(ApplyOnly(pieces[4], next), 0);
    ExpectDepths(pieces, 0.02);
    ExpectGroovePairs(pieces);
}

// Through a whole run: however many of the six pieces changed, the groove is made again in
// all five joists where the batten now stands, and the pairs stay as they were.
TEST_F(ReapplyRun, GrooveFollowsHoweverManyPiecesChanged)
{
    const struct {
        const char* name;
        std::vector<size_t> changed;
    } rows[] = {
        {"the batten", {5}},
        {"one joist", {2}},
        {"three joists", {0, 2, 4}},
        {"all six", {0, 1, 2, 3, 4, 5}},
    };
    double ox = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ox += 10;
        const std::vector<IWoxPlankHandler*> pieces = MakeFiveJoists(ox);
        pieces[5]->MoveBy(0, 0, 0.01);
        std::vector<IWoxPlankHandler*> changed;
        for (size_t i : row.changed)
            changed.push_back(pieces[i]);
        RemapAndReapplyOps(GuidsOf(changed), nullptr);
        ExpectDepths(pieces, 0.02);
        ExpectGroovePairs(pieces);
    }
}

// The lap's pair: made from the female's side first, the male's main operation makes
// nothing more in that run; the next run makes it again where the male now stands.
TEST_F(ReapplyRun, LapPairIsMadeOncePerRun)
{
    const LapPair lap = MakeLap(0);
    CWoxOpApplyContext run;
    EXPECT_EQ(ApplyOnly(lap.female, run), 0);
    const std::vector<std::vector<double>> made = McValues(lap.male);
    lap.male->MoveBy(0.1, 0, 0);
    EXPECT_EQ(ApplyOnly(lap.male, run), 0);
    EXPECT_EQ(McValues(lap.male), made) << "not made twice in one run";

    CWoxOpApplyContext next;
    EXPECT_EQ(ApplyOnly(lap.male, next), 0);
    EXPECT_NE(McValues(lap.male), made);
    ExpectGrooveBox(lap.male, {0.95, -0.05, 0.1, 1.05, 0.05, 0.2}, 0);
    ExpectGrooveBox(lap.female, {0.95, -0.05, 0, 1.05, 0.05, 0.1}, 0);
}

// Through a whole run, from either piece or both: the male's groove follows it along its
// length (its own groove stayed at 1.05..1.15 in the world until then), the female's stays.
TEST_F(ReapplyRun, LapFollowsFromEitherPiece)
{
    const struct {
        const char* name;
        bool male, female;
    } rows[] = {{"the male", true, false}, {"the female", false, true}, {"both", true, true}};
    double ox = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ox += 10;
        const LapPair lap = MakeLap(ox);
        lap.male->MoveBy(0.1, 0, 0);
        ExpectGrooveBox(lap.male, {1.05, -0.05, 0.1, 1.15, 0.05, 0.2}, ox);
        std::vector<IWoxPlankHandler*> changed;
        if (row.male)
            changed.push_back(lap.male);
        if (row.female)
            changed.push_back(lap.female);
        RemapAndReapplyOps(GuidsOf(changed), nullptr);
        ExpectGrooveBox(lap.male, {0.95, -0.05, 0.1, 1.05, 0.05, 0.2}, ox);
        ExpectGrooveBox(lap.female, {0.95, -0.05, 0, 1.05, 0.05, 0.1}, ox);
        EXPECT_EQ(lap.male->GetOpContainer().Count(), 1u);
        EXPECT_EQ(lap.female->GetOpContainer().Count(), 1u);
    }
}

// The lap made again: 0 while a machining of the pair remains, 1 when the lap cannot be made
// or the operation holds no lap to make; one that does not follow changes is left alone.
TEST_F(ReapplyRun, LapReapplyResult)
{
    const struct {
        const char* name;
        std::function<void(LapPair&)> change;
        int32_t result;
        size_t maleGrooves;  // afterwards
    } rows[] = {
        {"unchanged", [](LapPair&) {}, 0, 1},
        {"the male moved away", [](LapPair& p) { p.male->MoveBy(0, 0, -0.15); }, 1, 0},
        {"not following, the male moved away",
         [](LapPair& p) {
             p.main->data->lap.follow = 0;
             p.male->MoveBy(0, 0, -0.15);
         },
         0, 1},
        {"no partner", [](LapPair& p) { p.main->targets.clear(); }, 1, 1},
        {"two partners", [](LapPair& p) { p.main->targets.push_back(p.main->targets[0]); }, 1, 1},
        {"the partner is no piece", [](LapPair& p) { p.main->targets[0].guid = GS::NewGuid(); }, 1, 1},
        {"the female's linked operation",
         [](LapPair& p) { p.main = static_cast<CWoxOpLap*>(p.female->GetOpContainer().At(0)); }, 1, 1},
    };
    double ox = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ox += 10;
        LapPair lap = MakeLap(ox);
        row.change(lap);
        EXPECT_EQ(CWoxOpLap::Reapply(*lap.main, lap.male, nullptr), row.result);
        EXPECT_EQ(woxtest::McsOfCode(lap.male, 301).size(), row.maleGrooves);
    }
}

// A lap whose male moved out of the female is no lap any more: the run removes both of its
// operations, logs the refusal once for the female and leaves neither plank grooved.
TEST_F(ReapplyRun, LapGoesWhenItsMaleMovedAway)
{
    const LapPair lap = MakeLap(0);
    lap.male->MoveBy(0, 0, -0.15);
    const size_t logged = LogLinesWith("Lap joint removed");
    const size_t noIntersection = LogLinesWith("Lap joint removed: No intersection (0)");
    RemapAndReapplyOps({lap.male->Guid()}, nullptr);
    EXPECT_EQ(lap.male->GetOpContainer().Count(), 0u);
    EXPECT_EQ(lap.female->GetOpContainer().Count(), 0u);
    EXPECT_TRUE(woxtest::McsOfCode(lap.male, 301).empty());
    EXPECT_TRUE(woxtest::McsOfCode(lap.female, 301).empty());
    EXPECT_EQ(LogLinesWith("Lap joint removed") - logged, 1u);
    EXPECT_EQ(LogLinesWith("Lap joint removed: No intersection (0)") - noIntersection, 1u);
    EXPECT_EQ(LogLinesWith(GS::GuidToString(lap.female->Guid())), 1u);
}

// The run visits the changed pieces in GUID order. A lap that can no longer be made goes with
// both of its operations whichever of its pieces comes first, the female (whose linked
// operation makes the lap from its side) or the male (which holds the main one).
TEST_F(ReapplyRun, LapGoesWhicheverPieceTheRunReachesFirst)
{
    double ox = 0;
    for (const bool femaleFirst : {true, false}) {
        SCOPED_TRACE(femaleFirst ? "the female first" : "the male first");
        LapPair lap{};
        do {
            ox += 10;
            lap = MakeLap(ox);
        } while ((lap.female->Guid() < lap.male->Guid()) != femaleFirst && ox < 500);
        ASSERT_EQ(lap.female->Guid() < lap.male->Guid(), femaleFirst);
        lap.male->MoveBy(0, 0, -0.15);
        const size_t noIntersection = LogLinesWith("Lap joint removed: No intersection (0)");
        RemapAndReapplyOps(GuidsOf({lap.male, lap.female}), nullptr);
        EXPECT_EQ(lap.male->GetOpContainer().Count(), 0u);
        EXPECT_EQ(lap.female->GetOpContainer().Count(), 0u);
        EXPECT_TRUE(woxtest::McsOfCode(lap.male, 301).empty());
        EXPECT_TRUE(woxtest::McsOfCode(lap.female, 301).empty());
        EXPECT_EQ(LogLinesWith("Lap joint removed: No intersection (0)") - noIntersection, 1u) << "made once";
    }
}

// A groove's piece copied clear of the pieces it grooves: the copy's groove is made nowhere,
// so its links in the grooved pieces go, and with them the copy's operation, whichever comes
// first in the run, the copy or a grooved piece (which reaches the copy's operation through
// its new link). The source's groove stays as it was.
TEST_F(ReapplyRun, CopiedGrooveMadeNowhereGoesWhicheverPieceTheRunReachesFirst)
{
    double ox = 0;
    for (const bool groovedFirst : {true, false}) {
        SCOPED_TRACE(groovedFirst ? "a grooved piece first" : "the copy first");
        std::vector<IWoxPlankHandler*> pieces;
        IWoxPlankHandler* copy = nullptr;
        IWoxPlankHandler* grooved = nullptr;
        while (grooved == nullptr && ox < 500) {
            ox += 10;
            pieces = MakeFiveJoists(ox);
            copy = Place(1 + ox, 5, 0.07, 1 + ox, 8, 0.07, 0.1, 0.1);
            for (size_t j = 0; j < 5 && grooved == nullptr; ++j)
                if ((pieces[j]->Guid() < copy->Guid()) == groovedFirst)
                    grooved = pieces[j];
        }
        ASSERT_NE(grooved, nullptr);
        CWoxCopiedElemMap copies;
        copies.AddCopy(copy->Guid(), pieces[5]->Guid());
        RemapAndReapplyOps(GuidsOf({copy, grooved}), &copies);
        EXPECT_EQ(copy->GetOpContainer().Count(), 0u);
        ExpectGroovePairs(pieces);
        ExpectDepths(pieces, 0.03);
    }
}

// A copy of a copy in one run (the host's events of two copies reaching one commit): the
// batten's copy A takes its groove and links the five joists; A's copy B takes A's once A
// has it, and links them too, whichever of the two GUIDs comes first.
TEST_F(ReapplyRun, CopyOfACopyTakesItsSourcesGrooveWhicheverComesFirst)
{
    double ox = 0;
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "the first copy's GUID first" : "the copy of the copy first");
        ox += 10;
        const std::vector<IWoxPlankHandler*> pieces = MakeFiveJoists(ox, 0);
        IWoxPlankHandler* a = Place(1 + ox, 5, 0.07, 1 + ox, 8, 0.07, 0.1, 0.1);
        IWoxPlankHandler* b = Place(1 + ox, 9, 0.07, 1 + ox, 12, 0.07, 0.1, 0.1);
        if ((a->Guid() < b->Guid()) != copyFirst)
            std::swap(a, b);
        CWoxCopiedElemMap copies;
        copies.AddCopy(a->Guid(), pieces[5]->Guid());
        copies.AddCopy(b->Guid(), a->Guid());
        RemapAndReapplyOps({}, &copies);
        // The batten and each copy: one groove naming a link in each joist that names it back.
        for (IWoxPlankHandler* batten : {pieces[5], a, b}) {
            CWoxOpContainer& ops = batten->GetOpContainer();
            ASSERT_EQ(ops.Count(), 1u);
            const CWoxOpBase& main = *ops.At(0);
            ASSERT_EQ(main.targets.size(), 5u);
            for (size_t j = 0; j < 5; ++j) {
                EXPECT_EQ(main.targets[j].guid, pieces[j]->Guid());
                const CWoxOpBase* linked = pieces[j]->GetOpContainer().FindById(main.targets[j].partnerId);
                ASSERT_NE(linked, nullptr);
                ASSERT_EQ(linked->targets.size(), 1u);
                EXPECT_EQ(linked->targets[0].guid, batten->Guid());
                EXPECT_EQ(linked->targets[0].partnerId, main.id);
            }
        }
        for (size_t j = 0; j < 5; ++j)
            EXPECT_EQ(pieces[j]->GetOpContainer().Count(), 3u) << "the batten's link and each copy's";
    }
}

// An operation dialog's edit applied from either piece of the joint: the marked fields reach
// the stored settings and the joint is made again with them, although none of these joints
// follows changes; an unmarked value is not taken.
TEST_F(ReapplyRun, ApplyEditMakesTheJointWithTheMarkedFields)
{
    const double r = std::sqrt(0.5);
    struct Joint {
        IWoxPlankHandler* main;
        IWoxPlankHandler* linked;  // null when the joint has no linked side
        std::function<void()> check;
    };
    const struct {
        const char* name;
        bool hasLinked;
        std::function<Joint(double ox)> make;
        std::function<std::unique_ptr<CWoxOpEditBase>()> edit;
    } rows[] = {
        {"lap: A", true,
         [&](double ox) {
             const LapPair lap = MakeLap(ox, 0);
             return Joint{lap.male, lap.female, [lap, ox] {
                              EXPECT_DOUBLE_EQ(lap.main->data->lap.a, 0.02);
                              EXPECT_EQ(lap.main->data->lap.d, 0.0) << "not marked";
                              EXPECT_EQ(lap.main->data->lap.follow, 0);
                              ExpectGrooveBox(lap.male, {0.95, -0.05, 0.08, 1.05, 0.05, 0.2}, ox);
                              ExpectGrooveBox(lap.female, {0.95, -0.05, 0, 1.05, 0.05, 0.08}, ox);
                          }};
         },
         [] {
             auto e = std::make_unique<CWoxOpLap::CEditData>();
             e->values.a = 0.02;
             e->marks.a = 1.0;
             e->values.d = 0.03;
             return std::unique_ptr<CWoxOpEditBase>(std::move(e));
         }},
        {"groove: the top margin", true,
         [&](double ox) {
             const std::vector<IWoxPlankHandler*> pieces = MakeFiveJoists(ox, 0);
             return Joint{pieces[5], pieces[2], [pieces] {
                              ExpectDepths(pieces, 0.04);
                              ExpectGroovePairs(pieces);
                              const auto* main = static_cast<CWoxOpGro*>(pieces[5]->GetOpContainer().At(0));
                              EXPECT_EQ(main->data->overtop, 0.01);
                              EXPECT_EQ(main->data->overbot, 0.0) << "not marked";
                          }};
         },
         [] {
             auto e = std::make_unique<CWoxOpGro::CEditData>();
             e->values.overtop = 0.01;
             e->marks.overtop = 1.0;
             e->values.overbot = 0.05;
             return std::unique_ptr<CWoxOpEditBase>(std::move(e));
         }},
        {"side cut: the first plane", false,
         [&](double ox) {
             IWoxPlankHandler* plank = Place(ox, 0, 0, ox + 2, 0, 0, 0.1, 0.2);
             CWoxPlankList list;
             list.AddOnce(plank, 1);
             WoxSideCutRecord rec{};
             rec.kind = 1;
             rec.follow = 1;  // only a following side cut is stored; it stops following below
             rec.targetSurface = 1;
             rec.plane1[1] = r;
             rec.plane1[2] = r;
             rec.plane1[3] = -0.15 * r;
             EXPECT_EQ(CreateSideCuts(list, rec), 1);
             EXPECT_EQ(plank->GetOpContainer().Count(), 1u);
             plank->GetOpContainer().At(0)->ClearFollow();
             return Joint{plank, nullptr, [plank] {
                              const std::vector<const CWoxMcBase*> saws = woxtest::McsOfCode(plank, 305);
                              ASSERT_EQ(saws.size(), 1u);
                              EXPECT_NEAR(saws[0]->par[4], -0.02, 1e-9);
                              EXPECT_NEAR(saws[0]->par[5], -0.05, 1e-9);
                              const auto* op = static_cast<CWoxOpSideCut*>(plank->GetOpContainer().At(0));
                              EXPECT_EQ(op->data->gap, 0.0) << "not marked";
                          }};
         },
         [r] {
             auto e = std::make_unique<CWoxOpSideCut::CEditData>();
             e->values.plane1[1] = r;
             e->values.plane1[2] = r;
             e->values.plane1[3] = -0.17 * r;
             e->marks.plane1[3] = 1.0;
             e->values.gap = 0.01;
             return std::unique_ptr<CWoxOpEditBase>(std::move(e));
         }},
    };
    double ox = 0;
    for (const auto& row : rows) {
        for (const bool fromMain : {true, false}) {
            if (!fromMain && !row.hasLinked)
                continue;
            ox += 10;
            SCOPED_TRACE(testing::Message() << row.name << (fromMain ? ", from the main side" : ", from the linked side"));
            const Joint joint = row.make(ox);
            IWoxPlankHandler* from = fromMain ? joint.main : joint.linked;
            const std::unique_ptr<CWoxOpEditBase> edit = row.edit();
            CWoxOpApplyContext dialog;
            dialog.edit = edit.get();
            EXPECT_EQ(ApplyOnly(from, dialog, true), 0);
            joint.check();
        }
    }
}

// A tenon without operators goes as it stands: an edit is not taken into its record first.
TEST_F(ReapplyRun, TenonWithoutOperatorsTakesNoEdit)
{
    IWoxPlankHandler* stud = Place(0, 0, 0, 1, 0, 0, 0.1, 0.2);
    auto* tenon = new CWoxOpTenon;
    tenon->id = stud->GetOpContainer().NewId();
    CWoxJointSettings settings;
    settings.len = 0.05;
    tenon->SetData(0, settings);
    stud->GetOpContainer().Append(tenon);
    CWoxOpTenon::CEditData edit;
    edit.values.len = 0.08;
    edit.marks.len = 1.0;
    CWoxOpApplyContext dialog;
    dialog.edit = &edit;
    EXPECT_EQ(ApplyOnly(stud, dialog, true), 1);
    EXPECT_EQ(tenon->data->settings.len, 0.05);
}

// An operation of the tests' own whose apply removes it and appends a new operation of the
// same size to its piece, which the allocator tends to place where the removed one was, and
// answers "remove it".
class SelfReplacingOp : public CWoxOpSideCut {
public:
    static const void* removedAt;
    static const void* madeAt;

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase*) override
    {
        CWoxOpContainer& ops = context.owner->GetOpContainer();
        removedAt = this;
        ops.RemoveById(id, kOpRemoveKeepMc);  // this object is gone from here on
        auto* made = new CWoxOpSideCut;
        made->id = ops.NewId();
        madeAt = made;
        ops.Append(made);
        return 1;
    }
};
const void* SelfReplacingOp::removedAt = nullptr;
const void* SelfReplacingOp::madeAt = nullptr;
static_assert(sizeof(SelfReplacingOp) == sizeof(CWoxOpSideCut), "the same size, so the memory can be reused");

// An apply that removed its own operation: the run finds the operation by its id, so the new
// operation made in its memory stays.
TEST_F(ReapplyRun, ApplyRemovingItsOwnOperationTakesNoOther)
{
    IWoxPlankHandler* plank = Place(0, 0, 0, 2, 0, 0, 0.1, 0.2);
    CWoxOpContainer& ops = plank->GetOpContainer();
    auto* op = new SelfReplacingOp;
    op->id = ops.NewId();
    ops.Append(op);
    RemapAndReapplyOps({plank->Guid()}, nullptr);
    ASSERT_EQ(ops.Count(), 1u) << (SelfReplacingOp::madeAt == SelfReplacingOp::removedAt
                                       ? "the new operation took the removed one's memory"
                                       : "the new operation lies elsewhere");
    EXPECT_EQ(ops.At(0)->id, 2);
}

// The source's lap, its female copied too: a copy of the male in the host takes the lap,
// pointed at the female's copy; a copy whose element is not yet in the host (no GUID) gets
// none of the operations, and no piece is touched.
TEST_F(ReapplyRun, CopyWithoutGuidGetsNoOperations)
{
    woxtest::TestPiece source(PlaceGuid()), partner(PlaceGuid());
    auto* lap = new CWoxOpLap;
    lap->id = source.GetOpContainer().NewId();
    lap->SetData(0, woxtest::Zeroed<WoxLapSettings>());
    auto* linked = new CWoxOpLap;
    linked->id = partner.GetOpContainer().NewId();
    linked->SetLinked(0, source.Guid(), lap->id);
    lap->AddTarget(partner.Guid(), linked->id);
    source.GetOpContainer().Append(lap);
    partner.GetOpContainer().Append(linked);
    const API_Guid partnerCopy = GS::NewGuid();

    for (const bool inHost : {true, false}) {
        SCOPED_TRACE(inHost ? "in the host" : "not yet in the host");
        woxtest::TestPiece copy(PlaceGuid());
        if (!inHost)
            copy.Elem().header.guid = APINULLGuid;
        CWoxCopiedElemMap copies;
        copies.AddCopy(copy.Guid(), source.Guid());
        copies.AddCopy(partnerCopy, partner.Guid());
        CWoxOpApplyContext context;
        context.copies = &copies;
        context.owner = &copy;
        copy.GetOpContainer().CopyFromOriginal(&source, context);
        if (inHost) {
            ASSERT_EQ(copy.GetOpContainer().Count(), 1u);
            EXPECT_EQ(copy.GetOpContainer().At(0)->targets.at(0).guid, partnerCopy);
        } else {
            EXPECT_EQ(copy.GetOpContainer().Count(), 0u);
            EXPECT_EQ(copy.GetOpContainer().NextId(), 0);
        }
        EXPECT_EQ(partner.GetOpContainer().Count(), 1u);
        ASSERT_EQ(source.GetOpContainer().Count(), 1u);
        EXPECT_EQ(source.GetOpContainer().At(0)->targets.at(0).guid, partner.Guid());
    }
}

}  // namespace
