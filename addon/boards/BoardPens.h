#pragma once
// Board colours: every plain board of a boarding layer gets the first colour of the settings
// ("elem/settings/boardpens") that none of its coloured neighbours has, its 3D colour in its
// parameters, and its projection boards get the colour's host pen, given in the settings or
// chosen as the host pen whose colour is most alike.

#include <cstdint>
#include <vector>

#include "geometry/PolyShape.h"
#include "shell/XmlAccess.h"

class CWoxBoardPanel;
struct WoxPenColor;

// One board to colour.
struct BoardPenEntry {
    PolyShape outline;  // in the layer's plane
    CWoxBoardPanel* board = nullptr;
    std::vector<CWoxBoardPanel*> projections;  // the boards its references 1002 point to
    int32_t pen = -1;

    // Stores the pen and gives it to every projection board showing its colour
    // ("iUseRgb3D" > 0) whose pen differs.
    void SetPen(int32_t pen);
};

// How alike two colours (channels 0 to 255) are: 0 to 100.
double PenColorScore(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2);

// The host pen most alike the colour given as fractions 0 to 1 (scaled by 200): the first pen
// with the highest score, 1 when no score is above 0.
int16_t FindBestPen(const std::vector<WoxPenColor>& table, double r, double g, double b);

// One colour of the settings: the host pen of its drawings and its node (r, g, b).
struct BoardColour {
    int32_t pen = 0;
    XmlNode node;
};

// The "pen" children of the board pens node in order: the pen is the node's text when not
// empty, else the host pen most alike the channels "rpen", "gpen", "bpen" (each, when absent,
// "colChar", else 0).
std::vector<BoardColour> ReadBoardColours(const XmlNode& boardpens, const std::vector<WoxPenColor>& table);
