#pragma once
// Renumbering: giving the selected (or all) plank objects their ID texts through the ID
// template dialog.

namespace DG {
class Item;
}

// Renumbers the selected plank objects, else all of them, and writes the outcome into the
// status item. Not built yet: throws std::runtime_error naming itself, and nothing changes.
void RenumberPlanks(DG::Item* statusText);
