#pragma once
// The handler of one plank piece: a library-part object whose part derives from the plank
// subtype. The plank's whole state lives in the object's parameters and its host record;
// the handler reads its bottom line from them and keeps them in one stored form when it
// changes the plank.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ApiNotify.h"
#include "ApiStories.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "shell/host/ParamHandler.h"

class CWoxMaterial;
class CWoxPlankBody;
class PolyShape;

class CWoxPlankHandlerPlank : public IWoxPlankHandler {
public:
    // The reinforced piece a support plank belongs to (kPieceFlagSupportPlank): its GUID
    // and, while both are cached, the piece itself (borrowed).
    API_Guid supportOwner = APINULLGuid;
    IWoxPlankHandler* supportOwnerLink = nullptr;

    // Bound to nothing: an empty record and no parameters. New and temporary planks start here.
    CWoxPlankHandlerPlank();
    // Bound to the element (with the memo, which stays the caller's, or the element's own
    // parameters); snapshot marks a handler made from a tracked snapshot of the element.
    CWoxPlankHandlerPlank(const API_Element& elem, API_ElementMemo* memo, bool snapshot);

    // --- what a piece answers
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    // Always true. 0 priority, 1 projection-only, 2 force projection update, 3 delete related
    // pieces with the projection, 4 goes to CNC (1 when the part lacks it), 6 shows a display
    // material id; every other kind 0.
    bool GetNumProp(int32_t kind, double& value) override;
    bool SetNumProp(int32_t kind, double value) override;
    bool GetTextProp(int32_t kind, char* buffer, int32_t size) override;
    double GetTolerance(int32_t) override { return 0.001; }
    void GetMcTbl(CWoxMcList& list) override;
    void PutMcTbl(CWoxMcList& list) override;
    void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta) override;
    void ResetEndShape(bool) override {}
    // End for end, keeping the body in place; the machinings follow.
    bool Reverse() override;
    // 0 the same piece. Mode 1 also takes a piece turned over or end for end as the same,
    // when both are of one material without a profile and the other's machinings can turn.
    int32_t ComparePiece(IWoxPlankHandler& other, bool mode) override;
    int32_t ComparePieceData(IWoxPlankHandler& other) override;

    // --- what a wrapped element answers
    void PostOpen() override;
    bool BeforeSave(bool write, bool checkDependents) override;
    void AfterSave(int32_t) override {}
    CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) override;
    bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) override;
    void AlignLevelToMaster(CWoxElemBase* master) override;
    int32_t GetProjInfo(WoxProjInfo* info) override;
    const char* const* GetIgnoredParams() override;

    // --- the plank's section and length
    // iWidth / iHeight when present and not 0, else the object's A / B (its parameters).
    double GetWidth();
    double GetHeight();
    // At least the minimum (then false); into iWidth / iHeight, or A / B without them.
    bool SetWidth(double value, double minimum = 1e-4);
    bool SetHeight(double value, double minimum = 1e-4);
    double GetLength();
    // The material's fixed length (iMatFixLen, 0 for none); the end follows a non-zero one.
    void SetMatFixLen(double length);

    // Lengthen (positive) or shorten the plank at one end. With machinings, they move along
    // so that they keep their place on the material.
    void MoveBegin(CWoxPlankBody& body, double delta, bool withMachinings);
    void MoveEnd(CWoxPlankBody& body, double delta);

    // Places the plank from begin to end with its height direction towards up (stories: the
    // story table the begin's level refers to). A plank pointing straight down is stored
    // upwards when swapping is allowed.
    void SetGeometry(const Vector3D& begin, const Vector3D& end, const Vector3D& up, API_StoryInfo& stories,
                     bool allowSwap);
    // Tilts the plank about its begin; within 0.9 degrees of vertical it stands straight.
    void SetTiltAngle(double angle);
    // Lengthens or shortens the plank at its end.
    void SetLength(double length);
    // Turns the section a quarter about the plank's centre line.
    void RotateSection90();
    // Mirrors the plank by the plane, with its machinings.
    void MirrorByPlane(CWoxPlankBody& body, const PlaneEq& plane);
    // Moves every machining along the plank and across it.
    void MoveMachinings(double along, double across);

    // --- material, listing and display
    // Whether the plank is drawn on the floor plan of the story.
    bool IsShownOnStory(int16_t story);
    // True with iMatIdBase when it is set, else false with iMatId.
    bool GetMatIdBase(char* buffer, int32_t size);
    void GetMatId(char* buffer, int32_t size);
    void SetMatIds(const char* base, const char* id);
    // The material's density, 0.46 when the settings give none.
    double GetDensity();
    void SetProfBlock(double block, double y1, double y2);
    // The section profile in iMatProfileTbl: one column of x, y, status triples, status 15
    // a vertex and -1 the row closing the contour with its first vertex again. Only the
    // first contour is written (y moved by the offset); an empty polygon writes one row.
    // False when the part has no such table.
    bool SetProfilePoly(const PolyShape& polygon, double yOffset);
    // Needs a vertex at least; the polygon is finished, and that answers.
    bool GetProfilePoly(PolyShape& polygon);
    // Copies the display parameters, then the story, the layer and the group of the other.
    void CopyDisplayFrom(CWoxPlankHandlerPlank& other);
    // Sets up a new plank of the plank part on the story and layer, with the material when
    // given, then the plank defaults of the settings and of the material.
    void InitNewElem(int16_t story, int16_t layer, const CWoxMaterial* material);
    // As InitNewElem with the story, layer and material the prepared plank was set up with:
    // prepared is a plank that went through InitNewElem and nothing else since. Takes its
    // record and a copy of its parameters; the host is not asked again.
    void InitNewElemLike(CWoxPlankHandlerPlank& prepared);

    // As InitNewElemLike, on a plank that took the prepared plank's list before and kept it
    // open since: only the records written since are copied back (written: every record the
    // list told the keeper of), each found by its name, so that no two records of the list
    // may share one; the record is taken whole. The keeper stays the caller's.
    void RenewLike(CWoxPlankHandlerPlank& prepared, const std::vector<int32_t>& written);

    // Gives the plank another material: only what the two materials' new planks differ in
    // changes, so the user's own settings stay. shownId, when given, is shown instead.
    void ChangeMaterial(const char* id, const char* shownId);

    // Brings the parameters into the one stored form written at every save.
    void NormalizeParams();
    // Folds the host's mirror into the parameters, keeping the plank in place.
    void MirrorAcross(bool fromOpen);

    // --- projection pieces and the edits of the host
    // The view axes of this projection piece (for a fixed view the master body's length and
    // height directions); 10 for a free view, else 0. Nothing is filled for a real plank.
    int32_t GetProjAxes(const CWoxPlankBody& masterBody, Vector3D& x, Vector3D& y, Vector3D& normal);
    // Rebuilds the projection from its master; with the master's previous state a free view
    // follows the master's begin in the drawing.
    static void MasterToProj(int32_t type, CWoxPlankHandlerPlank& projection, CWoxPlankHandlerPlank& master,
                             CWoxPlankHandlerPlank* previousMaster, CWoxPlankHandlerPlank* previousProjection);
    // Carries the user's edit of a free-view projection (its move, level and end offsets) to
    // the master; false for a projection of another view.
    static bool ProjToMaster10(CWoxPlankHandlerPlank& master, CWoxPlankHandlerPlank& projection,
                               CWoxPlankHandlerPlank& previous, CWoxPlankHandlerPlank* previousObject);
    // Passes a change of `changed` over the link of the kind to `related`.
    static void ApplyToRelated(CWoxPlankHandlerPlank& related, int32_t kind, CWoxPlankHandlerPlank& changed,
                               CWoxPlankHandlerPlank* previous, CWoxPlankHandlerPlank* previousRelated);
    // Carries a host mirror edit of a free-view projection to the master; the projection's
    // state before the edit places the mirror line.
    static bool MirrorMasterFromProj(CWoxPlankHandlerPlank& master, CWoxPlankHandlerPlank& projection,
                                     const API_ActTranPars& tran, CWoxPlankHandlerPlank* previousProjection);
    // The user changed the plank in the host: it keeps its machinings in place and, with a
    // sloped drawing plane, stays in the plane.
    static void FollowHostEdit(CWoxPlankHandlerPlank& plank, CWoxPlankHandlerPlank& previous);

private:
    // The projection type of a projection-only plank (iProjTbl row 1, column 1), else 0.
    int32_t ProjType();
    bool IsProjOnly();
    double StoryLevel(int16_t story);
    Vector3D LocalLengthDir(const CWoxPlankBody& body);
    void UpdateZzyzx();
    double GetSizeA();
    double GetSizeB();
    // The part's default size along A or B, of which the record keeps the size as a ratio.
    double RecordSizeUnit(bool alongA);
    void SetRecordSize(bool alongA, double size);
    void NormalizeParamsNow();
    void BuildBottomLine(double storyLevel, CWoxBottomLine3D& line);

    // Set by ComparePieceData when the two differ only in their machinings.
    bool mirrorTest_ = false;
    // The part's default sizes along A and B as last read, and the part they were read of
    // (0: not read).
    int32_t sizeUnitPart_ = 0;
    double sizeUnit_[2] = {1.0, 1.0};
    // What a result kept by the handler was worked out of: the parameters (their handler and
    // change stamp), the story's level and the record. The result holds while they are the
    // same; params null: nothing is kept.
    struct PlankInputs {
        const vx::CParamHandler* params = nullptr;
        uint64_t stamp = 0;
        double storyLevel = 0.0;
        API_Element elem;  // its first elemBytes bytes
        size_t elemBytes = 0;
        static size_t RecordBytes(const API_Element& record);
        bool SameRecord(const API_Element& record) const;
        // Asks the stamp only of the same handler (a handed-out record makes each asking a
        // new one).
        bool Same(vx::CParamHandler& now, double level, const API_Element& record) const;
        void Take(const vx::CParamHandler& now, uint64_t nowStamp, double level, const API_Element& record);
    };
    // What NormalizeParams last read, when that run changed nothing; and the change mask as it
    // was, to see that the run marked nothing.
    struct NormalizedState : PlankInputs {
        API_Element mask;
    };
    std::unique_ptr<NormalizedState> normalized_;
    // The bottom line last built, with what it was built of and the error reading them
    // recorded.
    struct BottomLineState : PlankInputs {
        CWoxBottomLine3D line;
        bool recordsError = false;
        GSErrCode err = NoError;
        std::string errContext;
    };
    std::unique_ptr<BottomLineState> bottomLine_;
    // The machining list as last written into the parameters, when writing left it as it was,
    // with what it was written onto (the stamp the one after the write).
    struct McTblWritten : PlankInputs, CWoxMcRowsWritten {};
    std::unique_ptr<McTblWritten> mcTblWritten_;
    bool normalizedValid_ = false;
};

// One plank set up over and over like a prepared plank (CWoxPlankHandlerPlank::InitNewElemLike)
// for work that only reads what it is made into, such as a trial plank that is measured and
// let go. The prepared plank's list is copied once; each renewal copies back the records
// written since the one before, so that the plank is then what a new copy would be.
class CWoxRenewedPlank final : private vx::IParamOriginalKeeper {
public:
    // prepared must outlive this and stay as it is.
    explicit CWoxRenewedPlank(CWoxPlankHandlerPlank& prepared) : prepared_(prepared) {}
    ~CWoxRenewedPlank();
    CWoxRenewedPlank(const CWoxRenewedPlank&) = delete;
    CWoxRenewedPlank& operator=(const CWoxRenewedPlank&) = delete;

    // The plank as InitNewElemLike(prepared) leaves a new plank.
    CWoxPlankHandlerPlank& Renew();

private:
    void BeforeRecordChanges(const vx::CParamHandler& params, int32_t index) override;
    void BeforeValueChanges(const vx::CParamHandler& params, int32_t index) override;
    void BeforeListGoes(const vx::CParamHandler& params) override;
    void Note(int32_t index);

    CWoxPlankHandlerPlank& prepared_;
    std::unique_ptr<CWoxPlankHandlerPlank> plank_;
    // The records written since the last renewal, each once (noted_ marks them by index).
    std::vector<int32_t> written_;
    std::vector<uint8_t> noted_;
    // Whether the plank's list is watched: false before the first renewal and once the list
    // went (the next renewal copies it whole).
    bool watching_ = false;
    // Whether each record of the list is the one its name finds (else renewals copy whole),
    // once that was checked.
    bool byName_ = true;
    bool checked_ = false;
};
