#pragma once
// Joining target planks onto operator planks: wherever an operator passes through or touches
// a target, the target is cut at the operator's face (kind 1000), or receives a tenon-type
// joint there (kinds 1 to 4). An operator through the middle of a target splits it: the
// target keeps one part and a copy becomes the part beyond; either part may be removed. An
// explicit plane can stand in for the operators.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "Geom3D.h"
#include "geometry/Vector3D.h"
#include "machining/ConnFilter.h"
#include "machining/JointSettings.h"
#include "pieces/body/PlankBody.h"

class CWoxPlankList;
class IWoxPlankHandler;
class XmlNode;

// One operator of a hit: the piece, where the target's centre line meets its end faces
// (when they were asked for), the face that takes a mortise (1..6, 0 to be found) and a
// working mark of the joints.
struct CWoxJoinToOpRecord {
    IWoxPlankHandler* op = nullptr;
    bool hasEnds = false;
    EndFacePlanes ends;
    int32_t mortiseFace = 0;
    bool done = false;
    int32_t linkedId = 0;  // the operator's linked tenon operation, 0 none yet
};

// Hits of one target are ordered by their position along it first (positions within 0.0005
// being equal), then by the key plane's normal (each component within 0.0005).
struct CWoxJoinToHitKey {
    PlaneEq plane{0, 0, 0, 0};
    double position = 0.0;
};
struct CWoxJoinToKeyLess {
    bool operator()(const CWoxJoinToHitKey& a, const CWoxJoinToHitKey& b) const;
};

// Where the target meets one operator face (or several operators sharing it): the planes
// where it enters (near) and leaves (far) and their positions along the target from its
// begin.
struct CWoxJoinToHit {
    std::vector<CWoxJoinToOpRecord> ops;
    PlaneEq nearPlane{0, 0, 0, 0};
    double nearPos = 0.0;
    PlaneEq farPlane{0, 0, 0, 0};
    double farPos = 0.0;
};

using CWoxJoinToHitMap = std::map<CWoxJoinToHitKey, CWoxJoinToHit, CWoxJoinToKeyLess>;

// A stored tenon joint being made again: on which end of the target its tenon sat, the end
// the joint is made at now (set by the joint), its joint number, and the operator GUIDs with
// the ids of their linked operations.
struct CWoxJoinToReapply {
    bool tenonAtBegin = false;
    int32_t sideNow = 0;
    int32_t jointNumber = 0;
    std::map<API_Guid, int32_t> opIds;
};

// The parameters and counters of one run.
struct CWoxJoinToParams {
    CWoxConnFilter filter;
    // The ends already cut in the run, as (piece, 1 begin or 0 end).
    std::set<std::pair<IWoxPlankHandler*, int32_t>> cutEnds;
    CWoxJointSettings joint;
    int8_t domark = 0;         // 1 the operators where the cut ends meet them, 2 where the target's markface does
    bool markdir = false;      // the marking's text runs along its line
    int8_t markface = 0;       // target face 1..6 of domark 2
    int32_t marklines = 0;     // one middle line instead of the two edge lines
    std::string marktext;      // with "<l>", "<L>", "<id>" and "<ID>" filled in
    int32_t markposx = 0;
    int32_t markposy = 0;
    double markfontsize = 0.0;
    bool hasPlane = false;     // targets are cut by this plane and no operators are searched
    PlaneEq plane{0, 0, 0, 0};
    CWoxJoinToReapply* reapply = nullptr;  // not owned
    bool checksize = false;    // every end cut marks a plank left too small for deletion
    bool hasDirection = false; // the up direction of removepart 1 and 2; else the higher end point decides
    Vector3D direction;
    int32_t skipopsides = 0;   // operator faces (bit 0 face 1 .. bit 5 face 6) that cut nothing
    bool halfrule = false;     // the side kept is the one away from the operator's half of the target
    int32_t forceside = 0;     // not 0: the side kept is forced, negative keeping the end part
    int32_t sideTaken = 0;     // -1 the last decision kept the end part, 1 the begin part
    int32_t cutCount = 0;      // male joints: target ends cut and joints made
    int32_t markCount = 0;     // female joints: mortises, markings and V-cut ends made

    // Everything zero, false or empty but the joint's extendmaxlen (50) and checksize.
    explicit CWoxJoinToParams(bool checksizeFlag);
};

// Fits the targets of the list (flag 1) to its operators (flag 2; every other listed plank
// when no entry is an operator only) or to the explicit plane, inside the current operation
// environment; copies made by splits are appended to the list with their target's flags.
// The run's cutCount.
int32_t JoinPlankTo(CWoxPlankList& planks, CWoxJoinToParams& params);

// An operation rule "jointo": its first child element holds the joint settings (its tag the
// kind) and the connection filter; JoinPlankTo then runs on the rule's planks. A rule without
// a child element raises XMLException naming the rule.
int32_t RunJoinToRule(const XmlNode& rule, CWoxPlankList& planks);
