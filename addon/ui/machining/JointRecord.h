#pragma once
// The joint settings as the tool pages keep them in the main configuration file: the plank
// palette's "Join to side" page under "TBSI", the machining palette's dialog under "WOJS".
// The record is the joint settings' own 264 bytes, little-endian, version 0.

#include <string>

#include "machining/JointSettings.h"

constexpr char kJoinToSideRecordTag[4] = {'T', 'B', 'S', 'I'};
constexpr int32_t kJointRecordSize = int32_t(sizeof(CWoxJointSettings));

// Copies the stored record of the tag over the settings, at most 264 bytes: a shorter one
// fills only its own length and the rest keeps what the settings held. The shoe id ends in
// its field whatever the store held, so that a damaged record cannot be read past it, and a
// real the store left not finite keeps what the settings held. False (the settings
// untouched) when none of version 0 is stored.
bool ReadJointRecord(const char tag[4], CWoxJointSettings& settings);

// Stores the 264 bytes under the tag.
void WriteJointRecord(const char tag[4], const CWoxJointSettings& settings);

// The id cut to its field (23 characters) with its terminator, the rest of the field zeroed.
void SetJointShoeId(CWoxJointSettings& settings, const std::string& id);
