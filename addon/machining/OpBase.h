#pragma once
// Joint operations: the stored recipe of a joint or cut the add-on made between pieces. One
// joint is a main operation holding the data record on one piece, and a linked operation on
// each partner piece; they name each other by targets {element GUID, operation id}. The
// machinings an operation makes carry its id in par15.
//
// The records are stored byte for byte in the pieces' "WXOD" blocks (little-endian, as the
// structs below lay them out); users keep them in their project files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "machining/JointSettings.h"
#include "machining/SideCut.h"

class CMemReader;
class CMemWriter;
class CWoxElemBase;
class CWoxMcBase;
class CWoxMcList;
class CWoxPlankBody;
class IWoxPlankHandler;
class CWoxCopiedElemMap;

// The edit record an operation dialog fills: a full copy of the class's settings with a
// change mark per field. Each operation class has its own (its nested CEditData); applying an
// operation with the edit record of another class fails with std::bad_cast.
class CWoxOpEditBase {
public:
    virtual ~CWoxOpEditBase() = default;
};

// What one run of re-applying operations shares between its pieces.
struct CWoxOpApplyContext {
    // (element GUID, operation id) of the main operations made in this run: a main operation
    // that several linked ones lead to is made once.
    std::set<std::pair<API_Guid, int32_t>> done;
    const CWoxOpEditBase* edit = nullptr;
    IWoxPlankHandler* owner = nullptr;  // the piece whose operation is being applied
    CWoxCopiedElemMap* copies = nullptr;

    // True when the pair was not in the done set yet (it is now).
    bool EnterDone(const API_Guid& guid, int32_t id) { return done.insert({guid, id}).second; }
    bool IsDone(const API_Guid& guid, int32_t id) const { return done.count({guid, id}) != 0; }
};

// A field of a settings record that an edit record can mark: its place and size, and whether
// it holds reals (a real field is marked by a non-zero value; any other field by any non-zero
// byte). A field of several values is marked and copied as a whole.
struct WoxOpEditField {
    size_t offset;
    size_t size;
    bool real;
};

// Copies every field that marks (a record of the same type) marks from values into into.
void CopyMarkedFields(const void* values, const void* marks, void* into, const WoxOpEditField* fields,
                      size_t count);

// An edit record over the settings record R: the dialog's values and their marks.
template <class R> class CWoxOpEditOf : public CWoxOpEditBase {
public:
    R values;
    R marks;

    CWoxOpEditOf() { Clear(); }
    void Clear()
    {
        std::memset(static_cast<void*>(&values), 0, sizeof values);
        std::memset(static_cast<void*>(&marks), 0, sizeof marks);
    }
};

// The other end of a joint: the other piece's element and the id of the operation there.
struct CWoxOpTarget {
    API_Guid guid;
    int32_t partnerId;
    int32_t relinked;  // 1 when re-pointed while re-mapping copies; always stored as 0
};
static_assert(sizeof(CWoxOpTarget) == 24, "a target is stored as 24 bytes");

// The settings of the cut-and-join tool pages (80 bytes).
struct WoxCutJoinSettings {
    int32_t kind;      // 1 perpendicular cut, 2 perpendicular to the drawing plane, 3 simple scarf, 100 by a script's plane
    int32_t cutType;   // 1 click, 2 draw line
    double gap;
    uint8_t follow;    // "Maintain machinings in related planks"
    uint8_t zero17[7];
    double a;          // the joint's length
    double b;
    double drillDia;
    int32_t drillCount;
    int32_t side;      // face 1..4 of the joint on the owning piece
    double midDrillDist;
    uint8_t kept[16];
};
static_assert(sizeof(WoxCutJoinSettings) == 80, "the cut-and-join settings are stored as 80 bytes");

// Side: 1 the joint lies at the begin of the piece, 0 at its end.
struct WoxOpCutRecord {
    uint8_t side;
    uint8_t zero1[7];
    WoxCutJoinSettings settings;
    double normal[3];  // the cutting plane's normal along the piece's length, width and height
};
static_assert(sizeof(WoxOpCutRecord) == 112 && offsetof(WoxOpCutRecord, normal) == 88, "the cut record's layout");

struct WoxOpCutLinkRecord {
    uint8_t side;
    uint8_t zero1[7];
};
static_assert(sizeof(WoxOpCutLinkRecord) == 8, "the linked cut record's layout");

struct WoxOpTenonRecord {
    uint8_t side;
    uint8_t layout;         // 1 in every record written; 0 in older ones
    uint8_t zero2[2];
    int32_t settingsSize;   // 264 in every record written
    CWoxJointSettings settings;
};
static_assert(sizeof(WoxOpTenonRecord) == 272 && offsetof(WoxOpTenonRecord, settings) == 8, "the tenon record");

// The settings of a lap joint (56 bytes); cutside 2 and 4 are the mirror images of one turn,
// D and E of one margin.
struct WoxLapSettings {
    int32_t cutside;
    uint8_t follow;
    int8_t adjust;     // 0 no fitting, 1 the male fitted to the female and then the female to the male, 2 the male only
    uint8_t zero6[2];
    double a, b, c, d, e;
    uint8_t carried[8];
};
static_assert(sizeof(WoxLapSettings) == 56, "the lap settings are stored as 56 bytes");

struct WoxOpLapRecord {
    uint8_t zero0;
    int8_t direction;      // -1 begin, 1 end, 0 neither
    uint8_t zero2[2];
    int32_t settingsSize;  // 56 in every record written
    double listPos;        // used when the direction is 0
    WoxLapSettings lap;
};
static_assert(sizeof(WoxOpLapRecord) == 72 && offsetof(WoxOpLapRecord, lap) == 16, "the lap record's layout");

struct WoxOpLapLinkRecord {
    int8_t direction;
    uint8_t zero1[7];
    double listPos;
};
static_assert(sizeof(WoxOpLapLinkRecord) == 16, "the linked lap record's layout");

// An operation's entry in the machining palette's list.
struct WoxOpListInfo {
    char name[64];
    double pos;
    int32_t side;       // the side of the operation's machining (side cuts and grooves)
    int32_t partnerId;
    API_Guid partnerGuid;
    uint8_t filled;     // always 1
    uint8_t tenon;      // 1 for tenons
};

class CWoxOpBase {
public:
    enum : int32_t { kTypeCut = 1, kTypeTenon = 4, kTypeLap = 5, kTypeSideCut = 6, kTypeGro = 7 };

    std::vector<CWoxOpTarget> targets;
    int32_t type = 0;
    int32_t id = 0;           // unique in the owning container; 0 not yet numbered
    int32_t targetCount = 0;  // as last written or read
    int32_t dataSize = 0;     // as last written or read; chooses the record layout on reading
    int32_t reserved1 = 0;    // carried unchanged
    int32_t reserved2 = 0;
    int32_t applyDepth = 0;   // not stored; raised while the operation applies itself

    // A new empty operation of the class of the type code; std::runtime_error
    // "CWoxOpBase::CreateInstance - bad type" for any other code.
    static CWoxOpBase* CreateInstance(int32_t type);

    virtual ~CWoxOpBase() = default;
    CWoxOpBase(const CWoxOpBase&) = delete;
    CWoxOpBase& operator=(const CWoxOpBase&) = delete;

    // --- the operations, in slot order
    // -1 the joint lies at the piece's begin, 1 at its end, 0 neither.
    virtual int32_t Direction(CWoxElemBase* piece) const = 0;
    virtual void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const = 0;
    virtual bool IsSame(const CWoxOpBase& other) const { return other.type == type; }
    // The type code and copies of the records; nothing else.
    virtual CWoxOpBase* Clone() const = 0;
    virtual void WriteData(CMemWriter& writer) = 0;
    // Reads the record the reader holds (dataSize chooses the layout); std::runtime_error
    // "<class>::LoadOpData" for a size the class does not take. Both records are freed first.
    virtual void LoadOpData(CMemReader& reader) = 0;
    // The piece turned end for end, or mirrored across: 0 keep the operation, 1 remove it
    // keeping its machinings, 2 remove it with them.
    virtual int32_t Mirror(CWoxElemBase* piece) = 0;
    virtual int32_t Unmirror(CWoxElemBase* piece) = 0;
    // Removes the operation's machinings from the piece's list; flags as RemoveOp has them.
    virtual void RemoveMachinings(CWoxElemBase* piece, CWoxMcList& list, int32_t flags);
    // Makes the joint again from the pieces as they stand (owner: the piece holding this
    // operation): 0 keep, 1 remove keeping the machinings, 2 remove with them. ApplyEdit
    // first takes the marked fields of the context's edit record (of this class, else
    // std::bad_cast).
    virtual int32_t Apply(CWoxOpApplyContext& context);
    virtual int32_t ApplyEdit(CWoxOpApplyContext& context);
    // Whether removing the first machining leaves the second one to this operation alone.
    virtual bool OwnsMcPair(const CWoxMcBase& removed, const CWoxMcBase& other) const;
    virtual void ClearFollow() = 0;
    // The follow flag of the main record, own or the main operation's; false without one.
    virtual bool TestFollow() const;
    // This operation, cloned for a copy of its piece, re-pointed to the partners the copy
    // belongs with: bit 1 keep its machinings on the copy, bit 2 keep it.
    virtual int32_t Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context) = 0;

    // --- shared
    virtual bool HasMainRecord() const = 0;
    // The follow flag of this operation's own main record (false without one).
    virtual bool OwnFollow() const = 0;

    // Appends {guid, partnerId, 0} unless that GUID and id are listed; the new target or null.
    CWoxOpTarget* AddTarget(const API_Guid& guid, int32_t partnerId);
    // Frees the main record and appends the target (no duplicate test).
    void MakeLinked(const API_Guid& guid, int32_t partnerId);
    // The operation that holds the main record: this one, or the one its first target names
    // when that has the same type code and a main record; null otherwise. With a piece, the
    // piece holding it (null for this one).
    const CWoxOpBase* FindMainOp(IWoxPlankHandler** holder = nullptr) const;
    // Clone with the head fields and the targets.
    CWoxOpBase* CloneWhole() const;

    // The head, the record and the targets in the stored form; targetCount and dataSize are
    // set from what is written.
    void Write(CMemWriter& writer);
    // The head fields, then the record of dataSize bytes and targetCount targets from the
    // reader (which must hold them).
    void Read(CMemReader& reader, const int32_t head[6]);

protected:
    explicit CWoxOpBase(int32_t typeCode) : type(typeCode) {}
    virtual void FreeMainRecord() = 0;
    // The class's apply, with the edit record or none.
    virtual int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) = 0;
};

class CWoxOpCut : public CWoxOpBase {
public:
    WoxOpCutRecord* data = nullptr;
    WoxOpCutLinkRecord* linkData = nullptr;

    // Marks: kind, gap, follow, a, b, drillDia, drillCount, side, midDrillDist.
    class CEditData : public CWoxOpEditOf<WoxCutJoinSettings> {
    public:
        void CopyMarked(WoxCutJoinSettings& into) const;
    };

    CWoxOpCut() : CWoxOpBase(kTypeCut) {}
    ~CWoxOpCut() override;

    int32_t Direction(CWoxElemBase* piece) const override;
    void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const override;
    CWoxOpBase* Clone() const override;
    void WriteData(CMemWriter& writer) override;
    void LoadOpData(CMemReader& reader) override;
    int32_t Mirror(CWoxElemBase* piece) override;
    int32_t Unmirror(CWoxElemBase* piece) override;
    void ClearFollow() override;
    bool HasMainRecord() const override { return data != nullptr; }
    bool OwnFollow() const override { return data != nullptr && data->settings.follow != 0; }

    // The main record: the side, the settings and the plane's normal in the axes of the
    // body's bottom line; then the target.
    void SetData(const CWoxPlankBody& body, uint8_t side, const WoxCutJoinSettings& settings, const PlaneEq& plane,
                 const API_Guid& partnerGuid, int32_t partnerId);
    void SetLinked(uint8_t side, const API_Guid& partnerGuid, int32_t partnerId);
    const CWoxOpCut* GetData(WoxOpCutRecord& out) const;

    int32_t Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context) override;
    // Cuts the two halves again at the joint: the plane is rebuilt in the main piece's axes
    // through the end of the reference half (the main one, or the linked one). 1 when the
    // halves no longer run along one line.
    static int32_t Reapply(CWoxOpCut& main, IWoxPlankHandler* mainPiece, IWoxPlankHandler* linkedPiece,
                           CWoxOpCut& linked, bool referenceIsMain, const CEditData* edit);

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) override;

private:
    void FreeMainRecord() override;
    void FreeRecords();
};

// Removes the machinings the operation made (none for an id of 0 or less: par15 0 marks a
// machining made by hand).
void RemoveOpMachinings(CWoxMcList& list, int32_t opId);

class CWoxOpTenon : public CWoxOpBase {
public:
    WoxOpTenonRecord* data = nullptr;

    // Marks: every field of the joint settings.
    class CEditData : public CWoxOpEditOf<CWoxJointSettings> {
    public:
        void CopyMarked(CWoxJointSettings& into) const;
    };

    CWoxOpTenon() : CWoxOpBase(kTypeTenon) {}
    ~CWoxOpTenon() override;

    int32_t Direction(CWoxElemBase* piece) const override;
    void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const override;
    bool IsSame(const CWoxOpBase& other) const override;
    CWoxOpBase* Clone() const override;
    void WriteData(CMemWriter& writer) override;
    void LoadOpData(CMemReader& reader) override;
    int32_t Mirror(CWoxElemBase* piece) override;
    int32_t Unmirror(CWoxElemBase* piece) override;
    void RemoveMachinings(CWoxElemBase* piece, CWoxMcList& list, int32_t flags) override;
    bool OwnsMcPair(const CWoxMcBase&, const CWoxMcBase&) const override { return false; }
    void ClearFollow() override;
    bool HasMainRecord() const override { return data != nullptr; }
    bool OwnFollow() const override { return data != nullptr && data->settings.follow != 0; }

    void SetData(uint8_t side, const CWoxJointSettings& settings);
    const CWoxOpTenon* GetData(WoxOpTenonRecord& out) const;

    int32_t Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context) override;

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) override;

private:
    void FreeMainRecord() override;
};

class CWoxOpLap : public CWoxOpBase {
public:
    WoxOpLapRecord* data = nullptr;
    WoxOpLapLinkRecord* linkData = nullptr;

    // Marks: cutside, follow, adjust, a, b, c, d, e.
    class CEditData : public CWoxOpEditOf<WoxLapSettings> {
    public:
        void CopyMarked(WoxLapSettings& into) const;
    };

    CWoxOpLap() : CWoxOpBase(kTypeLap) {}
    ~CWoxOpLap() override;

    int32_t Direction(CWoxElemBase* piece) const override;
    void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const override;
    CWoxOpBase* Clone() const override;
    void WriteData(CMemWriter& writer) override;
    void LoadOpData(CMemReader& reader) override;
    int32_t Mirror(CWoxElemBase* piece) override;
    int32_t Unmirror(CWoxElemBase* piece) override;
    void RemoveMachinings(CWoxElemBase* piece, CWoxMcList& list, int32_t flags) override;
    bool OwnsMcPair(const CWoxMcBase&, const CWoxMcBase&) const override { return false; }
    void ClearFollow() override;
    bool HasMainRecord() const override { return data != nullptr; }
    bool OwnFollow() const override { return data != nullptr && data->lap.follow != 0; }

    void SetData(int8_t direction, const WoxLapSettings& lap);
    void SetLinked(int8_t direction, const API_Guid& partnerGuid, int32_t partnerId);
    const CWoxOpLap* GetData(WoxOpLapRecord& out) const;

    int32_t Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context) override;
    // Makes the lap again with the piece as its male: 0 when a machining of the pair remains.
    static int32_t Reapply(CWoxOpLap& op, IWoxPlankHandler* piece, const CEditData* edit);

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) override;

private:
    void FreeMainRecord() override;
    void FreeRecords();
};

class CWoxOpSideCut : public CWoxOpBase {
public:
    WoxSideCutRecord* data = nullptr;

    // Marks: follow, plane1 and plane2 (each as a whole), gap, the four oversizes each,
    // oversizeEnds, targetSurface, sides.
    class CEditData : public CWoxOpEditOf<WoxSideCutRecord> {
    public:
        void CopyMarked(WoxSideCutRecord& into) const;
    };

    CWoxOpSideCut() : CWoxOpBase(kTypeSideCut) {}
    ~CWoxOpSideCut() override;

    int32_t Direction(CWoxElemBase*) const override { return 0; }
    void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const override;
    CWoxOpBase* Clone() const override;
    void WriteData(CMemWriter& writer) override;
    void LoadOpData(CMemReader& reader) override;
    int32_t Mirror(CWoxElemBase*) override { return 0; }
    int32_t Unmirror(CWoxElemBase*) override { return 0; }
    void ClearFollow() override;
    // A side cut has nothing to re-point: it is kept as it is.
    int32_t Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext&) override { return 1; }
    bool HasMainRecord() const override { return data != nullptr; }
    bool OwnFollow() const override { return data != nullptr && data->follow != 0; }

    // The target only with a GUID.
    void SetData(const WoxSideCutRecord& record, const API_Guid* partnerGuid, int32_t partnerId);
    const CWoxOpSideCut* GetData(WoxSideCutRecord& out, IWoxPlankHandler** holder) const;

    // Saws the piece again: 1 when a cut by an operator has no single operator to cut by.
    static int32_t Reapply(CWoxOpSideCut& op, IWoxPlankHandler* piece, const CEditData* edit);

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) override;

private:
    void FreeMainRecord() override;
};

class CWoxOpGro : public CWoxOpBase {
public:
    WoxGroToolValues* data = nullptr;

    // Marks: every switch and value of the groove tool but the carried bytes.
    class CEditData : public CWoxOpEditOf<WoxGroToolValues> {
    public:
        void CopyMarked(WoxGroToolValues& into) const;
    };

    CWoxOpGro() : CWoxOpBase(kTypeGro) {}
    ~CWoxOpGro() override;

    int32_t Direction(CWoxElemBase* piece) const override;
    void GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const override;
    CWoxOpBase* Clone() const override;
    void WriteData(CMemWriter& writer) override;
    void LoadOpData(CMemReader& reader) override;
    int32_t Mirror(CWoxElemBase*) override { return 0; }
    int32_t Unmirror(CWoxElemBase*) override { return 0; }
    void ClearFollow() override;
    bool HasMainRecord() const override { return data != nullptr; }
    bool OwnFollow() const override { return data != nullptr && data->follow != 0; }

    void SetData(const WoxGroToolValues& record);
    // Appends a target without the duplicate test.
    void AddLink(const API_Guid& guid, int32_t partnerId);
    const CWoxOpGro* GetData(WoxGroToolValues& out, IWoxPlankHandler** holder) const;

    int32_t Relink(IWoxPlankHandler* newOwner, IWoxPlankHandler* sourceOwner, CWoxOpApplyContext& context) override;

protected:
    int32_t ApplyPair(CWoxOpApplyContext& context, const CWoxOpEditBase* edit) override;

private:
    void FreeMainRecord() override;
};
