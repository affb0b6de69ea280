#pragma once
// Covering boards after element changes.

// Re-applies the covers of every tracked wall, window and door (the elements that hold cover
// references) after element changes. Covers cannot be laid yet: with no such element tracked
// there is nothing to do; otherwise std::runtime_error names this operation.
void ApplyCoverChanges();
