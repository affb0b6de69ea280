#pragma once
// How two planks meet, asked before a joint is made: not at all, one inside the other, the
// other crossing the target so that the target is cut by up to three planes, or the other
// entering one face of the target so that a groove is to be made there. Everything is
// geometry on the six faces of the two bodies; only the groove depth limit is read from
// the settings.

#include <cstdint>

#include "pieces/body/PlankBody.h"

class CWoxMcGroove;

// What the caller asks for.
struct IntersectionOptions {
    // A plan-view polygon; when given, nothing meets unless the meeting region's box (or
    // the target's, when it lies inside the other) meets it in plan. Borrowed.
    const PolyShape* box = nullptr;
    int32_t targetFace = 0;   // 0 any, else the target's face 1..6 the groove must be on
    int32_t otherFace = 0;    // 0 any, else the other's face 1..6 that must make the groove
    // -1, 0 or 1: which of the pieces a crossing leaves is kept (-1 the last, 1 the first).
    // Any value but 0 also runs the groove search after a crossing and keeps the crossing
    // out of the answer.
    int32_t pieceChoice = 0;
    uint8_t sideFacesOnly = 0;  // grooves only on the target's faces 0..3
    // With a target face: when the best groove does not lie wholly on it, search once more
    // over all faces.
    uint8_t retry = 0;
};

// A groove the other body would make in one face of the target, in that face's local
// coordinates.
struct GrooveCandidate {
    int32_t targetFace = 0;  // 0..5 of the target
    int32_t otherFace = 0;   // 0..5 of the other
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  // line 1
    double width = 0.0;
    double depth1 = 0.0, depth2 = 0.0;  // at the two ends of line 1
    double angle = 0.0;                 // radians
    uint8_t reversed = 0;
    double depth3 = 0.0, depth4 = 0.0;  // at the two ends of line 2
    double l2x1 = 0.0, l2y1 = 0.0, l2x2 = 0.0, l2y2 = 0.0;  // line 2
    int32_t turned = 0;     // the other's face was taken turned a quarter
    double slope = 0.0;     // radians
    double length = 0.0;    // of line 1
    double distance = 0.0;  // midpoint of line 1 to the face polygon, 0 inside
    uint8_t onFace = 0;     // line 1 or line 2 lies wholly inside the face polygon
};

// The planes at which the target is cut where the other crosses it. A kind is 0 (no
// plane), 1 (parallel to the other's crossing face) or 2 (square to the target's length at
// a stepped edge).
struct PlankCrossing {
    int32_t kind1 = 0;
    int32_t kind2 = 0;
    PlaneEq plane1{0, 0, 0, 0};
    PlaneEq plane2{0, 0, 0, 0};
    int32_t kind3 = 0;
    PlaneEq plane3{0, 0, 0, 0};
    int32_t firstFace = -1;  // the pair of the target's faces the other crosses
    int32_t secondFace = -1;
};

struct PlankIntersection {
    PlankCrossing crossing;
    GrooveCandidate groove;
};

// 0 no meeting, 1 groove found, 2 crossing with a stepped plane, 3 crossing with parallel
// planes only, 4 the target lies inside the other.
int AnalyzePlankIntersection(const CWoxPlankBody& target, const CWoxPlankBody& other,
                             const IntersectionOptions& options, PlankIntersection& out);
// The crossing planes, with the other already clipped to the target.
bool FindCrossingPlanes(const CWoxPlankBody& target, const CWoxPlankBody& other, const IntersectionOptions& options,
                        PlankCrossing& out);
// The groove the other's face makes in the target's face; false when the two faces do not
// face each other or the other does not fill the space between them. Throws
// std::out_of_range for a face index above 5.
bool FindGroPlanesX(const CWoxPlankBody& target, int face, const CWoxPlankBody& other,
                    const PlanePolygon& otherFace, GrooveCandidate& out);
// Whether the candidate is preferred to the best so far (a best of length 0 is none yet).
// Sets the candidate's slope, length, distance and on-face flag first.
bool IsBetterGroove(GrooveCandidate& candidate, const CWoxPlankBody& target, const CWoxPlankBody& other,
                    int32_t targetFilter, const GrooveCandidate& best);
// The groove machining of the answer, clipped to the target.
bool SetGrooveFromIntersection(const PlankIntersection& answer, const CWoxPlankBody& target, CWoxMcGroove& groove);

// The groove's tilt along line 1: exactly 0 when its two depths agree within 5e-4.
double GrooveSlope(const GrooveCandidate& candidate);
// What lies between the other's face edge (corner A to corner B) and where it meets the
// target's face (hit A, hit B), in the plane with the given normal through that edge:
// 0 not filled by the other, 1 the edge lies on or outside the target's face, 2 filled.
int ClassifyGrooveRegion(const CWoxPlankBody& target, const CWoxPlankBody& other, const Vector3D& cornerA,
                         const Vector3D& hitA, const Vector3D& cornerB, const Vector3D& hitB, const Vector3D& normal,
                         const Vector3D& direction);
// The number of edges from top to bottom at one end (at x) of the polygon on the face; 0
// when there is no such end or it is the face's own end.
int CountEndEdges(const PlanePolygon& face, const PolyShape& polygon, const std::vector<Segment2D>& segments,
                  double x, bool atMinimum);
// -1 the other face does not meet the face, 1 it meets only its plane, 0 its strip into
// the face overlaps the polygon, 2 it does not.
int FaceStripTest(const PlanePolygon& face, const PolyShape& polygon, const PlanePolygon& otherFace);
// Grows the other body's offsets so that it reaches the body's section corners at the end
// point wherever its faces cut past the pieces.
void GrowToEndCorners(const CWoxPlankBody& body, int firstFace, int secondFace, const PolyShape& piece1,
                      const PolyShape& piece2, const PlanePolygon otherFaces[6], const Vector3D& endPoint,
                      PlankBodyOffsets& offsets);
// Of a sorted list of more than two pieces of the face, drops the shorter of two pieces
// starting at the face's begin and the later-starting of two ending at its end.
void PrunePieceEnds(const PlanePolygon& face, PolyShapePtrList& pieces);
void KeepLastPiece(PolyShapePtrList& pieces);
void KeepFirstPiece(PolyShapePtrList& pieces);
