#pragma once
// The join-to-side dialog's settings: the joint settings record as the dialog keeps it under
// "WOJS" in the main configuration file, and how its codes choose the dialog's popup items.

#include <cstdint>

#include "machining/JointSettings.h"

constexpr char kJoinToSideDlgRecordTag[4] = {'W', 'O', 'J', 'S'};

// The tenon anchor popup: its index 1 to 6 as the record's code (10 upwards, 11 downwards,
// 1 top, 2 front, 3 bottom, 4 back); an index outside the table gives 1.
int32_t AnchorCodeOfIndex(int32_t index);
// The popup index of a record's code: 0 is read as 3 (bottom); a code outside the table
// shows index 1.
int32_t AnchorIndexOfCode(int32_t code);

// The settings the dialog opens with: a record of zeros but its flag, the stored one copied
// over it (at most 264 bytes; another version is not read), "Maintain machinings in related
// planks" on whatever was stored.
CWoxJointSettings ReadJoinToSideDlgSettings();

// The popup items a record chooses, each 1 when the record's value has no item: the joint
// type (1 to 4), join to (its byte + 1, 1 to 3), the tenon anchor (1 to 6) and the hidden
// shoe's anchor side (1 to 4).
struct JoinToSidePopupItems {
    int32_t type;
    int32_t joinTo;
    int32_t anchor;
    int32_t anchorSide;
};
JoinToSidePopupItems JoinToSidePopups(const CWoxJointSettings& record);
