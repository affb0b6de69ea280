/*
 * Runs the palette page that joins the ends of the selected planks with a gap. OnCommand either
 * takes or restores the marquee or starts JoinEnds, which gathers the targets, passes them with
 * the gap to JoinPlankEnds and shows the number of joints. The gap is read from the configuration
 * when the page loads and written back when it is destroyed, not when the command runs.
 */
#include "ui/plank/JoinEndTool.h"

#include <cstring>
#include <memory>

#include "machining/JoinEnds.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/PageRecords.h"

namespace {

constexpr int32_t kAdjustedText = 43;

const CWoxHotKeyDef kJoinEndToolHotKeys[] = {
    {CWoxJoinEndTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxJoinEndTool::kDo, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

}  // namespace

CWoxJoinEndTool::CWoxJoinEndTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kJoinEndToolHotKeys),
      do_(*this, kDo),
      gap_(*this, kGap),
      status_(*this, kStatus),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      result_(*this, kResult)
{
    do_.Attach(*this);
    getMarquee_.Attach(*this);
    show_.Attach(*this);
}

CWoxJoinEndTool::~CWoxJoinEndTool()
{
    // The edit is still alive in the destructor's body, so its last value can be read here even
    // when no command was run with it.
    WriteJoinEndGap(gap_.GetValue());
    do_.Detach(*this);
    getMarquee_.Detach(*this);
    show_.Detach(*this);
    marquee_.Free();
}

void CWoxJoinEndTool::RefreshStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // The null arguments stand for the operator items, which this page does not have.
    UpdateStatus(&status_, false, nullptr, nullptr, nullptr, &marquee_, &show_);
}

void CWoxJoinEndTool::LoadSettings()
{
    RefreshStatus();
    double gap = 0.0;
    // Without a stored gap the edit keeps the value it has.
    if (ReadJoinEndGap(gap))
        gap_.SetValue(gap);
}

void CWoxJoinEndTool::JoinEnds()
{
    CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            return ToolGatherTargets(planks, kToolTargetMask, &status_, nullptr, 0, nullptr, &marquee_);
        },
        [&](CWoxPlankList& planks) {
            // The gap as the edit shows it when the command runs. The reference point is left
            // unset: the side nearer the project's origin is no side the user chose.
            CWoxJoinEndsParams params;
            params.jointgap = gap_.GetValue();
            // Kept in a member because the next step, a separate lambda, shows it.
            joints_ = JoinPlankEnds(planks, params);
        },
        [&] { SetItemTextA(result_, WoxSettings().FormatResStdString(kAdjustedText, int(joints_)).c_str()); });
}

void CWoxJoinEndTool::OnCommand(int32_t id)
{
    try {
        switch (id) {
        case kDo:
            JoinEnds();
            break;
        case kGetMarquee:
            marquee_.ReadCurrent(true);
            break;
        case kShow:
            marquee_.Restore();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Reached after a reported failure too, so the status does not stay behind the selection.
    RefreshStatus();
}

void CWoxJoinEndTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankjoin"); }

void CWoxJoinEndTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxJoinEndTool::OnSelectionChanged(const API_Element*, const API_Neig*) { RefreshStatus(); }
