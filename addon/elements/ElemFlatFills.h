#pragma once
// Editing elements as flat fills: the layers' and boards' outlines placed as host fills at a picked point, and the
// command that writes the edited fills back into the elements.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

// One layer or board as a fill.
struct CWoxFlatFillRecord {
    PolyShape polygon;                  // in the collection plane
    API_Guid fillGuid = APINULLGuid;    // the host fill made for it
    API_Guid sourceGuid = APINULLGuid;  // the layer object or board
    int32_t kind = 0;                   // 0 layer, 1 board
    std::string id;                     // element ID text of the fill
};

struct CWoxFlatFillCollection {
    std::vector<CWoxFlatFillRecord> records;
    PlanePolygon plane;                   // the collection plane
    double offsetX = 0.0, offsetY = 0.0;  // where the fills were placed
    bool floorPlanAxes = false;           // the floor plan's axes may replace the plane's
};

// The user picks a point while the records' polygons follow the cursor; one host fill per record is made there (the
// default fill, on layer 1 when the default's layer is hidden or locked) with the record's ID text, and added to the
// selection. Cancelled: the records and the plane are emptied and the answer is false. Otherwise whether the selection
// holds anything. vx::CAcadException with the record's layer or board GUID when a polygon cannot be written or the host
// refuses a fill.
bool PlaceFlatFills(CWoxFlatFillCollection& fills, std::vector<API_Guid>& selection);

// The fills the edit command works on: the selected fills (other selected elements are left
// out), each once; without any, the records' own fills.
std::vector<API_Guid> CollectFillTargets(const CWoxFlatFillCollection& fills);

// ApplyFillsToElements on the selected elements' fills (else the records' own fills) as one undoable command; text gets
// the command's result text, cut to size. Without records text is "Target not known - please create fill first" and
// nothing else happens. An exception from inside the command is raised again after it.
void ApplyFillsCmd(CWoxFlatFillCollection& fills, char* text, size_t size);

// Writes the edited fills back into their layers and boards (ElemParentList.cpp): each record takes the selected fill of
// its own GUID, or with one record and one selected element that element when it is a fill; other elements are passed
// over. "Worked on %d element(s)." into text, then the current environment is closed.
void ApplyFillsToElements(CWoxFlatFillCollection& fills, const std::vector<API_Guid>& selected, std::string& text);
