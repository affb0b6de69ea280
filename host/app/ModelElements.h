#pragma once
// Model elements an add-on creates from a record (walls, columns, beams, slabs, roofs) and
// the checks every created or changed record passes: the fields of the element head that
// say how the host shows an element and where it came from, a wall's joins, a beam's
// structure.

#include "ApiMemo.h"
#include "ApiTypes.h"

namespace hostapp {

// Whether ACAPI_Element_Create makes elements of the kind from a record here.
bool IsCreatableModelKind(API_ElemTypeID type);

// APIERR_BADPARS for a field outside its range (API_Elem_Head, API_WallType::joinMask, a
// beam's structure), APIERR_BADINDEX for a beam that takes a profile attribute that does
// not exist. `before` is the element as it is, null for a new element, which must not be
// reserved either; a change is checked for the profile only when it sets one.
GSErrCode CheckRecordFields(const API_Element& element, const API_Element* before);

// Creates the model element of the record: its kind's fields, floor, layer and head fields,
// with the memo's ID text; slabs and roofs take their outline from the memo's polygon and
// are refused without one (APIERR_BADPOLY). Fills in the record as the host keeps it, with
// the new GUID. The caller has checked the undo step and the record's fields.
GSErrCode CreateModelElement(API_Element& element, const API_ElementMemo* memo);

}  // namespace hostapp
