// Pieces attached to elements against the simulated host: the drawings an element has, read
// from the projection copies of its planks, and a plank attached to one or two layers with a
// copy in each drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemAttach.h"
#include "elements/ElemParent.h"
#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"

namespace woxtest {

namespace {

constexpr int32_t kDrawingLink = 2002;

// The references of an element in the host, of one kind.
std::vector<CWoxElemRef> RefsOf(const API_Guid& guid, int32_t kind)
{
    CWoxElemRefList list;
    list.Load(guid, false);
    std::vector<CWoxElemRef> out;
    for (const CWoxElemRef& r : list.Refs().Refs())
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

bool Exists(const API_Guid& guid)
{
    const hostapp::ElementRec* e = hostapp::Application::Get().FindElement(guid);
    return e != nullptr && !e->deleted;
}

}  // namespace

class ElemAttachTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        plankPart_ = LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        layerPart_ = hostapp::Library::Get().IndexOfName("WoxElement");
        WoxSettings().UpdateLibraryKinds();
    }

    // A vertical plank 2 long standing at x on the line y = 0.
    API_Guid Plank(double x) { return PlacePlankObject(plankPart_, {x, 0, 0.5, 0}, {{"iEndX", {2}}}).guid; }

    // Links in the host: layer -> plank (4000) and back (1003).
    void Own(const API_Guid& layer, const API_Guid& plank, uint8_t flags = 0)
    {
        CWoxElemRefList refs;
        refs.Load(layer, false);
        refs.Refs().Add(kRefLayerPlank, plank, 0, flags);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        CWoxElemRefList back;
        back.Load(plank, false);
        back.Refs().Add(kRefElemLayer, layer, 0, flags);
        InUndoStep([&] { ASSERT_EQ(back.Save(false), NoError); });
    }

    // A projection copy of the plank in the drawing of the view, at the plan position, linked
    // as the element's drawings link them (without linkMaster the plank does not know it, as
    // with a copy the user made of a projection).
    API_Guid Copy(const API_Guid& plank, const API_Guid& layer, uint8_t index, const Vector3D& x, const Vector3D& y,
                  double px, double py, bool linkMaster = true)
    {
        API_Guid made = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(plank, true));
            ASSERT_NE(master, nullptr);
            WoxProjRecord r;
            r.type = 10;
            r.a = x;
            r.b = y;
            r.c = y.Cross(x);
            auto* copy = dynamic_cast<CWoxPlankHandlerPlank*>(master->Duplicate(nullptr, 0));
            ASSERT_TRUE(env.Container().Add(copy));
            ASSERT_TRUE(copy->ProjInit(r, master, 0));
            copy->Elem().object.pos = {px, py};
            copy->MoveBy(0, 0, 0);
            ASSERT_EQ(copy->SaveElem(true, false), 2);
            copy->GetElemRefs().Add(kRefMaster, master->Guid(), index);
            copy->GetElemRefs().Add(kDrawingLink, layer, index);
            if (linkMaster)
                master->GetElemRefs().Add(kRefProjection, copy->Guid(), index);
            made = copy->Guid();
            EXPECT_TRUE(env.Close());
        });
        return made;
    }

    // A one-layer element with two planks, each with a copy in the front view (index 1, at
    // plan y 10) and the first also in the top view (index 2, at plan y 20).
    void FrontAndTop()
    {
        LayerPlacement p;
        p.typeId = "W1";
        layer_ = PlaceLayer(p);
        planks_[0] = Plank(1);
        planks_[1] = Plank(2);
        for (const API_Guid& k : planks_)
            Own(layer_, k);
        front_ = Copy(planks_[0], layer_, 1, {1, 0, 0}, {0, 0, 1}, 21, 10.5);
        Copy(planks_[1], layer_, 1, {1, 0, 0}, {0, 0, 1}, 22, 10.5);
        top_ = Copy(planks_[0], layer_, 2, {1, 0, 0}, {0, 1, 0}, 21, 20);
    }

    template <typename F>
    void InEnv(F&& body)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            body();
            EXPECT_TRUE(env.Close());
        });
    }

    int32_t plankPart_ = 0;
    API_Guid layer_ = APINULLGuid;
    API_Guid planks_[2] = {};
    API_Guid front_ = APINULLGuid, top_ = APINULLGuid;
};

// Records of the same drawing: within 5e-4 on each compared value.
TEST(ElemDrawingRecords, CompareAndSameDrawing)
{
    struct Row {
        const char* name;
        double dx;
        int kindB;
        uint8_t indexA, indexB;
        int compare;
        bool same;
    } rows[] = {
        {"0.0004 apart", 0.0004, 10, 0, 0, 0, true},
        {"0.0006 apart", 0.0006, 10, 0, 0, -1, false},
        {"other kinds", 0.0, 3, 0, 0, 0, false},
        {"far apart, the same index", 5.0, 10, 2, 2, -1, true},
        {"far apart, index 0 on the existing one", 5.0, 10, 0, 2, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElemDrawingRecord a, b;
        a.kind = 10;
        b.kind = r.kindB;
        a.index = r.indexA;
        b.index = r.indexB;
        a.xRow[0] = b.xRow[0] = 1;
        a.yRow[2] = b.yRow[2] = 1;
        b.originX = r.dx;
        EXPECT_EQ(CompareDrawingRecords(a, b), r.compare);
        EXPECT_EQ(CompareDrawingRecords(b, a), -r.compare);
        EXPECT_EQ(SameDrawing(a, b), r.same);
    }
    ElemDrawingRecord a, b;
    b.yRow[1] = 0.001;
    EXPECT_EQ(CompareDrawingRecords(a, b), -1) << "the rows count too";
}

// Two drawings give two records; the second plank's copy widens the front view's box.
TEST_F(ElemAttachTest, DrawingRecordsOfALayer)
{
    FrontAndTop();
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
        std::vector<ElemDrawingRecord> records;
        ASSERT_TRUE(parent.Layers()[0]->CollectProjRecords(records));
        ASSERT_EQ(records.size(), 2u);
        // The planks' begin (x, 0, 0.5) against the layer origin (0, 0, 0).
        const ElemDrawingRecord& front = records[0];
        EXPECT_EQ(front.index, 1);
        EXPECT_EQ(front.kind, 10);
        EXPECT_NEAR(front.originX, 20, 1e-9);
        EXPECT_NEAR(front.originY, 10, 1e-9);
        EXPECT_NEAR(front.yRow[2], 1, 1e-9);
        EXPECT_GE(front.box[2], 22 - 1e-9) << "widened by the second plank's copy";
        const ElemDrawingRecord& top = records[1];
        EXPECT_EQ(top.index, 2);
        EXPECT_NEAR(top.originX, 20, 1e-9);
        EXPECT_NEAR(top.originY, 20, 1e-9);
        std::vector<ElemDrawingRecord> items;
        EXPECT_TRUE(parent.CollectProjItems(items));
        EXPECT_EQ(items.size(), 2u);
    });
}

// A plank attached to the layer like the first one: both links, and a copy in each drawing
// where the sibling has one, placed by the plank's begin.
TEST_F(ElemAttachTest, AttachToOneLayer)
{
    FrontAndTop();
    const API_Guid added = Plank(3);
    bool took = false;
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(added, false);
        IWoxPlankHandler* sibling = WoxSettings().FindPlankHandler(planks_[0], false);
        ASSERT_NE(piece, nullptr);
        std::vector<CWoxElemRef> refs = RefsOf(planks_[0], kRefElemLayer);
        took = parent.AttachPlank(piece, refs, sibling, nullptr, nullptr, true);
        EXPECT_TRUE(refs.empty()) << "the layer handled leaves the set";
        parent.SaveAll();
    });
    EXPECT_TRUE(took);
    const std::vector<CWoxElemRef> link = RefsOf(layer_, kRefLayerPlank);
    EXPECT_EQ(std::count_if(link.begin(), link.end(), [&](const CWoxElemRef& r) { return r.guid == added && r.flags == 0; }),
              1);
    ASSERT_EQ(RefsOf(added, kRefElemLayer).size(), 1u);
    const std::vector<CWoxElemRef> copies = RefsOf(added, kRefProjection);
    ASSERT_EQ(copies.size(), 2u);
    for (const CWoxElemRef& c : copies) {
        SCOPED_TRACE(int(c.value));
        const API_Element e = Fetch(c.guid);
        EXPECT_NEAR(e.object.pos.x, 23, 1e-9);
        EXPECT_NEAR(e.object.pos.y, c.value == 1 ? 10.5 : 20, 1e-9);
        const std::vector<CWoxElemRef> master = RefsOf(c.guid, kRefMaster);
        ASSERT_EQ(master.size(), 1u);
        EXPECT_EQ(master[0].guid, added);
        const std::vector<CWoxElemRef> drawing = RefsOf(c.guid, kDrawingLink);
        ASSERT_EQ(drawing.size(), 1u);
        EXPECT_EQ(drawing[0].guid, layer_);
        EXPECT_EQ(drawing[0].value, c.value);
        // Neither it nor the sibling's copy in the drawing had a group: one is made of the two.
        const API_Guid group = e.header.groupGuid;
        EXPECT_NE(group, APINULLGuid);
        EXPECT_EQ(Fetch(c.value == 1 ? front_ : top_).header.groupGuid, group);
    }
}

// A copy the user made is kept where a new copy would stand, deleted elsewhere.
TEST_F(ElemAttachTest, ReuseCopy)
{
    struct Row {
        const char* name;
        double x;  // of the user's copy in the front view
        bool kept;
    } rows[] = {{"at the place", 23.0004, true}, {"elsewhere", 25, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        FrontAndTop();
        const API_Guid added = Plank(3);
        const API_Guid user = Copy(planks_[0], layer_, 1, {1, 0, 0}, {0, 0, 1}, r.x, 10.5, false);
        InEnv([&] {
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(added, false);
            ElemReuseRecord reuse;
            reuse.copy = WoxSettings().FindPlankHandler(user, false);
            ASSERT_NE(reuse.copy, nullptr);
            std::vector<CWoxElemRef> refs = RefsOf(planks_[0], kRefElemLayer);
            EXPECT_TRUE(parent.AttachPlank(piece, refs, WoxSettings().FindPlankHandler(planks_[1], false), nullptr,
                                           &reuse, true));
            parent.SaveAll();
        });
        const std::vector<CWoxElemRef> copies = RefsOf(added, kRefProjection);
        EXPECT_EQ(Exists(user), r.kept);
        const bool linked = std::any_of(copies.begin(), copies.end(), [&](const CWoxElemRef& c) { return c.guid == user; });
        EXPECT_EQ(linked, r.kept);
        // The sibling has a copy in the front view only.
        EXPECT_EQ(copies.size(), 1u);
        TearDown();
    }
}

// Attached through the second layer of a two-layer element: that layer owns the plank, the
// master takes it through that layer, and the copies belong to that layer's drawing.
TEST_F(ElemAttachTest, AttachThroughTheSecondLayer)
{
    LayerPlacement p;
    p.typeId = "W1";
    const API_Guid core = PlaceLayer(p);
    p.typeId = "IN";
    p.y = -0.05;
    const API_Guid inner = PlaceLayer(p);
    for (const API_Guid& g : {core, inner}) {
        CWoxElemRefList refs;
        refs.Load(g, false);
        refs.Refs().Add(kRefLayerLink, g == core ? inner : core);
        CWoxElemSettings s;
        if (g == core)
            CWoxElemSettings::SetText(s.wholeTypeId, "W2");
        refs.Store().SetBlock(kElemSettingsTag, 664, 1, s.Bytes());
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    const API_Guid stud = Plank(1);
    Own(core, stud);
    Copy(stud, core, 1, {1, 0, 0}, {0, 0, 1}, 21, 10.5);
    const API_Guid added = Plank(2);
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(core, true, nullptr, 0));
        ASSERT_EQ(parent.GetMasterElem()->Guid(), core);
        CWoxElemRef viaInner;
        viaInner.kind = kRefElemLayer;
        viaInner.guid = inner;
        std::vector<CWoxElemRef> refs{viaInner};
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(added, false);
        EXPECT_TRUE(parent.AttachPlank(piece, refs, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(refs.size(), 1u) << "kept without the remove flag";
        parent.SaveAll();
    });
    const std::vector<CWoxElemRef> innerLinks = RefsOf(inner, kRefLayerPlank);
    ASSERT_EQ(innerLinks.size(), 1u);
    EXPECT_EQ(innerLinks[0].flags, 0);
    const std::vector<CWoxElemRef> coreLinks = RefsOf(core, kRefLayerPlank);
    const auto viaCore =
        std::find_if(coreLinks.begin(), coreLinks.end(), [&](const CWoxElemRef& r) { return r.guid == added; });
    ASSERT_NE(viaCore, coreLinks.end());
    EXPECT_EQ(viaCore->flags, 2) << "came through another layer";
    const std::vector<CWoxElemRef> copies = RefsOf(added, kRefProjection);
    ASSERT_EQ(copies.size(), 1u);
    const std::vector<CWoxElemRef> drawing = RefsOf(copies[0].guid, kDrawingLink);
    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_EQ(drawing[0].guid, inner);
    EXPECT_NEAR(Fetch(copies[0].guid).object.pos.x, 22, 1e-9);
}

// A plank the command makes (copied from no piece), attaches and then saves again with its ID
// set, as "Create planks" makes its planks: the commit keeps the copies the attach made in the
// drawings. The plank's own state after the making is no source for it to join the layers of.
TEST_F(ElemAttachTest, MadeAttachedAndSavedAgainKeepsItsCopies)
{
    FrontAndTop();
    API_Guid added = APINULLGuid;
    std::vector<CWoxElemRef> attached;
    InEnv([&] {
        IWoxPlankHandler* sibling = WoxSettings().FindPlankHandler(planks_[0], false);
        ASSERT_NE(sibling, nullptr);
        CWoxElemBase* made = sibling->Duplicate(nullptr, 0);
        IWoxPlankHandler* piece = made->ToPlank();
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(WoxSettings().GetContainerX().Add(piece));
        piece->SourceGuid() = APINULLGuid;
        for (const CWoxElemRef& r : std::vector<CWoxElemRef>(piece->GetElemRefs().Refs()))
            piece->GetElemRefs().Remove(r);
        piece->MoveBy(2, 0, 0);
        ASSERT_EQ(piece->SaveElem(true, false), 2);
        added = piece->Guid();
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
        std::vector<CWoxElemRef> refs = RefsOf(planks_[0], kRefElemLayer);
        ASSERT_TRUE(parent.AttachPlank(piece, refs, sibling, nullptr, nullptr, true));
        parent.SaveAll();
        for (const CWoxElemRef& r : piece->GetElemRefs().Refs())
            if (r.kind == kRefProjection)
                attached.push_back(r);
        piece->SetElemId("S-9");
        ASSERT_EQ(piece->SaveElem(true, false), 1);
    });
    ASSERT_EQ(attached.size(), 2u) << "a copy in each drawing";
    const std::vector<CWoxElemRef> copies = RefsOf(added, kRefProjection);
    ASSERT_EQ(copies.size(), 2u);
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].guid, attached[i].guid) << "the copy the attach made";
        EXPECT_TRUE(Exists(copies[i].guid));
    }
    const std::vector<CWoxElemRef> link = RefsOf(layer_, kRefLayerPlank);
    EXPECT_EQ(std::count_if(link.begin(), link.end(), [&](const CWoxElemRef& r) { return r.guid == added; }), 1);
    EXPECT_EQ(RefsOf(added, kRefElemLayer).size(), 1u);
}

TEST_F(ElemAttachTest, NoLayers)
{
    const API_Guid added = Plank(2);
    InEnv([&] {
        CWoxElemParent parent;
        std::vector<CWoxElemRef> refs;
        try {
            parent.AttachPlank(WoxSettings().FindPlankHandler(added, false), refs, nullptr, nullptr, nullptr, true);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "GetMasterElemX() - no element");
        }
    });
}

// The user's copies, followed by the update engine: a stud copied along the wall joins the
// layer with a copy in the front view; a copy of the stud's projection makes a new stud, whose
// projection the user's copy becomes.
class ElemUserCopyTest : public ElemAttachTest {
protected:
    void SetUp() override
    {
        ElemAttachTest::SetUp();
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
    }
    void TearDown() override
    {
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        ElemAttachTest::TearDown();
    }
    static API_ActTranPars Drag(double dx, double dy)
    {
        API_ActTranPars t{};
        t.typeID = int32_t(WoxFourCC("DRAG"));
        t.theDisp = {dx, dy, 0};
        return t;
    }
};

TEST_F(ElemUserCopyTest, CopiedStudJoinsTheLayer)
{
    FrontAndTop();
    for (const API_Guid& g : {layer_, planks_[0], planks_[1], front_, top_})
        hostapp::HostEdits::Get().AttachObserver(g);
    const std::vector<API_Guid> made = hostapp::HostEdits::Get().Copy({planks_[0]}, Drag(0.6, 0));
    ASSERT_EQ(made.size(), 1u);
    const API_Guid stud = made[0];
    const std::vector<CWoxElemRef> layerLinks = RefsOf(layer_, kRefLayerPlank);
    EXPECT_TRUE(std::any_of(layerLinks.begin(), layerLinks.end(), [&](const CWoxElemRef& r) { return r.guid == stud; }))
        << "the layer takes the copy";
    const std::vector<CWoxElemRef> back = RefsOf(stud, kRefElemLayer);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].guid, layer_);
    const std::vector<CWoxElemRef> copies = RefsOf(stud, kRefProjection);
    ASSERT_EQ(copies.size(), 2u) << "one copy in each drawing";
    for (const CWoxElemRef& c : copies) {
        SCOPED_TRACE(int(c.value));
        EXPECT_NEAR(Fetch(c.guid).object.pos.x, 21.6, 1e-9);
        EXPECT_NE(c.guid, front_);
        EXPECT_NE(c.guid, top_);
    }
    // The first stud keeps its copies.
    EXPECT_TRUE(Exists(front_));
    EXPECT_TRUE(Exists(top_));
    EXPECT_EQ(RefsOf(planks_[0], kRefProjection).size(), 2u);
    // One undo takes the stud and its copies, and the layer's link to it.
    ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_FALSE(Exists(stud));
    for (const CWoxElemRef& c : copies)
        EXPECT_FALSE(Exists(c.guid));
    const std::vector<CWoxElemRef> after = RefsOf(layer_, kRefLayerPlank);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [&](const CWoxElemRef& r) { return r.guid == stud; }));
}

TEST_F(ElemUserCopyTest, CopiedProjectionMakesAStud)
{
    FrontAndTop();
    for (const API_Guid& g : {layer_, planks_[0], planks_[1], front_, top_})
        hostapp::HostEdits::Get().AttachObserver(g);
    const std::vector<API_Guid> made = hostapp::HostEdits::Get().Copy({front_}, Drag(0.6, 0));
    ASSERT_EQ(made.size(), 1u);
    const API_Guid user = made[0];
    ASSERT_TRUE(Exists(user));
    const std::vector<CWoxElemRef> master = RefsOf(user, kRefMaster);
    ASSERT_EQ(master.size(), 1u);
    const API_Guid stud = master[0].guid;
    EXPECT_NE(stud, planks_[0]) << "a new master";
    EXPECT_NEAR(Fetch(stud).object.pos.x, 1.6, 1e-9);
    const std::vector<CWoxElemRef> layerLinks = RefsOf(layer_, kRefLayerPlank);
    EXPECT_TRUE(std::any_of(layerLinks.begin(), layerLinks.end(), [&](const CWoxElemRef& r) { return r.guid == stud; }));
    const std::vector<CWoxElemRef> copies = RefsOf(stud, kRefProjection);
    EXPECT_TRUE(std::any_of(copies.begin(), copies.end(), [&](const CWoxElemRef& r) { return r.guid == user; }))
        << "the user's copy is the new stud's projection";
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(), [](const CWoxElemRef& r) { return r.value == 1; }), 1)
        << "no second copy in the front view";
    // The first stud keeps its copies.
    EXPECT_TRUE(Exists(front_));
    EXPECT_TRUE(Exists(top_));
    EXPECT_EQ(RefsOf(planks_[0], kRefProjection).size(), 2u);
}

// A stud that another layer owns (bit 0 on its links with the layer): the user's copy of it
// joins the layer with that flag, and its copies in the drawings link it with the flag too.
TEST_F(ElemUserCopyTest, CopiedStudOwnedElsewhereKeepsTheFlag)
{
    FrontAndTop();
    for (const API_Guid& from : {layer_, planks_[0]}) {
        CWoxElemRefList refs;
        refs.Load(from, false);
        const CWoxElemRef* link = refs.Refs().FindByTarget(from == layer_ ? planks_[0] : layer_);
        ASSERT_NE(link, nullptr);
        CWoxElemRef owned = *link;
        owned.flags = 1;
        refs.Refs().Set(owned);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    ASSERT_EQ(RefsOf(planks_[0], kRefElemLayer).at(0).flags, 1);
    for (const API_Guid& g : {layer_, planks_[0], planks_[1], front_, top_})
        hostapp::HostEdits::Get().AttachObserver(g);
    const std::vector<API_Guid> made = hostapp::HostEdits::Get().Copy({planks_[0]}, Drag(0.6, 0));
    ASSERT_EQ(made.size(), 1u);
    const API_Guid stud = made[0];
    const std::vector<CWoxElemRef> layerLinks = RefsOf(layer_, kRefLayerPlank);
    const auto link =
        std::find_if(layerLinks.begin(), layerLinks.end(), [&](const CWoxElemRef& r) { return r.guid == stud; });
    ASSERT_NE(link, layerLinks.end()) << "the layer takes the copy";
    EXPECT_EQ(link->flags, 1) << "owned by another layer, as its source";
    const std::vector<CWoxElemRef> back = RefsOf(stud, kRefElemLayer);
    EXPECT_TRUE(std::none_of(back.begin(), back.end(), [](const CWoxElemRef& r) { return (r.flags & 1) == 0; }))
        << "no link of its own back to the layer";
    const std::vector<CWoxElemRef> copies = RefsOf(stud, kRefProjection);
    ASSERT_EQ(copies.size(), 2u) << "one copy in each drawing";
    for (const CWoxElemRef& c : copies) {
        SCOPED_TRACE(int(c.value));
        EXPECT_NEAR(Fetch(c.guid).object.pos.x, 21.6, 1e-9);
        const std::vector<CWoxElemRef> master = RefsOf(c.guid, kRefMaster);
        ASSERT_EQ(master.size(), 1u);
        EXPECT_EQ(master[0].guid, stud);
        EXPECT_EQ(master[0].flags, 1);
    }
}

// A stud whose link names an element that is no layer (a plank): the user's copy still joins
// the layer its other link names, with its copies in the drawings.
TEST_F(ElemUserCopyTest, CopiedStudWithALinkToNoLayer)
{
    FrontAndTop();
    {
        CWoxElemRefList refs;
        refs.Load(planks_[0], false);
        refs.Refs().Add(kRefElemLayer, planks_[1]);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    ASSERT_EQ(RefsOf(planks_[0], kRefElemLayer).size(), 2u);
    for (const API_Guid& g : {layer_, planks_[0], planks_[1], front_, top_})
        hostapp::HostEdits::Get().AttachObserver(g);
    const std::vector<API_Guid> made = hostapp::HostEdits::Get().Copy({planks_[0]}, Drag(0.6, 0));
    ASSERT_EQ(made.size(), 1u);
    const API_Guid stud = made[0];
    const std::vector<CWoxElemRef> layerLinks = RefsOf(layer_, kRefLayerPlank);
    EXPECT_TRUE(std::any_of(layerLinks.begin(), layerLinks.end(), [&](const CWoxElemRef& r) { return r.guid == stud; }))
        << "the layer takes the copy";
    EXPECT_EQ(RefsOf(stud, kRefProjection).size(), 2u) << "one copy in each drawing";
}

// A log is neither a plank nor a board: it is linked into the layer like a plank, and each
// drawing gets the log line instead of a copy.
TEST_F(ElemAttachTest, UnsupportedPieceLinkedWithoutCopies)
{
    FrontAndTop();
    const int32_t logPart = hostapp::Library::Get().IndexOfName("Woxbuilder Log");
    ASSERT_GT(logPart, 0);
    const API_Guid log = PlacePlankObject(logPart, {3, 0, 0.5, 0}, {}).guid;
    // Logs are opened with the add-on's environment.
    struct EnvScope {
        EnvScope() { SetWoxEnv(&WoxEnvOwn()); }
        ~EnvScope() { SetWoxEnv(nullptr); }
    } envScope;
    const size_t linesBefore = hostapp::HostUi::Get().ReportLines().size();
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(log, false);
        ASSERT_NE(piece, nullptr);
        ASSERT_EQ(dynamic_cast<CWoxPlankHandlerPlank*>(piece), nullptr);
        std::vector<CWoxElemRef> refs = RefsOf(planks_[0], kRefElemLayer);
        EXPECT_TRUE(parent.AttachPlank(piece, refs, WoxSettings().FindPlankHandler(planks_[0], false), nullptr,
                                       nullptr, true));
        parent.SaveAll();
    });
    const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
    const std::string text = "Unsupported type attached, cannot create projection. Please update element manually\n";
    EXPECT_EQ(std::count(lines.begin() + std::ptrdiff_t(linesBefore), lines.end(), text), 2) << "one per drawing";
    const std::vector<CWoxElemRef> links = RefsOf(layer_, kRefLayerPlank);
    EXPECT_EQ(std::count_if(links.begin(), links.end(), [&](const CWoxElemRef& r) { return r.guid == log; }), 1);
    ASSERT_EQ(RefsOf(log, kRefElemLayer).size(), 1u);
    EXPECT_TRUE(RefsOf(log, kRefProjection).empty());
}

// A board attached to a layer goes into the layer's boarding record and is linked by 4004.
TEST_F(ElemAttachTest, BoardIntoTheBoardingRecord)
{
    LayerPlacement p;
    p.typeId = "W1";
    layer_ = PlaceLayer(p);
    const int32_t boardPart = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
    ASSERT_GT(boardPart, 0);
    const std::vector<double> rows = {0, 0, 0, 0, 0, 0, 0, 1.2, 0, 0, 0, 0, 0, 0,
                                      1.2, 2.4, 0, 0, 0, 0, 0, 0, 2.4, -1, 0, 0, 0, 0};
    const API_Guid board = PlacePlankObject(boardPart, {0.5, 0, 0, 0}, {{"iPolygon", rows}}).guid;
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
        CWoxElem& layer = *parent.Layers()[0];
        ASSERT_NE(layer.Boarding(), nullptr);
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(board, false);
        ASSERT_NE(dynamic_cast<CWoxBoardPanel*>(piece), nullptr);
        CWoxElemRef ref;
        ref.kind = kRefElemLayer;
        ref.guid = layer_;
        std::vector<CWoxElemRef> refs{ref};
        EXPECT_TRUE(parent.AttachPlank(piece, refs, nullptr, nullptr, nullptr, true));
        const std::vector<API_Guid> boards = layer.Boarding()->Boards();
        EXPECT_EQ(std::count(boards.begin(), boards.end(), board), 1);
        parent.SaveAll();
    });
    const std::vector<CWoxElemRef> links = RefsOf(layer_, kRefLayerBoard);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].guid, board);
    EXPECT_EQ(RefsOf(layer_, kRefLayerPlank).size(), 0u);
    ASSERT_EQ(RefsOf(board, kRefElemLayer).size(), 1u);
}

// A board's copies count as the layer's drawings too: the board's position is its reference
// point, its copy's camera gives the axes. Seen from the front (camera angle -pi/2: x along x,
// y up), a board at (0.5, 0) drawn at (20.5, 10) puts the layer origin at (20, 10), the drawing
// of a plank's copy placed alike.
TEST_F(ElemAttachTest, DrawingRecordsOfABoard)
{
    LayerPlacement p;
    p.typeId = "W1";
    layer_ = PlaceLayer(p);
    const int32_t boardPart = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
    ASSERT_GT(boardPart, 0);
    const std::vector<double> rows = {0, 0, 0, 0, 0, 0, 0, 1.2, 0, 0, 0, 0, 0, 0,
                                      1.2, 2.4, 0, 0, 0, 0, 0, 0, 2.4, -1, 0, 0, 0, 0};
    const API_Guid board = PlacePlankObject(boardPart, {0.5, 0, 0, 0}, {{"iPolygon", rows}}).guid;
    {
        CWoxElemRefList refs;
        refs.Load(layer_, false);
        refs.Refs().Add(kRefLayerBoard, board);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    API_Guid drawn = APINULLGuid;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        auto* model = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(board, kElemKindBoard));
        ASSERT_NE(model, nullptr);
        auto* copy = dynamic_cast<CWoxBoardPanel*>(model->Duplicate(nullptr, 0));
        ASSERT_TRUE(env.Container().Add(copy));
        WoxProjRecord view;
        view.type = 10;
        ASSERT_TRUE(copy->ProjInit(view, model, 0));
        copy->GetParams().SetNum("iProjCamAngle", -std::acos(-1.0) / 2);
        copy->GetParams().SetNum("iProjCamTilt", 0);
        copy->GetParams().SetNum("iProjCamRot", 0);
        copy->Elem().object.pos = {20.5, 10};
        copy->MoveBy(0, 0, 0);
        copy->SaveElem(true, false);
        copy->GetElemRefs().Add(kRefMaster, board, 0);
        copy->GetElemRefs().Add(kDrawingLink, layer_, 0);
        model->GetElemRefs().Add(kRefProjection, copy->Guid(), 0);
        drawn = copy->Guid();
        EXPECT_TRUE(env.Close());
    });
    ASSERT_NE(drawn, APINULLGuid);
    struct Row {
        const char* name;
        double plankCopyX;  // of a plank at x = 1 in the same view, index 0
        size_t records;
    } cases[] = {{"the plank drawn alike", 21, 1}, {"the plank 0.0006 off", 21.0006, 2}};
    for (const Row& r : cases) {
        SCOPED_TRACE(r.name);
        const API_Guid plank = Plank(1);
        Own(layer_, plank);
        Copy(plank, layer_, 0, {1, 0, 0}, {0, 0, 1}, r.plankCopyX, 10.5);
        InEnv([&] {
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
            std::vector<ElemDrawingRecord> records;
            ASSERT_TRUE(parent.Layers()[0]->CollectProjRecords(records));
            ASSERT_EQ(records.size(), r.records);
            const auto fromBoard = std::find_if(records.begin(), records.end(), [](const ElemDrawingRecord& d) {
                return std::fabs(d.originX - 20) < 1e-9;
            });
            ASSERT_NE(fromBoard, records.end());
            EXPECT_EQ(fromBoard->kind, 10);
            EXPECT_NEAR(fromBoard->originY, 10, 1e-9);
            EXPECT_NEAR(fromBoard->xRow[0], 1, 1e-9);
            EXPECT_NEAR(fromBoard->yRow[2], 1, 1e-9);
            EXPECT_NEAR(fromBoard->zRow[1], 1, 1e-9);
        });
        // The next case with a plank of its own.
        CWoxElemRefList refs;
        refs.Load(layer_, false);
        refs.Refs().RemoveByGuid(plank);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
}

// The fixture of the scenario element_attach.lua (tests/scenarios/fixtures/element_attach.json),
// made anew with UPDATE_GOLDEN=1, else checked: a two-layer wall element along x, its core
// layer (type TF145) at y = 0 with a bottom and a top plate 4 m long (at z 0 and 2.4) and
// three short studs 0.5 long along x, 0.045 wide, beginning at x = 0.6, 1.8 and 3.0 at
// z = 1.2, a second layer at y = 0.145; a front view (x along x, y up) of projection copies
// of the planks, the layer origin drawn at (20, 10).
TEST_F(ElemAttachTest, ScenarioFixture)
{
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/element_attach.json";
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        LayerPlacement p;
        p.typeId = "TF145";
        p.thickness = 0.145;
        const API_Guid core = PlaceLayer(p);
        p.y = 0.145;
        p.thickness = 0.045;
        const API_Guid second = PlaceLayer(p);
        for (const API_Guid& g : {core, second}) {
            CWoxElemRefList refs;
            refs.Load(g, false);
            refs.Refs().Add(kRefLayerLink, g == core ? second : core);
            InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        }
        struct PlankAt {
            double x, z;
        } at[] = {{0, 0}, {0, 2.4}, {0.6, 1.2}, {1.8, 1.2}, {3.0, 1.2}};
        for (const PlankAt& a : at) {
            const API_Guid k =
                PlacePlankObject(plankPart_, {a.x, 0, a.z, 0}, {{"iEndX", {a.x == 0 ? 4.0 : 0.5}}, {"B", {0.045}}})
                    .guid;
            Own(core, k);
            Copy(k, core, 1, {1, 0, 0}, {0, 0, 1}, 20 + a.x, 10 + a.z);
        }
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(path, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(path, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    size_t layers = 0, copies = 0, planks = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        if (Fetch(g).object.libInd == layerPart_)
            ++layers;
        else if (!RefsOf(g, kRefMaster).empty())
            ++copies;
        else
            ++planks;
    }
    EXPECT_EQ(layers, 2u);
    EXPECT_EQ(planks, 5u);
    EXPECT_EQ(copies, 5u);
}

}  // namespace woxtest
