#pragma once
// Lap joints: a male plank lying on a female plank, both grooved where they overlap so that
// they sink into each other by the lap's thickness.

#include <cstdint>

struct WoxLapSettings;
class IWoxPlankHandler;

// Operation id 0 asks for a new operation; a non-zero id re-makes the existing one. True when
// a lap exists afterwards.
bool MakeLapJoint(IWoxPlankHandler* male, IWoxPlankHandler* female, const WoxLapSettings& settings, int32_t maleId,
                  int32_t femaleId, bool report, bool linkFemale);
