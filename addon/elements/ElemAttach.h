#pragma once
// Pieces of an element in the element's drawings: the drawings an element already has,
// recognised from the projection copies of its pieces (drawing records), and attaching a
// piece to the layers of an element with copies in each of its drawings.

#include <cstdint>
#include <vector>

#include "ApiTypes.h"

class CWoxElem;
class CWoxElemPlankDef;
class IWoxPlankHandler;

// One drawing of an element.
struct ElemDrawingRecord {
    int32_t kind = 0;        // projection kind of the copies in it
    uint8_t index = 0;       // projection index of the piece's link to its copy
    double originX = 0.0;    // where the layer origin lies in the drawing
    double originY = 0.0;
    double xRow[3] = {0, 0, 0};  // the drawing's axes: x, y and the viewing direction
    double yRow[3] = {0, 0, 0};
    double zRow[3] = {0, 0, 0};
    double box[4] = {0, 0, 0, 0};  // min x, min y, max x, max y of the pieces drawn
    API_Elem_Head head{};          // of a projection copy in the drawing (story, layer, group)
};

// -1, 0 or 1 over origin x, origin y, the X row and the Y row, each within 5e-4.
int CompareDrawingRecords(const ElemDrawingRecord& a, const ElemDrawingRecord& b);
// Whether the new record is a drawing the existing one describes: equal kinds, and the
// existing index not 0 and equal to the new one, or the records compare equal.
bool SameDrawing(const ElemDrawingRecord& existing, const ElemDrawingRecord& added);

// A projection copy the host made that an attach may take over in place of a new copy.
struct ElemReuseRecord {
    IWoxPlankHandler* copy = nullptr;
    bool used = false;
    // Only the links are made; no copies.
    bool skip = false;
};

// A piece linked from the layer (4000 or 4004 without bit 1) of the piece's kind, one of
// exactly its class first; null when none.
IWoxPlankHandler* FindSiblingPiece(IWoxPlankHandler& piece, CWoxElem& layer);
