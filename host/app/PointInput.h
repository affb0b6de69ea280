#pragma once
// The host's interactive input ('IPOI' points, 'ILIN' lines), played from a queue of clicks
// the scenario or a test sets up beforehand, as the other prompts are answered: each input
// takes the next click. A click may pass cursor positions on its way, where the host calls
// the input's feedback; at the click it reports the element under the cursor and calls the
// feedback once more, then answers. An input that finds no click, or a click that expects
// another prompt, fails the scenario (the add-on meanwhile gets a cancel); clicks left at
// the end are reported.

#include <cstdint>
#include <string>
#include <vector>

#include "ApiInput.h"

namespace hostapp {

struct QueuedClick {
    bool cancel = false;              // the user cancels the input (after the moves)
    API_Coord3D point{};              // in the coordinates of the window clicked in
    API_Guid element = APINULLGuid;   // the element whose surface holds the point, or null
    std::string prompt;               // UTF-8; when not empty, the input's prompt must be it
    std::vector<API_Coord3D> moves;   // cursor positions passed before the click
    std::string label;                // names the answer in reports
};

void QueueClick(const QueuedClick& click);
size_t QueuedClicks();

// What the add-on's inputs showed so far.
struct ShownInput {
    bool line = false;
    std::string prompt;  // UTF-8
};
const std::vector<ShownInput>& ShownInputs();

// The rubber lines drawn at the last cursor position (of the running input, or of the last
// one).
const std::vector<API_RubberLineType>& RubberLines();
bool InputRunning();
// How often the add-on cancelled the interactive input ('INCA').
int32_t InputCancels();

// Ends the inputs of a scenario: every click left unused, each one message; all of it is
// forgotten.
std::vector<std::string> FinishInputs();
// Forgets queued clicks, shown inputs, rubber lines and cancels.
void ResetInputs();

}  // namespace hostapp
