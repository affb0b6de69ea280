/*
 * Ties a popup of reference levels to a number field, so that a height can be shown as it is or as
 * a distance from the chosen level. The popup's item number goes through the choice table to a
 * code, and the code picks the source of the level. Init has to fill the popup before its current
 * item can be used.
 */
#include "shell/host/AcadLevelUI.h"

#include <cstdio>
#include <string>

#include "shell/Messages.h"
#include "shell/host/HostSeams.h"
#include "shell/host/Units.h"
#include "shell/host/UC257ItemList.h"

namespace vx {

namespace {

std::string WithLevel(const char* name, double level)
{
    char value[64] = "";
    FormatValueInUnits(level, kUnitLength, value, sizeof value, 0, nullptr);
    return std::string(name) + " (" + value + ")";
}

}  // namespace

CAcadLevelUI::CAcadLevelUI(UC::UC257& popup, DG::RealEdit& edit) : popup_(popup), edit_(edit) {}

uint8_t CAcadLevelUI::ChoiceCode(int32_t item) const
{
    // Items count from 1, so item 3 reads choices_[2]; a number outside 1 to 16 falls back to the
    // first choice.
    if (item < 1 || item > 16)
        item = 1;
    return choices_[item - 1];
}

void CAcadLevelUI::Init(int32_t item, double value, bool relative)
{
    char own[256] = "", story[256] = "", ref1[256] = "", ref2[256] = "";
    double level1 = 0.0, level2 = 0.0;
    GetChoiceText(own, sizeof own, 0);
    GetChoiceText(story, sizeof story, 1);
    if (GSErrCode err = GetReferenceLevels(ref1, ref2, sizeof ref1, &level1, &level2))
        ThrowAcadError(err, "CAcadLevelUI::Init");

    UC257ItemList list(UC257ItemList::kSmallIcons);
    list.Resize(4);
    list.SetItem(0, WithLevel(own, GetRefLevel(kOwnLevel)).c_str(), 0, 0);
    list.SetItem(1, WithLevel(ref1, level1).c_str(), 0, 0);
    list.SetItem(2, WithLevel(ref2, level2).c_str(), 0, 0);
    list.SetItem(3, WithLevel(story, GetRefLevel(kStory)).c_str(), 0, 0);
    choices_[0] = kOwnLevel;
    choices_[1] = kRefLevel1;
    choices_[2] = kRefLevel2;
    choices_[3] = kStory;
    list.Apply(popup_);
    UC257SelectOrFirst(popup_, item, -1);
    // GetRefLevel(0) asks the popup, so the choices and the selection must be set by now. With 3.0
    // as the chosen level, a value of 3.5 shows as 0.5 when relative.
    edit_.SetValue(relative ? value - GetRefLevel(0) : value);
}

double CAcadLevelUI::GetRefLevel(int32_t choice)
{
    if (choice == 0)
        choice = ChoiceCode(popup_.GetValue());
    switch (choice) {
    case kRefLevel1:
    case kRefLevel2: {
        char n1[8], n2[8];
        double l1 = 0.0, l2 = 0.0;
        if (GSErrCode err = GetReferenceLevels(n1, n2, sizeof n1, &l1, &l2))
            ThrowAcadError(err, "CAcadLevelUI::GetRefLevel");
        return choice == kRefLevel1 ? l1 : l2;
    }
    case kStory:
        return GetCurrentStoryLevel();
    default:
        return GetOwnLevel();
    }
}

}  // namespace vx
