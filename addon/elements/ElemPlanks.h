#pragma once
// The plank set of one element layer: its planks with their footprints in the layer's plane,
// loaded from the layer's links (references 4000), made from 2D lines of the layer's outline
// (CreatePlank: minimum length, protrusion out of a clip polygon, overlap with the planks
// already there), written back with their links and one host group, numbered by the
// element's id template, and regenerated from the layer node of the element type
// (RecreatePlanks, ElemPlanksGen.cpp).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "elements/ElemTypeInfo.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "pieces/ElemRefs.h"
#include "shell/Material.h"
#include "shell/XmlAccess.h"

class CWoxElem;
class CWoxElemLua;
class CWoxPlankHandlerPlank;
class CWoxRenewedPlank;
class IWoxPlankHandler;
class CWoxElemPlankDef;
struct CWoxElemOutline;

// The creation arguments of one plank; all zero or none unless set.
struct CWoxElemPlankArgs {
    XmlNode materialNode;                // set: a new plank from this material node
    IWoxPlankHandler* source = nullptr;  // a plank to duplicate
    uint8_t flags = 0;                   // bit 0: copy the source's operations
    CWoxMaterialPtr material;            // of a new or duplicated plank without material node
    double rotation = 0.0;               // the up vector turned about the plank's axis, radians
    IWoxPlankHandler* existing = nullptr;  // adopt this plank instead of making one
    uint8_t removed = 0;                 // out: the refused plank, not yet in the host, was discarded
    double zOffset = 0.0;                // along the element's normal
    int32_t mode = 0;  // 0 normal; 1 replaces overlapped planks; 2 as 1, no protrusion test
    const PolyShape* clipPolygon = nullptr;  // the plank must stay inside it
    uint8_t force = 0;                   // keep the plank whatever the tests say
};

// One straight edge of a contour of an outline piece.
struct CWoxElemEdge {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // 0 no plank along the edge; 1 a plank covers it; 2 a contour plank was made along it.
    int32_t used = 0;
    CWoxElemPlankDef* plank = nullptr;
    uint8_t startJoined = 0;
    uint8_t endJoined = 0;

    // Pushes the edge's gtblEdges entry onto the handler's Lua stack: its ends, used, the
    // plank's world bottom line, number and reference text when it has one, index and hole.
    void PushToLua(CWoxElemLua& handler, int32_t index, uint32_t hole) const;
};
using CWoxElemEdgeTable = std::vector<CWoxElemEdge>;

// Link flags of plank entries: bit 0 a plank another layer owns (not renumbered), bit 1 one
// that came through another layer. Either makes the entry none of the layer's own planks.
enum : uint8_t {
    kPlankLinkOwnedElsewhere = 1,
    kPlankLinkThroughLayer = 2,
    kPlankLinkNotOwn = 3,
};

// One plank of a set.
class CWoxElemPlankDef {
public:
    CWoxMaterialPtr material;
    std::string groupText;  // the plank's iElemGroup
    PolyShape footprint;    // the plank's body in the layer's rotated outline plane
    Line2D line;            // its bottom line's ends in that plane
    bool loaded = false;    // the plank existed in the host when the set was loaded
    int32_t lockCode = 0;
    CWoxElemRef link;       // the layer's link to the plank, when loaded
    bool turned = false;    // the line was turned round when the plank was made
    IWoxPlankHandler* plank = nullptr;  // held by the operation environment's cache
    CWoxElem* owner = nullptr;
    uint8_t linkFlags = 0;

    // Whether the entry is one of the layer's own planks (no link flag bit 0 or 1).
    bool IsOwn() const { return (linkFlags & kPlankLinkNotOwn) == 0; }
    bool IsMarkedForDeletion() const;
    // Footprint and line from the plank's current body in the layer's rotated outline.
    void Measure(CWoxElem& layer);
    // The footprint's box in the layer's plane.
    Box2DData GetBox() const { return footprint.Box(); }
    // True when the plank covers the edge p1-p2 (moved 0.001 to its right for side 1, to its
    // left for side -1): parallel within 1 degree, and the length of the edge inside the
    // footprint more than the edge's length minus 0.002; with best, at least *best (which
    // then takes that length). A plank marked for deletion covers nothing.
    bool CoversEdge(const Point2D& p1, const Point2D& p2, int32_t side, double* best) const;
    // The plank's far side in the outline's plane: the 2D line (the middle of its bottom
    // face) moved across by half its width when its height runs closer to the outline's
    // normal than its width (a plank standing in the plane), else by its height; offset gets
    // the whole size (the width or the height vector).
    void GetFarSideLine(const CWoxElemOutline& outline, Line2D& out, Point2D* offset) const;
};

class CWoxElemPlanks {
public:
    CWoxElemPlanks();
    ~CWoxElemPlanks();
    CWoxElemPlanks(const CWoxElemPlanks&) = delete;
    CWoxElemPlanks& operator=(const CWoxElemPlanks&) = delete;

    // --- filling
    // Binds the set to the layer and reads its planks: every link 4000 (with ownOnly only
    // those without flag bits 0 and 1) to a plank not marked for deletion gives an entry; a
    // plank met again is logged and skipped. An element type without layer entries raises
    // XMLException "Element type %s does not have settings for core".
    void Load(CWoxElem& layer, bool newPieceFlag, bool ownOnly);
    // A plank along the line (x1 y1 x2 y2 in the outline's 2D coordinates) with the group
    // text, on the side of the line given (-1 left, 1 right, 0 centred): the new entry, or
    // null when the plank is refused (outside the areas, too short, protruding, overlapping)
    // and discarded again.
    CWoxElemPlankDef* CreatePlank(double x1, double y1, double x2, double y2, const std::string& groupText,
                                  int32_t side, CWoxElemPlankArgs& args);
    // Sets the new plank up from the material node along the line; material and turned tell
    // what the node gave. renewed: the plank is already what InitNewElemLike of the node's
    // prepared plank leaves (a trial plank).
    void CreateFromMaterialNode(CWoxPlankHandlerPlank& plank, const Line2D& line, const XmlNode& materialNode,
                                double zOffset, int32_t side, CWoxMaterialPtr& material, bool& turned,
                                bool renewed = false);
    // A plank along the line as CreateFromMaterialNode sets a new one up (no offset, centred
    // on the line), to be measured and let go. While a PreparedPlanksScope lives it is one
    // plank of the set renewed for each trial, valid until the next trial or the scope's
    // end; else a new plank that own keeps.
    CWoxPlankHandlerPlank& TrialPlank(const Line2D& line, const XmlNode& materialNode,
                                      std::unique_ptr<CWoxPlankHandlerPlank>& own);
    // While one lives, the set's new planks of one material start as copies of one plank set
    // up once (its record and parameters as CWoxPlankHandlerPlank::InitNewElem gives them),
    // instead of asking the host for each. For runs that make many planks and run nothing
    // between them that may change the host's defaults or the settings; nested scopes share
    // the outermost one's planks.
    class PreparedPlanksScope {
    public:
        explicit PreparedPlanksScope(CWoxElemPlanks& set);
        ~PreparedPlanksScope();
        PreparedPlanksScope(const PreparedPlanksScope&) = delete;
        PreparedPlanksScope& operator=(const PreparedPlanksScope&) = delete;

    private:
        CWoxElemPlanks& set_;
    };
    // Offers a plank made elsewhere (by a joint, a script) to the set; the entry, or null. A
    // plank already in the set is logged; a refused plank is marked for deletion.
    CWoxElemPlankDef* AddExistingPlank(IWoxPlankHandler* plank, bool force);

    // --- writing
    // Every plank into the set's host group, linked to the layer (1003) and saved; the layer
    // links the saved ones (4000); one host group of all. True when any plank changed. The
    // caller saves the layer with its new links.
    bool WritePlanks();
    // Every plank saved; true when any changed.
    bool SaveAll();
    // Gives the own planks IDs from the element's id template in the sort order of the
    // elements document; false without numbering (iManualPlankId set). An id template that
    // does not parse raises vx::CAcadException APIERR_GENERAL "CWoxElemPlanks::Save(): %s".
    bool Save(bool renumberFlag);
    // Releases the generated planks before regeneration, inside the areas when set. mode bit
    // 0 edits the links, bit 1 removes the unlocked planks.
    void RemoveGenerated(int32_t mode);
    // Planks lying in the same place are put on the environment's select-at-close list.
    void CheckDoubles();
    // Entries of planks marked deleted leave the set; every other entry's footprint and line
    // are measured again from its plank (ElemParentOps.cpp).
    void UpdateEntries();

    // --- regeneration (ElemPlanksGen.cpp)
    // The layer's planks made again, everywhere or inside the areas (null: everywhere).
    void RecreatePlanks(const PolyShapeList* areas);
    void CreateFromPlanksNode(const XmlNode& planksNode, double zOffset, const PolyShape& piece,
                              CWoxElemEdgeTable& contourEdges, std::vector<CWoxElemEdgeTable>& holeEdges);
    // The script of the node, given the layer's planks and the piece's edges, lists the
    // planks to make (ElemPlanksScript.cpp).
    void RunScriptNode(const XmlNode& scriptNode, double zOffset, CWoxElemEdgeTable& contourEdges,
                       std::vector<CWoxElemEdgeTable>& holeEdges);
    void RunOperationsNode(const XmlNode& operationsNode);
    void BuildEdgeTables(const PolyShape& piece, CWoxElemEdgeTable& contourEdges,
                         std::vector<CWoxElemEdgeTable>& holeEdges, bool wholeEdge);
    // The group text from the node's "group" and the suffix, then CreateRowPlank.
    CWoxElemPlankDef* CreateGroupPlank(const Line2D& line, const XmlNode& materialNode, const XmlNode& node,
                                       double zOffset, const char* suffix, int32_t side, int32_t mode,
                                       const PolyShapeList* forcedAreas, const PolyShape* clipPolygon);
    // No plank when the line runs more than 0.01 inside a forced area; else CreatePlank.
    CWoxElemPlankDef* CreateRowPlank(const Line2D& line, const XmlNode& materialNode, double zOffset,
                                     const std::string& groupText, int32_t side, int32_t mode,
                                     const PolyShapeList* forcedAreas, const PolyShape* clipPolygon);

    // Rows along the edges of one contour that run with the reference line, and, with
    // vertexRows, rows through its vertices (ElemPlanksRows.cpp).
    void CreateEdgeRows(CWoxElemEdgeTable& edges, const PolyShape* extensionPolygon, const Line2D& referenceLine,
                        int32_t side, const XmlNode& planksNode, double zOffset, const char* suffix, bool vertexRows,
                        const PolyShape* clipPolygon, bool lengthenBySize, bool bottomTopMaterial);
    // A plank along every free edge of one contour, its corners joined.
    void CreateContourPlanks(CWoxElemEdgeTable& edges, int32_t side, const XmlNode& planksNode, double zOffset,
                             const char* suffix, bool outerContour);
    // The rules of a force node on one piece (ElemPlanksForced.cpp).
    void CreateForcedPlanks(const PolyShape& piece, const Line2D& referenceLine, const XmlNode& forceNode,
                            const XmlNode& planksNode, double zOffset, const char* suffix, PolyShapeList& forcedAreas,
                            const PolyShape& clipPolygon);
    // Planks where the other layer has its studs (ElemSpacing.cpp).
    void CreateStudsFromLayer(CWoxElem& otherLayer, const PolyShape& piece, const Line2D& referenceLine,
                              const XmlNode& planksNode, double zOffset, const char* suffix,
                              const PolyShapeList* forcedAreas);
    // The spacing planks of one piece; a spacing below 0.001 lays none.
    void CreateSpacingPlanks(const PolyShape& piece, const Line2D& referenceLine, double spacing, const XmlNode& node,
                             double zOffset, const char* suffix, const PolyShapeList* forcedAreas);

    // --- reading
    // The entries whose link flags share no bit with the mask.
    void CollectPlanks(std::vector<CWoxElemPlankDef*>& out, uint8_t mask) const;
    // Without a group GUID, the group of the first own entry whose plank is in a host group.
    void TakeGroupGuid();
    // Whether the line runs more than 0.001 inside one of the areas; true without areas,
    // false with an empty list.
    bool InChangeAreas(const Line2D& line) const;
    CWoxElemPlankDef* FindEntry(const IWoxPlankHandler* plank) const;
    // Entries of planks marked for deletion leave the set: edges pointing to them lose the
    // plank, a plank with a host GUID goes on the environment's delete list.
    void DropDeleted(CWoxElemEdgeTable* contourEdges, std::vector<CWoxElemEdgeTable>* holeEdges);

    const CWoxElemLayerRef& Nodes() const { return nodes_; }
    const std::string& ElemTypeId() const { return elemTypeId_; }
    std::vector<std::unique_ptr<CWoxElemPlankDef>>& Entries() { return entries_; }
    API_Guid& GroupGuid() { return groupGuid_; }
    CWoxElem* Owner() const { return owner_; }
    const PolyShapeList* Areas() const { return areas_; }
    void SetAreas(const PolyShapeList* areas) { areas_ = areas; }
    bool NewPieceFlag() const { return newPieceFlag_; }
    // The layer and its node without reading its planks (a set being made for a new layer).
    void Bind(CWoxElem& layer);

private:
    // The layer node the children of which make the planks.
    const XmlNode& PlanksLayerNode() const;
    void createLayerPlanks(const XmlNode& layerNode, double zOffset);
    void DiscardEntry(CWoxElemPlankDef* entry);
    // The plank new planks of the material node start from while a PreparedPlanksScope
    // lives, made on first use; null outside one, or when the node names no material.
    CWoxPlankHandlerPlank* PreparedPlank(const XmlNode& materialNode, int16_t story, int16_t layer);

    CWoxElemLayerRef nodes_;
    std::string elemTypeId_;
    std::vector<std::unique_ptr<CWoxElemPlankDef>> entries_;
    API_Guid groupGuid_ = APINULLGuid;
    CWoxElem* owner_ = nullptr;
    const PolyShapeList* areas_ = nullptr;
    bool newPieceFlag_ = false;
    int32_t preparedScopes_ = 0;
    // By material id, story and layer.
    std::map<std::string, std::unique_ptr<CWoxPlankHandlerPlank>> prepared_;
    // The trial planks, by the prepared plank they are renewed like.
    std::map<const CWoxPlankHandlerPlank*, std::unique_ptr<CWoxRenewedPlank>> renewed_;
    // The last look-up of a prepared plank: its node, story and layer, and what it found.
    struct PreparedLookup {
        XmlNode node;
        int16_t story = 0, layer = 0;
        CWoxPlankHandlerPlank* plank = nullptr;
    } lastPrepared_;
};

// The lock code of a plank from its iElemLocked: 1 gives 15, 2 gives 5, 3 gives 10, a value
// with bit 0x1000 itself, anything else 0.
int32_t GetElemLockCode(IWoxPlankHandler* plank);

// Each new plank of the list gets the set's new-plank presets of the kind (mode). Boards are
// not available yet: a board in the list raises std::runtime_error naming this function.
void ApplyNewPresetsToList(CWoxElemPlanks& set, const std::vector<IWoxPlankHandler*>& pieces, int32_t mode);
