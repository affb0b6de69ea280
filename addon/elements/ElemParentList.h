#pragma once
// Many elements at once: the list of element parents that the element tools open from a
// selection, their ordering by element id, and writing edited flat fills back into element
// layers and boards.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "elements/ElemFlatFills.h"

class CWoxElemParent;
struct CWoxElemSettings;

class CWoxElemParentList {
public:
    CWoxElemParentList() = default;
    // Deletes every parent, then the sets.
    ~CWoxElemParentList();
    CWoxElemParentList(const CWoxElemParentList&) = delete;
    CWoxElemParentList& operator=(const CWoxElemParentList&) = delete;

    // Deletes every parent; the parents and the opened GUIDs are emptied.
    void Clear();
    // Opens the element of the layer object (with its linked layers when asked) in the floor
    // plan, the current database restored after. False when nothing was opened (a layer
    // already opened by this list, or nothing found). Plank mode 1 loads the planks, 2 only
    // each layer's own; the option marks them as new pieces.
    bool AddParent(const API_Guid& guid, bool withLinked, int32_t plankMode, bool plankOption);
    // The layers of all parents.
    size_t CountLayers() const;

    std::vector<std::unique_ptr<CWoxElemParent>>& Parents() { return parents_; }
    const std::set<API_Guid>& Opened() const { return opened_; }
    // For the callers' own use.
    std::set<API_Guid>& Guids() { return guids_; }
    int32_t& Counter() { return counter_; }

private:
    std::vector<std::unique_ptr<CWoxElemParent>> parents_;
    std::set<API_Guid> opened_;
    std::set<API_Guid> guids_;
    int32_t counter_ = 0;
};

// Stable order by the masters' element id texts, case-insensitive (a parent without master
// counts as "").
void SortParentsByMasterId(std::vector<std::unique_ptr<CWoxElemParent>>& parents);
void SortParentsByMasterId(std::vector<CWoxElemParent*>& parents);

// The host layer index of the record's default layer name (UTF-8, bytes 312), its name in
// the host code page copied into name when given; 1 when no host layer has that name.
int16_t GetDefaultLayerIndex(const CWoxElemSettings& record, char* name = nullptr, size_t size = 0);

// The floor plan's axes for the fills: with the collection's flag, a plane that is not
// vertical (|normal z| >= 0.001) and the floor plan as the environment's current window, the
// collection's plane takes the horizontal axes (1, 0, 0) and (0, 1, 0) through the point of
// the plane above or below the project origin ((0, 0, 0) when the vertical misses it).
// Whether the axes changed.
bool UseFloorPlanAxes(CWoxFlatFillCollection& fills);
// Draws the straight edges of every record's polygon, moved by (dx, dy), as feedback lines;
// arcs are not drawn.
void DrawFillFeedback(const CWoxFlatFillCollection& fills, double dx, double dy);
// Removes the plank from the layer: the layer's link, the links the plank and the pieces
// following it hold through the layer (projection copies of this layer), the plank's group
// and its link back to the layer. False, nothing changed, when the layer does not link the
// plank.
class CWoxElem;
class IWoxPlankHandler;
bool UnlinkPlankFromLayer(CWoxElem& layer, IWoxPlankHandler& plank);
