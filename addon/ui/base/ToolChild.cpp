/*
 * Supplies the shared behaviour of palette pages: resource lookup by language, hot key
 * registration, default answers for the virtual calls and the status line. UpdateStatus asks the
 * page's hint methods first and falls back to common texts when they return false. Button clicks
 * are turned into item ids and passed to the page's OnCommand inside ReportCallbackErrors.
 */
#include "ui/base/ToolChild.h"

#include <cstring>

#include "ApiSelection.h"
#include "GSRoot.h"
#include "pieces/PieceUtils.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/host/ElemList.h"

// The same n gives a different resource per language: with a base of 1000, page 12 is resource
// 1012.
short LanguageResId(int32_t n) { return short(CurrentLangResBase() + n); }

CWoxToolChild::CWoxToolChild(DG::Palette& palette, const DG::TabControl& tabs, int32_t pageNumber,
                             const CWoxHotKeyDef* table)
    : CWoxHotKeyObserver(palette, nullptr), DG::TabPage(tabs, 1, 0, LanguageResId(pageNumber), 0)
{
    SetItemPanel(this);
    RegisterHotKeys(table);
}

CWoxToolChild::~CWoxToolChild() = default;

void CWoxToolChild::OnIdle(const DG::PanelIdleEvent&) {}

int16_t CWoxToolChild::GetHeight() { return int16_t(GetClientHeight()); }

void CWoxToolChild::OnRecreate(void*) {}

namespace {

bool NoHint(char* buffer, size_t length)
{
    // Empties the buffer as well as answering false, so a caller never reads uninitialised text.
    if (buffer != nullptr && length > 0)
        buffer[0] = '\0';
    return false;
}

}  // namespace

bool CWoxToolChild::GetNoSelectionHint(char* buffer, size_t length) { return NoHint(buffer, length); }

bool CWoxToolChild::GetSelectionHint(char* buffer, size_t length) { return NoHint(buffer, length); }

void CWoxToolChild::UpdateStatus(DG::Item* statusText, bool searchAllHint, const vx::CElemListHolder* operators,
                                 DG::Item* operatorText, DG::Item* operatorButton, const MarqueeArea* marquee,
                                 DG::Item* showButton)
{
    API_SelectionInfo info;
    std::memset(&info, 0, sizeof info);
    GSHandle neigs = nullptr;
    try {
        CWoxSettings& settings = WoxSettings();
        // After a failed call the record is cleared again, so the count is 0 and the line shows
        // the text for no selection.
        if (ACAPI_Selection_Get(&info, &neigs, false) != NoError)
            std::memset(&info, 0, sizeof info);
        int32_t n = info.sel_nElem;
        char text[1024];
        if (n > 0) {
            if (!GetSelectionHint(text, sizeof text))
                settings.FormatResString(text, sizeof text, 53, int(n));
        } else if (!GetNoSelectionHint(text, sizeof text)) {
            settings.GetResString(text, sizeof text, 52);
        }
        if (statusText != nullptr)
            SetItemTextA(*statusText, text);
        if (operators != nullptr) {
            size_t m = operators->GetCount();
            // With 3 operators listed the text carries the number 3; with none, searchAllHint
            // chooses between texts 54 and 55. The operator button is enabled only when the list
            // has entries.
            std::string opText = m >= 1                ? settings.FormatResStdString(5, int(m))
                                 : searchAllHint ? settings.GetResStdString(54)
                                                 : settings.GetResStdString(55);
            if (operatorText != nullptr)
                SetItemTextA(*operatorText, opText.c_str());
            if (operatorButton != nullptr)
                operatorButton->SetStatus(m >= 1);
        }
        if (marquee != nullptr && showButton != nullptr)
            WXMISC_SetShowEmptyText(marquee->Polygon(), *showButton);
    } catch (const std::exception&) {
        // A status line that cannot be brought up to date keeps what it showed.
    }
    // Freed after the try block, so both handles are also released when building a text throws.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
}

void CWoxToolChild::PageButtonClicked(const DG::ButtonClickEvent& ev)
{
    // A click without a source reaches OnCommand as id 0.
    int32_t id = ev.GetSource() != nullptr ? ev.GetSource()->GetId() : 0;
    ReportCallbackErrors([&] { OnCommand(id); });
}
