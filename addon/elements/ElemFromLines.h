#pragma once
// Element layers laid along a picked line: the walls that stand on the line between the element's levels.

#include <vector>

#include "ApiTypes.h"
#include "elements/ElemSettings.h"
#include "geometry/PolyShape.h"
#include "shell/host/ElemList.h"

// The candidate walls of a line: those of the selection, else every wall of the floor plan between the element's bottom
// and top levels.
class CWoxElemFromLinesCollect : public vx::CElemListHolder {
public:
    explicit CWoxElemFromLinesCollect(const CWoxElemSettings& settings);

    // Collects the walls once.
    void Collect();
    // Appends a wall standing within the level range to the walls; never stores the element itself.
    bool AcceptElem(const API_Element& elem, GSErrCode* result) override;

    const std::vector<API_Element>& Walls() const { return walls_; }
    double Low() const { return low_; }
    double High() const { return high_; }

private:
    CWoxElemSettings settings_;
    std::vector<API_Element> walls_;
    bool collected_ = false;
    double low_ = 0.0, high_ = 0.0;
    double rangeLow_ = -1e10, rangeHigh_ = 1e10;
};

// The collected walls that run along the segment p1-p2 (either way) and between whose faces p1 lies: per wall the four
// edges of its footprint between the segment's ends (as a closed ring) and its GUID, into the lists given. Collects
// first when the collector has not.
void CollectWallsOnLine(CWoxElemFromLinesCollect& collector, const Point2D& p1, const Point2D& p2,
                        std::vector<Segment2D>* edges, std::vector<API_Guid>* guids);
