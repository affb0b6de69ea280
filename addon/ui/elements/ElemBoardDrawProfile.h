#pragma once
// A paneling drawn into the floor plan, so that it can be edited as fills and lines and read
// back: two hotspots (the origin and the next stacking position) and, per panel, its profile
// as a fill and two lines where it starts and ends across the paneling, grouped.

#include <cstdint>

#include "shell/XmlAccess.h"

// Draws the paneling node with its origin at (x, y) with the tools' defaults on layer 1 and
// the operation environment's current storey; the number of elements made (2 + 3 per panel).
// A missing "height", "x1", "x2" raises the XML message, a missing "profile" "Path %s is
// missing.", a profile that gives no polygon vx::CAcadException APIERR_BADPOLY "Bad polygon, err
// code=%d".
int32_t DrawPanelingProfile(const XmlNode& paneling, double x, double y);
// The rubber-band lines of the paneling's profile points at the cursor (x, y), contour marks
// ignored; the number of lines drawn.
int32_t DrawProfileFeedback(const XmlNode& paneling, double x, double y);
