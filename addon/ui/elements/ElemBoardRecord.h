#pragma once
// The boards page's stored record "WEBO" (8 bytes, block version 0): byte 0 the cut shape
// (0 a line, any other value the picked polygon), byte 1 what a cut keeps (1 the left side or
// the intersection, 2 the right side or the difference, any other value both parts), bytes
// 2 to 7 reserved and written as zero.

#include <cstdint>

constexpr char kElemBoardRecordTag[4] = {'W', 'E', 'B', 'O'};
constexpr int32_t kElemBoardRecordSize = 8;

struct ElemBoardRecord {
    uint8_t bytes[kElemBoardRecordSize] = {};

    bool CutWithPolygon() const { return bytes[0] != 0; }
    // 0 both parts, 1 left side or intersection, 2 right side or difference.
    int32_t Keep() const { return bytes[1] == 1 || bytes[1] == 2 ? bytes[1] : 0; }
    // The cut's keep side: -1 left or intersection, +1 right or difference, 0 both.
    int32_t KeepSide() const { return Keep() == 1 ? -1 : Keep() == 2 ? 1 : 0; }
};

// The stored bytes, at most eight of them, over eight zero bytes: a shorter record leaves
// the rest zero, none (null or a size of 0 or less) gives the defaults.
ElemBoardRecord DecodeElemBoardRecord(const char* data, int64_t size);
// The record of the page's choices: byte 0 1 for the polygon, byte 1 the keep value (0, 1
// or 2; anything else gives 0), the rest zero.
ElemBoardRecord EncodeElemBoardRecord(bool cutWithPolygon, int32_t keep);
