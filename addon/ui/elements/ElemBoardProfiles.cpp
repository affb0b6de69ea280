// The boards page's profile commands: taking a profile from a board or from a drawing of it,
// giving the profile to the selected boards, and the lock and stacking height of the selected
// boards. Each model change is one undoable command that the host takes back whole when it
// fails.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ApiInput.h"
#include "boards/BoardPanel.h"
#include "boards/PanelingDrawing.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "pieces/PlankHandler.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemBoardDrawProfile.h"
#include "ui/elements/ElemBoardNailingDlg.h"
#include "boards/NailingJob.h"
#include "ui/elements/ElemBoardTool.h"

namespace {

// Entries of the main string list.
constexpr int32_t kBoardProfSelectTargets = 3;
constexpr int32_t kBoardProfWorkedOn = 72;
constexpr int32_t kBoardProfSelectElements = 52;

std::string BoardProfWorkedOn(int32_t count)
{
    return WoxSettings().FormatResStdString(kBoardProfWorkedOn, int(count));
}

// The board of the element (editable pieces only), or null.
CWoxBoardPanel* SelectedBoard(const API_Guid& guid)
{
    // The cast also gives null for a piece that is no board, so callers need one null test for
    // both "not an editable piece" and "not a board".
    return dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(guid, true));
}

// Sets the attribute's value, adding it when missing.
void SetPanelingAttr(const XmlNode& node, const char* name, const char* value)
{
    pugi::xml_node raw = node.Raw();
    pugi::xml_attribute a = raw.attribute(name);
    // The attribute handle is empty when the name is missing. Appending without this test would
    // leave two attributes of the same name on a node that already has one.
    if (!a)
        a = raw.append_attribute(name);
    a.set_value(value);
}

// The paneling the running profile input shows at the cursor; one such input at a time.
const XmlNode* g_profileShown = nullptr;

// The host calls this on cursor moves while DrawProfile waits for its point. The callback receives
// the line info and nothing of the page, so the paneling has to reach it through g_profileShown.
void ProfileAtCursor(const API_RubberLineInfo* info)
{
    if (g_profileShown != nullptr && info != nullptr)
        DrawProfileFeedback(*g_profileShown, info->actCoord.x, info->actCoord.y);
}

constexpr int32_t kBoardProfLinePrompt = 22;

}  // namespace

// --- to fill etc.

void CWoxElemBoardTool::DrawProfile()
{
    // 1.
    CWoxOpEnv env;
    // This local object outlives both users below: the cursor feedback, which holds its address,
    // and the undo step, which draws it.
    const XmlNode profile = profile_;
    // 2.
    if (g_profileShown != nullptr)
        return;
    // 3.
    API_GetPointType point{};
    // The text goes in through "%s", so a percent sign in it is not taken as a format, and a long
    // one is cut to the prompt's size.
    std::snprintf(point.prompt, sizeof point.prompt, "%s",
                  WoxSettings().GetResStdString(kBoardProfLinePrompt).c_str());
    GSErrCode err = NoError;
    {
        // The destructor clears the pointer however the block is left. Otherwise it would go on
        // pointing at the local profile after the return, and the check at the top would refuse
        // each later input.
        struct Shown {
            explicit Shown(const XmlNode& p) { g_profileShown = &p; }
            ~Shown() { g_profileShown = nullptr; }
        } shown(profile);
        err = ACAPI_Interface(APIIo_GetPointID, &point, reinterpret_cast<void*>(&ProfileAtCursor), nullptr);
    }
    if (err != NoError)
        return;
    // 4. The count is shown once the command has closed: a failure shows none.
    int32_t count = 0;
    RunElemUndoStep([&] {
        // Begin stands before the try block, so End is called on failure only for an environment
        // that did begin.
        env.Begin(true);
        try {
            count = DrawPanelingProfile(profile, point.pos.x, point.pos.y);
            CloseCommandEnv(env);
        } catch (...) {
            // The exception has to go on after End: it is how the undo step learns of the failure
            // and takes the drawing back. Swallowing it here would keep a half drawn profile.
            env.End();
            throw;
        }
    });
    SetStatus(BoardProfWorkedOn(count));
}

// --- pick profile

void CWoxElemBoardTool::PickProfile()
{
    // 1.
    const bool dump = IsModifierKeyDown(0);
    CWoxOpEnv env;
    WriteToolRecord();
    // 2.
    vx::CElemListHolderNoDup selection;
    selection.CollectSelection(API_ZombieElemID, false, false, false, true);
    if (selection.GetCount() == 0) {
        SetStatus(WoxSettings().GetResStdString(kBoardProfSelectTargets));
        return;
    }
    // 3. to 6.
    int32_t count = 0;
    // Within the step count tells what was found: 0 for no editable piece so far, 1 for a paneling
    // taken from a board, -1 for a piece that gave none. The drawing is tried only at 0.
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            for (size_t k = 0; k < selection.GetCount(); ++k) {
                API_Element elem{};
                if (selection.GetElem(k, elem) != NoError)
                    continue;
                IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(elem.header.guid, true);
                if (piece == nullptr)
                    continue;
                auto* board = dynamic_cast<CWoxBoardPanel*>(piece);
                XmlNode node;
                // profile_ changes only when the paneling could be written, so a failed pick
                // leaves the profile held before in place.
                if (board != nullptr && board->WritePaneling(node))
                    profile_ = node;
                else
                    count = -1;
                // A count of -1 set just above must survive this, which is why 1 is given only in
                // place of 0.
                if (count == 0)
                    count = 1;
                // The first editable piece decides, also when it is no board or has no paneling.
                // Later ones in the selection are not tried.
                break;
            }
            if (count == 0) {
                // The whole selection is read as one drawing. With 12 selected elements and no
                // editable piece among them count becomes 12, and goes back to 0 when no paneling
                // can be made of them.
                count = int32_t(selection.GetCount());
                XmlNode node;
                if (PanelingFromDrawing(node, selection))
                    profile_ = node;
                else
                    count = 0;
            }
            if (dump && count > 0)
                LogPrintf("%s\n", profile_.ToXml().c_str());
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
    // The -1 of a piece without a paneling is shown as 0 elements.
    SetStatus(BoardProfWorkedOn(count > 0 ? count : 0));
}

// --- set shape

void CWoxElemBoardTool::SetShape()
{
    // 1.
    SetStatus("");
    WriteToolRecord();
    CWoxOpEnv env;
    vx::CElemListHolderNoDup selection;
    selection.CollectSelection(API_ZombieElemID, false, false, false, true);
    if (selection.GetCount() == 0) {
        SetStatus(WoxSettings().GetResStdString(kBoardProfSelectTargets));
        return;
    }
    // 2.
    const XmlNode profile = profile_;
    // The count covers boards alone: with five elements selected, two of them editable boards, the
    // status line says 2.
    int32_t count = 0;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            for (size_t k = 0; k < selection.GetCount(); ++k) {
                API_Element elem{};
                if (selection.GetElem(k, elem) != NoError)
                    continue;
                if (CWoxBoardPanel* board = SelectedBoard(elem.header.guid)) {
                    // The same profile node is read by each board in turn, so ReadPaneling must
                    // leave it as it is; the parameter object is const here.
                    board->ReadPaneling(profile);
                    ++count;
                }
            }
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
    SetStatus(BoardProfWorkedOn(count));
}

// --- lock and stacking height

void CWoxElemBoardTool::ApplyLockOrStacking(bool lock)
{
    // 1.
    SetStatus("");
    WriteToolRecord();
    CWoxOpEnv env;
    vx::CElemListHolderNoDup selection;
    selection.CollectSelection(API_ZombieElemID, false, false, false, true);
    if (selection.GetCount() == 0) {
        SetStatus(WoxSettings().GetResStdString(kBoardProfSelectTargets));
        return;
    }
    // Both the lock and the height are read from the items once, before the step, so all boards of
    // the selection get the same value.
    const bool locked = locked_.IsChecked();
    char height[64];
    // Paneling attributes are text: a height of 2.5 is written as "2.5000".
    std::snprintf(height, sizeof height, "%.4f", stackingHeight_.GetValue());
    // 2. and 3.
    int32_t count = 0;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            std::set<API_Guid> done;
            for (size_t k = 0; k < selection.GetCount(); ++k) {
                API_Element elem{};
                if (selection.GetElem(k, elem) != NoError)
                    continue;
                CWoxBoardPanel* board = SelectedBoard(elem.header.guid);
                // The values belong to the master board, so a projection board is swapped for it.
                // The second null test below then covers both a missing board and a missing
                // master.
                if (board != nullptr)
                    board = board->GetMasterBoard();
                if (board == nullptr)
                    continue;
                if (lock) {
                    // The lock is kept as a number, 1 or 0. ShowSelectedBoard reads any value but
                    // 0 as locked.
                    board->GetParams().SetNum("iElemLocked", locked ? 1.0 : 0.0, 0, 0);
                    ++count;
                    continue;
                }
                // Starting at 0 makes a board without the value fall under the limit and be passed
                // over. The limit itself is excluded too: 0.0005 is skipped, 0.6 goes on, which
                // matches when ShowSelectedBoard enables the height edit.
                double stacking = 0.0;
                board->GetParams().GetNum("iPanelProfDX", stacking);
                if (stacking <= kStackedPanelMin)
                    continue;
                XmlNode node;
                if (!board->WritePaneling(node))
                    continue;
                const XmlNode panel = XmlFindPath(node, "panel");
                // Exactly one panel is required. The path index counts from 1, so a hit for
                // "panel[2]" means there are at least two, and one height could not be given to a
                // single panel.
                if (panel.IsEmpty() || !XmlFindPath(node, "panel[2]").IsEmpty())
                    continue;
                // The panel's upper edge and the paneling's height get the same text and must stay
                // equal. The edit counts on panel being a handle into the tree of node, since node
                // is what the board reads next.
                SetPanelingAttr(panel, "x2", height);
                SetPanelingAttr(node, "height", height);
                board->ReadPaneling(node);
                ++count;
            }
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
    SetStatus(BoardProfWorkedOn(count));
    UpdateItemStates();
}

// --- nailings

void CWoxElemBoardTool::RunNailings()
{
    // 1.
    CWoxOpEnv env;
    CWoxNailingJob job;
    // 2.
    if (!job.CollectSelection()) {
        SetStatus(WoxSettings().GetResStdString(kBoardProfSelectElements));
        return;
    }
    // 3.
    CWoxNailingPrefsDlg dialog(job);
    // The dialog edits settings of its own. Cancelling therefore leaves both the job's and the
    // stored settings untouched.
    dialog.Settings() = job.Settings();
    if (!dialog.Invoke())
        return;
    // 4. The two fields without dialog items keep the values stored, not those the job raised.
    job.Settings() = dialog.Settings();
    // What is stored is kept apart from what the job runs with: the changes to this copy below do
    // not reach job.Settings().
    NailingSettings written = job.Settings();
    std::memset(written.reserved4, 0, sizeof written.reserved4);
    const DataBlockHeader* header = nullptr;
    if (const char* stored = WoxSettings().ReadPref(NailingSettings::kTag, &header, 1);
        stored != nullptr && header != nullptr) {
        const size_t at = offsetof(NailingSettings, board_margin);
        // Walks the doubles from board_margin to the end of the record and takes each one the
        // stored block holds completely. A block ending at field + 8 still supplies that field,
        // one ending at field + 7 does not, and then the job's value is written.
        for (size_t field = at; field < size_t(NailingSettings::kSize); field += sizeof(double))
            if (header->size >= int32_t(field + sizeof(double)))
                std::memcpy(reinterpret_cast<char*>(&written) + field, stored + field, sizeof(double));
    }
    // The settings are stored before the undo step begins, so they stay when the nailing fails and
    // is taken back.
    written.Write();
    // 5. and 6.
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            // Removing and nailing share one step: when Run fails, the nails taken away here come
            // back as well.
            job.RemoveAutoNails();
            job.Run();
            CloseCommandEnv(env);
        } catch (...) {
            env.End();
            throw;
        }
    });
}
