#pragma once
// The prompts the scenario answers: message boxes, file and folder dialogs (Windows
// services of the host), through the dialog library modal dialogs, and the clicks of point
// and line inputs (PointInput.h). Answers are used in
// the order they were queued; a prompt without a fitting answer fails the scenario with a
// message naming it, and answers left at the end are reported.

#include <cstdint>
#include <string>
#include <vector>

namespace hostapp {

struct ShownMessageBox {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    uint32_t type = 0;
    int32_t answer = 0;
};

enum class FilePrompt { Open, Save, Folder };

// A file or folder dialog as the add-on set it up.
struct ShownFileDialog {
    FilePrompt kind = FilePrompt::Open;
    std::string title;
    std::vector<std::string> filter;  // description, pattern, description, pattern ...
    std::string initialDir;
    std::string defExt;
    std::string initialFile;
    uint32_t flags = 0;
};

// button: IDOK, IDCANCEL, IDYES or IDNO. expectText, when not empty, must be part of the
// box's text. label names the answer in reports.
void QueueMessageBoxAnswer(int32_t button, const std::string& expectText, const std::string& label);
// chosen false: the user cancels. path: Windows form, 8-bit.
void QueueFileAnswer(FilePrompt kind, bool chosen, const std::string& path, const std::string& label);

const std::vector<ShownMessageBox>& ShownMessageBoxes();
const std::vector<ShownFileDialog>& ShownFileDialogs();

// Shows a message box: the queued answer, or, when none fits, the box's Cancel (or No, or
// OK) and a failure naming the box.
int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

// Ends the prompts of a scenario: the failures of the dialog library and of the prompts,
// then every answer left unused, each one message; all of it is forgotten.
std::vector<std::string> FinishPrompts();
// Forgets queued answers, shown boxes and failures.
void ResetPrompts();

}  // namespace hostapp
