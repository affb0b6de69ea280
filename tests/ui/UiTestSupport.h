#pragma once
// A fresh host with the add-on's resources for the palette tests, a test palette with a tab
// control, a test page and a test dialog built on the add-on's page and dialog bases.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiWindows.h"
#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "ShellServices.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/base/ToolChild.h"
#include "ui/base/ToolPalette.h"

namespace uitest {

// Offsets above the language base that no compiled resource uses.
constexpr int32_t kTestPalette = 94;
constexpr int32_t kTestPage = 95;
constexpr int32_t kTestDialog = 96;

inline GS::DialogItemResource Res(int id, const char* kind, const char* text = "", int32_t flags = 0)
{
    GS::DialogItemResource r;
    r.id = id;
    r.kind = kind;
    r.text = text;
    r.x = 5;
    r.y = 5 + 25 * (id - 1);
    r.width = 200;
    r.height = 20;
    r.flags = flags;
    return r;
}

inline void RegisterTestResources()
{
    GS::DialogResource pal;
    pal.id = 31200 + kTestPalette;
    pal.kind = "palette";
    pal.title = "Test tools";
    pal.width = 250;
    pal.height = 40;
    pal.items = {Res(1, "iconpushcheck"), Res(100, "tabcontrol")};
    GS::RegisterDialog(pal);

    GS::DialogResource page;
    page.id = 31200 + kTestPage;
    page.kind = "tabpage";
    page.title = "test";
    page.width = 250;
    page.height = 160;
    page.items = {Res(1, "button", "Do (Alt+3)"),
                  Res(2, "button", "Get operators (Alt+1)"),
                  Res(3, "static"),
                  Res(4, "static"),
                  Res(5, "button", "Select"),
                  Res(6, "button", "Show"),
                  Res(7, "button", "Disabled (Alt+4)", GS::DialogItemDisabled),
                  Res(8, "button", "Hidden (Alt+5)", GS::DialogItemHidden)};
    GS::RegisterDialog(page);

    GS::DialogResource dlg;
    dlg.id = 31200 + kTestDialog;
    dlg.kind = "modal";
    dlg.title = "Test settings";
    dlg.width = 200;
    dlg.height = 100;
    dlg.items = {Res(1, "button", "OK"), Res(2, "button", "Cancel")};
    GS::RegisterDialog(dlg);
}

// A palette that holds a test page, as the add-on's palettes hold theirs.
class TestPalette : public DG::Palette {
public:
    TestPalette() : DG::Palette(0, LanguageResId(kTestPalette), 0, APINULLGuid), tabs(*this, 100)
    {
        BeginEventProcessing();
        EnableHotKeys();
        EnableIdleEvent();
    }
    DG::TabControl tabs;
};

// A page recording what it was asked to do. Command 2 throws a standard exception,
// command 6 an int (an exception outside the standard hierarchy).
class TestPage : public CWoxToolChild, public DG::ButtonItemObserver {
public:
    TestPage(TestPalette& palette, const CWoxHotKeyDef* table)
        : CWoxToolChild(palette, palette.tabs, kTestPage, table), run(*this, 1), pick(*this, 2), status(*this, 3),
          operatorText(*this, 4), select(*this, 5), show(*this, 6)
    {
        run.Attach(*this);
        pick.Attach(*this);
        show.Attach(*this);
    }
    void OnCommand(int32_t id) override
    {
        commands.push_back(id);
        if (id == 2)
            throw std::runtime_error("TestPage::OnCommand: no operators");
        if (id == 6)
            throw 6;
    }
    void ShowHelp() override { ++helps; }
    void LoadSettings() override
    {
        if (failLoad)
            throw std::runtime_error("TestPage::LoadSettings: record damaged");
    }
    bool GetNoSelectionHint(char* buffer, size_t length) override
    {
        if (noSelectionHint.empty())
            return CWoxToolChild::GetNoSelectionHint(buffer, length);
        std::snprintf(buffer, length, "%s", noSelectionHint.c_str());
        return true;
    }
    bool GetSelectionHint(char* buffer, size_t length) override
    {
        if (throwInHint)
            throw std::runtime_error("TestPage::GetSelectionHint");
        if (selectionHint.empty())
            return CWoxToolChild::GetSelectionHint(buffer, length);
        std::snprintf(buffer, length, "%s", selectionHint.c_str());
        return true;
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override { PageButtonClicked(ev); }

    DG::Button run, pick;
    DG::LeftText status, operatorText;
    DG::Button select, show;
    std::vector<int32_t> commands;
    int helps = 0;
    bool failLoad = false;
    bool throwInHint = false;
    std::string noSelectionHint, selectionHint;
};

// The text of an item as the user sees it (8-bit).
inline std::string ItemText(const DG::Item& item) { return item.GetText().ToCP1252(); }

// The hot keys registered on a panel, in registration order ("Alt+3", "Alt+Shift+F1").
inline std::vector<std::string> HotKeysOf(const DG::Panel& panel)
{
    std::vector<std::string> keys;
    std::string text = hostdg::PanelText(panel);
    size_t at = text.find("hot keys");
    if (at == std::string::npos)
        return keys;
    at = text.find(':', at) + 1;
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t b = 0;
    while ((b = line.find_first_not_of(' ', b)) != std::string::npos) {
        size_t e = line.find(' ', b);
        keys.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
        b = e;
    }
    return keys;
}

// A fresh host, the add-on's resources and configuration record, the preference record
// zeroed; at the end every palette is closed and deleted, and nothing may have escaped into
// the dialog library or prompted the user unexpectedly.
class UiFixture : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::memset(&WoxSettings().Prefs(), 0, sizeof(CWoxPrefsRecord));
        RegisterTestResources();
        SetHelpAllowed(false);
    }
    void TearDown() override
    {
        CloseAllPalettes();
        std::vector<std::string> failures = hostapp::FinishPrompts();
        for (const auto& f : failures)
            ADD_FAILURE() << f;
        HostFixture::TearDown();
    }
    // The message boxes shown so far, texts only.
    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> r;
        for (const auto& b : hostapp::ShownMessageBoxes())
            r.push_back(b.text);
        return r;
    }
    // The plank palette (opened when it is not) on the page of the index, made anew: the page
    // other stands in between, so that the page reads its stored settings again.
    template <class Page>
    static Page& OpenPlankPage(int32_t index, int32_t other)
    {
        if (GetOpenPalette(1) == nullptr) {
            EXPECT_TRUE(PaletteToggle(1, true));
        }
        auto* palette = dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1));
        palette->SwitchPage(other);
        palette->SwitchPage(index);
        return *dynamic_cast<Page*>(palette->CurrentPage());
    }
    // The help file next to the add-on module.
    std::string HelpFileReal() const { return tempRoot_ + "/WoxbuilderEng.pdf"; }
    static std::string HelpFileWin() { return "c:\\program files\\host\\add-ons\\woxbuilder\\WoxbuilderEng.pdf"; }
};

}  // namespace uitest
