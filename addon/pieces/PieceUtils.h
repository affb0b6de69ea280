#pragma once
// Shared utilities of pieces that tools, elements, covers and converters use: selecting an
// element, collecting target elements, filling popups from resource texts, preparing an
// element for outline drawing, naming pieces in scripts by reference strings, reading a
// polygon from a host drawing, reading element layers and steel sections as plank axes,
// and small moves of planks.

#include <cstdint>

#include "ApiTypes.h"
#include "shell/host/AcadLevelUI.h"

class CWoxElem;
class CWoxElemBase;
class CWoxOpEnv;
class CWoxPlankHandlerPlank;
class IWoxPlankHandler;
class PlanePolygon;
class PolyShape;
class PolyShapeList;
struct ElemPlankAxis;
struct Vector3D;
namespace DG {
class Item;
}
namespace UC {
class UC257;
}
namespace vi {
class VectorImage;
}
namespace vx {
class CElemListHolder;
}

// --- selection and element lists

// Selects the element and shows it (the selection options of vx::CAcadElemSelect); an
// element the host cannot read leaves the selection as it is.
void WXMISC_SelectElemByGuid(const API_Guid& guid, int32_t selectOptions);
// With the floor plan current: the library-part objects (the list cleared first), then the
// walls, columns, beams, slabs and roofs, each with the filter flags.
void WXMISC_AddTargetElemTypes(vx::CElemListHolder& list, int32_t filterFlags);

// --- user interface texts

// The main string list's text of the index, split at commas into the popup (at most
// maximum items when it is not 0).
void WXMISC_FillPopupFromRes(int32_t resIndex, UC::UC257& popup, int32_t maximum);
// A "Show" button next to a stored area (a marquee a page keeps): enabled and titled "Show"
// while the polygon has vertices, else disabled and titled "Empty".
void WXMISC_SetShowEmptyText(const PolyShape& polygon, DG::Item& item);
// The name of the layer; the host's error, with an empty buffer, when it cannot be read.
GSErrCode WXMISC_GetLayerName(int16_t layer, char* buffer, int size);
// The side popup: "Automatic" first when asked, then "Top", "Front", "Bottom", "Back" and,
// with six sides, "Begin" and "End"; item 1 selected. std::bad_alloc when the item block
// cannot be had.
void WXMISC_FillSideControl(UC::UC257& popup, bool withAutomatic, bool sixSides);

// The level popup of the pieces' pages: its choices named in the interface language, the
// project zero level from the configuration record.
class CWoxLevelUI : public vx::CAcadLevelUI {
public:
    using vx::CAcadLevelUI::CAcadLevelUI;
    // 0 "Project zero level", 1 "Active floor", any other kind an empty text.
    char* GetChoiceText(char* buffer, size_t size, int32_t kind) override;
    double GetOwnLevel() override;
};

// --- outline drawing

// Moves the element (as copy: a copy of it made from the record) onto the add-on's
// temporary layer, drawn as its outline only; adds it to the list and, with an out list,
// projects its model onto the plane through origin with the normal and the in-plane x
// direction. The record becomes the element's. A host error raises vx::CAcadException with
// the element's GUID.
void WXMISC_PrepareForOutLine(API_Element& elem, CWoxOpEnv& env, vx::CElemListHolder& list, const Vector3D& origin,
                              const Vector3D& normal, const Vector3D& xDir, PolyShapeList* out, bool asCopy);

// --- reference strings

// The reference text by which scripts name a piece of the current command: "@" and the
// handler's address. The buffer holds at least 32 characters.
char* WXMISC_ElemToRefString(const CWoxElemBase* handler, char* buffer);
// The cached handler of the root environment that the reference text names, or null (no
// environment, no "@", or no cached handler of that address). A text from a script is never
// taken as an address itself: only the cache's own handlers are answered.
CWoxElemBase* WXMISC_RefStringToPointer(const char* text);
// The piece a script names: a reference text as above, or a GUID in text form (editable
// pieces only); null when the text names none or no environment is open.
IWoxPlankHandler* WXMISC_ElemFromRefString(const char* text);
// Whether the wrapper's element is gone for a script's purposes: deleted in the host, or
// marked for deletion by the current command (the cache keeps such wrappers, so that the
// deletion can be followed through them).
bool WXMISC_IsGoneOrGoing(const CWoxElemBase& elem);

// --- piece geometry

// The first polygon item of the drawing, in drawing order, that finishes as a polygon;
// false, with the polygon empty, when none does.
bool WXMISC_PolyFromDrawing(const vi::VectorImage& drawing, PolyShape& polygon);
// Sets the plank's height; an upright plank (tilt within pi/200 of +-pi/2) also keeps the
// host height in "zzyzx".
void WXMISC_SetPlankHeight(CWoxPlankHandlerPlank& plank, double height, double tilt, double hostHeight);
// Moves the piece along the plane's X and Y axes and its normal.
void WXMISC_MoveByLocalOffsets(const PlanePolygon& plane, CWoxElemBase& piece, double offsetX, double offsetY,
                               double offsetN);
// The plank axis of an element layer (in a temporary environment when none is open);
// always true.
bool WXMISC_ElemLayerAxis(CWoxElem& layer, ElemPlankAxis& axis);
// The plank axis of a steel-section object whose parameters have the seven names: rotation
// axis, angle, insert point, width, depth, web thickness, flange thickness (sizes in mm).
// False when a parameter is missing or the section does not finish; an object whose
// parameters cannot be opened raises vx::CAcadException with its GUID.
bool WXMISC_SteelSectionAxis(const API_Element& elem, ElemPlankAxis& axis, const char* const names[7]);

// --- other

// Whether any non-empty item of the "|"-separated list (quotes honoured, blanks trimmed)
// matches the name as a wildcard pattern; letters compare case-sensitively.
bool WXMISC_MatchBarList(const char* list, const char* name);
