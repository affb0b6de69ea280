#pragma once
// The host's stand-in for its plan and elevation windows: what they would show, written as
// SVG text a person can look at and a test can read.
//
// Each drawn element is one <path>: the union of its 3D bodies' projections onto the view's
// plane (a box's plan outline is its turned rectangle), filled and stroked with the fill and
// pen its attributes give. Elements on hidden layers are not drawn. Nearer elements are
// drawn over farther ones: the farthest point of each decides (painter's order), then the
// nearest, then the order they were made. Windows and doors are drawn last, as the outline
// of the hole they cut through their wall, without fill.
//
// Coordinates: 1 m of the view's plane is kSvgPixelsPerMetre units of the SVG, x to the
// right, the view's up turned to SVG's down (an SVG point is (100 u, -100 v)).

#include <string>
#include <vector>

#include "ApiTypes.h"

namespace hostapp {

constexpr double kSvgPixelsPerMetre = 100.0;
// A pen's width in millimetres on paper at 1:50, in SVG units.
constexpr double kSvgPixelsPerPenMillimetre = 5.0;

// An elevation: the plane it looks at square, and how deep it sees.
struct SvgElevation {
    // An element layer or board whose plane is looked at along its normal: x to the right,
    // the plane's y up, clipped to the outline's outer contour (a window's or door's hole to
    // that contour's bounding box: a door's notch lies outside the contour). Null: the
    // vertical plane of the line from `from` to `to`, seen from its right side (so `from` is
    // on the left), z up, clipped to the line's length.
    API_Guid plane = APINULLGuid;
    API_Coord from{};
    API_Coord to{};
    // The depths (along the view direction from the plane) between which an element must
    // reach to be seen. Without them: the layer's own thickness for a plane, everything
    // beyond the line for a line.
    bool hasDepth = false;
    double depthNear = 0.0;
    double depthFar = 0.0;
};

struct SvgPicture {
    std::string text;
    std::vector<API_Guid> drawn;  // in drawing order
};

// The floor plan of the story (index) as the plan window shows it: walls, slabs, roofs,
// columns, beams and objects of that story seen from above, those that reach below the
// floor plan's cut plane (FloorPlanCutHeight above the story); with `overhead` those wholly
// above it too (a roof, which then covers what lies under it). std::invalid_argument naming
// the story when the project has none of that index.
SvgPicture PlanSvg(int16_t story, bool overhead = false);
// An elevation. std::invalid_argument naming what is wrong: no live element of that GUID,
// an element that keeps no plane, a line of no length, depths not in order.
SvgPicture ElevationSvg(const SvgElevation& request);

}  // namespace hostapp
