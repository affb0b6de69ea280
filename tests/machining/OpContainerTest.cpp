// The operation container over pieces of the simulated host: ids, removal with partners and
// machinings by the flag sets in use, the machining list's notifications, copies to other
// pieces, the main record through a partner, and the palette's list entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostUi.h"
#include "McPlankFixture.h"
#include "OpTestSupport.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

class OpContainerTest : public McPlankFixture {
protected:
    void SetUp() override
    {
        McPlankFixture::SetUp();
        env_ = std::make_unique<CWoxOpEnv>(true);
    }
    void TearDown() override
    {
        InUndoStep([&] { env_->End(); });
        env_.reset();
        McPlankFixture::TearDown();
    }
    // A new plank, its piece in the environment's cache.
    McPlank& Piece(double length = 3.0)
    {
        auto* piece = new McPlank(Plank(length));
        EXPECT_TRUE(WoxSettings().GetContainerX().Add(piece));
        return *piece;
    }
    static CWoxOpContainer& Ops(McPlank& p) { return p.GetOpContainer(); }
    // A machining of the operation.
    static void AddMc(McPlank& p, int32_t code, int32_t opId, std::initializer_list<double> values = {})
    {
        McOwned mc = MakeMc(code, values);
        mc->par[15] = opId;
        p.GetMcList().Add(std::move(mc), 2);
    }
    static std::vector<int32_t> McCodes(McPlank& p)
    {
        std::vector<int32_t> codes;
        CWoxMcList& list = p.GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            codes.push_back(list.At(i).GetCode());
        return codes;
    }
    static std::vector<int32_t> Ids(McPlank& p)
    {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < Ops(p).Count(); ++i)
            ids.push_back(Ops(p).At(i)->id);
        return ids;
    }
    // A cut between two pieces: the main operation on a at its end, the linked one on b at
    // its begin; both ids new in their containers.
    static std::pair<int32_t, int32_t> Cut(McPlank& a, McPlank& b)
    {
        const int32_t ia = Ops(a).NewId(), ib = Ops(b).NewId();
        auto* main = new CWoxOpCut;
        main->id = ia;
        main->data = new WoxOpCutRecord(Zeroed<WoxOpCutRecord>());
        main->targets.push_back({b.Guid(), ib, 0});
        Ops(a).Append(main);
        auto* linked = new CWoxOpCut;
        linked->id = ib;
        linked->SetLinked(1, a.Guid(), ia);
        Ops(b).Append(linked);
        return {ia, ib};
    }
    static size_t LogLinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::unique_ptr<CWoxOpEnv> env_;
};

TEST_F(OpContainerTest, IdsAreNeverReusedAndGivenBackOnlyWhileLast)
{
    McPlank& a = Piece();
    CWoxOpContainer& ops = Ops(a);
    EXPECT_EQ(ops.NewId(), 1);
    EXPECT_EQ(ops.NewId(), 2);
    ops.GiveBackId(1);
    EXPECT_EQ(ops.NextId(), 2) << "a later id was handed out";
    ops.GiveBackId(2);
    EXPECT_EQ(ops.NewId(), 2);
    auto* op = new CWoxOpGro;
    op->id = 2;
    ops.Append(op);
    ops.RemoveAt(0);
    EXPECT_EQ(ops.NewId(), 3) << "a removed operation's id stays used";
    size_t index = 7;
    EXPECT_EQ(ops.FindById(2, &index), nullptr);
    EXPECT_EQ(index, 0u) << "the count";
    EXPECT_EQ(ops.RemoveById(2, 3), 0);
}

// One cut between a and b, each with a machining of its operation; a also one by hand.
struct RemoveCase {
    const char* name;
    int32_t flags;
    bool ownerMc;     // a keeps the machining of its operation
    bool partnerMc;   // b keeps the machining of its operation
    bool aOpGone, bOpGone;
    std::vector<int32_t> aCodes, bCodes;
};

TEST_F(OpContainerTest, RemoveOpByTheFlagSetsInUse)
{
    const RemoveCase cases[] = {
        {"3: partners, machinings by id", 3, true, true, true, true, {302}, {}},
        {"5: partners, the operation removes its machinings", 5, true, true, true, true, {302}, {}},
        {"9: partners, machinings kept", 9, true, true, true, true, {302, 213}, {113}},
        {"37: as 5", 37, true, true, true, true, {302}, {}},
        {"53: a machining still refers to it", 53, true, true, false, false, {302, 213}, {113}},
        {"53: nothing refers to either", 53, false, false, true, true, {302}, {}},
        {"0x11: the partner's piece still has its machining", 0x11, false, true, false, false, {302}, {113}},
        {"1: only the partners, every machining stays", 1, true, true, true, true, {302, 213}, {113}},
    };
    for (const RemoveCase& c : cases) {
        McPlank& a = Piece();
        McPlank& b = Piece();
        const auto [ia, ib] = Cut(a, b);
        AddMc(a, 302, 0, {1, 0.05, 0.01, 0, 1});
        if (c.ownerMc)
            AddMc(a, 213, ia, {90, 90});
        if (c.partnerMc)
            AddMc(b, 113, ib, {90, 90});
        EXPECT_EQ(Ops(a).RemoveOp(0, c.flags), c.aOpGone ? 0u : 1u) << c.name << ": the count left";
        EXPECT_EQ(Ops(a).Count(), c.aOpGone ? 0u : 1u) << c.name;
        EXPECT_EQ(Ops(b).Count(), c.bOpGone ? 0u : 1u) << c.name;
        EXPECT_EQ(McCodes(a), c.aCodes) << c.name;
        EXPECT_EQ(McCodes(b), c.bCodes) << c.name;
    }
}

TEST_F(OpContainerTest, PartnerRules)
{
    // A partner with another target only lets go of this piece.
    McPlank& a = Piece();
    McPlank& b = Piece();
    McPlank& c = Piece();
    auto* groove = new CWoxOpGro;
    groove->id = Ops(a).NewId();
    groove->SetData(Zeroed<WoxGroToolValues>());
    groove->AddLink(b.Guid(), 1);
    Ops(a).Append(groove);
    auto* shared = new CWoxOpGro;
    shared->id = Ops(b).NewId();
    shared->AddLink(c.Guid(), 5);
    shared->AddLink(a.Guid(), 1);
    Ops(b).Append(shared);
    Ops(a).RemoveOp(0, 3);
    ASSERT_EQ(Ops(b).Count(), 1u);
    ASSERT_EQ(Ops(b).At(0)->targets.size(), 1u);
    EXPECT_EQ(Ops(b).At(0)->targets[0].guid, c.Guid());

    // An operation being applied stays, and so do its partners.
    McPlank& d = Piece();
    McPlank& e = Piece();
    Cut(d, e);
    Ops(d).At(0)->applyDepth = 1;
    EXPECT_EQ(Ops(d).RemoveOp(0, 3), 1u);
    EXPECT_EQ(Ops(d).Count(), 1u);
    EXPECT_EQ(Ops(e).Count(), 1u);
    Ops(d).At(0)->applyDepth = 0;
    Ops(e).At(0)->applyDepth = 1;
    Ops(d).RemoveOp(0, 3);
    EXPECT_EQ(Ops(d).Count(), 0u);
    EXPECT_EQ(Ops(e).Count(), 1u) << "the partner being applied stays";
    Cut(d, e);
    EXPECT_EQ(Ops(d).RemoveOp(5, 3), 1u) << "past the end: nothing, the count";
    EXPECT_EQ(Ops(e).Count(), 2u);

    // 0x11 stops at the first partner still referred to; a partner detached before stays so.
    McPlank& f = Piece();
    McPlank& g = Piece();
    McPlank& h = Piece();
    auto* main = new CWoxOpGro;
    main->id = Ops(f).NewId();
    main->SetData(Zeroed<WoxGroToolValues>());
    for (McPlank* p : {&g, &h}) {
        auto* link = new CWoxOpGro;
        link->id = Ops(*p).NewId();
        link->AddLink(f.Guid(), main->id);
        Ops(*p).Append(link);
        main->AddLink(p->Guid(), link->id);
    }
    Ops(f).Append(main);
    AddMc(h, 301, 1);
    Ops(f).RemoveOp(0, 0x11);
    EXPECT_EQ(Ops(f).Count(), 1u) << "stopped before the removal";
    EXPECT_EQ(Ops(g).Count(), 0u) << "what was detached stays detached";
    EXPECT_EQ(Ops(h).Count(), 1u);
}

TEST_F(OpContainerTest, MachiningRemovalsTakeTheirOperations)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    const auto [ia, ib] = Cut(a, b);
    AddMc(a, 213, ia, {90, 90});
    AddMc(a, 302, ia, {2.9, 0.05, 0.01, 0, 1});
    AddMc(a, 302, ia, {2.8, 0.05, 0.01, 0, 1});
    // The tenon lies at the begin with its machining and a drill of its own.
    auto* tenon = new CWoxOpTenon;
    tenon->id = Ops(a).NewId();
    CWoxJointSettings s;
    s.kind = 3;
    tenon->SetData(1, s);
    Ops(a).Append(tenon);
    AddMc(a, 112, tenon->id, {1, 0, 0, 0, 0, 0, 3});
    AddMc(a, 302, tenon->id, {0.1, 0.05, 0.01, 0, 1});
    (void)ib;

    CWoxMcList& list = a.GetMcList();
    auto indexOf = [&](int32_t code) {
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).GetCode() == code)
                return i;
        return list.Size();
    };
    list.RemoveAt(indexOf(213), true);
    EXPECT_EQ(Ids(a), std::vector<int32_t>{tenon->id}) << "the cut went with its joint end, its drills remaining";
    EXPECT_EQ(Ops(b).Count(), 0u) << "with its partner";
    EXPECT_EQ(McCodes(a), (std::vector<int32_t>{112, 302})) << "and its drills";
    list.RemoveAt(indexOf(112), true);
    EXPECT_EQ(Ops(a).Count(), 1u) << "a tenon stays while a machining of it is left";
    list.RemoveAt(indexOf(302), true);
    EXPECT_EQ(Ops(a).Count(), 0u) << "and goes with its last";
}

// A tenon gives the length it took back, unless told not to; a linked tenon or lap whose
// joint no longer follows changes leaves the partner's machinings in place.
struct TenonRemoval {
    const char* name;
    int32_t kind;
    int32_t flags;
    uint8_t side;  // 1 at the begin, 0 at the end
    double begX;   // the plank's begin afterwards (0 before)
    double endX;   // its length parameter afterwards (3 before; the tenon 0.05 long)
};

TEST_F(OpContainerTest, TenonsGiveTheirLengthBack)
{
    const TenonRemoval cases[] = {
        {"a tenon", 1, 5, 0, 0.0, 2.95},
        {"a tenon at the begin", 1, 5, 1, 0.05, 2.95},
        {"a dovetail", 2, 5, 0, 0.0, 2.95},
        {"a hidden shoe took no length", 3, 5, 0, 0.0, 3.0},
        {"0x20 keeps the length", 1, 37, 1, 0.0, 3.0},
        {"machinings kept, length kept", 1, 9, 0, 0.0, 3.0},
    };
    for (const TenonRemoval& c : cases) {
        McPlank& a = Piece();
        auto* tenon = new CWoxOpTenon;
        tenon->id = Ops(a).NewId();
        CWoxJointSettings s;
        s.kind = c.kind;
        s.len = 0.05;
        tenon->SetData(c.side, s);
        Ops(a).Append(tenon);
        AddMc(a, 302, tenon->id, {2.9, 0.05, 0.01, 0, 1});
        Ops(a).RemoveOp(0, c.flags);
        double endX = 0.0;
        a.GetParams().GetNum("iEndX", endX);
        EXPECT_NEAR(endX, c.endX, 1e-12) << c.name;
        EXPECT_NEAR(a.Elem().object.pos.x, c.begX, 1e-12) << c.name;
        EXPECT_EQ(McCodes(a).size(), (c.flags & 8) != 0 ? 1u : 0u) << c.name;
    }

    // With 3 the partners' machinings go by id whatever the joint; with 5 each linked
    // operation decides.
    for (const auto& [flags, follow] : {std::pair<int32_t, bool>{5, false}, {5, true}, {3, false}}) {
        McPlank& a = Piece();
        McPlank& b = Piece();
        auto* main = new CWoxOpLap;
        main->id = Ops(a).NewId();
        WoxLapSettings lapSettings = Zeroed<WoxLapSettings>();
        lapSettings.follow = follow ? 1 : 0;
        main->SetData(0, lapSettings);
        Ops(a).Append(main);
        auto* linked = new CWoxOpLap;
        linked->id = Ops(b).NewId();
        linked->SetLinked(0, a.Guid(), main->id);
        Ops(b).Append(linked);
        auto* mainTenon = new CWoxOpTenon;
        mainTenon->id = Ops(a).NewId();
        CWoxJointSettings s;
        s.kind = 3;
        s.follow = follow ? 1 : 0;
        mainTenon->SetData(0, s);
        Ops(a).Append(mainTenon);
        auto* linkedTenon = new CWoxOpTenon;
        linkedTenon->id = Ops(b).NewId();
        linkedTenon->MakeLinked(a.Guid(), mainTenon->id);
        Ops(b).Append(linkedTenon);
        main->AddTarget(b.Guid(), linked->id);
        mainTenon->AddTarget(b.Guid(), linkedTenon->id);
        AddMc(b, 302, linked->id, {1, 0.05, 0.01, 0, 1});
        AddMc(b, 302, linkedTenon->id, {2, 0.05, 0.01, 0, 1});
        // The main operations go; their partners remove their machinings while the main
        // records are still there to be asked.
        Ops(a).RemoveOp(1, flags);
        Ops(a).RemoveOp(0, flags);
        EXPECT_EQ(Ops(a).Count(), 0u);
        EXPECT_EQ(Ops(b).Count(), 0u);
        EXPECT_EQ(McCodes(b).size(), follow || flags == 3 ? 0u : 2u) << "flags " << flags << " follow " << follow;
    }
}

TEST_F(OpContainerTest, EndingsRemovedTakeTheOperationsOfThatEnd)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    McPlank& c = Piece();
    Cut(a, b);                         // at a's end
    Cut(c, a);                         // linked on a, at its begin
    auto* side = new CWoxOpSideCut;    // neither end
    side->id = Ops(a).NewId();
    side->SetData(Zeroed<WoxSideCutRecord>(), nullptr, 0);
    Ops(a).Append(side);
    a.GetMcList().RemoveEndMachinings(true);
    EXPECT_EQ(Ids(a), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Ops(c).Count(), 0u) << "the partner of the begin's cut";
    EXPECT_EQ(Ops(b).Count(), 1u);
    // Only unreferenced: the end's cut keeps a machining.
    AddMc(a, 213, 1, {90, 90});
    Ops(a).OnEndingsRemoved(false, true);
    EXPECT_EQ(Ids(a), (std::vector<int32_t>{1, 3}));
    Ops(a).OnEndingsRemoved(false, false);
    EXPECT_EQ(Ids(a), std::vector<int32_t>{3});
    EXPECT_EQ(Ops(b).Count(), 0u);
}

TEST_F(OpContainerTest, MirroringKeepsWhatHasAMirrorImage)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    Cut(a, b);
    AddMc(a, 213, 1, {90, 90});
    auto* lap = new CWoxOpLap;
    lap->id = Ops(a).NewId();
    WoxLapSettings s = Zeroed<WoxLapSettings>();
    s.cutside = 2;
    s.d = 0.01;
    s.e = 0.03;
    lap->SetData(1, s);
    Ops(a).Append(lap);
    const CWoxPlankBody body(&a);
    a.GetMcList().MirrorLength(body);
    ASSERT_EQ(Ops(a).Count(), 2u);
    EXPECT_EQ(static_cast<CWoxOpCut*>(Ops(a).At(0))->data->side, 1) << "the cut now lies at the begin";
    EXPECT_EQ(lap->data->direction, -1);
    a.GetMcList().MirrorAcross(body);
    EXPECT_EQ(Ids(a), std::vector<int32_t>{2}) << "the cut went";
    EXPECT_EQ(Ops(b).Count(), 0u) << "with its partner";
    EXPECT_EQ(McCodes(a), std::vector<int32_t>{113}) << "its machining stays (mirrored end for end)";
    EXPECT_EQ(LogLinesWith("CWoxOpCut: Unmirror not supported - operations removed"), 1u);
    EXPECT_EQ(lap->data->lap.cutside, 4);
    EXPECT_EQ(lap->data->lap.d, 0.03);
    EXPECT_EQ(lap->data->lap.e, 0.01);
}

TEST_F(OpContainerTest, CopiesPointTheirPartnersRight)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    Cut(a, b);
    Ops(a).At(0)->reserved1 = 17;
    Ops(a).NewId();  // nextId 2

    // A copy not yet in the host gets nothing.
    McPlank unsaved(Plank(3.0));
    unsaved.Elem().header.guid = APINULLGuid;
    unsaved.GetOpContainer().CopyFrom(Ops(a));
    EXPECT_EQ(unsaved.GetOpContainer().Count(), 0u);

    // Copy mode: the partner gets a partner operation of its own for the copy.
    McPlank& c = Piece();
    Ops(c).CopyFrom(Ops(a));
    ASSERT_EQ(Ops(c).Count(), 1u);
    EXPECT_EQ(Ops(c).NextId(), 2);
    const CWoxOpBase& copy = *Ops(c).At(0);
    EXPECT_EQ(copy.id, 1);
    EXPECT_EQ(copy.reserved1, 17);
    ASSERT_EQ(copy.targets.size(), 1u);
    EXPECT_EQ(copy.targets[0].guid, b.Guid());
    EXPECT_EQ(copy.targets[0].partnerId, 2);
    EXPECT_EQ(copy.targets[0].relinked, 1);
    ASSERT_EQ(Ops(b).Count(), 2u);
    const CWoxOpBase& twin = *Ops(b).At(1);
    EXPECT_EQ(twin.id, 2);
    ASSERT_EQ(twin.targets.size(), 1u);
    EXPECT_EQ(twin.targets[0].guid, c.Guid());
    EXPECT_EQ(twin.targets[0].partnerId, 1);
    EXPECT_EQ(twin.targets[0].relinked, 1);
    EXPECT_EQ(Ops(b).At(0)->targets[0].guid, a.Guid()) << "the source's partner stays";

    // Move mode: the copy gets a new id and the partner points at it.
    McPlank& d = Piece();
    Ops(d).NewId();
    Ops(d).NewId();
    const int32_t moved = Ops(d).CopyOpAt(Ops(a), 0, true);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(Ops(b).Count(), 2u) << "no new partner";
    EXPECT_EQ(Ops(b).At(0)->targets[0].guid, d.Guid());
    EXPECT_EQ(Ops(b).At(0)->targets[0].partnerId, 3);
    // Without renumbering: a copy, the id kept.
    McPlank& e = Piece();
    EXPECT_EQ(Ops(e).CopyOpAt(Ops(c), 0, false), 1);
    EXPECT_EQ(Ops(b).Count(), 3u);
    EXPECT_THROW(Ops(e).CopyOpAt(Ops(c), 1, false), std::out_of_range);

    // A damaged block whose two cuts name their own piece as each other's partner: the
    // source gains a partner copy for each while it is copied, and only what it held at
    // the start is copied.
    const API_Guid sg = Plank(3.0);
    const std::string side8(8, '\0');
    StoreOpBlock(sg, OpBlockBytes()
                         .Header(2, 2)
                         .Head(1, 1, 1, 8).Raw(side8).Target(sg, 2)
                         .Head(1, 2, 1, 8).Raw(side8).Target(sg, 1)
                         .Str());
    auto* self = new McPlank(sg);
    ASSERT_TRUE(WoxSettings().GetContainerX().Add(self));
    ASSERT_EQ(Ops(*self).Count(), 2u);
    McPlank& selfCopy = Piece();
    Ops(selfCopy).CopyFrom(Ops(*self));
    EXPECT_EQ(Ids(selfCopy), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Ids(*self), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Ops(selfCopy).At(0)->targets[0].partnerId, 3);
    EXPECT_EQ(Ops(selfCopy).At(1)->targets[0].partnerId, 4);
    EXPECT_EQ(Ops(*self).At(3)->targets[0].guid, selfCopy.Guid());
    EXPECT_EQ(Ops(*self).At(3)->targets[0].partnerId, 2);

    // A target whose operation is gone is dropped from the copy.
    Ops(b).Clear();
    McPlank& f = Piece();
    Ops(f).CopyFrom(Ops(a));
    ASSERT_EQ(Ops(f).Count(), 1u);
    EXPECT_TRUE(Ops(f).At(0)->targets.empty());
}

TEST_F(OpContainerTest, DataThroughThePartner)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    auto* main = new CWoxOpTenon;
    main->id = Ops(a).NewId();
    CWoxJointSettings s;
    s.kind = 2;
    s.follow = 1;
    main->SetData(0, s);
    Ops(a).Append(main);
    auto* linked = new CWoxOpTenon;
    linked->id = Ops(b).NewId();
    linked->MakeLinked(a.Guid(), main->id);
    Ops(b).Append(linked);
    main->AddTarget(b.Guid(), linked->id);

    WoxOpTenonRecord got = Zeroed<WoxOpTenonRecord>();
    EXPECT_EQ(linked->GetData(got), main);
    EXPECT_EQ(got.settings.kind, 2);
    EXPECT_TRUE(linked->TestFollow());
    EXPECT_TRUE(linked->IsSame(*main));
    linked->ClearFollow();
    EXPECT_TRUE(main->TestFollow()) << "a tenon clears only its own record";
    WoxOpListInfo entry;
    linked->GetListInfo(&b, entry);
    EXPECT_STREQ(entry.name, "Dovetail");
    EXPECT_EQ(entry.tenon, 1);
    EXPECT_EQ(entry.partnerId, main->id);
    EXPECT_EQ(entry.partnerGuid, a.Guid());

    // Another class under the partner's id gives nothing.
    auto* lap = new CWoxOpLap;
    lap->id = Ops(b).NewId();
    lap->SetLinked(1, a.Guid(), main->id);
    Ops(b).Append(lap);
    WoxOpLapRecord lapRecord;
    EXPECT_EQ(lap->GetData(lapRecord), nullptr);

    // The partner gone.
    Ops(a).RemoveAt(0);
    EXPECT_EQ(linked->GetData(got), nullptr);
    EXPECT_FALSE(linked->TestFollow());
    EXPECT_FALSE(linked->IsSame(*linked));
    linked->GetListInfo(&b, entry);
    EXPECT_STREQ(entry.name, "") << "no kind to name";
    EXPECT_EQ(entry.partnerId, 1);
    // A piece that cannot be had.
    linked->targets[0].guid = APINULLGuid;
    EXPECT_EQ(linked->GetData(got), nullptr);
}

// The palette's entries in the user's language; the languages without translations of these
// entries show the English texts.
TEST_F(OpContainerTest, ListEntriesInTwoLanguages)
{
    for (int32_t base : {31200, 32300}) {
        WoxEnvOwn().ConfigRecord().resBase = base;
        McPlank& a = Piece(4.0);
        McPlank& b = Piece();
        Cut(a, b);
        auto* lap = new CWoxOpLap;
        lap->id = Ops(a).NewId();
        lap->SetData(0, Zeroed<WoxLapSettings>());
        lap->data->listPos = 1.25;
        Ops(a).Append(lap);
        auto* side = new CWoxOpSideCut;
        side->id = Ops(a).NewId();
        side->SetData(Zeroed<WoxSideCutRecord>(), &b.Guid(), 0);
        Ops(a).Append(side);
        AddMc(a, 305, side->id, {2, 1.0, 0.5});
        // Its linked operation on b lists the saw line of the main piece.
        auto* linkedSide = new CWoxOpSideCut;
        linkedSide->id = Ops(b).NewId();
        linkedSide->MakeLinked(a.Guid(), side->id);
        Ops(b).Append(linkedSide);
        auto* groove = new CWoxOpGro;
        groove->id = Ops(a).NewId();
        groove->SetData(Zeroed<WoxGroToolValues>());
        groove->AddLink(b.Guid(), 3);
        groove->AddLink(b.Guid(), 4);
        Ops(a).Append(groove);

        WoxOpListInfo e;
        Ops(a).At(0)->GetListInfo(&a, e);
        EXPECT_STREQ(e.name, "Joint");
        EXPECT_EQ(e.pos, 1000.0);
        EXPECT_EQ(e.filled, 1);
        EXPECT_EQ(e.tenon, 0);
        Ops(b).At(0)->GetListInfo(&b, e);
        EXPECT_EQ(e.pos, -1000.0);
        EXPECT_EQ(e.partnerGuid, a.Guid());
        EXPECT_EQ(e.partnerId, 1);
        lap->GetListInfo(&a, e);
        EXPECT_STREQ(e.name, "Lap joint");
        EXPECT_EQ(e.pos, 1.25);
        side->GetListInfo(&a, e);
        EXPECT_STREQ(e.name, "Cut side");
        EXPECT_EQ(e.pos, 1.25);
        EXPECT_EQ(e.side, 2);
        EXPECT_EQ(e.partnerId, 0) << "a main operation names no partner";
        linkedSide->GetListInfo(&b, e);
        EXPECT_STREQ(e.name, "Cut side");
        EXPECT_EQ(e.pos, 1.25);
        EXPECT_EQ(e.side, 2);
        EXPECT_EQ(e.partnerId, side->id);
        EXPECT_EQ(e.partnerGuid, a.Guid());
        a.GetMcList().At(a.GetMcList().Size() - 1).par[3] = 0.0;
        side->GetListInfo(&a, e);
        EXPECT_EQ(e.pos, 2.0) << "a saw line to the end: the middle of the piece";
        linkedSide->GetListInfo(&b, e);
        EXPECT_EQ(e.pos, 2.0) << "the middle of the main piece (4 long), not of b (3 long)";
        groove->GetListInfo(&a, e);
        EXPECT_STREQ(e.name, "Groove (2 links)");
        EXPECT_EQ(e.pos, 1001.0);
        AddMc(a, 301, groove->id, {0.5, 0.05, 1.5, 0.05, 0.02, 0.02, 90, 3});
        groove->GetListInfo(&a, e);
        EXPECT_STREQ(e.name, "Groove");
        EXPECT_EQ(e.side, 3);
    }
}

TEST_F(OpContainerTest, FreezeStopsTheOperationFollowing)
{
    McPlank& a = Piece();
    McPlank& b = Piece();
    auto* main = new CWoxOpGro;
    main->id = Ops(a).NewId();
    WoxGroToolValues v = Zeroed<WoxGroToolValues>();
    v.follow = 1;
    main->SetData(v);
    Ops(a).Append(main);
    auto* linked = new CWoxOpGro;
    linked->id = Ops(b).NewId();
    linked->AddLink(a.Guid(), main->id);
    Ops(b).Append(linked);
    EXPECT_TRUE(linked->TestFollow());
    McOwned mc = MakeMc(301, {});
    Ops(b).FreezeOpOf(*mc);
    EXPECT_TRUE(main->TestFollow()) << "a machining made by hand belongs to none";
    mc->par[15] = linked->id;
    Ops(b).FreezeOpOf(*mc);
    EXPECT_FALSE(main->TestFollow()) << "a groove clears its main record through the link";
}

}  // namespace
}  // namespace woxtest
