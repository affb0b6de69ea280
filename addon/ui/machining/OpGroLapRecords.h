#pragma once
// The settings records of the machining palette's groove and lap joint dialogs, kept in the
// main configuration file (version 0): "WOGR", the groove tool's values (152 bytes, the data
// record of a stored groove operation), and "WOLJ", the lap settings (56 bytes, the lap
// operation's parameters).

#include <cstdint>

#include "machining/OpBase.h"

constexpr char kGrooveDlgRecordTag[4] = {'W', 'O', 'G', 'R'};
constexpr int32_t kGrooveDlgRecordSize = int32_t(sizeof(WoxGroToolValues));
constexpr char kLapDlgRecordTag[4] = {'W', 'O', 'L', 'J'};
constexpr int32_t kLapDlgRecordSize = int32_t(sizeof(WoxLapSettings));

// The stored bytes of a record of version 0 copied over the record, at most the record's
// size of them; false, the record untouched, for another version or no bytes. A stored real
// that is not finite keeps the record's value.
bool DecodeGrooveDlgRecord(const char* stored, int32_t size, int32_t version, WoxGroToolValues& record);
bool DecodeLapDlgRecord(const char* stored, int32_t size, int32_t version, WoxLapSettings& record);

// The stored record over the given one as the Decode functions take it; false when none of
// version 0 is stored.
bool ReadGrooveDlgRecord(WoxGroToolValues& record);
bool ReadLapDlgRecord(WoxLapSettings& record);

// The whole record.
void WriteGrooveDlgRecord(const WoxGroToolValues& record);
void WriteLapDlgRecord(const WoxLapSettings& record);
