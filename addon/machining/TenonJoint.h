#pragma once
// Tenon-type joints where a target plank end meets operator planks: mortise and tenon,
// dovetail, hidden shoe and balk wedge.

#include <cstdint>
#include <vector>

#include "Geom3D.h"
#include "geometry/Vector3D.h"
#include "machining/JoinTo.h"

class CWoxOpTenon;
class CWoxPlankBody;
class IWoxPlankHandler;

// The tenon of one joint in its cut plane (the operator face, normal out of the target end).
struct CWoxTenonGeom {
    PlanePolygon section;   // the target's cross-section in the plane's own coordinates
    PlaneEq plane{0, 0, 0, 0};
    Vector3D origin;        // on the anchor face line, raised by borderbot, moved by shift
    Vector3D heightAxis;    // from the anchor face towards the opposite one, turned by the rotation
    Vector3D widthAxis;     // plane normal x heightAxis
    double width = 0.0;
    double height = 0.0;
    double sectionAngle = 0.0;  // from the target's width direction to the tenon's width axis, in the plane
    int32_t anchor = 3;         // 1 top, 2 right, 3 bottom, 4 left
    bool fullWidth = false;
    bool fullHeight = false;
};

// The operator face (1..6) that takes the mortise of the plane: the record's own when it
// names one; else the first face lying in the plane (within 0.001); else the end face whose
// plane the record found there; 0 when none.
int32_t MortiseFace(const CWoxJoinToOpRecord& record, const CWoxPlankBody& opBody, const PlaneEq& cutPlane);

// The tenon of the target's end (side 0) or begin (side 1) at the cut plane: its section,
// anchor face (10 and 11 chosen against the vertical), origin and axes, and its size from
// the borders or the fixed sizes. With endfaces 2 the plane is the mitre with the first
// operator and each operator record names the end face that takes its mortise. False when
// the anchor line misses the plane.
bool ComputeTenon(CWoxTenonGeom& tenon, const CWoxPlankBody& target, int32_t side, const CWoxJoinToParams& params,
                  const PlaneEq& cutPlane, std::vector<CWoxJoinToOpRecord>& ops);

// Makes the joint of the target's end (side 0) or begin (side 1) at the cut plane into the
// operators of the hit: the target carried out to the tenon's tip with its tenon ending (a
// plain longer end when the tenon is the whole square section), cut at the plane for a balk
// wedge or a hidden shoe (with its shoe ending); unless noadjust. Every operator gets its
// mortise, and so do the operators of the following parallel hits as far as the tenon
// reaches. The joint number goes to par15 of every machining made (0: none, or the next
// number of the target's operations when the settings number their joints). True when a
// joint was made.
bool MakeEndJoint(CWoxPlankBody& target, int32_t side, CWoxJoinToParams& params, const PlaneEq& cutPlane,
                  std::vector<CWoxJoinToOpRecord>& ops, int32_t jointNumber, CWoxJoinToHitMap& hits,
                  CWoxJoinToHit& hit);

// Makes the stored tenon operation of the piece again (after edited fields, when edited,
// were copied into it): the joint onto the operators it names, made where they are now. An
// operation that follows no changes and is not edited stays as it is; one whose joint
// could not be made again is removed with its machinings. 0 keep it, 1 remove it keeping
// its machinings (an operation without its record or without operators).
int32_t ReapplyTenonOp(CWoxOpTenon& op, IWoxPlankHandler* piece, bool edited);
