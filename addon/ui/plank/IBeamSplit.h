#pragma once
// Grooving I-beams part by part: an I-shaped plank is split into its bottom flange, its web
// and its top flange as three new planks beside it, each sized by its own oversizes, so
// that each part receives the groove its own section calls for. The I-beam itself stays
// as it is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CWoxPlankHandlerPlank;
class CWoxPlankList;
class IWoxPlankHandler;
class PolyShape;

// The oversizes of the three parts, in the order top part, middle part, bottom part, as the
// grooves page keeps them in its record (120 bytes).
struct IBeamOversizes {
    enum Part : int32_t { kTop = 0, kMiddle = 1, kBottom = 2 };
    struct Oversize {
        double top;
        double bottom;
        double left;
        double right;
        uint8_t rightGiven;  // 0: the right oversize repeats the left one
        uint8_t zero[7];
    };
    Oversize parts[3];

    // The right oversize as the part uses it.
    static double Right(const Oversize& o) { return o.rightGiven != 0 ? o.right : o.left; }
};
static_assert(sizeof(IBeamOversizes::Oversize) == 40, "an I-beam part's oversizes are 40 bytes");
static_assert(offsetof(IBeamOversizes::Oversize, bottom) == 8 && offsetof(IBeamOversizes::Oversize, left) == 16 &&
                  offsetof(IBeamOversizes::Oversize, right) == 24 &&
                  offsetof(IBeamOversizes::Oversize, rightGiven) == 32,
              "the I-beam oversizes' stored offsets");
static_assert(sizeof(IBeamOversizes) == 120, "the I-beam oversizes are 120 bytes");

// Whether a profile can be split at all: every coordinate finite and within 1e9 of the
// origin. A profile of damaged values is not split; its plank is grooved whole.
bool IBeamCoordinateUsable(double coordinate);
bool IBeamProfileUsable(const PolyShape& profile);
// The same of a profile table as a plank keeps it (u, v and a status a row, iMatProfileTbl)
// before it is built into a profile: the polygon engine is never given a damaged one.
bool IBeamTableUsable(const std::vector<double>& cells);

// The height levels at which the profile (u across the width, v upwards) is split: exactly
// four, a < b < c < d, or none when the profile does not reduce to four or is not usable. Vertex heights
// within 5e-4 of each other are one level; of five or more, the lowest and those from the
// last one below the middle of the profile's height are kept, and when still more than four
// remain, the first three and the highest.
std::vector<double> IBeamLevels(const PolyShape& profile);

// One part of a split plank: where its section lies in the profile (u1, v1)-(u2, v2) and the
// size and place of the new plank, its oversizes added.
struct IBeamBand {
    int32_t part = IBeamOversizes::kMiddle;
    double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
    double width = 0.0, height = 0.0;
    double lift = 0.0;     // of the new bottom line above the plank's, along its height
    double across = 0.0;   // of the new bottom line from the plank's, along its width
};

// The bands of the profile between the levels, lowest first; a band the profile leaves
// empty gives none, and a profile that is not usable none at all.
std::vector<IBeamBand> IBeamBands(const PolyShape& profile, const std::vector<double>& levels,
                                  const IBeamOversizes& oversizes);

// Every entry of the targets goes to pieces with its flags, except that a target (flag 1)
// plank with an I-shaped profile is replaced by the planks of its parts: copies of it (new,
// in the root environment's cache, saved when it closes) placed and sized on their parts. A
// host element whose converted plank has a profile is split the same way; that converted
// plank is kept in temporaries for as long as its copies need it. A part whose size would be
// none (1e-4 or less) or not finite makes no plank; a plank none of whose parts made one
// stays whole, as does one whose profile table holds a coordinate that is not usable.
void SplitIBeams(const CWoxPlankList& targets, const IBeamOversizes& oversizes, CWoxPlankList& pieces,
                 std::vector<std::unique_ptr<CWoxPlankHandlerPlank>>& temporaries);
