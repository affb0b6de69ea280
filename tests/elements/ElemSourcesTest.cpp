// The element sources of the element pages: which elements a host selection points at.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "Prompts.h"
#include "pieces/ElemRefs.h"
#include "shell/WoxSettings.h"
#include "ui/elements/ElemSources.h"

namespace {

using hostapp::HostEdits;
using woxtest::ElemLayerFixture;
using woxtest::LayerPlacement;

// Checks how selected host elements are turned into source elements, with or without following the
// links that pieces store. SetUp places two layer objects, pieces linked to them, and a door,
// wall, slab, roof and section element; the tests select some of these and call
// CollectSourceElements, or hand one element to FindReferencedElem. Case tables name the fixture's
// GUIDs by member pointer, because the GUIDs exist only once SetUp has run. Selection, current
// window and shown message boxes are host state shared between cases, so a case sets its own
// selection or window and compares box counts before and after the call.
class ElemSourcesTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        hostapp::LibraryPart part;
        std::string error;
        ASSERT_TRUE(hostapp::Library::ParsePart(
            woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/04-board.json"), part, error))
            << error;
        hostapp::Library::Get().Add(part);
        // The count right after Add serves as the number of the part just added, so no other part
        // may be added between these two lines.
        boardPart_ = hostapp::Library::Get().Count();
        WoxSettings().UpdateLibraryKinds();
        hostapp::Application::Get().Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "Upper"}};
        hostapp::Application::Get().SetCurrentStory(0);

        layer_ = PlaceLayer(LayerPlacement{});
        LayerPlacement second;
        second.y = 5;
        layer2_ = PlaceLayer(second);
        plank_ = Linked(PlacePlank(0, 1, 0, 2), {{kRefElemLayer, layer_, 0}});
        // The third value of a link is its flags: 0 here means a link that is followed, while 1
        // and 2 make the two planks whose links lead nowhere.
        plankFlagged_ = Linked(PlacePlank(0, 2, 0, 2), {{kRefElemLayer, layer_, 1}});
        plankFlag2_ = Linked(PlacePlank(0, 2.5, 0, 2), {{kRefElemLayer, layer_, 2}});
        projection_ = Linked(PlacePlank(0, 3, 0, 2), {{kRefProjGroup, layer2_, 0}});
        drawing_ = Linked(PlacePlank(0, 3.5, 0, 2), {{4002, layer_, 0}});
        board_ = Linked(PlaceObject(boardPart_, 0, 4), {{kRefElemLayer, layer_, 0}});
        door_ = PlaceElement(API_DoorID);
        wall_ = PlaceElement(API_WallID);
        slab_ = PlaceElement(API_SlabID);
        roof_ = PlaceElement(API_RoofID);
        hostapp::Application& app = hostapp::Application::Get();
        section_ = app.AddElement(API_SectElemID);
        // The section element has no stored link block; its parent type and GUID in the host
        // record are what lead to layer2_.
        app.FindElement(section_)->rec.sectElem.parentID = API_ObjectID;
        app.FindElement(section_)->rec.sectElem.parentGuid = layer2_;
    }

    struct RefSpec {
        int32_t kind;
        API_Guid target;
        uint8_t flags;
    };
    // Writes the links as a data block on the piece and returns the piece, so that a placement can
    // be wrapped in the call. Serialize runs twice: with null it only gives the size, then it
    // fills the string of that size. The tag is cut to exactly 4 characters.
    API_Guid Linked(const API_Guid& piece, const std::vector<RefSpec>& refs)
    {
        CWoxElemRefSet set;
        for (const RefSpec& r : refs)
            set.Add(r.kind, r.target, 0, r.flags);
        std::string payload(size_t(set.Serialize(nullptr)), '\0');
        set.Serialize(payload.data());
        PutBlocks(piece, {{std::string(kElemRefsTag, 4), payload}});
        return piece;
    }
    // Clears first, since a selection left from an earlier case would add its own sources to the
    // result.
    static void SelectOnly(const std::vector<API_Guid>& guids)
    {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(guids, true);
    }
    static size_t Boxes() { return hostapp::ShownMessageBoxes().size(); }

public:
    // Public because the case tables form pointers such as &ElemSourcesTest::plank_; a test class
    // derived from this one could not form them through the base's name if the members were
    // protected.
    int32_t boardPart_ = 0;
    API_Guid layer_{}, layer2_{}, plank_{}, plankFlagged_{}, plankFlag2_{}, projection_{}, drawing_{}, board_{},
        door_{}, wall_{}, slab_{}, roof_{}, section_{};
};

struct SourceCase {
    const char* name;
    std::vector<API_Guid ElemSourcesTest::*> selection;
    API_ElemTypeID type;
    int32_t mode;
    std::vector<API_Guid ElemSourcesTest::*> expected;  // in order
};

TEST_F(ElemSourcesTest, SelectionsGiveTheirElements)
{
    using T = ElemSourcesTest;
    // Mode 0 takes only elements that are sources themselves, mode 1 also follows planks and
    // boards, mode 2 follows planks but not boards. A followed piece gives its layer at the
    // piece's own place: roof, plank, wall, layer2, slab becomes roof, layer, wall, layer2, slab.
    // A layer reached twice is kept once, at its first place.
    const SourceCase cases[] = {
        {"a plank and its layer give the layer once", {&T::plank_, &T::layer_}, API_ObjectID, 1, {&T::layer_}},
        {"the layer and its plank give the layer once", {&T::layer_, &T::plank_}, API_ObjectID, 1, {&T::layer_}},
        {"mode 0 does not follow a plank", {&T::plank_}, API_ObjectID, 0, {}},
        {"mode 1 follows a plank", {&T::plank_}, API_ObjectID, 1, {&T::layer_}},
        {"mode 2 follows a plank", {&T::plank_}, API_ObjectID, 2, {&T::layer_}},
        {"mode 1 follows a board", {&T::board_}, API_ObjectID, 1, {&T::layer_}},
        {"mode 2 refuses a board", {&T::board_}, API_ObjectID, 2, {}},
        {"a door gives nothing", {&T::door_}, API_ZombieElemID, 1, {}},
        {"a link with flag 1 is not followed", {&T::plankFlagged_}, API_ObjectID, 1, {}},
        {"a link with flag 2 is not followed", {&T::plankFlag2_}, API_ObjectID, 1, {}},
        {"a projection follows its group link", {&T::projection_}, API_ObjectID, 1, {&T::layer2_}},
        {"a drawing item follows its drawing link", {&T::drawing_}, API_ObjectID, 1, {&T::layer_}},
        {"a section element stands for its element", {&T::section_}, API_ObjectID, 1, {&T::layer2_}},
        {"walls, slabs and roofs are sources in selection order",
         {&T::roof_, &T::plank_, &T::wall_, &T::layer2_, &T::slab_},
         API_ZombieElemID,
         1,
         {&T::roof_, &T::layer_, &T::wall_, &T::layer2_, &T::slab_}},
        {"the object filter leaves walls out", {&T::wall_, &T::plank_, &T::layer2_}, API_ObjectID, 1,
         {&T::layer_, &T::layer2_}},
        {"mode 0 without a filter: walls and layers, no pieces", {&T::wall_, &T::plank_, &T::layer2_},
         API_ZombieElemID, 0, {&T::wall_, &T::layer2_}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<API_Guid> selection;
        for (auto m : c.selection)
            selection.push_back(this->*m);
        SelectOnly(selection);
        std::vector<API_Guid> expected;
        for (auto m : c.expected)
            expected.push_back(this->*m);
        // Starts with one null GUID, so a call that appended to the vector instead of replacing
        // its content would fail, also in the cases that expect nothing.
        std::vector<API_Guid> out{APINULLGuid};
        const size_t boxes = Boxes();
        // The return value must agree with the list: true exactly when something was found.
        EXPECT_EQ(CollectSourceElements(out, c.type, 0, false, c.mode), !expected.empty());
        EXPECT_TRUE(out == expected);
        EXPECT_EQ(Boxes(), boxes) << "no message without a message index";
    }
}

// The answer is 1 when the element is itself a layer object, 2 when a link led to one, and 0 when
// neither holds.
TEST_F(ElemSourcesTest, FindReferencedElemAnswers)
{
    struct Case {
        const char* name;
        API_Guid ElemSourcesTest::*elem;
        int32_t answer;
        API_Guid ElemSourcesTest::*found;
    };
    const Case cases[] = {
        {"a layer object", &ElemSourcesTest::layer_, 1, nullptr},
        {"a plank", &ElemSourcesTest::plank_, 2, &ElemSourcesTest::layer_},
        {"a plank with a flagged link", &ElemSourcesTest::plankFlagged_, 0, nullptr},
        {"a projection", &ElemSourcesTest::projection_, 2, &ElemSourcesTest::layer2_},
        {"a door", &ElemSourcesTest::door_, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        API_Element elem = Fetch(this->*c.elem), out{};
        EXPECT_EQ(FindReferencedElem(elem, out), c.answer);
        // The output element is compared only for answer 2; for 0 and 1 the test asks nothing of
        // it.
        if (c.found != nullptr) {
            EXPECT_TRUE(out.header.guid == this->*c.found);
        }
    }
}

// A link to an element that is gone leads nowhere; the rest of the selection is still read.
TEST_F(ElemSourcesTest, UnreadableItemsAreSkipped)
{
    const API_Guid gone = PlaceLayer(LayerPlacement{});
    const API_Guid orphan = Linked(PlacePlank(0, 6, 0, 2), {{kRefElemLayer, gone, 0}});
    // Deleted only after the link was written, so the orphan plank keeps a GUID that no longer
    // names an element.
    ASSERT_TRUE(hostapp::Application::Get().DeleteElement(gone));
    // The orphan comes first, so layer2_ is found only if the loop goes on past the failed link.
    SelectOnly({orphan, layer2_});
    std::vector<API_Guid> out;
    EXPECT_TRUE(CollectSourceElements(out, API_ObjectID, 0, false, 1));
    EXPECT_TRUE(out == std::vector<API_Guid>{layer2_});
}

TEST_F(ElemSourcesTest, NothingFoundShowsTheMessageOnce)
{
    struct Case {
        int32_t message;
        const char* text;
    };
    const Case cases[] = {{63, "Please select source elements first (walls, slabs or roofs)"},
                          {64, "Please select element object first"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SelectOnly({door_});
        const size_t boxes = Boxes();
        // Filled beforehand to show that a failed search empties the list and leaves no earlier
        // result in it.
        std::vector<API_Guid> out{layer_};
        EXPECT_FALSE(CollectSourceElements(out, API_ZombieElemID, c.message, false, 1));
        EXPECT_TRUE(out.empty());
        // One box more than before the call, as the host's list keeps growing over the cases. The
        // assertion also guards back() below against an empty list.
        ASSERT_EQ(Boxes(), boxes + 1);
        EXPECT_EQ(hostapp::ShownMessageBoxes().back().text, c.text);
    }
}

// With nothing selected and the search flag, the floor plan's element objects: only those of
// the active story while the floor plan is the current window.
TEST_F(ElemSourcesTest, EmptySelectionSearchesTheFloorPlan)
{
    LayerPlacement upper;
    upper.y = 10;
    const API_Guid upperLayer = PlaceLayer(upper);
    // Moves the third layer object to story 1 while story 0 stays current, which is what sets the
    // two window cases apart.
    Model(upperLayer).rec.header.floorInd = 1;
    HostEdits::Get().ClearSelection();
    std::vector<API_Guid> out;
    EXPECT_FALSE(CollectSourceElements(out, API_ObjectID, 0, false, 0)) << "no search: nothing";

    struct Case {
        const char* name;
        int32_t window;
        // A set, because the order in which the search meets the elements is not part of the
        // check.
        std::set<API_Guid> expected;
    };
    const Case cases[] = {
        {"floor plan: the active story", APIWind_FloorPlanID, {layer_, layer2_}},
        {"section window: every story", APIWind_SectionID, {layer_, layer2_, upperLayer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostapp::HostUi::Get().SetCurrentWindow(c.window, c.window == APIWind_SectionID ? section_ : APINULLGuid);
        ASSERT_TRUE(CollectSourceElements(out, API_ObjectID, 0, true, 0));
        EXPECT_EQ(std::set<API_Guid>(out.begin(), out.end()), c.expected);
        // The set above would hide duplicates; equal sizes show that no GUID came twice.
        EXPECT_EQ(out.size(), c.expected.size());
        EXPECT_EQ(hostapp::HostUi::Get().CurrentDatabaseType(), c.window) << "the current database is given back";
    }
    // The last case left the section window current, where the layer on story 1 would be found
    // too.
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
    // Without a filter the walls, slabs and roofs of the plan count too; pieces never do.
    ASSERT_TRUE(CollectSourceElements(out, API_ZombieElemID, 0, true, 1));
    // Mode 1 would follow a selected plank, but the search does not start from pieces.
    const std::set<API_Guid> all(out.begin(), out.end());
    EXPECT_EQ(all, (std::set<API_Guid>{layer_, layer2_, wall_, slab_, roof_}));
    EXPECT_EQ(all.size(), out.size());
}

}  // namespace
