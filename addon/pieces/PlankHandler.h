#pragma once
// The interface of every framing piece (plank, log, log column, board, and the read-only
// wrappers of host roofs and other host elements): tools, joints, drawings and listings ask
// a piece for its bottom line, its properties, its tolerance and its machining list without
// knowing its kind. A piece is also renumberable (IWoxRenumElem, first base) and a wrapped
// host element (CWoxElemBase, second base).

#include <cstdint>
#include <memory>

#include "ApiTypes.h"
#include "geometry/BottomLine3D.h"
#include "pieces/ElemBase.h"

class CWoxMcList;
class CWoxPlankBody;

// The description of one element during a renumbering run: what it is sorted by and what
// SetElemId reads. Memory only.
struct CWoxRenumInfo {
    API_Elem_Head head;
    API_Box3D box;       // minimum x, y, z, then maximum x, y, z
    double length;       // the piece's length (its size in the run); 0 for other elements
    char ownerType[32];  // element type id of the element a piece belongs to; "" when none
    // Set: a piece keeps a new ID to itself instead of passing it on to its copies and
    // projections.
    uint8_t noPropagate;
};
using WoxRenumInfo = CWoxRenumInfo;

// State flags of pieces (CWoxElemBase::Flags) that the upkeep after an edit sets and reads.
enum : uint32_t {
    kPieceFlagCleaned = 0x2,                 // an upkeep pass ran
    // Nail lines must have both ends inside the face areas or go.
    kPieceFlagNailLinesInArea = 0x20000,
    kPieceFlagSupportPlank = 0x40000,        // the support plank of a reinforcement
    kPieceFlagObserverChanged = 0x100000,    // the observer script changed the piece
    kPieceFlagUpkeepRunning = 0x200000,      // guards against running it again from inside
    kPieceFlagSkipSaveCheck = 0x8000000,     // run it even when a save would write nothing
};

// Everything the renumbering can number.
class IWoxRenumElem {
public:
    virtual ~IWoxRenumElem() = default;
    // <0, 0 (both get the same number), >0.
    virtual int32_t CompareForRenum(IWoxRenumElem& other) = 0;
    virtual void GetRenumInfo(WoxRenumInfo& info) = 0;
    // Gives the element the ID text; true when some element's ID changed. This default reads
    // the element of the head's GUID from the host and writes the ID there when it differs;
    // an element that cannot be read keeps its ID (false). A refused write raises
    // vx::CAcadException with the host's error and the GUID.
    virtual bool SetElemId(const CWoxRenumInfo& info, const char* text);
};

class IWoxPlankHandler : public IWoxRenumElem, public CWoxElemBase {
public:
    IWoxPlankHandler();
    // For a constructor that opens the piece with a record at once.
    explicit IWoxPlankHandler(WoxOpensAtOnce opens);
    ~IWoxPlankHandler() override;

    // --- renumbering, shared by every piece
    // ComparePiece with the other piece (std::bad_cast for another kind of element).
    int32_t CompareForRenum(IWoxRenumElem& other) override;
    void GetRenumInfo(WoxRenumInfo& info) override;
    // A library-part object takes the ID, and so do its copies and projections (1000, 1002)
    // unless the info keeps the change to it (noPropagate); any other element goes to the
    // default.
    bool SetElemId(const CWoxRenumInfo& info, const char* text) override;
    using CWoxElemBase::SetElemId;

    // --- what a piece answers, in slot order
    virtual void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) = 0;
    // The outline face a board's large sides are clipped to; none for other pieces.
    virtual const PlanePolygon* BoardFace() const { return nullptr; }
    // Property kinds: 0 priority, 1 projection type, 2 force projection update, 3 delete
    // related pieces with the projection, 4 goes to CNC output, 5 begin extension, 6 shows a
    // display material id. True with the value for a kind the piece knows.
    virtual bool GetNumProp(int32_t kind, double& value) = 0;
    virtual bool SetNumProp(int32_t kind, double value);
    // Kinds: 0 quality, 1 material, 2 size text, 3 usage.
    virtual bool GetTextProp(int32_t kind, char* buffer, int32_t size) = 0;
    virtual double GetExtraOffset(int32_t kind, vx::CParamHandler* params);
    // The length tolerance within which two pieces count as equal.
    virtual double GetTolerance(int32_t kind) = 0;
    virtual bool Reverse();
    // Fills the list from the piece's stored machinings, and writes it back.
    virtual void GetMcTbl(CWoxMcList& list) = 0;
    virtual void PutMcTbl(CWoxMcList& list) = 0;
    // Lengthens or shortens the piece at its ends. This answer refuses: vx::CAcadException
    // 0x8106038a naming the operation.
    virtual void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta);
    virtual void ResetEndShape(bool atBegin);
    virtual void Reserved16() {}
    // 0 when the two are the same piece for listings and renumbering.
    virtual int32_t ComparePiece(IWoxPlankHandler& other, bool mode) = 0;
    // -1, 0 or 1: the piece's identity for listings, drawings and renumbering.
    virtual int32_t ComparePieceData(IWoxPlankHandler& other);

    // --- what every piece shares as a wrapped element
    // The wrapped element's dependents update is the piece's clean-up.
    int32_t UpdateDependents() override { return PostClean(); }
    void GetBox(API_Box3D& box, int32_t options) override;
    // The begin point of the bottom line as the piece's body holds it.
    bool GetRefPoint(Vector3D& point) override;
    void GetSides(const PlanePolygon& planeA, const PlanePolygon& planeB, API_Box& boxA, API_Box& boxB) override;

    // --- shared operations
    // The clean-up after a piece was edited by hand or by a script: its machinings fitted to
    // both ends, the observer script of the settings run (once; a second pass when the
    // script changed the piece). A new piece without references (a copy, a support plank)
    // holds its source's references to the owning element during the script. 0 for a
    // projection piece, while it is running, or after a failure (logged); 3 when the piece
    // is to be deleted; else 1.
    int32_t PostClean();
    // The piece's element ID text becomes empty (a piece split or joined is no longer the
    // piece the ID named). std::runtime_error "CWoxElemBase::GetParams()" without parameters.
    void ClearElemId();
    // By class name first (so a log before a plank whatever their pieces), then ComparePiece.
    int32_t CompareTyped(IWoxPlankHandler& other, bool mode);
    // 0 same size, 1 this one larger, -1 smaller: by length, width, height, each difference
    // counting from tol on.
    int CompareSize(IWoxPlankHandler& other, double tol);
    // Takes the other piece's record and parameters, keeping this element's head, and marks
    // the story, the layer and the object's placement and size in the mask.
    API_Element* AssignFrom(IWoxPlankHandler& other);

    // The machining list, read on first use. Every call marks it changed, so a list taken is
    // written back at the next save.
    CWoxMcList& GetMcList();
    // Writes a changed list back; the mark is cleared. A write that left the list as it went
    // in is not done again while the list's rows and all the write reads are as they were
    // then: the parameters (unwritten since), the bottom line, a board's outline, the
    // geometry tolerance, the nail clearances and the piece's nail-line flag.
    void FlushMcList();
    // Drops the list without writing it.
    void DiscardMcList();
    // FlushMcList, then drops the list.
    void ReleaseMcList();
    bool McListChanged() const { return mcListChanged_ != 0; }

    // The plain body (no offsets) last built from a bottom line: a save asks for the body
    // many times over. It is handed out only for the same bottom line and the same geometry
    // tolerance, which are all its faces are made of; null otherwise.
    const CWoxPlankBody* KeptPlainBody(const CWoxBottomLine3D& line) const;
    void KeepPlainBody(const CWoxBottomLine3D& line, const CWoxPlankBody& body);
    // The kept plain body of the piece as it now stands, built in its place when the bottom
    // line or the tolerance changed: what SetPlank gives, without a copy. Null when the
    // section is too thin for faces. The next plain body built of a changed piece overwrites
    // it in place, so a caller holding it asks again after changing the piece.
    const CWoxPlankBody* PlainBody();
    // PlainBody, or where the piece keeps none, the body SetPlank builds into own.
    const CWoxPlankBody& PlainBodyOr(CWoxPlankBody& own);

private:
    // What the last write of the machining list was made of and onto.
    struct McWritten;
    bool McListWrittenAsIs();
    void KeepMcWritten(std::unique_ptr<McWritten> written);

    std::unique_ptr<CWoxMcList> mcList_;
    uint8_t mcListChanged_ = 0;
    std::unique_ptr<McWritten> mcWritten_;
    std::unique_ptr<CWoxPlankBody> plainBody_;
    CWoxBottomLine3D plainBodyLine_;
    double plainBodyEps_ = 0.0;
};
