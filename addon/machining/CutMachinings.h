#pragma once
// The machinings the cut operations leave on pieces: the saw line of a side cut and the
// text of a marking.
//
// Saw faces are numbered 1 to 4: 1 the top, 2 the side towards -width, 3 the bottom, 4 the
// side towards +width. Each has a 2D system in the plank's begin section: X runs across the
// face from one of its corners, Y from the face into the plank.

#include <cstdint>
#include <string>

#include "Geom3D.h"
#include "machining/McList.h"

#include "machining/McBase.h"

class CWoxPlankBody;
struct CWoxJoinToOpRecord;
struct CWoxJoinToParams;
struct CWoxTenonGeom;
struct WoxSideCutRecord;
struct WoxCutJoinSettings;
class IWoxPlankHandler;

// The joint ends (113 at the begin, 213 at the end) of the two halves of a scarf joint, each
// with its drill row when the settings ask for drills. Piece A's joint lies on the settings'
// face (0 counts as 1), B's on the opposite face, so that the two halves fit together.
void MakeCutJointEnds(const WoxCutJoinSettings& settings, IWoxPlankHandler* pieceA, int32_t idA, bool atBeginA,
                      IWoxPlankHandler* pieceB, int32_t idB, bool atBeginB);
// The drill row (302) of one joint end on face faceIndex + 1, along the middle of that face,
// spread over the joint's length A from the end. Nothing for a count below 1, a diameter
// below 0.001 or a face index outside 0..3.
void MakeJointDrills(const WoxCutJoinSettings& settings, IWoxPlankHandler* piece, int32_t faceIndex, int32_t opId,
                     bool atBegin);

// What a trial saw would be: its face, how deep it reaches, and par1..par9 of the saw.
struct WoxSawProbe {
    int32_t face = 0;
    double depth = 0.0;
    double values[10] = {};  // values[i] is par i; 0 unused
};

// The saw machining (305) that the side cut by one or two planes along the plank leaves on
// the face the record names (1..4; another value: found from the planes), moved by
// planeOffset when the face is named. With a probe nothing is made and the probe holds the
// saw. The face used, 0 when no saw was made (a plane turned more than 1 degree from the
// plank's length, or planes that do not cross the face).
int32_t MakeSawCut(const CWoxPlankBody& body, int32_t opId, const PlaneEq& plane1, const PlaneEq* plane2,
                   double start, double length, const WoxSideCutRecord& record, double planeOffset,
                   WoxSawProbe* probe);

// The template with every "<l>" and "<L>" replaced by the piece's length in the working
// units, then every "<id>" and "<ID>" by its element ID text.
void ExpandMarkingText(const CWoxPlankBody& body, const std::string& templ, std::string& out);

// The mortise the tenon cuts into the operator's end face (the record's face 5 or 6; null
// for another face), as an end mortise machining (112, 212) that the caller adds; depth is
// how deep it reaches into the operator. Its par3 is the depth of the tenon's origin behind
// the operator's end face, positive inward as an end plane's offset runs, so that the
// mortise starts where the tenon does.
McOwned MakeEndMortise(const CWoxTenonGeom& tenon, const CWoxPlankBody& targetBody, const CWoxJoinToOpRecord& op,
                       const CWoxJoinToParams& params, double depth);
