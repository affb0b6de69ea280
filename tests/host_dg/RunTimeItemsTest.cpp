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

struct RowObserver : public DG::CheckItemObserver, public DG::RealEditObserver {
    int checks = 0, edits = 0;
    void CheckItemChanged(const DG::CheckItemChangeEvent&) override { ++checks; }
    void RealEditChanged(const DG::RealEditChangeEvent&) override { ++edits; }
};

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
        scenario.reset();
        delete palette;
        HostFixture::TearDown();
    }
    void Run(const std::string& lua) { EXPECT_TRUE(scenario->RunString(lua, "=test")) << lua << scenario->Error(); }

    TestPalette* palette = nullptr;
    std::unique_ptr<hostapp::Scenario> scenario;
};

TEST_F(RunTimeItemsTest, MadeDrivenAndGone)
{
    const short before = palette->GetItemCount();
    RowObserver observer;
    auto label = std::make_unique<DG::StaticText>(*palette, DG::Rect(5, 155, 440, 175));
    auto check = std::make_unique<DG::CheckBox>(*palette, DG::Rect(5, 179, 55, 197));
    auto edit = std::make_unique<DG::LengthEdit>(*palette, DG::Rect(55, 177, 105, 199));
    EXPECT_EQ(palette->GetItemCount(), before + 3);
    EXPECT_NE(label->GetId(), check->GetId());
    EXPECT_NE(check->GetId(), edit->GetId());
    label->SetText(GS::UniString::FromCP1252("Layer number 0 (core)"));
    label->SetTextFontStyle(16);
    check->SetText(GS::UniString::FromCP1252("L"));
    check->Attach(observer);
    edit->Attach(observer);
    const std::string l = std::to_string(label->GetId()), c = std::to_string(check->GetId()),
                      e = std::to_string(edit->GetId());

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
    EXPECT_EQ(observer.checks, 1);
    EXPECT_EQ(observer.edits, 1);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_DOUBLE_EQ(edit->GetValue(), 0.25);
    label->SetTextFontStyle(0);
    Run("assert(not wox.item(9100, " + l + ").bold)");

    check->Detach(observer);
    edit->Detach(observer);
    check.reset();
    EXPECT_EQ(palette->GetItemCount(), before + 2);
    EXPECT_FALSE(scenario->RunString("wox.item(9100, " + c + ")", "=test"));
    EXPECT_NE(scenario->Error().find("has no item"), std::string::npos) << scenario->Error();
    // A new item takes the next free id.
    DG::CheckBox again(*palette, DG::Rect(5, 229, 55, 247));
    EXPECT_GT(again.GetId(), edit->GetId());
}

}  // namespace
