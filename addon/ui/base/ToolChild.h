#pragma once
// The base of every page shown in a tool palette: the page interface the palettes call,
// the page's status line and the button handler the pages share.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "ui/base/HotKeyObserver.h"

class MarqueeArea;
class PolyShape;
namespace vx {
class CElemListHolder;
}

// The resource id of dialog, palette or page n of the interface language (its string-list
// base plus n).
short LanguageResId(int32_t n);

class CWoxToolChild : public CWoxHotKeyObserver, public DG::TabPage {
public:
    // The page is built in tab item 1 of the palette's tab control from the interface
    // language's resource of the page number; its keys (and the help key) are registered on
    // the palette.
    CWoxToolChild(DG::Palette& palette, const DG::TabControl& tabs, int32_t pageNumber, const CWoxHotKeyDef* table);
    ~CWoxToolChild() override;

    // 1, 2: OnCommand (a button or hot key, by item id) and ShowHelp (the page's anchor).
    // 3: fills the page's items from its stored settings, right after the palette made it.
    virtual void LoadSettings() = 0;
    // 4: the palette's idle event.
    virtual void OnIdle(const DG::PanelIdleEvent& ev);
    // 5: the page's height, by which the palette sizes itself; the tab page's height.
    virtual int16_t GetHeight();
    // 6: called by the element palette just before it builds its page again.
    virtual void OnRecreate(void* context);
    // 7, 8: the status text while nothing, or while host elements, are selected; false
    // (with an empty text) lets the status line use the common text.
    virtual bool GetNoSelectionHint(char* buffer, size_t length);
    virtual bool GetSelectionHint(char* buffer, size_t length);

    // The page's status line; every argument may be null. Never throws.
    void UpdateStatus(DG::Item* statusText, bool searchAllHint, const vx::CElemListHolder* operators,
                      DG::Item* operatorText, DG::Item* operatorButton, const MarqueeArea* marquee,
                      DG::Item* showButton);

protected:
    // What a page's ButtonClicked does: the clicked button's id goes to OnCommand.
    void PageButtonClicked(const DG::ButtonClickEvent& ev);
};
