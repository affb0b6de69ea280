#pragma once
// A wall or floor element as the pieces see it: the element's layer objects, opened one by one,
// and the pieces attached to them. The element subsystem grows this class; the pieces use only
// the list of layers and the operations below.

#include <memory>
#include <set>
#include <vector>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

class IWoxPlankHandler;
struct WoxProjRecord;

// The outline of a layer: its polygons in the 2D coordinates of the outline's plane, and the
// origin, x axis and normal that place them in the model.
struct CWoxElemOutline {
    PolyShapeList polys;
    Vector3D origin;
    Vector3D xAxis;
    Vector3D normal;

    // The first polygon; std::runtime_error "Element has no polygon" when there is none.
    const PolyShape& FrontPolyX() const;
};

// One layer object of an element.
class CWoxElem {
public:
    explicit CWoxElem(const API_Guid& guid) : guid_(guid) {}
    const API_Guid& Guid() const { return guid_; }

    // The layer's outline turned by "iRotY", computed on first use and kept.
    const CWoxElemOutline& GetRotatedOutline();
    // The slope of the layer: atan2 of the normal's z part over its horizontal length.
    double GetLayerAngle();

private:
    API_Guid guid_;
};

// Decides whether a linked layer object is opened with the others.
using CWoxElemGuidFilter = bool (*)(const API_Guid& guid, void* data);

class CWoxElemParent {
public:
    CWoxElemParent();
    ~CWoxElemParent();
    CWoxElemParent(const CWoxElemParent&) = delete;
    CWoxElemParent& operator=(const CWoxElemParent&) = delete;

    // Empties the layer list and opens the layer object `guid` as its first layer; with
    // `followLinked` the layers linked to it that pass `filter` follow.
    void Open(const API_Guid& guid, bool followLinked, CWoxElemGuidFilter filter, int32_t flag);
    // Links `piece` to the layers of `refs` the way `source` is linked to them; the handled
    // layers leave `refs`.
    void AttachPlank(IWoxPlankHandler* piece, std::set<API_Guid>& refs, IWoxPlankHandler* source, void* none,
                     const WoxProjRecord* projRequest, int32_t flag);
    // Saves every layer object.
    void SaveAll();
    // The core layer and its position in the layer list.
    CWoxElem& GetMasterElemX(int32_t& position);

    std::vector<std::unique_ptr<CWoxElem>>& Layers() { return layers_; }

private:
    std::vector<std::unique_ptr<CWoxElem>> layers_;
};
