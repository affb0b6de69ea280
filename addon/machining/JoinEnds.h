#pragma once
// Joining plank ends into mitred corners: for each plank of a list, the first place along it
// where another plank meets it, which end of each of the two is joined, and both ends cut on
// the plane that bisects the corner. The overhang beyond the corner is cut away; the end that
// stays is the one inside the limiting region, or at a fixed point, or the end of the longer
// part.

#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "geometry/Vector3D.h"
#include "machining/ConnFilter.h"
#include "shell/host/GuidHash.h"

struct CWoxBottomLine3D;
class CWoxPlankBody;
class CWoxPlankList;
class IWoxPlankHandler;
class MarqueeArea;
class XmlNode;

struct CWoxJoinEndsParams {
    int32_t kind = 1;
    // A meeting may lie at most this far beyond a plank end.
    double extendmaxlen = 50.0;
    // The whole gap of a joint; each of the two ends is cut back by half of it.
    double jointgap = 0.0;
    // A point on the side that stays, when hasref is set.
    Vector3D refpoint;
    bool hasref = false;
    // A plank end lying at one of these points stays; its other end is joined.
    std::vector<Vector3D> fixedpoints;
    CWoxConnFilter filter;
};

// The state of one run: the planks meeting the current plank by their position along it
// (positions within 0.001 sharing an entry, each entry's planks in the order found), and the
// pairs of planks already joined, by their GUIDs.
struct CWoxJoinEndsRun {
    struct Meeting {
        double position;
        std::vector<IWoxPlankHandler*> planks;
    };
    std::vector<Meeting> meetings;  // by position
    std::unordered_set<std::pair<API_Guid, API_Guid>, ApiGuidPairHash> donePairs;
    // The planks the run has cut, in order, each as often as it was cut.
    std::vector<IWoxPlankHandler*> cut;

    void AddMeeting(double position, IWoxPlankHandler* plank);
};

// Joins the planks of the list that meet or cross near their ends; the number of joints
// made (each joint cuts two ends). The planks change inside the current operation
// environment; saving them is the caller's.
int32_t JoinPlankEnds(CWoxPlankList& planks, CWoxJoinEndsParams& params);

// An operation rule "joinends": its first child element holds the joint gap ("jointgap",
// default 0) and the connection filter ("conntype" and its distances); JoinPlankEnds then
// runs on the rule's planks. A rule without a child element joins with the defaults. The
// number of joints made.
int32_t RunJoinEndsRule(const XmlNode& rule, CWoxPlankList& planks);

// Whether the end point of A's line is the end to join (true) or its begin point (false),
// A meeting B. The region, when it is not empty, holds the end that stays.
bool ChooseJoinEnd(const CWoxBottomLine3D& a, const CWoxBottomLine3D& b, const CWoxJoinEndsParams& params,
                   const MarqueeArea* region);

// Cuts the chosen ends of the plank of the body and of its first partner in the run's
// meeting map on their mitre plane, unless the pair was joined already in the run; the
// number of ends cut (0 or 2).
int32_t MitreCutPlankEnds(CWoxJoinEndsRun& run, const CWoxPlankBody& body, const CWoxJoinEndsParams& params,
                          CWoxPlankList& planks);
