// Items the add-on makes at run time on an open panel (static texts, check boxes, length
// edits): fresh ids, driven by the scenario like resource items, reporting to their
// observers, printed, with their rectangle and font style, and gone with their objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DialogTestSupport.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "Scenario.h"

namespace {

using dgtest::TestPalette;

// One object observes both the check box and the edit, with separate counters, so an event sent to
// the wrong handler shows in the numbers.
struct RowObserver : public DG::CheckItemObserver, public DG::RealEditObserver {
    int checks = 0, edits = 0;
    void CheckItemChanged(const DG::CheckItemChangeEvent&) override { ++checks; }
    void RealEditChanged(const DG::RealEditChangeEvent&) override { ++edits; }
};

// Each test makes its items on a fresh open palette. They are locals of the test body and so are
// destroyed before TearDown deletes the palette they belong to.
class RunTimeItemsTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        dgtest::RegisterResources();
        palette = new TestPalette();
        palette->BeginEventProcessing();
        hostapp::ScenarioContext ctx{outDir_, dataDir_, configDir_, nullptr};
        scenario = std::make_unique<hostapp::Scenario>(ctx);
    }
    void TearDown() override
    {
        // The scenario is released before the palette it drives, and both before the host is taken
        // down.
        scenario.reset();
        delete palette;
        HostFixture::TearDown();
    }
    // For scripts that must succeed: a failure prints the script with its error. Tests that expect
    // an error call RunString themselves.
    void Run(const std::string& lua) { EXPECT_TRUE(scenario->RunString(lua, "=test")) << lua << scenario->Error(); }

    TestPalette* palette = nullptr;
    std::unique_ptr<hostapp::Scenario> scenario;
};

// Follows three items through their whole life: made and given distinct ids, seen and driven from
// Lua, reported to the observer, and no longer found by id once the C++ object is destroyed.
TEST_F(RunTimeItemsTest, MadeDrivenAndGone)
{
    // Counts are compared with this one, so the test does not depend on how many items the
    // resource holds.
    const short before = palette->GetItemCount();
    RowObserver observer;
    // The rectangle is given by its edges, while the scenario reports position and size: 5 to 440
    // across and 155 to 175 down reads as width 435 and height 20.
    auto label = std::make_unique<DG::StaticText>(*palette, DG::Rect(5, 155, 440, 175));
    auto check = std::make_unique<DG::CheckBox>(*palette, DG::Rect(5, 179, 55, 197));
    auto edit = std::make_unique<DG::LengthEdit>(*palette, DG::Rect(55, 177, 105, 199));
    EXPECT_EQ(palette->GetItemCount(), before + 3);
    EXPECT_NE(label->GetId(), check->GetId());
    EXPECT_NE(check->GetId(), edit->GetId());
    label->SetText(GS::UniString::FromCP1252("Layer number 0 (core)"));
    // 16 is the bold bit, which the script reads back as l.bold and as the word "bold" in the
    // panel's text.
    label->SetTextFontStyle(16);
    check->SetText(GS::UniString::FromCP1252("L"));
    check->Attach(observer);
    edit->Attach(observer);
    // The ids are allotted at run time, so they are spliced into the Lua text instead of being
    // written there.
    const std::string l = std::to_string(label->GetId()), c = std::to_string(check->GetId()),
                      e = std::to_string(edit->GetId());

    // Pressing the check box takes its value from 0 to 1, and set_value fills the edit. The
    // parentheses in the find pattern are escaped with % because Lua patterns treat them as
    // captures.
    Run("local l = wox.item(9100, " + l + ")\n"
        "assert(l.text == 'Layer number 0 (core)' and l.bold, l.text)\n"
        "assert(l.x == 5 and l.y == 155 and l.width == 435 and l.height == 20, l.x .. ' ' .. l.y)\n"
        "local c = wox.item(9100, " + c + ")\n"
        "assert(c.text == 'L' and not c.bold and c.value == 0 and c.y == 179 and c.width == 50, c.text)\n"
        "wox.press(9100, " + c + ")\n"
        "wox.set_value(9100, " + e + ", 0.25)\n"
        "assert(wox.item(9100, " + c + ").value == 1)\n"
        "local text = wox.panel_text(9100)\n"
        "assert(text:find('Layer number 0 %(core%)') and text:find('bold'), text)\n");
    // One press and one set value give exactly one event each; setting the texts and attaching
    // sent none.
    EXPECT_EQ(observer.checks, 1);
    EXPECT_EQ(observer.edits, 1);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.25);
    label->SetTextFontStyle(0);
    Run("assert(not wox.item(9100, " + l + ").bold)");

    // The observer comes off before the items are destroyed, and the check box goes right below.
    check->Detach(observer);
    edit->Detach(observer);
    // Destroying the object removes the host's item, so one of the three is gone. The string c
    // still holds its id for the failing lookup that follows.
    check.reset();
    EXPECT_EQ(palette->GetItemCount(), before + 2);
    EXPECT_FALSE(scenario->RunString("wox.item(9100, " + c + ")", "=test"));
    EXPECT_NE(scenario->Error().find("has no item"), std::string::npos) << scenario->Error();
    // A new item takes the next free id.
    DG::CheckBox again(*palette, DG::Rect(5, 229, 55, 247));
    // Compared with the edit because that was the last item made before the check box went.
    EXPECT_GT(again.GetId(), edit->GetId());
}

}  // namespace

namespace {

// Keeps the id of the button that sent the event; 0 means that no click has come.
struct PushObserver : public DG::ButtonItemObserver {
    short clicked = 0;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override { clicked = ev.GetSource()->GetId(); }
};

// Covers push buttons made at run time, font size and style, and looking items up by the text they
// show. The reset button and the check box share the text "Reset" on purpose, for the ambiguous
// lookup at the end.
TEST_F(RunTimeItemsTest, PushButtonsFontsAndFindingByText)
{
    PushObserver observer;
    auto settings = std::make_unique<DG::Button>(*palette, DG::Rect(5, 53, 122, 73));
    auto reset = std::make_unique<DG::Button>(*palette, DG::Rect(128, 53, 245, 73));
    auto box = std::make_unique<DG::CheckBox>(*palette, DG::Rect(10, 32, 245, 50));
    settings->SetText(GS::UniString::FromCP1252("Settings..."));
    reset->SetText(GS::UniString::FromCP1252("Reset"));
    box->SetText(GS::UniString::FromCP1252("Reset"));
    box->SetFontSize(4);
    settings->Attach(observer);
    reset->Attach(observer);
    const std::string s = std::to_string(settings->GetId()), b = std::to_string(box->GetId());

    // A run-time push button clicks like a resource one; a check box's font size and style.
    Run("assert(wox.find_item(9100, 'Settings...') == " + s + ")\n"
        "local i = wox.item(9100, " + s + ")\n"
        "assert(i.kind == 'button' and i.x == 5 and i.y == 53 and i.width == 117 and not i.bold, i.kind)\n"
        "wox.press(9100, wox.find_item(9100, 'Settings...'))\n"
        "assert(wox.item(9100, " + b + ").fontsize == 4 and wox.item(9100, " + s + ").fontsize == 0)\n");
    // The handler stored the source's id, so this also shows that the click did not come from the
    // reset button, which has the same observer.
    EXPECT_EQ(observer.clicked, settings->GetId());
    // The style is set on a check box and on a push button, and both must show as bold to the
    // scenario.
    box->SetFontStyle(16);
    settings->SetFontStyle(16);
    EXPECT_EQ(box->GetFontStyle(), 16);
    Run("assert(wox.item(9100, " + b + ").bold and wox.item(9100, " + s + ").bold)");
    box->SetFontStyle(0);
    Run("assert(not wox.item(9100, " + b + ").bold)");

    // Two items show "Reset", none "Apply": a Lua error naming the text; a hidden item is
    // not found.
    struct Case {
        const char* text;
        const char* error;
    };
    // A lookup must find exactly one item: two matches fail with their count, and none fails as
    // well.
    const Case cases[] = {{"Reset", "2 items show \"Reset\""}, {"Apply", "no item shows \"Apply\""}};
    for (const Case& c : cases) {
        EXPECT_FALSE(scenario->RunString(std::string("wox.find_item(9100, '") + c.text + "')", "=test"));
        EXPECT_NE(scenario->Error().find(c.error), std::string::npos) << scenario->Error();
    }
    // With the check box hidden only the button still shows "Reset", so the lookup that failed
    // above now gives the button's id.
    box->Hide();
    Run("assert(wox.find_item(9100, 'Reset') == " + std::to_string(reset->GetId()) + ")");
    // Only the two buttons were attached, so the check box needs no Detach.
    settings->Detach(observer);
    reset->Detach(observer);
}

}  // namespace
