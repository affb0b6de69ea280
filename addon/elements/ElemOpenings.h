#pragma once
// The wall openings an element layer's polygon edges face: what cover and CNC scripts need to know about an edge that
// runs along a window or a door.

#include <cstdint>
#include <functional>
#include <vector>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"

class CWoxElem;
struct CWoxElemOutline;
struct WoxOpeningCoverData;

// One edge of a polygon and the opening it faces.
struct ElemEdgeRecord {
    double x1 = 0.0, y1 = 0.0;  // the edge in the outline's local coordinates
    double x2 = 0.0, y2 = 0.0;
    // 0 when the edge faces no opening; else 10 + side for a window, 20 + side for a door (side 1 top, 2 right, 3 bottom,
    // 4 left, 5 other), plus 100 when the opening's cover lines could not be made.
    int32_t code = 0;
};

// A window or door of a source wall, seen in a layer's plane.
struct ElemOpeningRecord {
    PolyShape polygon;    // its rectangle in the outline's local coordinates
    int32_t kind = 0;     // 4 window, 5 door, or the kind the cover lines report
    uint8_t noCover = 0;  // building its cover lines failed
};

// The cover-line builder the openings are read with (BuildOpeningCoverLines by default).
using OpeningCoverLinesFn =
    std::function<bool(const API_Element& wall, const API_Element& opening, WoxOpeningCoverData& data)>;

// The rectangle of the wall's window or door in the outline's local coordinates: its corners on the wall's right face
// (along the wall from the opening's centre, up from its sill) projected square onto the outline's plane. The answer of
// finishing the polygon; false when the wall cannot be read as a piece.
bool MakeOpeningPoly(const CWoxElemOutline& outline, const API_Element& wall, const API_Element& opening,
                     PolyShape& out);

// The doors, then the windows, of every source wall of the layer, as opening records in the outline's coordinates.
// Openings that cannot be read or whose rectangle cannot be made are left out; a cover-line builder that fails or
// throws marks the opening as uncovered.
void CollectLayerOpenings(const CWoxElemOutline& outline, CWoxElem& layer, std::vector<ElemOpeningRecord>& out,
                          const OpeningCoverLinesFn& coverLines = nullptr);

// The code of the opening nearest along the probe from p in the unit direction (ux, uy), 0 when it reaches none or
// material of the clearance polygon lies between p and the opening.
int32_t EdgeOpeningCode(const PolyShape& clearance, const Point2D& p, double ux, double uy,
                        const std::vector<ElemOpeningRecord>& openings);

// One record per edge of the polygon, contour by contour; sign +1 looks to the right of each edge (against the polygon
// itself), -1 to its left (against the outline's first polygon, std::runtime_error "Element has no polygon" without
// one).
void CollectElemOpenings(const CWoxElemOutline& outline, CWoxElem& layer, const PolyShape& polygon, int32_t sign,
                         std::vector<ElemEdgeRecord>& out);
// The same with the openings already collected.
void CollectElemOpenings(const CWoxElemOutline& outline, const std::vector<ElemOpeningRecord>& openings,
                         const PolyShape& polygon, int32_t sign, std::vector<ElemEdgeRecord>& out);
