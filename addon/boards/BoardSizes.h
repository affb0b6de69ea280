#pragma once
// The board sizes of a boarding node ("board" children: width, height, cost, material id or
// paneling) and the choice of a size for a piece.

#include <vector>

#include "shell/XmlAccess.h"

// One usable board size of the boarding settings.
struct BoardSpec {
    XmlNode node;  // the "board" node
    double width = 0.0;
    double height = 0.0;
    double cost = 0.0;

    // The cost, or width x height when it is 0.
    double EffectiveCost() const { return cost != 0.0 ? cost : width * height; }
};

// The board sizes in file order; the first is the default board.
class BoardSpecList {
public:
    // The "board" children of the boarding node; XMLException "XML-Attribute %s missing."
    // for a missing width or height. True when it found a board.
    bool Read(const XmlNode& boarding);
    // The board for a piece whose box is w wide and h high: the first entry, replaced by a
    // later one only when that fits (0.0001) and costs less than the best minus 0.00001.
    // The list must not be empty.
    const BoardSpec& Choose(double w, double h) const;

    std::vector<BoardSpec> items;
};

