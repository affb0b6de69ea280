// The change tracker against the simulated host: what it records of host events and of the
// add-on's own saves, how its failures are logged without reaching the host, the copy map
// it fills, and planks following the edits a user makes on them in the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "pieces/ChangeHandler.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/handlers/UpdatePlank.h"
#include "shell/host/ElemList.h"
#include "scripting/CopiedElemMap.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/ParamHandler.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::HostEdits;
using woxtest::InUndoStep;
using woxtest::kPi;
using woxtest::Params;
using woxtest::Placement;

class ChangeHandlerTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
        WoxSettings().UpdateLibraryKinds();
    }
    void TearDown() override
    {
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        WoxSettings().SetWorkPlane(nullptr);
        HostFixture::TearDown();
    }

    // A plank the user placed: observed, as the add-on's start-up work leaves its planks.
    API_Guid Plank(const Placement& at, const Params& params, const std::vector<std::string>& without = {})
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, at, params, 1, without).guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    }

    static API_Element Fetch(const API_Guid& g) { return woxtest::PieceFixture::Fetch(g); }
    static ElementRec& Model(const API_Guid& g) { return *Application::Get().FindAnyElement(g); }
    static double Param(const API_Guid& g, const char* name, size_t at = 0)
    {
        for (const auto& p : Model(g).params)
            if (p.name == name)
                return p.numbers.at(at);
        return -12345;
    }
    // The user changes parameters in the object's settings (one step, event 3).
    static void UserSets(const API_Guid& g, const std::vector<std::pair<const char*, double>>& values,
                         const std::function<void(ElementRec&)>& also = nullptr)
    {
        ElementRec& e = Model(g);
        const ElementRec before = e;
        for (const auto& [name, value] : values)
            for (auto& p : e.params)
                if (p.name == name)
                    p.numbers[0] = value;
        if (also)
            also(e);
        hostapp::SyncRecordFromGeometry(e);
        Application::Get().TouchElement(e);
        HostEdits::Get().Changed(before);
    }
    static size_t LinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // A projection of the master made by the add-on (free view along x, y up), linked both
    // ways, at the drawing position.
    static API_Guid Project(const API_Guid& masterGuid, double x, double y)
    {
        API_Guid made = APINULLGuid;
        CWoxOpEnv env;
        auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(masterGuid, true));
        auto* projection = dynamic_cast<CWoxPlankHandlerPlank*>(master->Duplicate(nullptr, 0));
        EXPECT_TRUE(env.Container().Add(projection));
        WoxProjRecord view;
        view.type = 10;
        view.a = {1, 0, 0};
        view.b = {0, 0, 1};
        view.c = {0, 1, 0};
        projection->ProjInit(view, master, 0);
        projection->Elem().object.pos = {x, y};
        projection->MoveBy(0, 0, 0);
        InUndoStep([&] {
            projection->SaveElem(true, false);
            projection->GetElemRefs().Add(kRefMaster, masterGuid, 1);
            master->GetElemRefs().Add(kRefProjection, projection->Guid(), 1);
            made = projection->Guid();
            EXPECT_TRUE(env.Close());
        });
        HostEdits::Get().AttachObserver(made);
        return made;
    }

    int32_t part_ = 0;
};

// What host events record: never undo and redo, nothing with update automation off or while
// paused; a wall only with a cover reference (5101); the add-on's planks.
TEST_F(ChangeHandlerTest, WhatHostEventsRecord)
{
    const API_Guid plank = Plank({}, {});
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const API_Guid covered = Application::Get().AddElement(API_WallID);
    CWoxElemRefList refs;
    refs.Load(covered, false);
    refs.Refs().Add(kRefCoverPiece, plank);
    InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    struct Row {
        const char* name;
        API_Guid guid;
        int32_t code;
        std::function<void()> setUp;
        size_t recorded;
    } rows[] = {
        {"a plank changed", plank, 4, nullptr, 1},
        {"undone", plank, 12, nullptr, 0},
        {"redone", plank, 15, nullptr, 0},
        {"update automation off", plank, 4, [] { WoxSettings().Prefs().autoUpdateOff = 1; }, 0},
        {"paused", plank, 4, [] { WoxSettings().ChangeHandler().Pause() = 1; }, 0},
        {"a wall without covers", wall, 4, nullptr, 0},
        {"a wall with covers", covered, 4, nullptr, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
        tracker.Clear();
        tracker.Pause() = 0;
        WoxSettings().Prefs().autoUpdateOff = 0;
        if (r.setUp)
            r.setUp();
        const API_Element elem = Fetch(r.guid);
        vx::AcadEventInfo info;
        info.code = r.code;
        info.parent = &elem;
        WoxSettings().OnElemChanged(elem, info);
        EXPECT_EQ(tracker.Count(), r.recorded);
        if (r.recorded == 1) {
            EXPECT_EQ(tracker.FindElem(elem)->flags, uint32_t(kTrackHost | kTrackChanged));
        }
    }
    WoxSettings().ChangeHandler().Pause() = 0;
    WoxSettings().ChangeHandler().Clear();
}

// The recorded elements are walked in the order element type, library index, GUID, however
// many there are and in whatever order they were recorded; each once, found again by its key.
TEST_F(ChangeHandlerTest, RecordedElementsAreWalkedByTypeLibraryIndexAndGuid)
{
    std::vector<API_Element> elems;
    for (int i = 0; i < 12; ++i) {
        elems.push_back(Fetch(Plank({double(i), 0}, {})));
        elems.push_back(Fetch(Application::Get().AddElement(API_WallID)));
        elems.push_back(Fetch(Application::Get().AddElement(API_SlabID)));
    }
    // Another library index among the objects: the same part under another index.
    for (int i = 0; i < 4; ++i) {
        API_Element other = Fetch(Plank({double(i), 5}, {}));
        other.object.libInd += 1;
        elems.push_back(other);
    }
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    tracker.Clear();
    vx::AcadEventInfo info;
    info.code = 4;
    for (auto it = elems.rbegin(); it != elems.rend(); ++it) {
        WoxTrackEvent event(info);
        tracker.AddElem(*it, event, kTrackHost | kTrackChanged);
    }
    const std::vector<CWoxChangeHandler::Key> keys = tracker.SortedKeys();
    ASSERT_EQ(keys.size(), elems.size());
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        const bool inOrder = a.type != b.type     ? a.type < b.type
                             : a.libInd != b.libInd ? a.libInd < b.libInd
                                                    : a.guid < b.guid;
        EXPECT_TRUE(inOrder) << "key " << i;
    }
    for (const API_Element& e : elems)
        EXPECT_NE(tracker.FindElem(e), nullptr);
    tracker.Clear();
}

// Within a batch an element keeps the first snapshot offered, whatever source comes later;
// its flags accumulate.
TEST_F(ChangeHandlerTest, FirstSnapshotIsKept)
{
    const API_Guid g = Plank({1, 2}, {{"iEndX", {2}}});
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    API_Element first = Fetch(g), second = first;
    second.object.pos.x = 7;
    vx::AcadEventInfo info;
    info.code = 4;
    info.parent = &first;
    WoxSettings().OnElemChanged(Fetch(g), info);
    info.parent = &second;
    WoxSettings().OnElemChanged(Fetch(g), info);
    {
        CWoxOpEnv env(false);
        env.Container().FindOrCreatePlank(g, true)->MoveBy(1, 0, 0);
        tracker.AddOwnChange(env.Container().Find(g));
        const WoxTrackedElem* entry = tracker.FindElem(Fetch(g));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->elem.object.pos.x, 1);
        EXPECT_TRUE(entry->HasParams()) << "the element's parameters as they were";
        EXPECT_EQ(entry->flags, uint32_t(kTrackHost | kTrackChanged | kTrackOwn));
        tracker.Pause() = 1;  // the environment's commit is not the subject
        EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
    }
    tracker.Clear();
}

// The earlier state of an element the add-on is about to write: its wrapper's parameters
// as opened while the element is unchanged since, the host's otherwise; taken over when the
// wrapper goes first.
TEST_F(ChangeHandlerTest, OwnChangesKeepTheParametersBeforeTheWrite)
{
    struct Row {
        const char* name;
        bool hostEditAfterOpen;  // the element changes in the host after the wrapper opened it
        bool wrapperGoesFirst;   // the wrapper is gone before the earlier state is read
        double before;           // iEndX of the earlier state
    } rows[] = {
        {"unchanged since opened", false, false, 2},
        {"changed in the host after opening", true, false, 5},
        {"the wrapper gone first", false, true, 2},
    };
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const API_Guid g = Plank({1, 2}, {{"iEndX", {2}}});
        auto plank = std::make_unique<CWoxPlankHandlerPlank>(Fetch(g), nullptr, false);
        if (row.hostEditAfterOpen) {
            vx::CParamHandler other;
            ASSERT_TRUE(other.OpenElemByGuid(API_ObjectID, g, true));
            ASSERT_TRUE(other.SetNum("iEndX", 5));
            EXPECT_TRUE(InUndoStep([&] { return other.Close(); }));
        }
        // The working copy changed, not yet written: the tracker hears of it before the write.
        ASSERT_TRUE(plank->GetParams().SetNum("iEndX", 3));
        tracker.AddOwnChange(plank.get());
        const WoxTrackedElem* entry = tracker.FindElem(Fetch(g));
        ASSERT_NE(entry, nullptr);
        if (row.wrapperGoesFirst)
            plank.reset();
        ASSERT_TRUE(entry->HasParams());
        EXPECT_DOUBLE_EQ(FindParamInList("iEndX", entry->Memo().params)->value.real, row.before);
        tracker.Clear();
    }
}

// The plank updater with failures on call: applying to one element, or comparing with one
// master, throws.
class FailingUpdater : public CWoxUpdatePlank {
public:
    using CWoxUpdatePlank::CWoxUpdatePlank;
    API_Guid failApplyTo = APINULLGuid;
    API_Guid failCompareWith = APINULLGuid;
    int32_t Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current) override
    {
        if (current.Guid() == failCompareWith)
            throw std::runtime_error("cannot compare");
        return CWoxUpdatePlank::Differs(snapshot, current);
    }
    void ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed, IWoxPlankHandler* p,
                        IWoxPlankHandler* q) override
    {
        if (related->Guid() == failApplyTo)
            throw std::runtime_error("cannot apply");
        CWoxUpdatePlank::ApplyToRelated(related, kind, changed, p, q);
    }
};

// Failures: a dependent that cannot be updated and a reference that cannot be collected are
// logged, and the rest still applies; a stage that fails is logged with its name, the
// snapshots go and nothing reaches the host.
TEST_F(ChangeHandlerTest, FailuresAreLoggedAndTheRestApplies)
{
    // The failures are made to come first in the walks, which go by GUID (the updater's
    // records and a piece's references alike), so what follows a failure is seen to apply.
    API_Guid first = Plank({0, 0}, {{"iEndX", {2}}}), second = Plank({0, 5}, {{"iEndX", {2}}});
    if (second < first)
        std::swap(first, second);
    const API_Guid firstView = Project(first, 10, 0), secondView = Project(second, 10, 5);
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    {
        CWoxOpEnv env(false);
        for (const API_Guid& g : {first, second}) {
            IWoxPlankHandler* master = env.Container().FindOrCreatePlank(g, true);
            tracker.AddOwnChange(master);
            dynamic_cast<CWoxPlankHandlerPlank*>(master)->SetWidth(0.3);
        }
        FailingUpdater planks(nullptr);
        planks.failApplyTo = firstView;
        vx::CElemListHolderNoDup deleted;
        for (const auto& [key, entry] : tracker.Entries())
            planks.Collect(Fetch(key.guid), entry.get(), WoxUpdateVia(), deleted, nullptr);
        ASSERT_EQ(planks.Records().size(), 2u);
        EXPECT_TRUE(planks.Records().begin()->first == first) << "the failing record is run first";
        planks.Run();
        tracker.Clear();
        tracker.Pause() = 1;
        EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
        tracker.Pause() = 0;
    }
    EXPECT_EQ(LinesWith("Applying changes to related plank(s) failed - update manually"), 1u);
    EXPECT_DOUBLE_EQ(Param(firstView, "iWidth"), 0.1);
    EXPECT_DOUBLE_EQ(Param(secondView, "iWidth"), 0.3) << "the other record still applies";

    // A projection that follows two masters, moved by the user: the master that cannot be
    // compared is logged with the projection's ID, the other still takes the move.
    {
        CWoxElemRefList refs;
        ASSERT_TRUE(refs.Load(secondView, false));
        refs.Refs().Add(kRefMaster, first, 1);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        ASSERT_EQ(refs.Refs().Refs().size(), 2u);
        EXPECT_TRUE(refs.Refs().Refs()[0].guid == first) << "the failing reference is walked first";
    }
    Model(secondView).idText = "P-7";
    const API_Element before = Fetch(secondView);
    Model(secondView).geometry.points[0][0] += 0.5;
    hostapp::SyncRecordFromGeometry(Model(secondView));
    vx::AcadEventInfo info;
    info.code = APINotifyElement_Edit;
    info.parent = &before;
    WoxSettings().OnElemChanged(Fetch(secondView), info);
    const double x = Fetch(second).object.pos.x;
    {
        CWoxOpEnv env(false);
        FailingUpdater planks(nullptr);
        planks.failCompareWith = first;
        vx::CElemListHolderNoDup deleted;
        planks.Collect(Fetch(secondView), tracker.Entries().begin()->second.get(), WoxUpdateVia(), deleted, nullptr);
        planks.Run();
        tracker.Clear();
        tracker.Pause() = 1;
        EXPECT_TRUE(InUndoStep([&] { return env.Close(); }));
        tracker.Pause() = 0;
    }
    EXPECT_EQ(LinesWith("Updating related element(s) failed (P-7) - update manually"), 1u);
    EXPECT_NEAR(Fetch(second).object.pos.x, x + 0.5, 1e-9) << "the next reference still applies";

    // A stage that fails is logged with its name; the snapshots go, the host hears nothing.
    // A board whose outline table gives no polygon cannot be opened.
    const API_Guid board = woxtest::PlacePlankObject(hostapp::Library::Get().IndexOfName("Woxbuilder Board"), {},
                                                     {{"iPolygon", {0, 0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}}})
                               .guid;
    HostEdits::Get().AttachObserver(board);
    const API_Guid sound = second;
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    CWoxElemRefList refs;
    refs.Load(wall, false);
    refs.Refs().Add(kRefCoverPiece, sound);
    InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    HostEdits::Get().AttachObserver(wall);
    struct Row {
        const char* name;
        API_Guid guid;
        const char* stage;
    } rows[] = {{"a board", board, "CWoxChangeHandler::Apply/internal"},
                {"a wall with covers", wall, "CWoxChangeHandler::Apply/WOX_CoverApplyChanges"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t before = LinesWith(r.stage);
        API_ActTranPars move{};
        move.typeID = int32_t(WoxFourCC("DRAG"));
        move.theDisp = {0.1, 0, 0};
        HostEdits::Get().Transform({r.guid}, move);
        EXPECT_EQ(LinesWith(r.stage), before + 1);
        EXPECT_EQ(WoxSettings().ChangeHandler().Count(), 0u);
    }
    // An element layer is brought up to date by the element code, which logs nothing.
    const API_Guid layer = woxtest::PlacePlankObject(hostapp::Library::Get().IndexOfName("WoxElement"), {}, {}).guid;
    HostEdits::Get().AttachObserver(layer);
    const size_t failures = LinesWith("CWoxChangeHandler::Apply");
    API_ActTranPars drag{};
    drag.typeID = int32_t(WoxFourCC("DRAG"));
    drag.theDisp = {0.1, 0, 0};
    HostEdits::Get().Transform({layer}, drag);
    EXPECT_EQ(LinesWith("CWoxChangeHandler::Apply"), failures);
    EXPECT_EQ(WoxSettings().ChangeHandler().Count(), 0u);
}

// A copy the user made, and pastes: the commit's copy map holds the changed real piece, the
// copy's source, and the source's copies. A paste is a copy of the source its data came from
// while their parameters are equal; a paste of an older state is no copy.
TEST_F(ChangeHandlerTest, CopyMapAfterACommit)
{
    enum Made { kCopy, kPaste, kOlderPaste };
    struct Row {
        const char* name;
        Made made;
    } rows[] = {{"a copy the host reports with its source", kCopy},
                {"a paste of the source as it is", kPaste},
                {"a paste of the source's older state", kOlderPaste}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid source = Plank({0, 0}, {{"iEndX", {2}}});
        Project(source, 10, 0);  // so the source carries add-on data, which a paste takes along
        const API_Element sourceRec = Fetch(source);
        const API_Guid copy = Application::Get().CopyElement(source);
        if (r.made == kOlderPaste)
            for (auto& p : Model(source).params)
                if (p.name == std::string("iWidth"))
                    p.numbers[0] = 0.12;
        vx::AcadEventInfo info;
        info.code = r.made == kCopy ? APINotifyElement_Copy : APINotifyElement_New;
        info.parent = r.made == kCopy ? &sourceRec : nullptr;
        WoxSettings().OnElemNew(Fetch(copy), info);
        CWoxCopiedElemMap copies;
        {
            CWoxOpEnv env(false);
            InUndoStep([&] { WoxSettings().ChangeHandler().Apply(&env, &copies); });
            InUndoStep([&] { env.Close(nullptr, false); });
        }
        EXPECT_TRUE(HostEdits::Get().IsObserved(copy)) << "a new element gets the add-on's observer";
        EXPECT_EQ(copies.masters.count(copy), 1u);
        if (r.made == kOlderPaste) {
            EXPECT_TRUE(copies.sourceOf.empty());
            EXPECT_TRUE(copies.copiesOf.empty());
            continue;
        }
        EXPECT_EQ(copies.masters, (std::set<API_Guid>{copy}));
        ASSERT_EQ(copies.sourceOf.size(), 1u);
        EXPECT_TRUE(copies.sourceOf.at(copy) == source);
        ASSERT_EQ(copies.copiesOf.size(), 1u);
        EXPECT_EQ(copies.copiesOf.at(source), (std::set<API_Guid>{copy}));
    }
}

// A plank the add-on makes (copied from no piece) and saves again in the same command, as
// "Create planks" makes its planks: the state after its making is no earlier state, so the
// tracker keeps none and the commit takes it for no copy of itself.
TEST_F(ChangeHandlerTest, APieceMadeAndSavedAgainIsNoCopyOfItself)
{
    const API_Guid model = Plank({0, 0}, {{"iEndX", {2}}});
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    CWoxCopiedElemMap copies;
    API_Guid made = APINULLGuid;
    {
        CWoxOpEnv env(false);
        IWoxPlankHandler* from = env.Container().FindOrCreatePlank(model, true);
        ASSERT_NE(from, nullptr);
        IWoxPlankHandler* piece = from->Duplicate(nullptr, 0)->ToPlank();
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(env.Container().Add(piece));
        piece->SourceGuid() = APINULLGuid;
        piece->MoveBy(3, 0, 0);
        InUndoStep([&] {
            ASSERT_EQ(piece->SaveElem(true, false), 2);
            made = piece->Guid();
            piece->MoveBy(0, 1, 0);
            ASSERT_EQ(piece->SaveElem(true, false), 1);
        });
        const WoxTrackedElem* entry = tracker.FindElem(Fetch(made));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags, uint32_t(kTrackOwn | kTrackCreated | kTrackChanged));
        EXPECT_FALSE(entry->HasSnapshot()) << "nothing before its making";
        InUndoStep([&] { tracker.Apply(&env, &copies); });
        InUndoStep([&] { env.Close(nullptr, false); });
    }
    EXPECT_EQ(copies.masters.count(made), 1u);
    EXPECT_TRUE(copies.sourceOf.empty()) << "no copy of itself";
    EXPECT_TRUE(copies.copiesOf.empty());
}

// The earlier state of a piece the command changed is opened only for the links that read
// it (copies, projections, a master): a piece that links to its element layers alone, as
// every framed plank and board does, opens none, and a piece with a projection hands its
// record the state before the change.
class CountingUpdater : public CWoxUpdatePlank {
public:
    using CWoxUpdatePlank::CWoxUpdatePlank;
    int opened = 0;
    WoxPieceRef MakeSnapshotHandler(WoxTrackedElem& entry) override
    {
        ++opened;
        return CWoxUpdatePlank::MakeSnapshotHandler(entry);
    }
};

TEST_F(ChangeHandlerTest, OnlyLinksThatReadTheEarlierStateOpenIt)
{
    struct Row {
        const char* name;
        std::vector<int32_t> kinds;
        int opened;
    } rows[] = {
        {"no links", {}, 0},
        {"element layers only", {kRefElemLayer, kRefElemLayer}, 0},
        {"a drawing and a cover group", {kRefDrawing, kRefCoverGroup}, 0},
        {"a projection", {kRefProjection}, 1},
        {"a copy besides its layer", {kRefElemLayer, kRefCopy}, 1},
        {"a master", {kRefMaster}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const API_Guid g = Plank({0, 0}, {{"iEndX", {2}}});
        CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
        CWoxOpEnv env(false);
        IWoxPlankHandler* piece = env.Container().FindOrCreatePlank(g, true);
        ASSERT_NE(piece, nullptr);
        API_Guid linked = g;
        for (int32_t kind : row.kinds) {
            linked.time_low += 1;  // a GUID of no element
            piece->GetElemRefs().Add(kind, linked, 1);
        }
        tracker.AddOwnChange(piece);
        ASSERT_TRUE(piece->GetParams().SetNum("iEndX", 3));
        const auto found = tracker.Entries().find(CWoxChangeHandler::KeyOf(Fetch(g)));
        ASSERT_NE(found, tracker.Entries().end());
        WoxTrackedElem* entry = found->second.get();
        ASSERT_TRUE(entry->HasSnapshot());
        CountingUpdater planks(nullptr);
        vx::CElemListHolderNoDup deleted;
        planks.Collect(Fetch(g), entry, WoxUpdateVia(), deleted, nullptr);
        EXPECT_EQ(planks.opened, row.opened);
        auto record = planks.Records().find(g);
        const bool copyOrProjection = std::count(row.kinds.begin(), row.kinds.end(), kRefProjection) +
                                          std::count(row.kinds.begin(), row.kinds.end(), kRefCopy) !=
                                      0;
        ASSERT_EQ(record != planks.Records().end(), copyOrProjection);
        if (copyOrProjection) {
            ASSERT_NE(record->second.snapshot, nullptr);
            double endX = 0.0;
            ASSERT_TRUE(record->second.snapshot->GetParams().GetNum("iEndX", endX));
            EXPECT_DOUBLE_EQ(endX, 2.0) << "the state before the change";
        }
        tracker.Clear();
    }
}

// A plank lengthened at its begin in the host keeps its machinings where they were on the
// material: they move along by the length change.
TEST_F(ChangeHandlerTest, BeginDragMovesTheMachinings)
{
    std::vector<double> drill(32, 0.0);
    const double row[] = {302, 0.5, 0.05, 0.02, 0.03, 1};
    std::copy(std::begin(row), std::end(row), drill.begin());
    const API_Guid g = Plank({1, 2}, {{"iEndX", {2}}, {"iMc", drill}});
    UserSets(g, {{"iBegX", -0.3}, {"iDragHs", 1}});
    EXPECT_NEAR(Param(g, "iMc", 1), 0.8, 1e-9);
    EXPECT_NEAR(Param(g, "iEndX") - Param(g, "iBegX"), 2.3, 1e-9);
    UserSets(g, {}, [](ElementRec& e) { e.geometry.points[0][0] += 1; });
    EXPECT_NEAR(Param(g, "iMc", 1), 0.8, 1e-9) << "a move keeps them";
}

// With a sloped drawing plane: a dragged begin hotspot ends where it was dropped in plan, the
// plank staying in the plane; a plank whose ends swapped is left as it is.
TEST_F(ChangeHandlerTest, SlopedDrawingPlane)
{
    const double a = 20 * kPi / 180, w = 0.1;
    const double plane[4] = {-std::sin(a), 0, std::cos(a), 0};
    WoxSettings().SetWorkPlane(plane);
    auto placed = [&] {
        return Plank({0, 0}, {{"iEndX", {2 * std::cos(a)}}, {"iEndZ", {2 * std::sin(a)}}, {"iWidth", {w}}});
    };
    // The end of a plank's bottom line as the host stores it.
    auto endOf = [&](const API_Guid& g) {
        const ElementRec& e = Model(g);
        const double c = std::cos(e.geometry.angle), s = std::sin(e.geometry.angle);
        const double x = Param(g, "iEndX"), y = Param(g, "iEndY");
        return Vector3D{e.geometry.points[0][0] + c * x - s * y, e.geometry.points[0][1] + s * x + c * y,
                        e.geometry.level + Param(g, "iEndZ")};
    };
    // Hotspot 3 where the host draws the plank: the corner its body's begin face, bottom face
    // and right side share (faces told apart by their normals against the plank's original
    // axis, its height direction in the plane and the plan left of the axis).
    auto drawnHotspot3 = [&](const API_Guid& g) {
        const woxtest::HostModel body = woxtest::BodiesOf(Fetch(g).header);
        auto faceMost = [&](const Vector3D& dir) {
            size_t best = 0;
            for (size_t f = 1; f < body.faces.size(); ++f)
                if (body.faces[f].second.Dot(dir) > body.faces[best].second.Dot(dir))
                    best = f;
            return body.faces[best].first;
        };
        const std::vector<size_t> begin = faceMost({-std::cos(a), 0, -std::sin(a)});
        const std::vector<size_t> bottom = faceMost({std::sin(a), 0, -std::cos(a)});
        const std::vector<size_t> right = faceMost({0, -1, 0});
        auto on = [&](const std::vector<size_t>& face, const Vector3D& p) {
            return std::any_of(face.begin(), face.end(), [&](size_t v) { return (body.verts[v] - p).Length() < 1e-9; });
        };
        std::vector<Vector3D> shared;
        for (size_t v : begin)
            if (on(bottom, body.verts[v]) && on(right, body.verts[v]))
                shared.push_back(body.verts[v]);
        EXPECT_EQ(shared.size(), 1u);
        return shared.empty() ? Vector3D{} : shared[0];
    };
    const API_Guid g = placed();
    const Vector3D end = endOf(g);
    // Where the user dropped hotspot 3, from what the drag writes: the begin at (0.2, 0.3) on
    // the object's level (the object stands at the origin, turned by 0), the hotspot half the
    // width to the right of the plan line towards the unmoved end.
    const double dropDir = std::atan2(end.y - 0.3, end.x - 0.2);
    const Vector3D dropped =
        Vector3D{0.2, 0.3, 0} + Vector3D{-std::sin(dropDir), std::cos(dropDir), 0} * (-w / 2);
    UserSets(g, {{"iBegX", 0.2}, {"iBegY", 0.3}, {"iDragHs", 3}});
    // The add-on's follow-up was delivered inside the edit: the model shows its result.
    const Vector3D at = drawnHotspot3(g);
    const Vector3D endNow = endOf(g);
    EXPECT_NEAR(at.x, dropped.x, 1e-5);
    EXPECT_NEAR(at.y, dropped.y, 1e-5);
    EXPECT_NEAR((endNow - end).Length(), 0, 1e-6) << "the other end stays";
    const ElementRec& e = Model(g);
    const Vector3D begin{e.geometry.points[0][0], e.geometry.points[0][1], e.geometry.level};
    EXPECT_NEAR(PlaneDist(PlaneEq{plane[0], plane[1], plane[2], plane[3]}, begin), 0, 1e-6) << "in the plane";
    EXPECT_GT(std::fabs(begin.z), 0.05) << "the begin was lifted onto the plane";

    // Ends swapped in one edit.
    const API_Guid h = placed();
    const double ex = Param(h, "iEndX"), ez = Param(h, "iEndZ");
    UserSets(h, {{"iEndX", -ex}, {"iEndZ", -ez}}, [&](ElementRec& r) {
        r.geometry.points[0][0] += ex;
        r.geometry.level += ez;
    });
    const ElementRec& swapped = Model(h);
    EXPECT_NEAR(swapped.geometry.points[0][0], ex, 1e-9);
    EXPECT_NEAR(swapped.geometry.level, ez, 1e-9);
    EXPECT_NEAR(endOf(h).Length(), 0, 1e-9) << "the end stays at the old begin";
}

}  // namespace

namespace {

// Deleting a list with its related elements takes a master's projections along; inside a
// command the tracker hears of each deleted piece.
TEST_F(ChangeHandlerTest, DeleteElemsWithRelated)
{
    const API_Guid master = Plank({0, 0}, {{"iEndX", {2}}}), other = Plank({0, 3}, {{"iEndX", {2}}});
    const API_Guid view = Project(master, 10, 0);
    InUndoStep([&] {
        vx::CElemListHolderNoDup list;
        list.AddByGuid(API_ObjectID, master, nullptr);
        WoxSettings().DeleteElems(list, true, false);
    });
    EXPECT_EQ(Application::Get().FindElement(master), nullptr);
    EXPECT_EQ(Application::Get().FindElement(view), nullptr) << "the projection went with its master";

    CWoxOpEnv env(false);
    InUndoStep([&] {
        vx::CElemListHolderNoDup list;
        list.AddByGuid(API_ObjectID, other, nullptr);
        const API_Element before = Fetch(other);
        WoxSettings().DeleteElems(list, true, true);
        const WoxTrackedElem* entry = WoxSettings().ChangeHandler().FindElem(before);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags, uint32_t(kTrackDeleted));
        EXPECT_NE(env.Container().Find(other), nullptr) << "its handler is at hand";
        EXPECT_TRUE(env.Close());
    });
    EXPECT_EQ(Application::Get().FindElement(other), nullptr);
}

}  // namespace
