#pragma once
// Comparing two pieces by the host objects they are: the projection update copies a piece
// into its existing projection piece only when the two differ.

#include <cstdint>

#include "ApiTypes.h"

class IWoxPlankHandler;

// 0 when the two pieces are the same host object as far as the comparison looks, else a
// value whose sign orders them; the first difference decides. By class first; two
// library-part objects then by their parameters (the patterns name parameters to ignore,
// ending with null), story, layer and object record (ComparePieceObjectRecords). Other
// elements of one class are only ordered: 0 for the same handler, else -1 or 1 in a fixed
// order. The mask is a record whose set fields are ignored (null: none); it may leave out
// the pen, the material and the sizes A and B. std::runtime_error
// "CWoxElemBase::GetParams()" for an object without parameters.
int32_t ComparePieceObjects(IWoxPlankHandler& first, IWoxPlankHandler& second, const char* const* ignore,
                            const API_Element* mask);

// The object records field by field: the attribute indices, the switches for the object's
// own pens, line types and materials, the angle (within 0.1 degree), the level, the sizes A
// and B (within 1e-4), the element ID texts and the position (within 1e-4).
int32_t ComparePieceObjectRecords(IWoxPlankHandler& first, IWoxPlankHandler& second, const API_Element* mask);
