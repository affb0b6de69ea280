#pragma once
// Which elements the user points at: the element pages turn the host selection into element
// layer objects (and walls, slabs and roofs), a piece standing for the element it belongs
// to, a section element for what it shows.

#include <cstdint>
#include <vector>

#include "ApiTypes.h"
#include "shell/host/ElemList.h"

// The accept filter of the collection. Mode 0: pieces are not followed to their elements;
// 1: they are; 2: as 1, and objects of the board part are refused.
class CWoxElemSources : public vx::CElemListHolderNoDup {
public:
    explicit CWoxElemSources(int32_t mode) : mode_(mode) {}

    // An element that cannot be read (or a section element whose model element cannot) is
    // skipped; the collection goes on.
    GSErrCode AddElem(const API_Element& elem, CElem** entry) override;
    // Walls, slabs and roofs; element layer objects; in modes 1 and 2 a piece's element is
    // added in the piece's place, never the piece itself.
    bool AcceptElem(const API_Element& elem, GSErrCode* result) override;

private:
    int32_t mode_;
    bool adding_ = false;  // the filter is adding a piece's element
};

// 0: nothing; 1: the element is an element layer object; 2: the element it belongs to was
// read into out (the first reference 1003 with both low flag bits clear, or 2002 or 4002,
// in reference order).
int32_t FindReferencedElem(const API_Element& elem, API_Element& out);

// The collected elements' GUIDs in the host's selection order, each once. With nothing
// selected and search set, the elements of the type (0: library-part objects, walls,
// columns, beams, slabs and roofs) on visible layers of the floor plan (of the active story
// while the floor plan is the current window). Nothing found: the string of the message
// index (0: none) in a message box, an empty vector and false.
bool CollectSourceElements(std::vector<API_Guid>& out, API_ElemTypeID type, int32_t messageIndex, bool search,
                           int32_t mode);
