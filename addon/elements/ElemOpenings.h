#pragma once
// The wall openings an element layer's polygon edges face: what cover and CNC scripts need to
// know about an edge that runs along a window or a door.

#include <cstdint>
#include <vector>

class CWoxElem;
class PolyShape;
struct CWoxElemOutline;

// One edge of a polygon and the opening it faces.
struct ElemEdgeRecord {
    double x1 = 0.0, y1 = 0.0;  // the edge in the outline's local coordinates
    double x2 = 0.0, y2 = 0.0;
    // 0 when the edge faces no opening; else 10 + side for a window, 20 + side for a door
    // (side 1 top, 2 right, 3 bottom, 4 left, 5 other), plus 100 when the opening's cover
    // lines could not be made.
    int32_t code = 0;
};

// One record per edge of the polygon, contour by contour; sign +1 looks to the right of each
// edge, -1 to its left.
void CollectElemOpenings(const CWoxElemOutline& outline, CWoxElem& layer, const PolyShape& polygon, int32_t sign,
                         std::vector<ElemEdgeRecord>& out);
