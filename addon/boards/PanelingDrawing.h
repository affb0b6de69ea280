#pragma once
// A paneling read back from a drawing of one repeat of its cross-section in the floor plan:
// two hotspots (the origin, lower left, and the next repeat's position) and, per panel, one
// outline element (a fill, say) with two lines marking where the panel starts and ends across
// the paneling, each panel's elements grouped.

#include <cstdint>
#include <vector>

#include "ApiTypes.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "shell/XmlAccess.h"

namespace vx {
class CElemListHolder;
}

// One selected element of the drawing.
struct PanelDrawingItem {
    enum Kind : int32_t { kNone = 0, kHotspot = 1, kLine = 2, kOutline = 3 };
    int32_t kind = kNone;
    double x = 0.0, y = 0.0;  // a hotspot's position
    Line2D line;              // a line from its start to its end
    PolyShape outline;        // an outline, its arcs replaced by chords of at most 10 degrees
    API_Guid guid = APINULLGuid;
    API_Guid group = APINULLGuid;  // the host group it belongs to, null when ungrouped

    // A hotspot, a line, or any element a polygon can be made from; false for any other.
    bool SetFromElement(const API_Element& element);
};

// A group of the drawing: its items and its one outline.
struct PanelDrawingGroup {
    std::vector<const PanelDrawingItem*> items;
    const PanelDrawingItem* outline = nullptr;
};

// True when a's outline starts left of b's (by the smallest x of each).
bool ComparePanelGroupsByLeft(const PanelDrawingGroup& a, const PanelDrawingGroup& b);

// The "paneling" node the drawing of the listed elements stands for, into out; true. Host
// errors 0x81060001 "Unknown element type selected", "Only one polygon per panel allowed",
// "Missing polygon definition for the panel" and "Must have two lines grouped with the polygon
// element defining lines to be used in section" (naming the element), the hotspot message
// (without element), and XMLException "Bad xml: %s" for a text that does not parse.
bool PanelingFromDrawing(XmlNode& out, const vx::CElemListHolder& elements);
