#pragma once
// Lap joints: a male plank lying on a female plank, both grooved where they overlap so that
// they sink into each other by the lap's thickness. Each side keeps a lap operation linked to
// the other side (the male the main one with the settings), so that the joint is made again
// when either plank changes.

#include <cstdint>

struct WoxLapSettings;
class CWoxPlankList;
class IWoxPlankHandler;

// Operation id 0 asks for a new operation; a non-zero id re-makes the existing one: its
// machinings go first and its stored side is reused. report logs the two geometry refusals
// for the female element; linkFemale lets the female's new groove replace the lap operations
// whose grooves it covers there. True when a lap exists afterwards.
bool MakeLapJoint(IWoxPlankHandler* male, IWoxPlankHandler* female, const WoxLapSettings& settings, int32_t maleId,
                  int32_t femaleId, bool report, bool linkFemale);

// Laps between the listed planks: each target (flag 1) as male with each operator (flag 2),
// or, with no operator listed, with each other target; a plank that was a female is never
// a male afterwards. The number of planks that took part in a lap.
int32_t MakeLapJoints(CWoxPlankList& planks, const WoxLapSettings& settings);
