#pragma once
// The saw dialog's record "WOCS": the side-cut record as the dialog stores it in the main
// configuration file (160 bytes, version 0), and its bytes read back.

#include <cstdint>

#include "machining/SideCut.h"

inline constexpr char kSideCutRecordTag[4] = {'W', 'O', 'C', 'S'};
inline constexpr int32_t kSideCutRecordSize = int32_t(sizeof(WoxSideCutRecord));

// The stored bytes copied over the record, at most 160 of them, when there is at least one;
// false, the record untouched, otherwise. A stored real (the planes, the gap, the oversizes)
// that is not finite keeps the record's value.
bool DecodeSideCutRecord(const char* stored, int32_t size, WoxSideCutRecord& record);
