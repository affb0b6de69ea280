#pragma once
// The board piece: a flat piece of a given thickness whose shape is a free outline (with
// holes) in its own plane. The handler keeps the outline in the board's local coordinates
// (the face), its bounding box starting at (0, 0); the library part keeps it in "iPolygon"
// together with the parameters derived from it before each save (sizes, area, the paneling
// area, diagonal and saw lines). Boards are model boards or projection boards drawn in an
// element drawing ("iProjCode" 10); cutting tools split or trim boards by a plane, an
// operator or a drawn outline.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geom3D.h"
#include "geometry/Vector3D.h"
#include "pieces/PlankHandler.h"
#include "shell/XmlAccess.h"

class CWoxElem;
class CWoxElemRefSet;
class CWoxElemTypeInfo;

// The camera of a projection board: the drawing's x runs along u, its y along v, and w is
// the viewing direction.
struct WoxBoardCamera {
    Vector3D u, v, w;
};

// Flags of boards (on the wrapper's state flags).
enum : uint32_t {
    kBoardFlagHostMirrored = 0x80000,      // the host mirrored this projection board
    kBoardFlagFollowNoShift = 0x400000,    // a projection whose model board follows it
    kBoardFlagSnapshot = 0x1000000,        // made from a tracked snapshot of its element
    kBoardFlagPostSave = 0x40000000,       // the host's element command is to run after the write
};

class CWoxBoardPanel : public IWoxPlankHandler {
public:
    // Bound to nothing: an empty record and no parameters. New boards start here.
    CWoxBoardPanel();
    // Bound to the element (with the memo, which stays the caller's, or the element's own
    // parameters); snapshot marks a handler made from a tracked snapshot.
    CWoxBoardPanel(const API_Element& elem, API_ElementMemo* memo, bool snapshot);
    ~CWoxBoardPanel() override;

    // --- what a piece answers
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    // 1 (projection only): 1 for a projection board; 3 (delete related): 1; others false.
    bool GetNumProp(int32_t kind, double& value) override;
    bool SetNumProp(int32_t, double) override { return false; }
    // 1 (material): "iMatId".
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t) override { return 0.0001; }
    void GetMcTbl(CWoxMcList& list) override;
    void PutMcTbl(CWoxMcList& list) override;
    // Cuts or extends the outline at its left end by begDelta and at its right end by
    // endDelta (positive lengthens).
    void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta) override;
    void ResetEndShape(bool) override {}
    // The three-way comparison of identical pieces (0: the same board).
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;

    // --- what a wrapped element answers
    void PostOpen() override;
    bool BeforeSave(bool write, bool checkDependents) override;
    // How many saves worked the parameters derived from the outline out; a save with nothing
    // changed since one that changed nothing takes that one's answer.
    uint32_t DerivedSaveCount() const { return derivedSaves_; }
    void AfterSave(int32_t result) override;
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    // Placement x, y and absolute height.
    bool GetRefPoint(Vector3D& point) override;
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    void AlignLevelToMaster(CWoxElemBase* master) override;
    // 10 for a projection board (its record filled when given), else 0.
    int32_t GetProjInfo(WoxProjInfo* info) override;
    const char* const* GetIgnoredParams() override;

    // --- the outline
    const PlanePolygon& Face() const { return face_; }
    const PlanePolygon* BoardFace() const override { return &face_; }
    PlanePolygon& Face() { return face_; }
    const PolyShape& SavedOutline() const { return savedOutline_; }
    uint8_t& BoardingByte() { return boardingByte_; }
    // Clears and rebuilds the face from the record and "iPolygon"; with keepSaved the outline
    // read becomes the saved outline. vx::CAcadException 0x81060001 "polygon err code=%d/%d"
    // for a table that gives no polygon.
    void BuildFace(bool keepSaved);
    // Moves the outline so that its bounding box starts at (0, 0), moving the object (and
    // the machinings the other way) so that the board stays in place.
    void Normalize();
    // Clears the polygon, reads the "iPolygon" rows and finishes it; the finish result.
    bool ReadPolygonParam(PolyShape& polygon);
    // After the user edited the object's parameters ("iLastModPar" "iPolygon", or the end
    // offsets "iXMinOff" / "iXMaxOff").
    void ReloadFromParams();
    void SetPolygon(const PolyShape& polygon);
    // The face polygon carried into the target's plane and cut to the target's outline.
    bool TransformPolygon(const PlanePolygon& target, PolyShape& out) const;
    // The plane of the board, or for a projection board the drawing plane.
    void GetProjFace(PlanePolygon& out);

    // --- parameters
    bool HasPaneling();
    // Board parameters and outline from the other board (the parameter handler's host error
    // when the two parts' parameters do not match).
    void CopyFromBoard(CWoxBoardPanel& other);
    void CopyDisplayParams(CWoxBoardPanel& other);
    // Writes "iPolygon" columns 5 to 7 (saw lines and corner markers).
    void ComputeSawLines();

    // --- new boards
    // The "newelemboard" settings of the element file and of the layer's type, kept by a
    // run that makes many boards of one layer: found with its first board, applied to the
    // others as found.
    struct NewBoardPresets {
        XmlNode common, type;
        bool found = false;
        // The board part's default parameters as the host gave them for the first board;
        // the further boards of the part start from copies of them.
        std::shared_ptr<vx::CParamHandlerDiscard> defaults;
        int32_t defaultsPart = 0;
    };
    // A new, unsaved board for the element layer (with presets, the settings kept there).
    void CreateNew(CWoxElem& layer, NewBoardPresets* presets = nullptr);
    void ApplyNewBoardSettings(CWoxElem& layer, NewBoardPresets* presets = nullptr);
    // Places the board in the layer's plane with the polygon as its outline.
    void SetFromElemLayer(CWoxElem& layer, const PolyShape& polygon);

    // --- paneling (profiled panels)
    // The board parameters from a "paneling" node; XMLException for a missing attribute, y1
    // above y2 and a depth below 1 mm (what was written before stays written).
    void ReadPaneling(const XmlNode& node);
    // The paneling node into out; false (out untouched) when the board has none or a profile
    // is too short.
    bool WritePaneling(XmlNode& out);
    // The planks the board's panels stand for, appended to out in creation order; the board
    // is not changed. False without a paneling, with a period under 0.0001 and for a
    // projection without its master (logged); true otherwise, also when no plank results.
    // With keepUnsaved the planks stay new in the current environment's container; else they
    // are saved, made one group and attached to the element layers the master board links.
    static bool PanelToPlanks(CWoxBoardPanel& board, bool keepUnsaved, std::vector<IWoxPlankHandler*>& out);

    // --- projections
    int32_t ProjUpdate(WoxProjInfo* info);
    WoxBoardCamera GetProjCamera();
    // The model board of a projection board (itself for a model board), or null.
    CWoxBoardPanel* GetMasterBoard();
    void GetProjLevelOff(CWoxBoardPanel& master);
    // Called for this board B linked by kind to the changed board M.
    void UpdateFromMaster(int32_t kind, CWoxBoardPanel& master, CWoxBoardPanel* oldMaster, CWoxBoardPanel* oldThis);
    static void MasterToProj(int32_t code, CWoxBoardPanel& proj, CWoxBoardPanel& master, CWoxBoardPanel* oldMaster,
                             CWoxBoardPanel* oldProj);
    // The model board follows its projection board after the user edited the projection.
    static bool FollowCopiedProjection(CWoxBoardPanel& model, CWoxBoardPanel& proj, CWoxBoardPanel* oldProj,
                                 CWoxBoardPanel* oldModel);

    // --- mirroring, joins, cuts
    // Turns a mirrored object into the equal unmirrored board (or marks a projection).
    void Mirror();
    // False with a log line for a plane that is not vertical.
    bool MirrorByPlane(const PlaneEq& plane);
    // Unites the other board's outline into this one and takes its machinings when both
    // lie alike; true when the outlines were joined.
    bool JoinMachinings(CWoxBoardPanel& other);
    // Keeps the part of the board behind the plane (its normal points to the part that
    // goes); further pieces become new boards. True when the board was cut.
    bool CutByPlane(const PlaneEq& plane, std::vector<IWoxPlankHandler*>& newBoards);
    // Mode -1 keeps the inside of the operator, 1 the outside, 0 both as separate boards.
    bool CutByOperator(int32_t mode, const PlanePolygon& op, std::vector<IWoxPlankHandler*>& newBoards);
    bool CutByPolygon(int32_t mode, const PolyShape& polygon, std::vector<IWoxPlankHandler*>& newBoards);

    // The parameters of the board that only change its display.
    static const char* const* DisplayOnlyParams();

private:
    double StoryLevel();
    double NumParam(const char* name, double fallback = 0.0);
    void SetNumIfMoved(const char* name, double value);
    void SetRecordSize(bool alongA, double size);
    double RecordSize(bool alongA);
    // The pieces of a cut: the first stays, each further one a duplicate of the board.
    bool TakePieces(PolyShapePtrList& pieces, std::vector<IWoxPlankHandler*>& newBoards);
    void MoveObject(const Vector3D& d);
    void CutOutlineAt(double x, bool atBegin);
    // The work of BeforeSave after the machining list is written; false when what it did
    // hangs on more than its inputs kept in SaveInputs (the saw lines left as they were on
    // the word of the change tracker or of the parameters as opened).
    bool DeriveSavedParams();

    // What the last BeforeSave that changed nothing read: the parameters (their handler and
    // change stamp), the record's part and size ratios, the outline and the outline last
    // saved. The same inputs again would change nothing again.
    struct SaveInputs {
        const vx::CParamHandler* params = nullptr;
        uint64_t stamp = 0;
        int32_t part = 0;
        double xRatio = 0.0, yRatio = 0.0;
        PolyShape face, saved;
        int32_t sawLines = 0;
        bool Same(vx::CParamHandler& now, const API_Element& record, const PolyShape& nowFace,
                  const PolyShape& nowSaved) const;
    };
    std::unique_ptr<SaveInputs> saveInputs_;
    uint32_t derivedSaves_ = 0;

    PlanePolygon face_;
    PolyShape savedOutline_;
    uint8_t boardingByte_ = 0;
    // How far the last BuildFace moved the placement off the table's points.
    Point2D tableShift_;
    int32_t sizeUnitPart_ = 0;
    double sizeUnit_[2] = {1.0, 1.0};
};

// The boards laid on an element layer, in the order of the layer's references to them.
class ElemBoardList {
public:
    // Empties the list and takes the boards the layer refers to (references 4004).
    void CollectFromElement(CWoxElem& layer);
    // Saves new boards, links them to the layer both ways (4004 in refs, 1003 in each
    // board) and groups them, merging an existing group.
    void AttachToElement(CWoxElem& layer, CWoxElemRefSet& refs);
    const std::vector<CWoxBoardPanel*>& Boards() const { return boards_; }
    std::vector<CWoxBoardPanel*>& Boards() { return boards_; }

private:
    std::vector<CWoxBoardPanel*> boards_;  // held by the root environment's cache
};

// The polygon of the source plane carried into the board's plane; false when nothing of it
// remains there.
bool MapPolygonToBoard(const CWoxBoardPanel& board, const PlanePolygon& source, PolyShape& out);

// The presets of boards made for projections: kind 0 the master layer's boards, 1 side and 2
// top projections.
void ApplyNewBoardPresets(CWoxBoardPanel& board, const XmlNode& first, const XmlNode& second, int32_t kind);

// The density of the boards of a layer: its type's "density", else 0.05.
double BoardLayerDensity(CWoxElem& layer);

// Board utilities.
int CompareOutlinesByCorner(const PolyShape& a, const PolyShape& b, double tol = 0.0005);
int ComparePointsXY(const Point2D& a, const Point2D& b, double tol = 0.0005);
int CompareSegmentsAlongLine(const Segment2D& a, const Segment2D& b, const Line2D& line);
