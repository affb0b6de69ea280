/*
 * Opens and closes the add-on's other tool palettes and lets the user switch the update automation
 * off. Palette commands go through OnCommand, while the check box takes its own path through
 * CheckItemChanged to OnAutomationCheck. The stored preference is what counts: the box is set from
 * it on loading and again after each change.
 */
#include "ui/base/MainTools.h"

#include "ApiWindows.h"
#include "covers/CoverPalette.h"
#include "foundation/FoundationPalette.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "trusses/TrussPalette.h"
#include "ui/PaletteManager.h"
#include "ui/elements/ElemPalette.h"
#include "ui/machining/McToolPalette.h"

CWoxMainTools::CWoxMainTools(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, nullptr),
      automationOff_(*this, kAutomationOff),
      buttons_{{*this, kPlanks}, {*this, kElements}, {*this, kTrusses}, {*this, kCovers}, {*this, kFoundation}}
{
    automationOff_.Attach(*this);
    for (DG::IconButton& b : buttons_)
        b.Attach(*this);
}

// Undoes the constructor's attachments while the item members still exist.
CWoxMainTools::~CWoxMainTools()
{
    automationOff_.Detach(*this);
    for (DG::IconButton& b : buttons_)
        b.Detach(*this);
}

void CWoxMainTools::LoadSettings() { automationOff_.SetState(WoxSettings().Prefs().autoUpdateOff != 0); }

void CWoxMainTools::OnCommand(int32_t id)
{
    ClearFocus();
    try {
        switch (id) {
        case kPlanks:
            // Ctrl-click opens the extended palette, as the plank palette's kind does with
            // Ctrl held.
            if (!IsModifierKeyDown(2))
                PaletteToggle(1, true);
            else
                ToggleMcToolPalette(1);
            break;
        case kElements:
            ToggleElemPalette(1);
            break;
        case kTrusses:
            ToggleTrussPalette(1);
            break;
        case kCovers:
            ToggleCoverPalette(1);
            break;
        case kFoundation:
            ToggleFoundationPalette(1);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

void CWoxMainTools::ShowHelp() { WoxSettings().OpenHelp("qptoc"); }

// Turning the automation off is for special cases only, so the user confirms it; turning it
// back on asks nothing. The box always ends showing the switch as it is.
void CWoxMainTools::OnAutomationCheck()
{
    CWoxSettings& settings = WoxSettings();
    // This is the stored state from before the click. If it is already off, the test below
    // short-circuits and no question appears.
    bool off = settings.Prefs().autoUpdateOff != 0;
    bool confirmed = off || ShowMessageBoxV(MB_OKCANCEL, settings.GetResStdString(97).c_str(), nullptr) == IDOK;
    if (confirmed)
        settings.SetAutoUpdateOff(automationOff_.IsChecked());
    // Reads the preference back instead of trusting the box. After Cancel the box is checked but
    // the preference is still 0, so this clears it.
    automationOff_.SetState(settings.Prefs().autoUpdateOff != 0);
}

void CWoxMainTools::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

// The box already has its new state here, which OnAutomationCheck reads with IsChecked.
void CWoxMainTools::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &automationOff_)
        ReportCallbackErrors([&] { OnAutomationCheck(); });
}
