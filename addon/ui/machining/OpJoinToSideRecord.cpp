/*
 * Builds the settings record the dialog opens with and turns its codes into popup indices, so a
 * stored value out of range still lands on an existing item.
 */
#include "ui/machining/OpJoinToSideRecord.h"

#include <cstring>

#include "ui/machining/JointRecord.h"

namespace {

// The tenon anchor popup's codes, in popup order.
constexpr int32_t kAnchorCodes[] = {10, 11, 1, 2, 3, 4};
constexpr int32_t kAnchorCount = int32_t(sizeof kAnchorCodes / sizeof kAnchorCodes[0]);

int32_t ItemOrFirst(int32_t item, int32_t count) { return item >= 1 && item <= count ? item : 1; }

}  // namespace

int32_t AnchorCodeOfIndex(int32_t index)
{
    return index >= 1 && index <= kAnchorCount ? kAnchorCodes[index - 1] : 1;
}

// Reverses AnchorCodeOfIndex for codes in the table: code 1 stands third there, so it gives index
// 3, and index 3 gives code 1 again.
int32_t AnchorIndexOfCode(int32_t code)
{
    if (code == 0)
        code = 3;
    for (int32_t i = 0; i < kAnchorCount; ++i)
        if (kAnchorCodes[i] == code)
            return i + 1;
    return 1;
}

CWoxJointSettings ReadJoinToSideDlgSettings()
{
    CWoxJointSettings record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.recordFlag = 1;
    ReadJointRecord(kJoinToSideDlgRecordTag, record);
    record.follow = 1;
    return record;
}

JoinToSidePopupItems JoinToSidePopups(const CWoxJointSettings& record)
{
    JoinToSidePopupItems items;
    items.type = ItemOrFirst(record.kind, 4);
    // The stored value counts from 0 and the popup from 1: 2 selects item 3, while 3 gives 4 and
    // falls back to 1.
    items.joinTo = ItemOrFirst(int32_t(record.endfaces) + 1, 3);
    items.anchor = AnchorIndexOfCode(record.anchor);
    items.anchorSide = ItemOrFirst(record.shoeparam, 4);
    return items;
}
