// The element add and edit page following the host selection: a selected element layer, or a
// plank, projection or drawing of one, shows that element's settings on the page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DGHost.h"
#include "ElemLayerFixture.h"
#include "GSDisposable.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "Prompts.h"
#include "UC.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemSettings.h"
#include "UndoStep.h"
#include "pieces/ElemRefs.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemPalette.h"

namespace {

using hostapp::HostEdits;
using woxtest::ElemLayerFixture;
using woxtest::LayerPlacement;
using Tool = CWoxElemAddEditTool;

// W1 has a single core layer, BRD a single boarding layer, and WB is made of both by reference.
// The names "Log wall" and "Boarding" are what the type popup is compared with, so renaming a type
// here breaks those checks.
const char* const kPageTypes =
    "<woxbuilder><elem><elemtypes>\n"
    "  <elemtype id='W1' name='Log wall'><layers><layer type='core' thickness='0.145'/></layers></elemtype>\n"
    "  <elemtype id='BRD' name='Boarding'><layers><boarding type='brd' thickness='0.02'><board/></boarding>"
    "</layers></elemtype>\n"
    "  <elemtype id='WB' name='Boarded wall'><layers><layer ref='W1'/><layer ref='BRD'/></layers></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

// Builds a small model, opens the element page on it and keeps a pointer to that page. Tests
// change the host selection or press page items, then read the item values back through Info and
// PopupText.
class ElemPageSelectionTest : public ElemLayerFixture {
protected:
    // The type file is written before the element document is reset, and the model is complete
    // before the palette opens. A failed ASSERT here makes gtest skip the test body but still run
    // TearDown.
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kPageTypes);
        GetElemDoc().Reset();
        hostLayer_ = AddLayer("Element walls", 0);
        LayerPlacement p;
        p.typeId = "W1";
        p.layer = hostLayer_;
        // The raised base tells real level reading from a default: this layer must show 0.5 to 3.0
        // on the page, the boarding below 0 to 2.5.
        p.level = 0.5;
        layer_ = PlaceLayer(p);
        LayerPlacement b;
        b.typeId = "BRD";
        b.y = 3;
        boarding_ = PlaceLayer(b);
        // The three linked planks point at the same layer and differ only in reference kind or
        // flag, so a different result on the page comes from the link alone.
        plank_ = Linked(PlacePlank(0, 1, 0, 2), kRefElemLayer, layer_, 0);
        flagged_ = Linked(PlacePlank(0, 2, 0, 2), kRefElemLayer, layer_, 1);
        projection_ = Linked(PlacePlank(0, 3, 0, 2), kRefProjGroup, layer_, 0);
        door_ = PlaceElement(API_DoorID);
        wall_ = PlaceElement(API_WallID);
        roof_ = PlaceElement(API_RoofID);
        slab_ = PlaceElement(API_SlabID);
        // The page has to open with nothing selected, since ChangesWithAndWithoutSelection presses
        // its first switch without clearing the selection itself.
        HostEdits::Get().ClearSelection();
        ASSERT_TRUE(PaletteToggle(2, true));
        // The cast gives null when the palette shows some other page, and the check after it stops
        // the test before anything dereferences page_.
        page_ = dynamic_cast<Tool*>(GetElemPalette()->CurrentPage());
        ASSERT_NE(page_, nullptr);
    }
    // The palettes close while the model still exists, then the collected dialog objects are
    // deleted, and the base fixture goes last. page_ must not be used after the first step.
    void TearDown() override
    {
        CloseAllPalettes();
        hostdg::DeleteCollected();
        ElemLayerFixture::TearDown();
    }
    // Stores one reference on a piece as a data block and returns the same piece, so that placing
    // and linking fit into one expression.
    API_Guid Linked(const API_Guid& piece, int32_t kind, const API_Guid& target, uint8_t flags)
    {
        CWoxElemRefSet set;
        set.Add(kind, target, 0, flags);
        // Serialize is called twice: with null it only reports the byte count, which sizes the
        // buffer that the second call fills.
        std::string payload(size_t(set.Serialize(nullptr)), '\0');
        set.Serialize(payload.data());
        // The tag is taken as exactly four characters, so it needs no terminating zero.
        PutBlocks(piece, {{std::string(kElemRefsTag, 4), payload}});
        return piece;
    }
    // EXPECT is used because gtest's ASSERT cannot return from a function with a result. On
    // failure the caller gets a default ItemInfo, and its own comparison may then fail too.
    hostdg::ItemInfo Info(short item) const
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(*page_, item, info));
        return info;
    }
    std::string PopupText(short item) const
    {
        UC::UC257 popup(*page_, item);
        return popup.GetItemText(popup.GetValue()).ToCP1252();
    }

    // Borrowed from the palette, not owned by the fixture.
    Tool* page_ = nullptr;
    int16_t hostLayer_ = 0;
    API_Guid layer_{}, boarding_{}, plank_{}, flagged_{}, projection_{}, door_{}, wall_{}, roof_{}, slab_{};
};

TEST_F(ElemPageSelectionTest, SelectionsShowTheirElement)
{
    struct Case {
        const char* name;
        std::vector<API_Guid> selection;
        bool shown;
        const char* create;      // item 20
        const char* planks;      // item 21
        const char* sourceLabel; // item 29
        const char* moveLabel;   // item 31
    };
    const char* const kCreate = "Create new element from selection (Alt+3)";
    const char* const kUpdateOpenings = "Update elem openings (Alt+3)";
    // The first selected element decides the source and move labels, while the element layer is
    // found further along too: {roof_, layer_} gives "Roof's:" and "Move up:" but still shows
    // layer_.
    const Case cases[] = {
        {"the layer object", {layer_}, true, kUpdateOpenings, "Create planks (5)", "Wall's:", "Move right:"},
        {"a plank linked by 1003", {plank_}, true, kUpdateOpenings, "Create planks (5)", "Wall's:", "Move right:"},
        {"a projection linked by 2002", {projection_}, true, kUpdateOpenings, "Create planks (5)", "Wall's:",
         "Move right:"},
        {"a door", {door_}, false, kCreate, "Create planks (5)", "Wall's:", "Move right:"},
        {"a plank whose link has flag 1", {flagged_}, false, kCreate, "Create planks (5)", "Wall's:", "Move right:"},
        {"a roof first", {roof_, layer_}, true, kUpdateOpenings, "Create planks (5)", "Roof's:", "Move up:"},
        {"a slab first", {slab_, layer_}, true, kUpdateOpenings, "Create planks (5)", "Slab's:", "Move up:"},
        {"a wall first", {wall_, layer_}, true, kUpdateOpenings, "Create planks (5)", "Wall's:", "Move right:"},
        {"only boarding layers", {boarding_}, true, kUpdateOpenings, "Recreate boarding", "Wall's:", "Move right:"},
    };
    // Both counts are taken before the loop, so the checks at the end cover all the cases
    // together.
    const size_t steps = HostEdits::Get().UndoDepth();
    const size_t logged = hostapp::HostUi::Get().ReportLines().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a page showing something else.
        HostEdits::Get().ClearSelection();
        // The selection is cleared before this, because a change made on the page with an element
        // selected is applied to that element and would add an undo step.
        hostdg::SetItemValue(*page_, Tool::kElemType, 1);
        HostEdits::Get().Select(c.selection, true);  // the page hears of it
        EXPECT_EQ(page_->SyncFromSelection(), c.shown);
        EXPECT_EQ(Info(Tool::kCreate).text, c.create);
        EXPECT_EQ(Info(Tool::kCreatePlanks).text, c.planks);
        EXPECT_EQ(Info(Tool::kSourceAnchorLabel).text, c.sourceLabel);
        EXPECT_EQ(Info(Tool::kMoveLabel).text, c.moveLabel);
        // Without a shown element only the labels are defined by the case; the values below belong
        // to an element.
        if (!c.shown)
            continue;
        const bool boarding = c.selection.front() == boarding_;
        EXPECT_EQ(PopupText(Tool::kElemType), boarding ? "Boarding" : "Log wall");
        // The boarding was placed without naming a host layer, so layer 1 is expected for it
        // instead of hostLayer_.
        EXPECT_EQ(Info(Tool::kLayer).value, boarding ? 1 : hostLayer_);
        EXPECT_EQ(Info(Tool::kContinuous).value, 0.0);
        EXPECT_NEAR(Info(Tool::kBottom).value, boarding ? 0.0 : 0.5, 1e-6) << "levels relative to project zero";
        EXPECT_NEAR(Info(Tool::kTop).value, boarding ? 2.5 : 3.0, 1e-6);
        EXPECT_EQ(PopupText(Tool::kEdgeOffsets), "Unknown");
        EXPECT_EQ(PopupText(Tool::kOpeningOffsets), "Unknown");
    }
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "following the selection changes nothing";
    EXPECT_EQ(Log(logged), "");
}

// With a layer selected, a change of the page is applied to it: not built yet, the user is
// told, nothing changes. With nothing selected a change writes the record and nothing else.
TEST_F(ElemPageSelectionTest, ChangesWithAndWithoutSelection)
{
    const size_t steps = HostEdits::Get().UndoDepth();
    EXPECT_EQ(hostdg::PressItem(*page_, Tool::kContinuous), "");
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
    const DataBlockHeader* h = nullptr;
    // ReadPref also sets h, so a null result has to stop the test before h->size is read.
    ASSERT_NE(WoxSettings().ReadPref(kElemPageSettingsTag, &h, 1), nullptr);
    EXPECT_EQ(h->size, 664);

    // With an element selected the switch reaches it, in one undo step.
    HostEdits::Get().Select({layer_}, true);
    EXPECT_EQ(hostdg::PressItem(*page_, Tool::kContinuous), "");
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
    // Counted from the start of the test: the press without a selection added nothing, so this one
    // added exactly one step.
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
}

}  // namespace

namespace {

// "Get marquee" without a marquee in the host takes the outline of the one selected element;
// with two selected, or none, nothing is stored.
TEST_F(ElemPageSelectionTest, GetMarqueeFallsBackToTheSingleSelectedElement)
{
    struct Case {
        const char* name;
        std::vector<API_Guid> selection;
        const char* status;
        const char* button;
    };
    // A slab with its polygon, 1 x 1 at (2, 3).
    const API_Guid shaped = hostapp::Application::Get().AddElement(API_SlabID);
    // The geometry is filled in before Place, so the slab already has its outline when it enters
    // the model.
    hostapp::Application::Get().FindElement(shaped)->geometry = {{{2, 3}, {3, 3}, {3, 4}, {2, 4}}, 0.2, 0, 0, 0};
    HostEdits::Get().Place(shaped);
    // The order matters: the first row leaves an outline stored, so "Empty" in the second shows
    // that an unsuccessful attempt also drops the earlier one.
    const Case cases[] = {
        {"one slab", {shaped}, "Worked on 1 element(s).", "Show"},
        {"two elements", {shaped, roof_}, "Worked on 0 element(s).", "Empty"},
        {"nothing", {}, "Worked on 0 element(s).", "Empty"},
    };
    const size_t boxes = hostapp::ShownMessageBoxes().size();
    WoxSettings().ReloadMaterialsIfChanged();  // the settings as a running host has them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        if (!c.selection.empty())
            HostEdits::Get().Select(c.selection, true);
        page_->DoCommand(Tool::kGetMarquee, 0);
        EXPECT_EQ(Info(Tool::kStatus).text, c.status);
        EXPECT_EQ(Info(Tool::kShowMarquee).text, c.button);
    }
    // The last case left the page without an outline, so the slab is taken again before showing is
    // tried.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({shaped}, true);
    page_->DoCommand(Tool::kGetMarquee, 0);
    ASSERT_EQ(page_->Marquee().Polygon().vertices.empty(), false);
    // The host's marquee is reset first, so a polygon found there afterwards can only come from
    // the show button.
    HostEdits::Get().SetMarquee(hostapp::Marquee{});
    page_->DoCommand(Tool::kShowMarquee, 0);
    EXPECT_EQ(HostEdits::Get().GetMarquee().kind, API_MarqueePoly) << "the outline put back as a polygon";
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes);
}

// A hidden layer is a layer like any other for the layer control: a stored name selects it, and
// choosing it stores its name.
TEST_F(ElemPageSelectionTest, HiddenLayerInTheLayerControl)
{
    const int16_t hidden = AddLayer("Hidden walls", 1);
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.hostLayer, "Hidden walls", true);
    // The record is written straight to the preferences and then loaded, which tests finding the
    // layer by name apart from choosing it in the control.
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
    page_->LoadSettings();
    EXPECT_EQ(Info(Tool::kLayer).value, hidden);
    // Going to the visible layer first makes the later choice of the hidden one a real change, so
    // the stored name must be rewritten both times.
    EXPECT_EQ(hostdg::SetItemValue(*page_, Tool::kLayer, hostLayer_), "");
    CWoxElemSettings stored;
    LoadElemToolSettings(stored);
    EXPECT_EQ(std::string(stored.hostLayer), "Element walls");
    EXPECT_EQ(hostdg::SetItemValue(*page_, Tool::kLayer, hidden), "");
    LoadElemToolSettings(stored);
    EXPECT_EQ(std::string(stored.hostLayer), "Hidden walls");
}

}  // namespace


namespace {

// Item 21 offers to recreate the boarding when the selected layers are all boarding layers:
// the boarding layer of a boarded wall alone, not its core nor both.
TEST_F(ElemPageSelectionTest, BoardingLayerOfAWallAloneRecreatesBoarding)
{
    std::vector<API_Guid> g;
    const char* types[2] = {"W1", "BRD"};
    for (int i = 0; i < 2; ++i) {
        LayerPlacement p;
        p.x = 10;
        // The boarding is set off by 0.145, the thickness of the W1 core, so it starts where the
        // core ends.
        p.y = i == 0 ? 0.0 : 0.145;
        p.typeId = types[i];
        g.push_back(PlaceLayer(p));
    }
    // A second loop is needed because each layer refers to the other: index 1 - i gives g[1] for
    // the core and g[0] for the boarding, and both must exist by then.
    for (int i = 0; i < 2; ++i) {
        CWoxElemRefList refs;
        refs.Load(g[size_t(i)], false);
        refs.Refs().Add(kRefLayerLink, g[size_t(1 - i)]);
        CWoxElemSettings s;
        // Only the core records the whole type "WB"; the boarding's settings keep their default
        // there.
        if (i == 0)
            CWoxElemSettings::SetText(s.wholeTypeId, "WB");
        refs.Store().SetBlock(kElemSettingsTag, 664, 1, s.Bytes());
        // The ASSERT leaves only the lambda, so after a failed save the loop still goes on to the
        // next layer.
        woxtest::InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    const API_Guid core = g[0], board = g[1];
    struct Case {
        const char* name;
        std::vector<API_Guid> selection;
        const char* planks;
    };
    // One core layer among the selected is enough to bring back "Create planks (5)", while two
    // boarding layers of different elements still count as boarding only.
    const Case cases[] = {
        {"the boarding layer", {board}, "Recreate boarding"},
        {"the core layer", {core}, "Create planks (5)"},
        {"both layers", {core, board}, "Create planks (5)"},
        {"a boarding element and the boarding layer", {boarding_, board}, "Recreate boarding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(c.selection, true);
        page_->SyncFromSelection();
        EXPECT_EQ(Info(Tool::kCreate).text, "Update elem openings (Alt+3)");
        EXPECT_EQ(Info(Tool::kCreatePlanks).text, c.planks);
    }
}

}  // namespace
