#pragma once
// The cutting place of a cut: the pieces to cut and, unless a cut polygon or a target is
// given, the place the user clicks or draws, with the plane and points the cut works in.

#include <cstdint>

#include "ApiTypes.h"

class CWoxPlankList;
class PlanePolygon;
struct WoxCutRequest;

// Fills the list with the kind mask (CWoxPlankList::AddFromList flags) and the request's
// points, plane, view direction and floor-plan flag. For a line (cut type 2) the pieces are
// the selection, or every piece of the floor plan when nothing is selected; without a target
// and a polygon the user clicks "Click to cutting place", then the line's end. For a click
// (cut type 1) the piece is the one the host reports under the click (the target, when one is
// given, with no input). The plane is a section or elevation window's, else the drawing plane
// when it is usable, else the floor plane; in the floor plan the points are lifted vertically
// onto it and the view is (0, 0, 1). False, with a message where the user is to be told, when
// an input is already running, no piece is found ("Cannot find any plank object"), a section
// window has no selection for a line ("Please select operation targets in section.") or the
// user cancels (no message).
bool PickCuttingPlace(CWoxPlankList& list, WoxCutRequest& place, uint32_t kindMask, const API_Guid* target,
                      const PlanePolygon* cutPolygon);
