#pragma once
// A paneled board turned into the planks its panels stand for (CWoxBoardPanel::PanelToPlanks)
// and the one plank of a strip piece.

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

class CWoxBoardPanel;
class IWoxPlankHandler;

// The plank of one piece of a panel strip: c its height, y1..y2 its range along the board's
// normal, b the profile's offset and H the panel's nominal width. Null when the piece is
// under 0.01 in either direction or does not reach 0.01 into the panel's nominal range.
// The plank is new in the current environment's container, cut to the piece (its ends, its
// sides and the piece's rectangular recesses). std::runtime_error naming
// CWoxPlankBody::CutToOutline, before the plank is made, for a piece the cut cannot follow.
IWoxPlankHandler* PanelPieceToPlank(CWoxBoardPanel& master, const PlanePolygon& plane, const Line2D& strip,
                                    const PolyShape& piece, double c, double y1, double y2, const PolyShape* profile,
                                    double b, double H);
