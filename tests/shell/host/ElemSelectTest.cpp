// Bringing elements to the user's eye: hidden layers asked about, stories, zoom.

#include <gtest/gtest.h>

#include "ApiAttributes.h"
#include "ApiWindows.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "Prompts.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemSelect.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

constexpr int32_t kTexts = 32590;

// Puts slabs on chosen stories and layers and hides or checks layers. Message boxes are answered
// from a queue, which has to be filled before the call that asks.
class ElemSelect : public woxtest::HostFixture {
protected:
    // The record is returned by value after the placing, so it keeps its contents when the element
    // is later changed or deleted in the host.
    API_Element Slab(double x, double y, double size = 1, int16_t floor = 0, int16_t layer = 1)
    {
        API_Guid g = Application::Get().AddElement(API_SlabID, floor, layer);
        Application::Get().FindElement(g)->geometry = {
            {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, 0.2, 0, 0, 0};
        HostEdits::Get().Place(g);
        return Application::Get().FindElement(g)->rec;
    }
    static void HideLayer(int16_t index)
    {
        API_Attribute a{};
        a.header.typeID = API_LayerID;
        a.header.index = index;
        // The layer is read first and then written back with one more flag, so its other settings
        // stay as they were.
        ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
        a.header.flags |= APILay_Hidden;
        ASSERT_EQ(ACAPI_Attribute_Modify(&a, nullptr), NoError);
    }
    static bool LayerHidden(int16_t index)
    {
        API_Attribute a{};
        a.header.typeID = API_LayerID;
        a.header.index = index;
        ACAPI_Attribute_Get(&a);
        return (a.header.flags & APILay_Hidden) != 0;
    }
};

TEST_F(ElemSelect, HiddenLayerAnsweredNoDropsItsElements)
{
    HideLayer(3);
    // The first slab is on layer 1, which stays visible; the second is on the hidden layer 3.
    API_Element a = Slab(0, 0), b = Slab(2, 0, 1, 0, 3);
    hostapp::QueueMessageBoxAnswer(IDNO, "containing element(s) to select is hidden", "hidden layer");
    vx::CAcadElemSelect sel(kTexts, vx::kSelClearFirst | vx::kSelAskHiddenLayers);
    sel.AddElem(a);
    sel.AddElem(b);
    sel.AddElem(a);
    // Adding the first slab twice leaves one entry for it.
    EXPECT_EQ(sel.Elems().size(), 2u);
    // Answering no is not a cancel: Run succeeds with the elements that can be seen.
    ASSERT_TRUE(sel.Run());
    EXPECT_EQ(HostEdits::Get().Selection(), (std::vector<API_Guid>{a.header.guid}));
    EXPECT_TRUE(LayerHidden(3));
    // FinishPrompts must have nothing to report once the queued question has been asked and
    // answered.
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(ElemSelect, HiddenLayerAnsweredYesIsShown)
{
    HideLayer(3);
    API_Element b = Slab(2, 0, 1, 0, 3);
    hostapp::QueueMessageBoxAnswer(IDYES, "Should the hidden layers be made visible?", "hidden layer");
    vx::CAcadElemSelect sel(kTexts, vx::kSelAskHiddenLayers);
    sel.AddElem(b);
    ASSERT_TRUE(sel.Run());
    EXPECT_FALSE(LayerHidden(3));
    EXPECT_EQ(HostEdits::Get().Selection().size(), 1u);
    hostapp::QueueMessageBoxAnswer(IDCANCEL, "", "cancel");
    // The yes above made the layer visible, so it is hidden again; otherwise there would be no
    // question to cancel.
    HideLayer(3);
    vx::CAcadElemSelect again(kTexts, vx::kSelAskHiddenLayers);
    again.AddElem(b);
    // Cancelling stops the whole run, unlike the answer no in the test before.
    EXPECT_FALSE(again.Run());
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(ElemSelect, ElementsOnSeveralStories)
{
    Application::Get().Stories() = {{0, 0.0, "0"}, {1, 3.0, "1"}, {2, 6.0, "2"}, {3, 9.0, "3"}, {4, 12.0, "4"}};
    // Two slabs at the same place on stories 2 and 4, with none on stories 0, 1 and 3.
    API_Element s2 = Slab(0, 0, 1, 2), s4 = Slab(0, 0, 1, 4);
    for (int32_t answer : {IDYES, IDNO}) {
        // Reset on each pass, because CheckStories leaves the plan on story 2.
        Application::Get().SetCurrentStory(0);
        hostapp::QueueMessageBoxAnswer(answer, "(2 storys)", "stories");
        vx::CAcadElemSelect sel(kTexts, 0);
        sel.AddElem(s2);
        sel.AddElem(s4);
        ASSERT_TRUE(sel.CheckStories());
        // Yes keeps just the elements of the lowest story, here one; no keeps both. Either way the
        // slab on story 2 comes first.
        EXPECT_EQ(sel.Elems().size(), answer == IDYES ? 1u : 2u);
        EXPECT_EQ(sel.Elems()[0].header.floorInd, 2);
        EXPECT_EQ(Application::Get().CurrentStory(), 2);  // the plan shows the lowest story
    }
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
    // Without questions the plan stays on a story that holds one of the elements.
    for (auto [current, expected] : {std::pair<int16_t, int16_t>{4, 4}, {1, 2}}) {
        // Story 4 holds a slab, so the plan stays there. Story 1 holds none, so the plan goes to
        // the lowest story that does, 2. No element is dropped in either case.
        Application::Get().SetCurrentStory(current);
        vx::CAcadElemSelect sel(kTexts, vx::kSelNoQuestions);
        sel.AddElem(s2);
        sel.AddElem(s4);
        ASSERT_TRUE(sel.CheckStories());
        EXPECT_EQ(Application::Get().CurrentStory(), expected);
        EXPECT_EQ(sel.Elems().size(), 2u);
    }
}

TEST_F(ElemSelect, Zoom)
{
    // In the second case the slab runs from 10 to 10.2, and the new view is 1.0 wide about its
    // centre 10.1: 9.6 to 10.6. In the third the slab's centre is (20, 7); the view keeps its size
    // of 20 and moves there, giving 10 to 30 and -3 to 17.
    struct Case {
        const char* name;
        API_Box view;
        double x, y, size;  // the element
        API_Box expected;
        bool redrawn;
    } cases[] = {
        {"inside the view", {0, 0, 40, 30}, 10, 10, 2, {0, 0, 40, 30}, true},
        {"small in a large view", {0, 0, 60, 60}, 10, 10, 0.2, {9.6, 9.6, 10.6, 10.6}, true},
        {"partly outside", {0, 0, 20, 20}, 18, 5, 4, {10, -3, 30, 17}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().Zoom() = c.view;
        // The count runs on through the cases, so each one compares with the value just before its
        // own call.
        int32_t redraws = HostEdits::Get().Redraws();
        vx::CAcadElemSelect sel(kTexts, vx::kSelZoom | vx::kSelShowOnly | vx::kSelNoQuestions);
        // Slabs of earlier cases are still in the host, but the selector is new and knows just
        // this one.
        sel.AddElem(Slab(c.x, c.y, c.size));
        ASSERT_TRUE(sel.Select(0));
        const API_Box& z = HostEdits::Get().Zoom();
        EXPECT_NEAR(z.xMin, c.expected.xMin, 1e-9);
        EXPECT_NEAR(z.yMin, c.expected.yMin, 1e-9);
        EXPECT_NEAR(z.xMax, c.expected.xMax, 1e-9);
        EXPECT_NEAR(z.yMax, c.expected.yMax, 1e-9);
        EXPECT_EQ(HostEdits::Get().Redraws(), redraws + 1);
        EXPECT_TRUE(HostEdits::Get().Selection().empty());  // show only
    }
}

TEST_F(ElemSelect, SelectionErrorIsShownToTheUser)
{
    API_Element a = Slab(0, 0);
    vx::CAcadElemSelect sel(kTexts, vx::kSelNoQuestions);
    sel.AddElem(a);
    // The selector still holds the record it was given, so the failure comes up when the host is
    // asked to select it.
    HostEdits::Get().Delete({a.header.guid});  // the user deleted it meanwhile
    hostapp::QueueMessageBoxAnswer(IDOK, "Selecting the elements failed.\n\nArchiCad error [APIERR_BADID]",
                                   "selection error");
    // The error box appears even with kSelNoQuestions, since that flag holds back questions and
    // not errors.
    EXPECT_FALSE(sel.Run());
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
    EXPECT_TRUE(hostapp::HostUi::Get().ReportLines().empty()) << "told to the user, not logged";
}

TEST_F(ElemSelect, ShowIn3DKeepsTheUsersSelection)
{
    API_Element a = Slab(0, 0), b = Slab(3, 0);
    HostEdits::Get().Select({a.header.guid}, true);
    vx::CAcadElemSelect sel(kTexts, 0);
    sel.AddElem(b);
    // The second slab is the one shown, while the first stays selected: showing in 3D leaves no
    // trace in the user's selection.
    ASSERT_TRUE(sel.ShowIn3D());
    EXPECT_EQ(HostEdits::Get().ShownIn3DCount(), 1);
    EXPECT_EQ(HostEdits::Get().Selection(), (std::vector<API_Guid>{a.header.guid}));
}

}  // namespace
