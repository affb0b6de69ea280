#pragma once
// The nails of one row spaced along it: the trims that make the row a whole number of
// spacings, the search for a spacing whose nails keep their distance from existing nails,
// and the single nails placed when none does.

#include <vector>

#include "geometry/IntervalSet.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"

// Moves the row's ends in by the trims a and b (for e = a + b above 0.0001 and a row longer
// than 0.002): when the row holds e + mindistNails, the trims shrink in proportion when
// needed so that the rest is a whole number of spacings; else the row becomes the 0.001 long
// piece from its middle. False when the row was left as it was.
bool TrimNailRow(Line2D& row, double a, double b, double spacing, double mindistNails);

// What the spacing search gives for one row segment R of length len.
struct NailRowSpacing {
    bool asRow = false;            // the nails as one row from begin to R's end at spacing
    double begin = 0.0;            // position along R where the row starts
    double spacing = 0.0;
    std::vector<double> points;    // the point fallback: positions of single nails
    int emptyWindows = 0;          // fallback windows in which no nail fits
    bool fellBack() const { return !asRow; }
};

// The search along R (existing: nails already in neighbouring pieces, in R's coordinates):
// spacing S refitted to the length, the start shifted past conflicting nails; a failed
// spacing shrinks by 1 % at a time without refitting; at 29 % of S single nails are placed in
// windows of S instead (with singleAtBegin, flag 4, no second nail at a window's far end).
NailRowSpacing SpaceNailRow(const Line2D& R, const std::vector<Point2D>& existing, double S, double mindistNails,
                            bool singleAtBegin);

// Where along the row nails may go on the face: for each of its polygons, the pieces of the
// row inside it (under 0.0001 dropped), cut off below the polygon's least y + bottom and
// above its greatest y - top (each only above 0.00001), their ends then brought the clearance
// away from the outline (ends outside moved onto it first). Positions along the row, merged
// within 0.00001.
IntervalSet AllowedIntervals(const std::vector<PolyShape>& polygons, const Line2D& row, double clearance,
                             double bottom, double top);
