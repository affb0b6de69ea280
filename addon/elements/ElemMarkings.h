#pragma once
// Marks on the plates of a wall element: where each stud stands, where openings are and which
// neighbouring elements meet the element's ends, written as automatic marking machinings into
// the bottom and top plates' machining lists. Every run first deletes the automatic markings
// (type 303 with flag bit 1) of each plate it visits; markings made by hand stay.
//
// Geometry is in the layer's rotated outline coordinates (u along the element, v up); the
// section of a plank with the layer's plane is taken as its footprint there (the plank
// entry's polygon), the marks themselves in the coordinates of the marked plate face.

#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "geometry/IntervalSet.h"
#include "geometry/PolyShape.h"
#include "shell/XmlAccess.h"

class CWoxElem;
class CWoxElemPlankDef;
class IWoxPlankHandler;

// All marks of one layer from a markings node (an element type's "markings" child or the node
// given to "elem_domarkings"). A node with "ref" is replaced by the preset of that id in the
// elements settings ("Path %s is missing." when there is none). At most five passes: after
// each of the first four the layer's planks are saved without renumbering, and another pass
// runs only when that changed something (stud texts carry plank ids).
void DoLayerMarkings(CWoxElem& layer, const XmlNode& markings);

// The marks of one side: "bottomwood" (bottom set) or "topwood" node; the plates visited are
// added to the processed set (their automatic markings deleted once per pass).
void DoPlateMarkings(CWoxElem& layer, const XmlNode& side, bool bottom, std::set<IWoxPlankHandler*>& processed);

// An opening of a wall the layer was made from.
struct ElemMarkOpening {
    double width = 0.0;
    double height = 0.0;
    bool door = false;
    std::string id;      // the opening's element id
    PolyShape polygon;   // in the layer's rotated outline coordinates
    double position = 0.0;  // the polygon's smallest u
};

// The windows, then the doors, of each wall as opening records, sorted by position; openings
// whose outline cannot be made are dropped.
std::vector<ElemMarkOpening> CollectOpenings(CWoxElem& layer, const std::set<API_Guid>& walls);

// A mark text along a plate: its wanted (then placed) start and its width.
struct ElemMarkText {
    double start = 0.0;
    double width = 0.0;
    bool moved = false;
};

// Places the texts (in stud order) along a plate of the length, around the used intervals:
// no two texts overlap and none starts below -0.001 or ends beyond length + 0.001 where the
// plate has room for them; a text is moved as little as it can be. Every placed text joins
// the used intervals.
void PlaceMarkTexts(std::vector<ElemMarkText>& texts, IntervalSet& used, double length);

// The layer's bottom plates: its own horizontal plank entries (not marked for deletion) whose
// footprint a bottom edge of the outline, raised by 0.001, crosses over more than a tenth of
// that edge's length. True when any was found.
bool FindBottomPlates(CWoxElem& layer, std::vector<CWoxElemPlankDef*>& plates);
