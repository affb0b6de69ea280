#pragma once
// The cut-and-join settings kept in the main configuration file as "TBCJ" (80 bytes, version
// 0), which the plank palette's cut page and the machining palette's cut dialog share.

#include <cstdint>

#include "machining/OpBase.h"

constexpr char kCutJoinRecordTag[4] = {'T', 'B', 'C', 'J'};
constexpr int32_t kCutJoinRecordSize = 80;

// Joint type 1 (perpendicular cut), cut type 2 (draw line), every other byte zero.
WoxCutJoinSettings DefaultCutJoinSettings();

// The stored bytes (a record of version 0) copied over the settings, at most 80 of them, when
// there are at least minSize (and at least one); false, the settings untouched, otherwise. A
// stored real that is not finite keeps the settings' value.
bool DecodeCutJoinSettings(const char* stored, int32_t size, int32_t minSize, WoxCutJoinSettings& settings);

// The cut page's record: the stored bytes when there are 80 or more (else zeros) with the
// joint type, cut type and gap replaced.
WoxCutJoinSettings MergeCutJoinPageFields(const char* stored, int32_t size, int32_t kind, int32_t cutType,
                                          double gap);

// The stored record copied over the settings, at most 80 bytes of it, when a record of
// version 0 with at least minSize bytes is stored (the cut page asks for 80, the machining
// dialog takes any); false, the settings untouched, otherwise. A stored real that is not
// finite keeps the settings' value.
bool ReadCutJoinSettings(WoxCutJoinSettings& settings, int32_t minSize);

// All 80 bytes.
void WriteCutJoinSettings(const WoxCutJoinSettings& settings);

// What the cut page writes: its three fields (joint type, cut type, gap) in place of the
// stored ones, bytes 16 to 79 kept as stored (zero when no record of 80 bytes is stored), so
// that the machining dialog's scarf settings outlive a cut on the page. The record written.
WoxCutJoinSettings WriteCutJoinPageFields(int32_t kind, int32_t cutType, double gap);
