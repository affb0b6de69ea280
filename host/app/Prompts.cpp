/*
 * Answers message boxes and file or folder dialogs from two queues, one for boxes and one shared
 * by the dialogs, and keeps a record of what was shown. The Host_ functions at the end go through
 * ShowMessageBox or AnswerFile, which take the front answer and report a failure when it does not
 * fit. FinishPrompts gathers those failures with the answers left over, including those of the
 * dialog library and of the point inputs. ResetPrompts puts all three sources back to their start.
 */
#include "Prompts.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "DGHost.h"
#include "HostOpsImpl.h"
#include "IOFiles.h"
#include "PointInput.h"
#include "UniString.h"

namespace hostapp {

namespace {

struct BoxAnswer {
    int32_t button;
    std::string expect;
    std::string label;
};

struct FileAnswer {
    FilePrompt kind;
    bool chosen;
    std::string path;
    std::string label;
};

struct PromptState {
    std::deque<BoxAnswer> boxes;
    std::deque<FileAnswer> files;
    std::vector<ShownMessageBox> shown;
    std::vector<ShownFileDialog> shownFiles;
    uint32_t lastDialogError = 0;
};

PromptState& P()
{
    static PromptState p;
    return p;
}

std::string Utf8(const char* cp1252) { return GS::UniString::FromCP1252(cp1252 != nullptr ? cp1252 : "").ToUTF8(); }

std::vector<int32_t> Buttons(uint32_t type)
{
    // The low four bits name the button set; icon and default-button bits are masked off, so
    // MB_YESNO with MB_ICONQUESTION, 0x24, is still 4, MB_YESNO.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    default:
        return {IDOK};
    }
}

// What closing the box without a choice gives: Cancel where there is one.
int32_t Escape(uint32_t type)
{
    auto b = Buttons(type);
    if (std::find(b.begin(), b.end(), IDCANCEL) != b.end())
        return IDCANCEL;
    // The last button stands in, so the order in Buttons matters: Yes and No give IDNO, a lone OK
    // gives IDOK.
    return b.back();
}

const char* FileKindName(FilePrompt k)
{
    return k == FilePrompt::Open ? "open dialog" : k == FilePrompt::Save ? "save dialog" : "folder browser";
}

// Answers a file or folder dialog into buffer; false when cancelled.
// flags: the dialog's OFN_ flags; a save dialog with OFN_FILEMUSTEXIST takes only a file
// that is there, as the real one does.
bool AnswerFile(FilePrompt kind, const char* title, char* buffer, uint32_t size, uint32_t flags = 0)
{
    PromptState& p = P();
    // Cleared for each dialog, so a cancel leaves 0 and the caller can tell it from a path that
    // did not fit.
    p.lastDialogError = 0;
    std::string what = std::string(FileKindName(kind)) + " \"" + Utf8(title) + "\"";
    if (p.files.empty()) {
        hostdg::ReportFailure("unexpected " + what + ": the scenario queued no answer");
        return false;
    }
    // Copied and removed before its kind is compared, so an answer meant for another dialog is
    // used up as well.
    FileAnswer a = p.files.front();
    p.files.pop_front();
    if (a.kind != kind) {
        hostdg::ReportFailure("unexpected " + what + ": the scenario's answer (" + a.label + ") is for a " +
                              FileKindName(a.kind));
        return false;
    }
    if (!a.chosen)
        return false;
    // An open dialog needs an existing file. A plain save may name a new one, and a chosen folder
    // is not looked up at all.
    if (kind == FilePrompt::Open && !IO::FileExists(a.path)) {
        hostdg::ReportFailure("the scenario chose \"" + a.path + "\" in " + what + ", but there is no such file");
        return false;
    }
    if (kind == FilePrompt::Save && (flags & OFN_FILEMUSTEXIST) != 0 && !IO::FileExists(a.path)) {
        hostdg::ReportFailure("the scenario chose \"" + a.path + "\" in " + what +
                              ", but the dialog asks for an existing file (OFN_FILEMUSTEXIST) and there is no such file");
        return false;
    }
    // The closing NUL counts: 260 bytes hold a path of 259 characters, but not one of 260. The
    // buffer stays unwritten then, and no failure is reported, since the add-on can ask for the
    // error code.
    if (buffer == nullptr || a.path.size() + 1 > size) {
        p.lastDialogError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(buffer, a.path.c_str(), a.path.size() + 1);
    return true;
}

}  // namespace

void QueueMessageBoxAnswer(int32_t button, const std::string& expectText, const std::string& label)
{
    P().boxes.push_back({button, expectText, label});
}

void QueueFileAnswer(FilePrompt kind, bool chosen, const std::string& path, const std::string& label)
{
    P().files.push_back({kind, chosen, path, label});
}

const std::vector<ShownMessageBox>& ShownMessageBoxes() { return P().shown; }
const std::vector<ShownFileDialog>& ShownFileDialogs() { return P().shownFiles; }

namespace {

std::string Text(const char* s) { return s != nullptr ? s : ""; }

// Must run before AnswerFile, which overwrites the file buffer that still holds the initial name
// here. Each filter text becomes an entry of its own, so the description "Text" and the pattern
// "*.txt" give two.
void NoteFileDialog(FilePrompt kind, const WIN_OpenFileName& ofn)
{
    ShownFileDialog d;
    d.kind = kind;
    d.title = Text(ofn.title);
    // The list ends with an empty text (its double NUL).
    for (const char* f = ofn.filter; f != nullptr && *f != '\0'; f += std::strlen(f) + 1)
        d.filter.push_back(f);
    d.initialDir = Text(ofn.initialDir);
    d.defExt = Text(ofn.defExt);
    // The buffer's size bounds the read, so a name without a closing NUL does not run past its
    // end.
    d.initialFile = ofn.file != nullptr && ofn.maxFile > 0 ? std::string(ofn.file, strnlen(ofn.file, ofn.maxFile)) : "";
    d.flags = ofn.flags;
    P().shownFiles.push_back(d);
}

}  // namespace

int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    PromptState& p = P();
    // Converted from the 8-bit code page first, because the expected text is searched for in the
    // UTF-8 form.
    ShownMessageBox box{Utf8(text.c_str()), Utf8(caption.c_str()), type, 0};
    std::string what = "message box \"" + box.text + "\"";
    auto buttons = Buttons(type);
    if (p.boxes.empty()) {
        hostdg::ReportFailure("unexpected " + what + ": the scenario queued no answer");
        box.answer = Escape(type);
    } else {
        BoxAnswer a = p.boxes.front();
        p.boxes.pop_front();
        // Any part of the text will do, with case respected: "saved" fits "File saved." but
        // "Saved" does not. The answer is already off the queue, so the next box gets the
        // following one.
        if (!a.expect.empty() && box.text.find(a.expect) == std::string::npos) {
            hostdg::ReportFailure("unexpected " + what + ": the scenario's answer (" + a.label + ") expects \"" +
                                  a.expect + "\"");
            box.answer = Escape(type);
        } else if (std::find(buttons.begin(), buttons.end(), a.button) == buttons.end()) {
            hostdg::ReportFailure("the scenario's answer (" + a.label + ") to " + what +
                                  " is a button the box does not have");
            box.answer = Escape(type);
        } else {
            box.answer = a.button;
        }
    }
    // Stored as a copy, so this has to come after the answer is filled in.
    p.shown.push_back(box);
    return box.answer;
}

std::vector<std::string> FinishPrompts()
{
    // Comes before the failures are taken, so that one reported during this step is still part of
    // the result.
    hostdg::DeleteCollected();
    std::vector<std::string> r = hostdg::TakeFailures();
    for (auto& s : hostdg::TakeUnusedDialogAnswers())
        r.push_back(s);
    for (const auto& a : P().boxes)
        r.push_back("an answer to a message box was not used (" + a.label + ")");
    for (const auto& a : P().files)
        r.push_back(std::string("an answer to a ") + FileKindName(a.kind) + " was not used (" + a.label + ")");
    for (auto& s : FinishInputs())
        r.push_back(s);
    // The shown boxes and dialogs are kept, so they can still be examined until ResetPrompts.
    P().boxes.clear();
    P().files.clear();
    return r;
}

void ResetPrompts()
{
    // Replaces the whole state, the last dialog error included.
    P() = PromptState();
    hostdg::ResetHostState();
    ResetInputs();
}

}  // namespace hostapp

GSErrCode Host_MessageBoxA(const char* text, const char* caption, uint32_t type, int32_t* result)
{
    // Null text or caption is shown as empty, and the box takes its queued answer even if the
    // caller passes no place for the result.
    int32_t answer = hostapp::ShowMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "", type);
    if (result != nullptr)
        *result = answer;
    return NoError;
}

GSErrCode Host_GetOpenFileNameA(WIN_OpenFileName* ofn, int32_t* chosen)
{
    if (ofn == nullptr || chosen == nullptr)
        return APIERR_BADPARS;
    hostapp::NoteFileDialog(hostapp::FilePrompt::Open, *ofn);
    *chosen = hostapp::AnswerFile(hostapp::FilePrompt::Open, ofn->title, ofn->file, ofn->maxFile) ? 1 : 0;
    return NoError;
}

GSErrCode Host_GetSaveFileNameA(WIN_OpenFileName* ofn, int32_t* chosen)
{
    if (ofn == nullptr || chosen == nullptr)
        return APIERR_BADPARS;
    hostapp::NoteFileDialog(hostapp::FilePrompt::Save, *ofn);
    *chosen = hostapp::AnswerFile(hostapp::FilePrompt::Save, ofn->title, ofn->file, ofn->maxFile, ofn->flags) ? 1 : 0;
    return NoError;
}

GSErrCode Host_CommDlgExtendedError(uint32_t* code)
{
    if (code == nullptr)
        return APIERR_BADPARS;
    *code = hostapp::P().lastDialogError;
    return NoError;
}

GSErrCode Host_SHBrowseForFolderA(WIN_BrowseInfo* info, int32_t* chosen)
{
    if (info == nullptr || chosen == nullptr)
        return APIERR_BADPARS;
    hostapp::ShownFileDialog d;
    d.kind = hostapp::FilePrompt::Folder;
    d.title = hostapp::Text(info->title);
    d.flags = info->flags;
    // Noted before the answer is looked up, so a browser that fails or is cancelled is listed too.
    hostapp::P().shownFiles.push_back(d);
    *chosen = hostapp::AnswerFile(hostapp::FilePrompt::Folder, info->title, info->path, info->maxPath) ? 1 : 0;
    return NoError;
}
