#pragma once
// Shared utilities of pieces.

#include <cstdint>

#include "ApiTypes.h"

class CWoxElemBase;
class PolyShape;
namespace DG {
class Item;
}

// Selects the element and shows it.
void WXMISC_SelectElemByGuid(const API_Guid& guid, int32_t selectOptions);

// The reference text by which scripts name a piece of the current command: "@" and the
// handler's address. The buffer holds at least 32 characters.
char* WXMISC_ElemToRefString(const CWoxElemBase* handler, char* buffer);

// A "Show" button next to a stored area (a marquee a page keeps): enabled and titled "Show"
// while the polygon has vertices, else disabled and titled "Empty".
void WXMISC_SetShowEmptyText(const PolyShape& polygon, DG::Item& item);

class IWoxPlankHandler;
// The piece a script names: "@" and the address of a handler of the root environment's
// cache, or a GUID in text form (editable pieces only); null when the text names none.
IWoxPlankHandler* WXMISC_ElemFromRefString(const char* text);
