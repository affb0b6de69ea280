#pragma once
// The add and edit page's link between elements and the fills that stand for their outlines:
// "To fill" lays the outlines of element layers and boards out as fills, "Pick from fill"
// writes the fills, as the user edited or moved them, back into their layers and boards.

#include <cstddef>
#include <vector>

#include "ApiTypes.h"
#include "elements/ElemFlatFills.h"

class CWoxBoardPanel;
class CWoxElemParent;

class CWoxElemShapeLink {
public:
    // Looking straight down from above (the floor plan's axes) rather than at each element's
    // own plane.
    void SetFromAbove(bool fromAbove) { fills_.floorPlanAxes = fromAbove; }
    // The outlines of the elements' layers and of the boards in one plane, placed as fills at
    // a point the user picks (inside the running undoable command); the new fills are added
    // to made. False with nothing to lay out or when the pick placed nothing.
    bool CreateFills(const std::vector<CWoxElemParent*>& parents, const std::vector<CWoxBoardPanel*>& boards,
                     std::vector<API_Guid>& made);
    // The selected fills (else those the last CreateFills made) written back as one undoable
    // command; the result text, at most size - 1 characters, into text. Without an earlier
    // CreateFills: "Target not known - please create fill first".
    void ApplyFromFills(char* text, size_t size);

    const CWoxFlatFillCollection& Fills() const { return fills_; }

private:
    CWoxFlatFillCollection fills_;
};
