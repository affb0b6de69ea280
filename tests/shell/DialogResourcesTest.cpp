// The compiled dialog resources: every dialog, palette and page of every language builds as
// a panel of the host's dialog library without errors.

#include <gtest/gtest.h>

#include <string>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"
#include "shell/Resources.h"

namespace {

class DialogResources : public woxtest::HostFixture {};

// A palette with a tab control to hold the pages.
constexpr short kHolderRes = 9400;

void RegisterHolder()
{
    GS::DialogResource d;
    d.id = kHolderRes;
    d.kind = "palette";
    d.title = "Pages";
    d.width = 400;
    d.height = 400;
    GS::DialogItemResource tabs;
    tabs.id = 1;
    tabs.kind = "tabcontrol";
    d.items.push_back(tabs);
    GS::RegisterDialog(d);
}

TEST_F(DialogResources, EveryDialogBuildsInEveryLanguage)
{
    hostdg::ResetHostState();
    RegisterHolder();
    std::vector<int32_t> ids = wox::CompiledDialogIds();
    ASSERT_EQ(ids.size(), 71u * 5u) << "every gathered dialog with a resource number, in five languages";
    hostdg::EventScope scope;
    DG::Palette holder(0, kHolderRes, 0, APINULLGuid);
    holder.BeginEventProcessing();
    DG::TabControl tabs(holder, 1);
    int palettesWithTabs = 0;
    for (int32_t id : ids) {
        const GS::DialogResource* res = GS::FindDialog(id);
        ASSERT_NE(res, nullptr) << id;
        if (res->kind == "palette") {
            DG::Palette p(0, short(id), 0, APINULLGuid);
            p.BeginEventProcessing();
            EXPECT_FALSE(hostdg::PanelText(p).empty());
            DG::Item* t = p.GetItem(100);
            if (t != nullptr && t->State() != nullptr)
                ++palettesWithTabs;
            p.EndEventProcessing();
        } else if (res->kind == "tabpage") {
            DG::TabPage page(tabs, 1, 0, short(id));
            EXPECT_FALSE(hostdg::PanelText(page).empty());
        } else {
            ASSERT_EQ(res->kind, "modal") << id;
            hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return false; }, "resource " + std::to_string(id));
            DG::ModalDialog d(0, short(id), 0);
            EXPECT_FALSE(d.Invoke());
        }
        std::vector<std::string> failures = hostdg::TakeFailures();
        EXPECT_TRUE(failures.empty()) << id << ": " << failures.front();
    }
    EXPECT_EQ(palettesWithTabs, 7 * 5) << "every palette holds pages";
    holder.EndEventProcessing();
}

TEST_F(DialogResources, TextsOfTheLanguageWithEnglishFallback)
{
    // The cross-dimension page of the foundation palette has titles of its own in Swedish
    // and German; the drill page gives English texts in every language.
    ASSERT_NE(GS::FindDialog(32105), nullptr);
    EXPECT_EQ(GS::FindDialog(32105)->title, "Kors dims");
    EXPECT_EQ(GS::FindDialog(32205)->title, "Diagonalma\xDF" "e");
    EXPECT_EQ(GS::FindDialog(31905)->title, "Ristimitat");
    const GS::DialogResource* eng = GS::FindDialog(31246);
    const GS::DialogResource* ger = GS::FindDialog(32346);
    ASSERT_NE(eng, nullptr);
    ASSERT_NE(ger, nullptr);
    EXPECT_EQ(eng->title, "Drill tool");
    ASSERT_EQ(eng->items.size(), ger->items.size());
    for (size_t i = 0; i < eng->items.size(); ++i)
        EXPECT_EQ(eng->items[i].text, ger->items[i].text);
}

}  // namespace
