// The reference levels of the host's working-level preferences, and a host that cannot
// tell them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "Preferences.h"
#include "shell/AcadException.h"
#include "shell/AddOnExports.h"
#include "shell/host/AcadLevelUI.h"
#include "shell/host/HostSeams.h"

namespace {

// Levels set in the host's preferences have to arrive unchanged through GetReferenceLevels. With
// ACAPI_Environment taken out of the function table, the same query must return an error code with
// emptied outputs, and vx::CAcadLevelUI, whose GetRefLevel returns only a number, must turn that
// code into a CAcadException.
class HostSeamsTest : public woxtest::HostFixture {
protected:
    void FailPreferences()
    {
        ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_Environment"));
        // The add-on is given the table again so that its calls meet the cleared slot.
        SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    }
};

// Supplies the own level and its text, so the class can be tested without a real dialog's data.
class SeamLevels : public vx::CAcadLevelUI {
public:
    using vx::CAcadLevelUI::CAcadLevelUI;
    char* GetChoiceText(char* b, size_t n, int32_t) override
    {
        std::snprintf(b, n, "%s", "Own");
        return b;
    }
    double GetOwnLevel() override { return 1.25; }
};

TEST_F(HostSeamsTest, ReferenceLevelsComeFromTheHost)
{
    API_WorkingLevelPrefs& prefs = hostapp::WorkingLevelPrefs();
    prefs.level1 = -3.5;
    prefs.level2 = 0.75;
    char n1[64], n2[64];
    double l1 = 0, l2 = 0;
    ASSERT_EQ(GetReferenceLevels(n1, n2, sizeof n1, &l1, &l2), NoError);
    EXPECT_STREQ(n1, "Sea level");
    EXPECT_STREQ(n2, "Reference level");
    EXPECT_EQ(l1, -3.5);
    EXPECT_EQ(l2, 0.75);
}

TEST_F(HostSeamsTest, AFailedQueryIsReportedNotTakenForLevels)
{
    FailPreferences();
    // Filled beforehand, so the checks show that a failure clears the outputs and does not leave
    // old values to be taken for levels.
    char n1[64] = "stale", n2[64] = "stale";
    double l1 = 7, l2 = 7;
    EXPECT_EQ(GetReferenceLevels(n1, n2, sizeof n1, &l1, &l2), APIERR_NOTSUPPORTED);
    EXPECT_STREQ(n1, "");
    EXPECT_EQ(l1, 0.0);
}

TEST_F(HostSeamsTest, TheLevelPopupRaisesTheFailedQuery)
{
    GS::DialogResource d;
    d.id = 9301;
    d.kind = "palette";
    d.title = "Levels";
    d.width = 200;
    d.height = 100;
    GS::DialogItemResource edit, popup;
    edit.id = 1;
    edit.kind = "lengthedit";
    popup.id = 2;
    popup.kind = "popup";
    popup.y = 40;
    d.items = {edit, popup};
    // Registered before the palette is built, since the palette and its items are found by these
    // ids.
    GS::RegisterDialog(d);
    hostdg::EventScope scope;
    DG::Palette p(0, d.id, 0, APINULLGuid);
    p.BeginEventProcessing();
    UC::UC257 levelPopup(p, 2);
    DG::LengthEdit levelEdit(p, 1);
    SeamLevels levels(levelPopup, levelEdit);
    FailPreferences();
    for (int32_t choice : {int32_t(vx::CAcadLevelUI::kRefLevel1), int32_t(vx::CAcadLevelUI::kRefLevel2)}) {
        try {
            levels.GetRefLevel(choice);
            ADD_FAILURE() << "level " << choice << " taken from a failed query";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(e.ErrCode(), APIERR_NOTSUPPORTED);
            EXPECT_NE(std::string(e.what()).find("CAcadLevelUI::GetRefLevel"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(levels.Init(2, 2.0, true), vx::CAcadException);
    // Still answers after the failure, because this level comes from GetOwnLevel and needs no host
    // query.
    EXPECT_EQ(levels.GetRefLevel(vx::CAcadLevelUI::kOwnLevel), 1.25);
    p.EndEventProcessing();
}

}  // namespace
