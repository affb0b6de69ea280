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

// Makes the joint of the target's end (side 0) or begin (side 1) at the cut plane into the
// operators of the hit; the joint number goes to par15 of every machining made (0: none, or
// the next number of the target's operations when the settings number their joints). True
// when a joint was made.
bool MakeEndJoint(CWoxPlankBody& target, int32_t side, CWoxJoinToParams& params, const PlaneEq& cutPlane,
                  std::vector<CWoxJoinToOpRecord>& ops, int32_t jointNumber, CWoxJoinToHitMap& hits,
                  CWoxJoinToHit& hit);

// Makes the stored tenon operation of the piece again (after edited fields, when edited,
// were copied into it). 0 keep it, 1 remove it keeping its machinings, 2 with them.
int32_t ReapplyTenonOp(CWoxOpTenon& op, IWoxPlankHandler* piece, bool edited);
