#pragma once
// One run of spacing planks over one outline piece: the fixed planks the rows respect, the
// ranges already filled from locked planks, and the rows laid across the reference line.

#include <utility>
#include <vector>

#include "elements/ElemPlanks.h"

// Positions on a line as merged closed intervals; pieces shorter than the minimum length
// are not kept.
class CWoxSpacingIntervals {
public:
    explicit CWoxSpacingIntervals(double minLength = 1e-5) : minLength_(minLength) {}
    void Add(double a, double b);
    void Subtract(double a, double b);
    bool Contains(double x) const;
    const std::vector<std::pair<double, double>>& Items() const { return items_; }

private:
    double minLength_;
    std::vector<std::pair<double, double>> items_;
};

class CWoxSpacingContext {
public:
    struct FixedNode {
        PolyShape footprint;
        Line2D line;  // the reference line
        CWoxElemPlankDef* entry = nullptr;
        // Positions across the reference line of the run: the line's start, and the range of
        // the footprint's box (every row asks them of every node).
        double across = 0.0, lo = 0.0, hi = 0.0;
    };

    CWoxSpacingContext(CWoxElemPlanks& set, CWoxElem& layer, const Line2D& referenceLine, const PolyShape& piece,
                       const XmlNode& materialNode);

    void AddFixedPlank(CWoxElemPlankDef* entry);
    void FillFromLocked(CWoxElemPlankDef* entry, CWoxElemPlankDef* next, int direction, double spacing,
                        double tolerance);
    // The total length of the segments.
    double PlaceRows(const std::vector<CWoxElemPlankDef*>& fixed, size_t index, double spacing, double tolerance,
                     std::vector<Line2D>& out, const double* start);
    double PlaceRow(double position, std::vector<Line2D>& out, bool registerRow, double tolerance);
    bool CheckRowPlank(const PolyShape& piece, Line2D& line, const PolyShape& footprint, double tolerance,
                       bool& clip) const;

    // The position of the point across the reference line (negative on its left).
    double Across(const Point2D& p) const;
    // The reference line moved across by the position.
    Line2D RowLine(double position) const;
    // The position across the reference line of the line the plank's rows are laid from:
    // its face on the outline's edge, else the middle between its faces.
    double LayoutPosition(const CWoxElemPlankDef& entry) const;

    const std::vector<FixedNode>& Fixed() const { return fixed_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

private:
    // Appends the node with its positions across the reference line.
    void Register(FixedNode&& node);

    CWoxElemPlanks& set_;
    CWoxElem& layer_;
    Line2D line_;
    double nx_ = 0.0, ny_ = 0.0;
    const PolyShape& piece_;
    XmlNode materialNode_;
    std::vector<FixedNode> fixed_;
    CWoxSpacingIntervals locked_;
    double minimum_ = 1e100, maximum_ = -1e100;
};
