/*
 * Carries machinings from the list's selection to other pieces as XML text. Copying gathers the
 * selected entries, looks each machining up again in its piece and writes it between the root
 * tags; pasting parses that text into owned machinings first and then merges a clone of each into
 * every selected piece. The text holds no pointer into the model, so it outlives the list it was
 * taken from.
 */
#include "ui/machining/McClipboard.h"

#include <cstring>
#include <memory>

#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McListDlg.h"

namespace {

constexpr uint32_t kPasteTargetFlags = 0x2005;
constexpr int32_t kMergeHandMade = 3;
constexpr int32_t kXmlReadFailedText = 12;

}  // namespace

std::string& McClipboardText()
{
    static std::string text;
    return text;
}

bool CopyMachiningsToClip(const McListData& list, const DG::TreeView& tree, std::string& out, int32_t& count,
                          std::vector<const McTreeEntry*>* entries)
{
    // 1.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    out.clear();
    count = 0;
    // 2.
    std::vector<const McTreeEntry*> selected;
    // Sort mode 2 brings the entries of one piece together and keeps their list order.
    CollectSelectedMachinings(list, tree, selected, 2);
    if (entries != nullptr)
        *entries = selected;
    // Returns before the root tag is written, which keeps out empty.
    if (selected.empty())
        return false;
    // 3.
    out += "<qp_opmcclip>\n";
    for (const McTreeEntry* e : selected) {
        if (e->kind != McTreeEntry::kMachining)
            continue;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(e->piece, false);
        if (piece == nullptr)
            continue;
        CWoxMcList& mcs = piece->GetMcList();
        // The index dates from when the list was filled; the piece may hold fewer machinings by
        // now.
        if (e->index >= mcs.Size())
            continue;
        std::string line;
        McToXmlText(mcs.At(size_t(e->index)), line);
        out += line;
        ++count;
    }
    // 4.
    out += "</qp_opmcclip>\n";
    // With only operations selected the root is written without children, count is 0 and the
    // result is false.
    return count > 0;
}

bool PasteMachiningsFromClip(CWoxMcListDlg&, const std::string& text)
{
    // 1.
    CWoxOpEnv env;
    XmlParseError error;
    XmlNode root = XmlParseText(text, "qp_opmcclip", &error);
    if (root.IsEmpty()) {
        WoxSettings().LogElemResPrintf(nullptr, kXmlReadFailedText, "clipboard", error.line, error.column);
        return false;
    }
    // Every "mc" is read before the command: one the reader refuses stops the paste before
    // any piece has changed, and no undo step is made.
    std::vector<McOwned> pasted;
    XmlNode child;
    for (XmlChildIter it(root); it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "mc") != 0)
            continue;
        McOwned mc = McFromXml(child);
        if (mc == nullptr)
            continue;
        // A pasted machining belongs to no operation.
        mc->par[15] = 0;
        pasted.push_back(std::move(mc));
    }
    // 2.
    CWoxPlankList planks;
    planks.AddSelected(API_ObjectID, kPasteTargetFlags);
    // 3. and 4.
    RunUndoableCommand([&] {
        env.Begin(true);
        for (const CWoxPlankList::Entry& entry : planks.Entries()) {
            CWoxMcList& mcs = entry.piece->GetMcList();
            // Each call hands over a clone, so pasted stays whole for the next piece; two pieces
            // and three machinings make six calls.
            for (const McOwned& mc : pasted)
                mcs.AddMerged(McOwned(mc->Clone()), kMergeHandMade);
            entry.piece->UpdateDependents();
        }
        planks.CountChanged(true);
        CloseCommandEnv(env);
    });
    return true;
}
