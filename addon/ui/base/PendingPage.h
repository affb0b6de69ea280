#pragma once
// A palette page whose tools are not built yet: it shows its own resource with every item
// disabled and a line saying that it is not available yet, and runs nothing.

#include <memory>

#include "ui/base/ToolChild.h"

class CWoxPendingPage : public CWoxToolChild {
public:
    CWoxPendingPage(DG::Palette& palette, const DG::TabControl& tabs, int32_t pageNumber);
    ~CWoxPendingPage() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;
    int16_t GetHeight() override;

    static const char* NoticeText() { return "This page is not available yet."; }

private:
    class Notice;
    std::unique_ptr<Notice> notice_;
};
