#pragma once
// A paneling read back from a drawing of it in the floor plan: two hotspots (the origin, lower
// left, and the next stacking position) and, per panel, one fill (its profile) and two lines
// (where the panel starts and ends across the paneling), each panel's elements grouped.

#include "shell/XmlAccess.h"

namespace vx {
class CElemListHolder;
}

// The "paneling" node the drawing of the listed elements stands for, into out. Raises
// "Unknown element type selected", "Only one polygon per panel allowed", the hotspot message
// and "Bad xml: %s".
bool PanelingFromDrawing(XmlNode& out, const vx::CElemListHolder& elements);
