#pragma once
// A wall, floor or roof element: one or more layers (Elem.h), each a host object of the
// part "WoxElement". The layer objects of a multi-layer element are linked to each other by
// references 4003 and put into one host group; the master layer is the one made from the
// type's last "core" entry, else the first layer.

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "ApiTypes.h"
#include "drawings/PlankUpdateSet.h"
#include "elements/Elem.h"
#include "elements/ElemOutline.h"
#include "elements/ElemProjItems.h"
#include "elements/ElemTypeInfo.h"
#include "pieces/PlankHandler.h"
#include "shell/host/ElemGroup.h"

class CWoxProjContext;
class CWoxProjHandler;
class CWoxRenumElems;
struct ElemChangeRecord;
class IWoxPlankHandler;
struct WoxProjRecord;

// Decides whether a linked layer object is opened with the others.
using CWoxElemGuidFilter = bool (*)(const API_Guid& guid, void* data);

// Load flags of an element parent: bit 0 planks loaded, bit 1 new pieces, bit 2 own planks only.
enum : int32_t {
    kElemLoadPlanks = 1,
    kElemLoadNewPieces = 2,
    kElemLoadOwnPlanksOnly = 4,
};

class CWoxElemFromLinesCollect;
class CWoxElemParent : public IWoxRenumElem {
public:
    CWoxElemParent();
    // Clear, then the update sets commit.
    ~CWoxElemParent() override;
    CWoxElemParent(const CWoxElemParent&) = delete;
    CWoxElemParent& operator=(const CWoxElemParent&) = delete;

    // --- IWoxRenumElem
    int32_t CompareForRenum(IWoxRenumElem& other) override;
    // The header of the last layer and the union of the layers' boxes.
    void GetRenumInfo(WoxRenumInfo& info) override;
    // Writes the id into every layer object's memo and saves each layer; true.
    bool SetElemId(const CWoxRenumInfo& info, const char* text) override;

    // Empties the type info, the layers, the first update set, the group and the
    // planks-loaded flag.
    void Clear();
    // Opens the layer object and, with withLinked, the layers linked to it (4003). A set
    // collects the GUIDs opened: a layer already in it is not taken, and a linked layer in
    // it is not followed. False when no layer was taken. Load flags other than 0 load the
    // planks. Host failures raise vx::CAcadException; nothing is kept then. The layers come in
    // order of their distance from the master's plane, and take the type's entries in that
    // order when there are as many; layers in one plane come in the order of the entries they
    // were made from (their layer type and type id), whatever order the links name them in.
    bool Open(const API_Guid& guid, bool withLinked, std::set<API_Guid>* guids, int32_t loadFlags);
    // The same with a filter that the linked layers must pass (null: all of them).
    bool Open(const API_Guid& guid, bool withLinked, CWoxElemGuidFilter filter, int32_t loadFlags,
              void* filterData = nullptr);
    bool Open(const API_Guid& guid, bool withLinked, std::nullptr_t, int32_t loadFlags)
    {
        return Open(guid, withLinked, static_cast<std::set<API_Guid>*>(nullptr), loadFlags);
    }
    // Rebuilds the parent as a new element of the type (ElemCreate.h): one new layer object
    // per layer entry, stacked against the normal by the entries' spacepre and thickness; an
    // undefined type leaves the parent without layers. Nothing is written to the host.
    void CreateFromType(const char* typeId, const CWoxElemSettings& record);
    // Saves every layer; new layers are created, grouped and linked to each other.
    void SaveAll();
    // Every layer's references 4003 replaced by one to each other layer.
    void LinkLayers();
    // The master layer (and its index); null only without layers.
    CWoxElem* GetMasterElem(size_t* index = nullptr);
    // std::runtime_error "GetMasterElemX() - no element" without layers.
    CWoxElem& GetMasterElemX(int32_t& position);
    CWoxElem& GetMasterElemX();
    // The whole element's type id: the master's settings text at 440 for two layers or
    // more when set, else the master's "iElemTypeId"; "" without layers.
    std::string GetElemTypeId();
    // The master object's element id text; "" without layers.
    std::string GetMasterElemId();
    bool IsManualPlankIds();
    bool IsContinuous();
    // The bottom and top levels of the master layer; false without layers.
    bool GetLevels(double& bottom, double& top);
    CWoxElem* FindElem(const API_Guid& guid);
    // Stores the continuous switch on every layer; with apply the single polygons are bridged
    // at their bottom and top (set) or lose their bridges (reset). A layer of several
    // polygons, or whose reset would split it, is logged and left. True when some layer's
    // outline changes (or would change).
    bool SetContinuous(bool set, bool apply);
    // The bottom (else top) edge of every layer set to the height; true when every layer
    // took it.
    bool SetLevel(bool bottom, double z);
    // The floor-plan cut plane of every layer, without the height check; true when any layer
    // changed.
    bool SetCutPlane(const ElemCutPlane& setting);
    // The projection cut plane of every layer; true when any layer's stored setting changed.
    bool SetProjCutPlane(const ElemCutPlane& setting);
    // Loads every layer's plank set once per parent; each plank's owner becomes the layer of
    // this parent that its own link (1003) names.
    void LoadPlanks(bool newPieces, bool ownPlanksOnly);
    // CheckDoubles of every layer's plank set.
    void CheckDoubles();
    // New IDs for the boards of every layer from the element's board id template; the runner
    // used is handed back when asked. A template that does not parse raises
    // vx::CAcadException APIERR_GENERAL "CWoxElemParent::RenumBoards(): %s". True when an ID
    // changed; nothing without a master layer.
    bool RenumBoards(CWoxRenumElems* runnerOut = nullptr);
    // Links the piece to the layers that the references (1003, with their flags) name: the
    // master takes it with copies in the element's drawings, another layer with a link
    // through the master. With remove the references handled leave the set. True when a
    // layer took the piece. std::runtime_error "GetMasterElemX() - no element" without
    // layers.
    bool AttachPlank(IWoxPlankHandler* piece, std::vector<CWoxElemRef>& refs, IWoxPlankHandler* sibling,
                     std::vector<IWoxPlankHandler*>* siblingCopies, ElemReuseRecord* reuse, bool remove);
    // The drawing records of the master layer, then of every other layer relative to the
    // master; false without a master layer.
    bool CollectProjItems(std::vector<ElemDrawingRecord>& records);

    // Appends the drawing records of the pieces of all layers, the master layer's first;
    // false when there are none.
    bool CollectProjItems(std::vector<CWoxElemProjItem>& records);

    // Every layer's outline from the source elements (CWoxElemOutline::SetFromSources), its cut
    // plane checked, the sources added to its source set. vx::CAcadException (APIERR_GENERAL)
    // "Source element polygons are split or empty (%d pcs)" with the first source's GUID when
    // a layer does not get exactly one polygon.
    void SetFromSources(const std::vector<API_Guid>& sources);
    // Every layer laid along the plan segment: from the collector's walls standing on it when
    // there are any (added to its source set), then its plane set along the segment with the
    // layer's tilt and its cut plane checked.
    void SetFromLine(const Point2D& p1, const Point2D& p2, CWoxElemFromLinesCollect& walls);
    // The world heights of the master layer's rotated outline; false without a master layer.
    bool GetZRange(double& bottom, double& top);

    // --- whole-element operations (ElemParentOps.cpp)
    // Turns the element inside out: every layer's outline mirrored across its vertical
    // middle (with flipNormal moved by its thickness and its normal turned round), the
    // layers keeping their distances from the master's plane. std::runtime_error
    // "GetMasterElemX() - no element" without layers. Nothing is saved.
    void Flip(bool flipNormal);
    // The element drawing brought up to date: false when no piece of the element is in a
    // drawing (nothing to do); element drawings are not built yet, so with drawing records
    // std::runtime_error naming itself.
    bool UpdateProjections(bool regenerate);
    // --- generating all layers (ElemBuild.cpp)
    // The pieces of every layer (of the selection's layers only, when one is given): the
    // master's first, then outward from it over ten passes, a layer whose "studs" names a
    // type not yet generated waiting for it until the last pass; each layer once. A boarding
    // master whose "studs" names another layer of the element waits for it the same way (its
    // earlier pieces released at the start), so that its boards lie on this run's studs. The
    // other layers' planks are attached to the master; the master's planks are numbered, the
    // boards renumbered, the master's drawing built, every plank and layer saved. The source
    // records (one per layer) limit plank regeneration to their regions. True.
    bool BuildProjections(CWoxProjHandler* updater, CWoxProjContext& context, bool regenerate,
                          const std::set<API_Guid>* selection, const std::vector<ElemChangeRecord>* sources);
    // Every layer read again from its source walls (CWoxElem::UpdateFromSourceWalls with the
    // mode); when a layer changed, the element is built again (when a changed layer has
    // pieces) or its layers saved. True when a layer changed.
    bool UpdateFromSources(int32_t mode, CWoxProjHandler* updater, CWoxProjContext& context, bool regenerate,
                           const std::set<API_Guid>* selection);
    // The host layer of every layer object checked by the root environment (a hidden layer is
    // shown, a locked one reported once); false when one may not be written.
    bool CheckLayers();

    // --- one setting on every layer (nothing is saved)
    // The host layer of every layer object.
    void SetHostLayer(int16_t layer);
    // Every layer's Y axis turned about its X axis to the elevation (radians).
    void SetTilt(double angle);
    void SetUseGrid(bool use);
    // The default layer name of the pieces (UTF-8, cut at a character boundary) on every layer
    // that names another, when a host layer of that name exists; true when a layer changed.
    bool SetDefaultLayerName(const char* utf8Name);
    // "iManualPlankId" on every layer where it differs; true when one was written.
    bool SetManualPlankIds(bool manual);
    // Every layer's bottom (top) edge at the height; every layer is tried, false when one
    // failed (a horizontal layer).
    bool SetBottomLevel(double height);
    bool SetTopLevel(double height);
    // The piece taken out of every layer that has it; true when one had.
    bool UnlinkPiece(IWoxPlankHandler& piece);
    // Selects and shows the layer objects in the host (vx::CAcadElemSelect options).
    void SelectInHost(int32_t options);
    // The spread of the layers' faces (origin and origin + thickness x normal) along the
    // first layer's normal; 0 without layers.
    double GetTotalThickness();

    std::vector<std::unique_ptr<CWoxElem>>& Layers() { return layers_; }
    CWoxElemTypeInfo& TypeInfo() { return typeInfo_; }
    ElemGroup& Group() { return group_; }
    CWoxPlankUpdateSet& UpdateSet(size_t i) { return updateSets_[i]; }
    int32_t LoadFlags() const { return loadFlags_; }

private:
    bool OpenLayers(const API_Guid& guid, bool withLinked, std::set<API_Guid>* guids, CWoxElemGuidFilter filter,
                    void* filterData, int32_t loadFlags);

    CWoxElemTypeInfo typeInfo_;
    std::vector<std::unique_ptr<CWoxElem>> layers_;
    ElemGroup group_;
    CWoxPlankUpdateSet updateSets_[2];
    bool planksLoaded_ = false;
    int32_t loadFlags_ = 0;
};

// The pieces of one layer (ElemBuild.cpp). A boarding layer: with regenerate its planks
// released and its boards made and attached; every board gets the layer's cut plane; true. A
// plank layer: the context's layer name must name a host layer, else vx::CAcadException
// 0x81060065 "Plank layer %s is missing"; with regenerate its planks made again (inside the
// source record's regions when given) and written (true); its own planks get its cut plane;
// the markings of its type's "markings" node; without regenerate its options of mode 2.
bool CreateLayerPieces(CWoxElem& layer, CWoxProjContext& context, bool regenerate, const ElemChangeRecord* source);
