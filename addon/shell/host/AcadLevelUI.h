#pragma once
// The level-reference popup of the add and edit pages with its value edit: the level is
// given from the element's own level, one of the two reference levels or the current story.

#include <cstddef>
#include <cstdint>

#include "DG.h"

namespace vx {

class CAcadLevelUI {
public:
    enum Choice : uint8_t { kOwnLevel = 1, kRefLevel1 = 2, kRefLevel2 = 3, kStory = 4 };

    CAcadLevelUI(UC::UC257& popup, DG::RealEdit& edit);
    virtual ~CAcadLevelUI() = default;

    // kind 0: the text of the own-level choice; 1: that of the story choice.
    virtual char* GetChoiceText(char* buffer, size_t size, int32_t kind) = 0;
    virtual double GetOwnLevel() = 0;

    // Fills the popup with the four choices, selects the item and shows the value (minus
    // the chosen reference level when relative).
    void Init(int32_t item, double value, bool relative);
    // The level of a choice; 0: the choice of the popup's current item.
    double GetRefLevel(int32_t choice);

    uint8_t ChoiceCode(int32_t item) const;

private:
    UC::UC257& popup_;
    DG::RealEdit& edit_;
    uint8_t choices_[16] = {kOwnLevel, kRefLevel1, kRefLevel2, kStory};
};

}  // namespace vx
