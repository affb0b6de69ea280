/*
 * Builds the palette project with the add-on's own commands, opens the stored copy and reads
 * pieces back for the tests. SetUp loads the data library into part_ before anything is placed,
 * then registers the settings as a listener for element events. MakeFixture runs its cuts, grooves
 * and hand-made machinings as commands, each in an undo step with its own environment and plank
 * list. The readers copy a piece's data out, so their results stay usable after the environment is
 * gone.
 */
#include "McPaletteFixture.h"

#include <cstdlib>
#include <memory>

#include "HostApp.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "machining/CreateOps.h"
#include "machining/CutJoin.h"
#include "machining/GrooveJoint.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/AcadElemNotify.h"

namespace mctest {

using hostapp::HostEdits;

namespace {

API_Guid Place(int32_t part, woxtest::Placement at, const woxtest::Params& params)
{
    const API_Guid g = woxtest::PlacePlankObject(part, at, params).guid;
    HostEdits::Get().AttachObserver(g);
    return g;
}

// Runs body inside one undo step. The list is declared after env and so is destroyed before it,
// and Close is expected to succeed before the step ends.
void Command(const std::function<void(CWoxOpEnv&, CWoxPlankList&)>& body)
{
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        CWoxPlankList list;
        body(env, list);
        EXPECT_TRUE(env.Close());
    });
}

// Callers pass 1 for the plank being worked on and 2 for the post that goes into it. A failed
// ASSERT leaves this helper, not its caller.
void List(CWoxPlankList& list, const API_Guid& g, uint32_t flags)
{
    API_Element rec = woxtest::PieceFixture::Fetch(g);
    ASSERT_NE(list.AddByGuid(rec, 0x76000 | flags), nullptr);
}

// A square cut at x = 2 that maintains the machinings of the related plank, gap 0.01.
WoxCutRequest SquareCut()
{
    WoxCutRequest r;
    r.settings.kind = 1;
    r.settings.cutType = 1;
    r.settings.gap = 0.01;
    r.settings.follow = 1;
    r.settings.a = 0.4;
    r.settings.b = 0.05;
    r.settings.side = 1;
    r.viewDirection = Vector3D(0, 0, -1);
    r.drawingPlane = {0, 0, 1, 0};
    r.pickPoint1 = Vector3D(2, 0.3, 0);
    return r;
}

// The post sunk into the target's top by a groove that follows changes, cut 0.02 below the
// target's faces.
void SinkPost(const API_Guid& target, const API_Guid& post)
{
    Command([&](CWoxOpEnv&, CWoxPlankList& list) {
        List(list, target, 1);
        List(list, post, 2);
        WoxGroLink link;
        link.record.usemargins = 1;
        link.record.follow = 1;
        // The same -0.02 goes into grooveOffsets below; change both together so that the stored
        // link and the groove agree.
        link.record.overtop = link.record.overbot = -0.02;
        CWoxGroRun run;
        run.settings.kind = 2;
        run.settings.extendmaxlen = 50.0;
        // run holds just the address of link, so link must live until MakeGrooveJoint returns.
        run.link = &link;
        PlankBodyOffsets grooveOffsets;
        grooveOffsets.top = grooveOffsets.bottom = -0.02;
        MakeGrooveJoint(list, run, grooveOffsets, PlankBodyOffsets());
    });
}

// Pairs are parameter index and value, so {1, 0.5} sets par[1]. The code goes both to McCreate and
// into par[0], where the tests read it.
McOwned Machining(int32_t code, std::vector<std::pair<int, double>> pars, const char16_t* text = u"")
{
    McOwned mc(McCreate(code));
    mc->par[0] = code;
    for (const auto& [k, v] : pars)
        mc->par[k] = v;
    mc->text = GS::UniString(text);
    return mc;
}

}  // namespace

void McFixture::SetUp()
{
    UiFixture::SetUp();
    part_ = woxtest::LoadDataLibrary();
    ASSERT_GT(part_, 0);
    vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
    ASSERT_NE(notify, nullptr);
    ASSERT_EQ(notify->Install(), NoError);
    notify->AddListener(&WoxSettings(), 1);
    WoxSettings().UpdateLibraryKinds();
}

void McFixture::TearDown()
{
    UiFixture::TearDown();
    vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
}

void McFixture::MakeFixture()
{
    // Creation order must match kA to kF: A, then B by the cut, the two posts, C and the three
    // plain planks. An element placed in between would shift the indexes.
    const woxtest::Params beam = {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}};
    const API_Guid a = Place(part_, {0, 0, 0, 0}, beam);
    API_Guid b = APINULLGuid;
    Command([&](CWoxOpEnv&, CWoxPlankList& list) {
        List(list, a, 1);
        ASSERT_EQ(CutAndJoinPlanks(list, SquareCut(), true), 1);
        // The cut adds the new half to the list as its second entry. Its guid is copied out
        // because the list ends with the command.
        b = list.Entries().at(1).piece->Guid();
    });
    // B comes from the cut and not from Place, so its observer is attached here.
    HostEdits::Get().AttachObserver(b);
    // The posts start at z = 0.15 and are 0.85 long, so they end at z = 1; with the planks' top at
    // 0.2 they reach 0.05 into them.
    const woxtest::Params post = {{"iEndX", {0}}, {"iEndZ", {0.85}}, {"iWidth", {0.1}}, {"iHeight", {0.1}}};
    const API_Guid pa = Place(part_, {1, 0, 0.15, 0}, post);
    const API_Guid pb = Place(part_, {3, 0, 0.15, 0}, post);
    // Sinking after the cut puts the groove operation (7) behind the cut (1) in A and B, the order
    // ScenarioFixture checks.
    SinkPost(a, pa);
    SinkPost(b, pb);
    const API_Guid c = Place(part_, {0, 3, 0, 0}, {{"iEndX", {3}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    Command([&](CWoxOpEnv&, CWoxPlankList&) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(c, false);
        ASSERT_NE(piece, nullptr);
        CWoxMcList& mcs = piece->GetMcList();
        // par1 to par4 are the ends (0.5, 0.05) and (1.5, 0.05), par5 the depth and par6 the
        // width. The markup characters in the text let the tests check its escaping on the
        // clipboard.
        mcs.Add(Machining(301, {{1, 0.5}, {2, 0.05}, {3, 1.5}, {4, 0.05}, {5, 0.02}, {6, 0.03}, {8, 1}},
                          u"Groove <A&B>"),
                1);
        mcs.Add(Machining(302, {{1, 1.8}, {2, 0.05}, {3, 0.012}, {5, 1}}), 1);
        mcs.Add(Machining(999, {}), 1);
    });
    Place(part_, {0, 5, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    Place(part_, {0, 7, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    Place(part_, {0, 9, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
}

std::vector<API_Guid> McFixture::OpenFixture()
{
    std::string error;
    EXPECT_TRUE(hostapp::OpenProjectFile(kFixture, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    return hostapp::Application::Get().ElementGuids();
}

void McFixture::SelectOnly(const std::vector<API_Guid>& guids)
{
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(guids, true);
}

std::vector<std::vector<double>> McFixture::Machinings(const API_Guid& g)
{
    CWoxOpEnv env;
    std::vector<std::vector<double>> r;
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
    if (piece == nullptr)
        return r;
    CWoxMcList& mcs = piece->GetMcList();
    // Sixteen parameters are copied, so an index in the result equals the par index: 0 is the
    // code, 15 the owning operation's id.
    for (size_t i = 0; i < mcs.Size(); ++i)
        r.emplace_back(mcs.At(i).par, mcs.At(i).par + 16);
    return r;
}

std::vector<std::string> McFixture::MachiningTexts(const API_Guid& g)
{
    CWoxOpEnv env;
    std::vector<std::string> r;
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
    if (piece == nullptr)
        return r;
    CWoxMcList& mcs = piece->GetMcList();
    for (size_t i = 0; i < mcs.Size(); ++i)
        r.push_back(mcs.At(i).text.ToCP1252());
    return r;
}

std::vector<int32_t> McFixture::Operations(const API_Guid& g)
{
    CWoxOpEnv env;
    std::vector<int32_t> r;
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
    if (piece == nullptr)
        return r;
    CWoxOpContainer& ops = piece->GetOpContainer();
    for (size_t i = 0; i < ops.Count(); ++i)
        r.push_back(ops.At(i)->type);
    return r;
}

// The project the scenario mc_palette.lua and the tests here open, made by the add-on's own
// code: run with UPDATE_GOLDEN=1 to make it anew, otherwise it checks the stored file.
TEST_F(McFixture, ScenarioFixture)
{
    // Presence alone counts, whatever the value. The new file then goes through the same checks
    // below, read back from disk.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        MakeFixture();
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kFixture, error)) << error;
    }
    const std::vector<API_Guid> g = OpenFixture();
    ASSERT_EQ(g.size(), size_t(kCount));
    EXPECT_EQ(Operations(g[kA]), (std::vector<int32_t>{1, 7})) << "the main cut, then the linked groove";
    EXPECT_EQ(Operations(g[kB]), (std::vector<int32_t>{1, 7})) << "the linked cut, then the linked groove";
    EXPECT_EQ(Operations(g[kPA]), (std::vector<int32_t>{7}));
    EXPECT_EQ(Operations(g[kPB]), (std::vector<int32_t>{7}));
    const auto c = Machinings(g[kC]);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0][0], 301);
    EXPECT_EQ(c[1][0], 302);
    EXPECT_EQ(c[2][0], 999);
    EXPECT_EQ(MachiningTexts(g[kC])[0], "Groove <A&B>");
    for (size_t k : {size_t(kD), size_t(kE), size_t(kF)}) {
        EXPECT_TRUE(Machinings(g[k]).empty());
        EXPECT_TRUE(Operations(g[k]).empty());
    }
}

}  // namespace mctest
