/*
 * Shows a page with its own items disabled and a one-line notice below them. Commands, help and
 * loading settings do nothing, and GetHeight adds the room the notice takes.
 */
#include "ui/base/PendingPage.h"

#include <algorithm>

#include "GSResources.h"

namespace {

constexpr int kNoticeHeight = 20;
constexpr int kMargin = 5;
constexpr int kMinNoticeWidth = 240;

}  // namespace

// The line below the page's own items, made at run time.
class CWoxPendingPage::Notice : public DG::LeftText {
public:
    Notice(const DG::Panel& page, const DG::Rect& rect) : DG::LeftText(page, rect, "static") {}
};

CWoxPendingPage::CWoxPendingPage(DG::Palette& palette, const DG::TabControl& tabs, int32_t pageNumber)
    : CWoxToolChild(palette, tabs, pageNumber, nullptr)
{
    // Resource entries that have no item on the page are skipped.
    if (const GS::DialogResource* res = GS::FindDialog(GetResourceId()))
        for (const GS::DialogItemResource& r : res->items)
            if (DG::Item* item = GetItem(short(r.id)))
                item->Disable();
    int top = GetClientHeight() + kMargin;
    // A client width of 200 would leave 190, so the minimum of 240 applies.
    int width = std::max(GetClientWidth() - 2 * kMargin, kMinNoticeWidth);
    notice_ = std::make_unique<Notice>(*this, DG::Rect(kMargin, top, kMargin + width, top + kNoticeHeight));
    notice_->SetText(GS::UniString::FromCP1252(NoticeText()));
}

CWoxPendingPage::~CWoxPendingPage() = default;

void CWoxPendingPage::OnCommand(int32_t) {}
void CWoxPendingPage::ShowHelp() {}
void CWoxPendingPage::LoadSettings() {}

// Must match the notice's position: a client height of 100 puts it at 105 to 125 and gives 130,
// leaving a margin below.
int16_t CWoxPendingPage::GetHeight() { return int16_t(GetClientHeight() + 2 * kMargin + kNoticeHeight); }
