#pragma once
// One layer of a wall, floor or roof element: a host library-part object of the part
// "WoxElement" lying in its own plane, with its outline (ElemOutline.h), its parameters,
// its element settings record ("WXES"), its source elements ("WXET") and its options and
// corners ("WXEU", ElemOptions.h), its references ("WXRE") and its boarding.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ApiTypes.h"
#include "elements/ElemAttach.h"
#include "elements/ElemOptions.h"
#include "elements/ElemOutline.h"
#include "elements/ElemSettings.h"
#include "elements/ElemTypeInfo.h"
#include "pieces/ElemBase.h"
#include "pieces/ElemRefs.h"
#include "pieces/PlankHandler.h"
#include "shell/XmlAccess.h"

class CWoxBoardingJob;
class CWoxProjContext;
class CWoxProjHandler;
class CWoxElemParent;
class CWoxElemPlanks;
struct ElemChangeRecord;
struct ElemQuantities;

// Reference kinds of element layers.
enum : int32_t {
    kRefLayerPlank = 4000,  // layer -> a plank of it
    kRefLayerBorder = 4001, // layer object -> drawing border
    kRefLayerLink = 4003,   // layer -> another layer of its element
    kRefLayerBoard = 4004,  // layer -> a board of it
};

class CWoxElem : public IWoxRenumElem {
public:
    explicit CWoxElem(CWoxElemParent* parent = nullptr);
    ~CWoxElem() override;
    CWoxElem(const CWoxElem&) = delete;
    CWoxElem& operator=(const CWoxElem&) = delete;

    // --- IWoxRenumElem
    // Identity order: by the layers' places in memory.
    int32_t CompareForRenum(IWoxRenumElem& other) override;
    // The object's header and the box of the raw outline (thickness 0).
    void GetRenumInfo(WoxRenumInfo& info) override;

    // --- opening and saving
    // Reads the layer object: vx::CAcadException for a missing object, one of another
    // library part ("CWoxElem::Open, bad object type"), parameters that cannot be opened or
    // a bad polygon.
    void Open(const API_Guid& guid);
    // The second half of Open, for a record and parameters already in the edit data.
    void OpenFromRecord();
    // A new layer object of the library part, not yet in the host: the part's default
    // parameters, the record's story and host layer as given.
    void InitNew(int32_t libIndex, int16_t story, int16_t hostLayer);
    // Writes the layer object, creating it when its GUID is null. False when the current
    // operation environment's layer check refused the write (nothing written).
    bool Save();
    // The edit data on its own records, zeroed; the parameters released.
    void ResetRecord();
    // Brings the layer object up to date after the user edited it in the host: a stretch of
    // its box moves the polygon's edge, an edit of "iPolygon" is taken whole. Every
    // exception is dropped; the snapshot's parameters are released without writing.
    static void Resync(const API_Element& snapshot, const API_ElementMemo& snapshotMemo);

    // --- reading
    const API_Guid& Guid() const { return edit_.element.header.guid; }
    API_Element& Elem() { return *edit_.elemPtr; }
    API_Element& Mask() { return *edit_.maskPtr; }
    vx::CParamHandler& Params() { return *edit_.paramsPtr; }
    CEditData& EditData() { return edit_; }
    void GetElemTypeId(char* buffer, size_t size);
    std::string GetElemTypeIdText();
    double GetRotY();
    // The type node; XMLException "CWoxElem::GetElemTypeNodeX(): No definition for element
    // type %s" without one.
    const XmlNode& GetElemTypeNodeX();
    const XmlNode& TypeNode() const { return typeNode_; }
    // The layer entry; without one, the first entry of the type of "iElemTypeId"; XMLException
    // "Element type %s does not have settings for core" for a type without entries.
    void GetLayerRef(CWoxElemLayerRef& out);
    void SetLayerRef(const CWoxElemLayerRef& entry) { layerRef_ = entry; }
    void SetTypeNode(const XmlNode& node) { typeNode_ = node; }
    // A new boarding record for the layer.
    void MakeBoarding();
    const CWoxElemLayerRef& LayerRef() const { return layerRef_; }
    // Type node, the type texts of the settings record, layer entry, "iElemTypeId",
    // "iElemTypeIdShow" and "iShowElemType" from the other layer.
    void CopyTypeFrom(CWoxElem& other);
    // 0 plank layer, 1 boarding, 2 boarding of a paneling; the entry's defining node when
    // asked.
    int32_t GetBoardingKind(XmlNode* node = nullptr);
    // The type's density, else 0.05.
    double GetDensity();
    // Elevation of the raw outline's Y axis above the horizontal.
    double GetTilt() const;
    // Slope of the layer: atan2 of the normal's z part over its horizontal length.
    double GetLayerAngle() const;
    // Boards the layer from the boarding entry (a layer with a parent only).
    void RunBoarding(const XmlNode& entry);
    // The layer's volumes and weights (ElemQuantities.cpp); needs the plank set loaded.
    // std::runtime_error "CWoxElem::CalcQuantities/WXMISC_ElemToPlank" when the layer object
    // gives no plank-like body.
    void CalcQuantities(ElemQuantities& out);

    // --- outlines
    CWoxElemOutline& Outline() { return raw_; }
    // The raw outline turned by "iRotY", computed on first use and kept.
    const CWoxElemOutline& GetRotatedOutline();
    // The rotated outline when "iProjAsElem" is set, else the raw one.
    const CWoxElemOutline& GetProjOutline();
    // Every change of the raw outline calls it.
    void ClearRotatedOutline();
    // World heights of the lowest and highest points of the rotated outline; true when they
    // differ by more than 5e-4 (a layer with a height, such as a wall layer).
    bool GetZRange(double& bottom, double& top);
    // The raw outline's first polygon replaced (added when it has none), then normalised:
    // plane origin and placement rebuilt from the polygons' box; the rotated outline dropped.
    void SetOutlinePolygon(const PolyShape& polygon);

    // Moves one side of the single polygon by d, outward when positive: 2 right (u max),
    // 3 bottom (v min), 4 top (v max), any other the left (u min). True when done or |d| is
    // below 1e-5; false (nothing changed) without exactly one polygon or when the cut fails.
    bool MoveSide(int32_t side, double d);
    // The outline after the windows and doors of the source walls changed: openings gone from
    // the walls filled, new ones cut, and where planks must be made anew recorded in the
    // change record (ElemUpdate.h). True when the outline changed. Without source walls the
    // log says "Could not find source walls - make sure those are on visible layer." and the
    // answer is false.
    bool UpdateFromSourceWalls(int32_t mode, ElemChangeRecord& change);

    // --- cut planes
    // Stores the floor-plan cut-plane setting, writes "iUseCutPlane2D" and "iCutPlaneGlobZ"
    // (the height when use and absolute are set, else -999) and gives the layer's own planks
    // and boards (references 4000 and 4004 without flag bits 0 and 1) their cut plane. With
    // check, a used cut whose height (absolute, else the story's level and floor-plan cut
    // height) is not strictly inside the layer's z range (shrunk by 1e-5) is switched off.
    // True when anything changed.
    bool SetCutPlane(ElemCutPlane setting, bool check);
    // Stores the projection cut plane and gives the projection copies (1002) of the layer's
    // own pieces that look down (kind 10, vertical viewing direction) their cut plane. True
    // when the stored setting changed.
    bool SetProjCutPlane(const ElemCutPlane& setting);

    // --- the rest
    CWoxElemSettings& Settings() { return settings_; }
    ElemSourceHead& SourceHead() { return sourceHead_; }
    // The layer's option and corner documents, read when it is opened and written when it
    // is saved.
    ElemXmlPair& XmlDocs() { return xmlDocs_; }
    std::set<API_Guid>& Sources() { return sources_; }
    CWoxElemRefList& Refs() { return refs_; }
    CWoxElemParent* Parent() const { return parent_; }
    // The layer moves to another element (a layer taken over when the element type changes).
    void SetParent(CWoxElemParent* parent) { parent_ = parent; }
    CWoxBoardingJob* Boarding() { return boarding_.get(); }
    // The layer's plank set, null until it is loaded or made.
    CWoxElemPlanks* Planks() { return planks_.get(); }
    // The plank set, loaded from the layer's links on first need (with the parent's load
    // flags when the layer has a parent).
    CWoxElemPlanks& EnsurePlanks();
    // A new plank set for the layer, loaded with the flags.
    CWoxElemPlanks& LoadPlanks(bool newPieceFlag, bool ownOnly);
    // --- drawings and attaching (ElemAttach.cpp)
    // Appends or widens the records of the drawings the layer's pieces appear in, now and as
    // they were before the current changes; positions relative to the other layer's origin
    // when one is given. True when the list holds a record.
    bool CollectProjRecords(std::vector<ElemDrawingRecord>& records, CWoxElem* other = nullptr);
    // Links the piece to this layer (4000 or 4004 with the flags, 1003 back unless bit 0),
    // takes it into the plank set or boarding, into the group of the layer's first own piece,
    // and gives it a copy in every drawing of the layer; the copies' drawing links name
    // elemGuid. False when the piece has no reference point.
    bool AttachPiece(IWoxPlankHandler* piece, const API_Guid& elemGuid, ElemReuseRecord* reuse, uint8_t flags,
                     IWoxPlankHandler* sibling, std::vector<IWoxPlankHandler*>* siblingCopies,
                     CWoxElemPlankDef** entry = nullptr);
    // The layer's element drawing built or brought up to date (ElemBuild.cpp): false for a
    // layer without planks and boards, and for one without a drawing and none to make (no
    // non-empty projections node, given or of its type, no piece in a drawing, no border).
    // Element drawings are not built yet: otherwise std::runtime_error naming itself.
    bool BuildDrawing(CWoxProjHandler* updater, CWoxProjContext& context, const XmlNode* projections);
    double& SortKey() { return sortKey_; }
    bool OpenedMirrored() const { return openedMirrored_; }

private:
    // Every own piece of the layer (references 4000 and 4004 without flag bits 0 and 1),
    // opened through the current operation environment.
    template <typename Fn>
    void ForEachOwnPiece(Fn fn);
    // The object's story level.
    double StoryLevel() const;
    // The layer's entry as its element (opened with its linked layers) assigns it.
    static void AssignEntryFromParent(CWoxElem& layer);

    CWoxElemOutline raw_;
    CWoxElemOutline rotated_;
    CEditData edit_;
    XmlNode typeNode_;
    CWoxElemRefList refs_;
    CWoxElemSettings settings_;
    ElemSourceHead sourceHead_;
    std::set<API_Guid> sources_;
    ElemXmlPair xmlDocs_;
    CWoxElemLayerRef layerRef_;
    CWoxElemParent* parent_ = nullptr;
    std::unique_ptr<CWoxBoardingJob> boarding_;
    std::unique_ptr<CWoxElemPlanks> planks_;
    double sortKey_ = 0.0;
    // The object was mirrored in the host when it was opened (the outline is unmirrored).
    bool openedMirrored_ = false;
};
