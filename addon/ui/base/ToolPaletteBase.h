#pragma once
// The base of the add-on's tool palettes: title rules, the current page, the help key's
// idle arming, and how a palette closes and disposes of itself.

#include <cstdint>
#include <string>

#include "ApiTypes.h"
#include "DG.h"
#include "GSDisposable.h"

class CWoxToolChild;

// Set by the page functions that wait for the user's click in the model (a point or a
// plane to pick); while it is set no palette switches its page: the switch cancels the
// input instead, and the user clicks again.
bool InputInProgress();
void SetInputInProgress(bool running);

// Holds the input flag while a page waits for the user's clicks, and gives back the value it
// found on every exit.
class CWoxInputInProgressScope {
public:
    CWoxInputInProgressScope() : saved_(InputInProgress()) { SetInputInProgress(true); }
    ~CWoxInputInProgressScope() { SetInputInProgress(saved_); }
    CWoxInputInProgressScope(const CWoxInputInProgressScope&) = delete;
    CWoxInputInProgressScope& operator=(const CWoxInputInProgressScope&) = delete;

private:
    bool saved_;
};

class CWoxToolPaletteBase : public DG::Palette, public DG::PanelObserver, public GS::DisposableObject {
public:
    // Built from the interface language's palette resource; closed, without a page, its
    // idle events enabled.
    CWoxToolPaletteBase(short resId, const API_Guid& guid);
    ~CWoxToolPaletteBase() override;

    // Once per palette: begins its event processing (the palette opens) and enables its hot
    // keys.
    void BeginEvents();
    bool EventsBegun() const { return eventsBegun_; }
    // The title the palette opened with, the help-key hint, and the prefix of a switched-off
    // update automation or a drawing plane that is not vertical.
    void UpdateTitle();
    void Refresh(const void* context);
    CWoxToolChild* CurrentPage() const { return page_; }

    // Builds the current page again (the main and plank palettes: their stored page).
    virtual void RecreatePage(const void* context) = 0;
    // Detaches the palette from its panel; derived palettes also remove their page and
    // detach their items.
    virtual void Detach();

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelIdle(const DG::PanelIdleEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;

protected:
    // The steps every palette's page switch shares. BeginPageSwitch answers false when a
    // pick was running: it is cancelled and the page stays; otherwise the page is removed
    // and a tab item appended for the next one.
    bool BeginPageSwitch(DG::TabControl& tabs);
    // The new page becomes current (owned by the palette).
    void SetPage(CWoxToolChild* page) { page_ = page; }
    // LoadSettings of the new page (a failure is logged, the switch goes on), then tab item
    // 1 is selected.
    void ShowNewPage(DG::TabControl& tabs);
    // Cancels any running input, deletes tab item 1 and the page.
    void RemovePageFrom(DG::TabControl& tabs);
    // The tab control below the icon rows at top, across the palette, as high as the page;
    // the palette's client height follows.
    void FitTabsToPage(DG::TabControl& tabs, int top);

private:
    bool eventsBegun_ = false;
    std::string storedTitle_;
    CWoxToolChild* page_ = nullptr;
};
