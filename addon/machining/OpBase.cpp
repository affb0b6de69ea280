/*
 * Keeps a piece's joint operations as records that can be stored, read back, cloned, mirrored,
 * listed in the palette and removed together with their machinings. An operation either holds the
 * main record of its joint or points with its first target at the piece and id of the operation
 * that does. FindMainOp resolves that link, and the GetData methods, TestFollow and the groove's
 * ClearFollow build on it. Cut and lap keep a small link record of their own on the linked side.
 * Write puts out a head of six numbers, the class's record and then the targets. Read must set the
 * head's values before LoadOpData, which picks the record layout by dataSize.
 */
#include "machining/OpBase.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpContainer.h"
#include "machining/OpServices.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/MemBuffers.h"
#include "shell/TextUtils.h"

namespace {

// Entries of the main string list.
constexpr int32_t kTextJointKinds = 8;
constexpr int32_t kTextJoint = 100;
constexpr int32_t kTextLapJoint = 101;
constexpr int32_t kTextCutSide = 102;
constexpr int32_t kTextGroove = 103;

constexpr int32_t kWriteChunk = 4064;

// The copy belongs to the caller. Null gives null, so a clone lacks the same records as its
// source.
template <class R> R* CopyOf(const R* record) { return record != nullptr ? new R(*record) : nullptr; }

// Everything starts at zero, so members that a setter leaves out are stored as zero and not as
// leftover memory. R must be plain data, because memset would wreck a member that manages memory.
template <class R> R* ZeroRecord()
{
    R* r = new R;
    std::memset(static_cast<void*>(r), 0, sizeof(R));
    return r;
}

// On a short read the half-filled record is deleted before the exception goes on. The caller's
// pointer, already cleared by its Free call, then stays null.
template <class R> R* ReadRecord(CMemReader& reader)
{
    R* r = ZeroRecord<R>();
    try {
        reader.Read(r, int32_t(sizeof(R)));
    } catch (...) {
        delete r;
        throw;
    }
    return r;
}

// The stored form is the struct's memory layout. Changing a member's size, order or packing
// therefore changes the format, and LoadOpData recognises records by their sizeof.
template <class R> void WriteRecord(CMemWriter& writer, const R& record) { writer.Write(&record, int32_t(sizeof(R))); }

// Zeroing the entry first lets callers leave out position, side or partner when they have none to
// give.
void BeginEntry(WoxOpListInfo& entry, int32_t textIndex)
{
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    entry.filled = 1;
    GetOpText(entry.name, sizeof entry.name, textIndex);
}

// The partner of a linked operation: its first target.
void PartnerOf(const CWoxOpBase& op, WoxOpListInfo& entry)
{
    // A main operation may have several targets, so its partner fields stay at zero.
    if (op.HasMainRecord() || op.targets.empty())
        return;
    entry.partnerId = op.targets[0].partnerId;
    entry.partnerGuid = op.targets[0].guid;
}

// A machining carries the id of the operation that made it in par[15], stored as a parameter value
// and turned into an integer here.
int32_t OpBaseIdOf(const CWoxMcBase& mc) { return McValueToInt(mc.par[15]); }

// The first machining of the piece's list that the operation made with that code.
const CWoxMcBase* FindOpMc(CWoxElemBase* piece, int32_t opId, int32_t code)
{
    IWoxPlankHandler* plank = piece != nullptr ? piece->ToPlank() : nullptr;
    // Hand-made machinings carry id 0, so searching for an operation that has no number yet would
    // find one of those.
    if (plank == nullptr || opId <= 0)
        return nullptr;
    CWoxMcList& list = plank->GetMcList();
    // The result points into the piece's own list; the caller must not delete it.
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.At(i).GetCode() == code && OpBaseIdOf(list.At(i)) == opId)
            return &list.At(i);
    return nullptr;
}

// A tenon lies at one end or the other: its side byte picks the begin with 1.
int32_t DirectionOfSide(uint8_t side) { return side == 1 ? -1 : 1; }

// A cut's side byte names the begin with 1 and the end with 0; any other value (only a
// damaged or foreign block holds one) names neither end, so that no end's changes take the
// cut along as though it lay there.
int32_t CutDirectionOfSide(uint8_t side) { return side == 1 ? -1 : side == 0 ? 1 : 0; }

// The palette lists what lies at the begin first and what lies at the end last.
double EndPosition(int32_t direction) { return direction < 0 ? -1000.0 : 1000.0; }

// Used when dataSize fits no layout the class knows. The exception leaves Read before any target
// is taken.
[[noreturn]] void BadSize(const char* text) { throw std::runtime_error(text); }

}  // namespace

void RemoveOpMachinings(CWoxMcList& list, int32_t opId)
{
    // A machining with par15 0 was made by hand: no operation owns it. Ids are handed out
    // from 1 on, so an operation with an id of 0 (not yet numbered) or below (a damaged
    // block) made no machining, and removing "its" machinings would take the hand-made ones.
    if (opId > 0)
        list.RemoveByOp(opId);
}

// --- CWoxOpBase

CWoxOpBase* CWoxOpBase::CreateInstance(int32_t type)
{
    // The caller owns the new object. The type is the first number of the stored head, so an
    // unknown value must end in an exception: no class could interpret the record that follows.
    switch (type) {
    case kTypeCut:
        return new CWoxOpCut;
    case kTypeTenon:
        return new CWoxOpTenon;
    case kTypeLap:
        return new CWoxOpLap;
    case kTypeSideCut:
        return new CWoxOpSideCut;
    case kTypeGro:
        return new CWoxOpGro;
    default:
        throw std::runtime_error("CWoxOpBase::CreateInstance - bad type");
    }
}

// The base goes by the id alone. The piece and the flags are there for overrides such as the
// tenon's, which also moves the piece's end.
void CWoxOpBase::RemoveMachinings(CWoxElemBase*, CWoxMcList& list, int32_t) { RemoveOpMachinings(list, id); }

int32_t CWoxOpBase::Apply(CWoxOpApplyContext& context)
{
    if (context.owner == nullptr)
        throw std::invalid_argument("CWoxOpBase::Apply: no piece holds the operation");
    // Without an edit the stored settings are used as they are, and a joint whose main record has
    // follow 0 stays as it was made.
    return ApplyPair(context, nullptr);
}

int32_t CWoxOpBase::ApplyEdit(CWoxOpApplyContext& context)
{
    if (context.owner == nullptr)
        throw std::invalid_argument("CWoxOpBase::ApplyEdit: no piece holds the operation");
    // A null edit makes this the same as Apply. An edit record made for another class ends in
    // std::bad_cast, since each ApplyPair casts it first.
    return ApplyPair(context, context.edit);
}

bool CWoxOpBase::OwnsMcPair(const CWoxMcBase& removed, const CWoxMcBase& other) const
{
    // The drills of a joint end belong to the joint end.
    const int32_t code = removed.GetCode();
    // The order of the arguments matters: removing a 113 beside a 302 gives true, removing the 302
    // beside the 113 gives false. A removed drill thus lays no claim to its joint end.
    return (code == 113 || code == 213) && other.GetCode() == 302;
}

// The switch is read from the main operation, so both sides of a joint give the same answer. When
// no main operation can be reached the answer is false.
bool CWoxOpBase::TestFollow() const
{
    const CWoxOpBase* main = FindMainOp();
    return main != nullptr && main->OwnFollow();
}

// Returns null when the same guid and partner id are already listed; the same piece with another
// partner id is a new target. The returned pointer is into the vector, so use it before adding
// further targets.
CWoxOpTarget* CWoxOpBase::AddTarget(const API_Guid& guid, int32_t partnerId)
{
    for (const CWoxOpTarget& t : targets)
        if (t.guid == guid && t.partnerId == partnerId)
            return nullptr;
    targets.push_back({guid, partnerId, 0});
    return &targets.back();
}

void CWoxOpBase::MakeLinked(const API_Guid& guid, int32_t partnerId)
{
    // Dropping the main record is what makes this a linked operation. Existing targets are kept
    // and the new one goes to the back, while FindMainOp looks at the first, so call this on an
    // operation without targets.
    FreeMainRecord();
    targets.push_back({guid, partnerId, 0});
}

// Follows one link at most. When this operation holds the main record itself, holder stays null,
// because an operation does not know its own piece; callers then use the piece they already have.
const CWoxOpBase* CWoxOpBase::FindMainOp(IWoxPlankHandler** holder) const
{
    if (holder != nullptr)
        *holder = nullptr;
    if (HasMainRecord())
        return this;
    if (targets.empty())
        return nullptr;
    IWoxPlankHandler* piece = FindOpPiece(targets[0].guid);
    if (piece == nullptr)
        return nullptr;
    CWoxOpContainer& ops = piece->GetOpContainer();
    size_t index = 0;
    const CWoxOpBase* found = ops.FindById(targets[0].partnerId, &index);
    // The id alone is not enough: the type check is what allows the static_cast in each GetData,
    // and the main record check is what allows them to dereference data. A link to another linked
    // operation gives null.
    if (found == nullptr || found->type != type || !found->HasMainRecord())
        return nullptr;
    if (holder != nullptr)
        *holder = piece;
    return found;
}

// Clone copies just the class's records; the id, the head's values and the targets are added here.
// The unique_ptr frees the copy should copying the targets throw.
CWoxOpBase* CWoxOpBase::CloneWhole() const
{
    std::unique_ptr<CWoxOpBase> copy(Clone());
    copy->id = id;
    copy->targetCount = targetCount;
    copy->dataSize = dataSize;
    copy->reserved1 = reserved1;
    copy->reserved2 = reserved2;
    copy->targets = targets;
    return copy.release();
}

void CWoxOpBase::Write(CMemWriter& writer)
{
    // The record goes into a writer of its own first, because its size stands in the head, ahead
    // of its bytes.
    CMemWriter record(kWriteChunk);
    WriteData(record);
    targetCount = int32_t(targets.size());
    dataSize = record.Total();
    const int32_t head[6] = {type, id, targetCount, dataSize, reserved1, reserved2};
    writer.Write(head, int32_t(sizeof head));
    writer.AppendWriter(record);
    for (const CWoxOpTarget& t : targets) {
        // The relinked mark belongs to the copying run that set it, so it is stored as 0.
        const CWoxOpTarget stored{t.guid, t.partnerId, 0};
        writer.Write(&stored, int32_t(sizeof stored));
    }
}

void CWoxOpBase::Read(CMemReader& reader, const int32_t head[6])
{
    // The caller has already read the head. Targets are appended below, so the operation must be a
    // fresh one without any.
    type = head[0];
    id = head[1];
    targetCount = head[2];
    dataSize = head[3];
    reserved1 = head[4];
    reserved2 = head[5];
    // Negative values must be refused before they reach the size casts below, where they would
    // turn into huge counts.
    if (dataSize < 0 || targetCount < 0)
        throw std::runtime_error("CMemReader eof");
    // The record is read from its own bytes only, so that a record shorter than its class
    // expects cannot reach into what follows it.
    const int32_t available = dataSize < reader.Remaining() ? dataSize : reader.Remaining();
    CMemReader record(reader.Take(0), available);
    LoadOpData(record);
    // Moves past the record by its stated size, however much of it the class has read, so that the
    // targets start at the right byte.
    reader.Skip(dataSize);
    // The product is taken in 64 bits: 200,000,000 targets at 16 bytes for the guid alone make
    // 3,200,000,000, past the range of int32_t. Testing before reserve also keeps a wrong count
    // from asking for that memory.
    if (int64_t(targetCount) * int64_t(sizeof(CWoxOpTarget)) > reader.Remaining())
        throw std::runtime_error("CMemReader eof");
    targets.reserve(size_t(targetCount));
    for (int32_t i = 0; i < targetCount; ++i) {
        CWoxOpTarget t;
        reader.Read(&t, int32_t(sizeof t));
        targets.push_back(t);
    }
}

// --- CWoxOpCut

CWoxOpCut::~CWoxOpCut() { FreeRecords(); }

void CWoxOpCut::FreeMainRecord()
{
    delete data;
    data = nullptr;
}

// Called before either record is set or read, so that data and linkData do not stand side by side.
// The methods here that ask for one record test data first. The targets are left alone.
void CWoxOpCut::FreeRecords()
{
    FreeMainRecord();
    delete linkData;
    linkData = nullptr;
}

int32_t CWoxOpCut::Direction(CWoxElemBase*) const
{
    if (data != nullptr)
        return CutDirectionOfSide(data->side);
    if (linkData != nullptr)
        return CutDirectionOfSide(linkData->side);
    // Without any record the cut counts as lying at the begin.
    return -1;
}

void CWoxOpCut::GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const
{
    BeginEntry(entry, kTextJoint);
    // A cut at neither end (a side byte out of range) is listed between the two ends.
    const int32_t direction = Direction(piece);
    entry.pos = direction != 0 ? EndPosition(direction) : 0.0;
    PartnerOf(*this, entry);
}

CWoxOpBase* CWoxOpCut::Clone() const
{
    // Held by a unique_ptr so that the first record is freed if copying the second one throws.
    auto copy = std::make_unique<CWoxOpCut>();
    copy->data = CopyOf(data);
    copy->linkData = CopyOf(linkData);
    return copy.release();
}

void CWoxOpCut::WriteData(CMemWriter& writer)
{
    if (data != nullptr)
        WriteRecord(writer, *data);
    else if (linkData != nullptr)
        WriteRecord(writer, *linkData);
}

void CWoxOpCut::LoadOpData(CMemReader& reader)
{
    FreeRecords();
    // Only the size tells a main record from a link record, so the two structs must keep different
    // sizes. A cut has a record on both sides, and unlike the other classes it refuses size 0.
    if (dataSize == int32_t(sizeof(WoxOpCutRecord)))
        data = ReadRecord<WoxOpCutRecord>(reader);
    else if (dataSize == int32_t(sizeof(WoxOpCutLinkRecord)))
        linkData = ReadRecord<WoxOpCutLinkRecord>(reader);
    else
        BadSize("CWoxOpCut::LoadOpData");
}

namespace {

// Turning the piece end for end swaps begin and end; a side at neither end stays there.
uint8_t OtherEnd(uint8_t side) { return side == 1 ? 0 : side == 0 ? 1 : side; }

}  // namespace

int32_t CWoxOpCut::Mirror(CWoxElemBase*)
{
    if (data != nullptr)
        data->side = OtherEnd(data->side);
    if (linkData != nullptr)
        linkData->side = OtherEnd(linkData->side);
    return 0;
}

int32_t CWoxOpCut::Unmirror(CWoxElemBase* piece)
{
    // A cut's joint end has no mirror image across the piece that it could be made again as.
    LogOpMessage(piece, "CWoxOpCut: Unmirror not supported - operations removed");
    // An answer of 1 means that the operation cannot be kept, as it does in ApplyPair; the tenon's
    // and the lap's Unmirror answer 0.
    return 1;
}

void CWoxOpCut::ClearFollow()
{
    // Called on the linked half this changes nothing: the switch stays as it is in the main
    // operation's record.
    if (data != nullptr)
        data->settings.follow = 0;
}

void CWoxOpCut::SetData(const CWoxPlankBody& body, uint8_t side, const WoxCutJoinSettings& settings,
                        const PlaneEq& plane, const API_Guid& partnerGuid, int32_t partnerId)
{
    FreeRecords();
    data = ZeroRecord<WoxOpCutRecord>();
    data->side = side;
    data->settings = settings;
    // The normal is stored by its shares along the piece's own axes, and Reapply builds it again
    // from the axes the piece has then, so the cut turns with the plank. A square cut with its
    // normal along xDir is stored as 1, 0, 0 whichever way the plank points.
    const CWoxBottomLine3D& bl = body.bottomLine;
    const Vector3D n(plane.a, plane.b, plane.c);
    data->normal[0] = n.Dot(bl.xDir);
    data->normal[1] = n.Dot(bl.yDir);
    data->normal[2] = n.Dot(bl.zDir);
    targets.push_back({partnerGuid, partnerId, 0});
}

void CWoxOpCut::SetLinked(uint8_t side, const API_Guid& partnerGuid, int32_t partnerId)
{
    // Only the records are cleared, not the targets. FindMainOp reads targets[0], so an operation
    // that already had a target would go on naming its old partner.
    FreeRecords();
    linkData = ZeroRecord<WoxOpCutLinkRecord>();
    linkData->side = side;
    targets.push_back({partnerGuid, partnerId, 0});
}

// Gives the main operation's record from either half of the joint. When null is returned, out has
// not been written, so callers must test the result before reading it. The returned operation
// stays the property of its piece's container.
const CWoxOpCut* CWoxOpCut::GetData(WoxOpCutRecord& out) const
{
    const auto* main = static_cast<const CWoxOpCut*>(FindMainOp());
    if (main != nullptr)
        out = *main->data;
    return main;
}

// --- CWoxOpTenon

CWoxOpTenon::~CWoxOpTenon() { FreeMainRecord(); }

void CWoxOpTenon::FreeMainRecord()
{
    delete data;
    data = nullptr;
}

// A mortise holds no record and no side, so it answers 0 for neither end.
int32_t CWoxOpTenon::Direction(CWoxElemBase*) const { return data != nullptr ? DirectionOfSide(data->side) : 0; }

void CWoxOpTenon::GetListInfo(CWoxElemBase*, WoxOpListInfo& entry) const
{
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    entry.filled = 1;
    entry.tenon = 1;
    WoxOpTenonRecord record;
    if (GetData(record) != nullptr) {
        // The list names the kinds 1 to 4 in order, separated by commas.
        char kinds[256];
        GetOpText(kinds, sizeof kinds, kTextJointKinds);
        std::vector<char*> names;
        SplitTokens(names, kinds, ',');
        const int32_t kind = record.settings.kind;
        // Kind 3 takes names[2]. A kind outside 1 to 4, or a list with too few names, leaves the
        // name empty.
        if (kind >= 1 && kind <= 4 && size_t(kind) <= names.size())
            std::snprintf(entry.name, sizeof entry.name, "%s", names[size_t(kind - 1)]);
    }
    PartnerOf(*this, entry);
}

bool CWoxOpTenon::IsSame(const CWoxOpBase& other) const
{
    // The type must match before other is cast to a tenon. After that only the kinds are compared,
    // so two tenons of different lengths are the same here, while one whose main operation cannot
    // be reached equals nothing.
    if (other.type != type)
        return false;
    WoxOpTenonRecord mine, theirs;
    return GetData(mine) != nullptr && static_cast<const CWoxOpTenon&>(other).GetData(theirs) != nullptr &&
           mine.settings.kind == theirs.settings.kind;
}

CWoxOpBase* CWoxOpTenon::Clone() const
{
    auto copy = std::make_unique<CWoxOpTenon>();
    copy->data = CopyOf(data);
    return copy.release();
}

void CWoxOpTenon::WriteData(CMemWriter& writer)
{
    // A mortise writes no bytes; its dataSize of 0 is accepted again by LoadOpData.
    if (data == nullptr)
        return;
    // Layout 1 tells a later read that fixedwidth holds its own value. With 0 there, reading would
    // overwrite it with fixedheight.
    data->layout = 1;
    data->settingsSize = int32_t(sizeof(CWoxJointSettings));
    WriteRecord(writer, *data);
}

void CWoxOpTenon::LoadOpData(CMemReader& reader)
{
    FreeMainRecord();
    constexpr int32_t kOlderSize = 184;
    constexpr int32_t kOlderSettings = 176;
    if (dataSize == int32_t(sizeof(WoxOpTenonRecord))) {
        data = ReadRecord<WoxOpTenonRecord>(reader);
        // Records before the width was fixed on its own kept it with the height's switch.
        if (data->layout == 0)
            data->settings.fixedwidth = data->settings.fixedheight;
    } else if (dataSize == kOlderSize) {
        char bytes[kOlderSize];
        reader.Read(bytes, kOlderSize);
        data = ZeroRecord<WoxOpTenonRecord>();
        // The older 184 bytes are 176 of settings followed by the side byte at offset 176. They
        // are copied onto the front of today's settings, so the members in that range must keep
        // their places; whatever lies beyond it stays zero.
        std::memcpy(static_cast<void*>(&data->settings), bytes, kOlderSettings);
        data->side = uint8_t(bytes[kOlderSettings]);
        // The older record had no bottom width: a dovetail or balk wedge took the side border.
        CWoxJointSettings& s = data->settings;
        // A dovetail stored with a borderside of 30 comes out with fixedwidth 1 and bottomwidth
        // 30.
        if (s.kind == CWoxJointSettings::kKindDovetail || s.kind == CWoxJointSettings::kKindBalkWedge) {
            s.fixedwidth = 1;
            s.bottomwidth = s.borderside;
        }
    } else if (dataSize != 0) {
        BadSize("CWoxOpTenon::LoadOpData");
    }
}

int32_t CWoxOpTenon::Mirror(CWoxElemBase*)
{
    // Only the tenon's side names an end, so a mortise has nothing to swap.
    if (data != nullptr)
        data->side = data->side != 0 ? 0 : 1;
    return 0;
}

int32_t CWoxOpTenon::Unmirror(CWoxElemBase* piece) { return Mirror(piece); }

void CWoxOpTenon::RemoveMachinings(CWoxElemBase* piece, CWoxMcList& list, int32_t flags)
{
    if (data != nullptr) {
        const CWoxJointSettings& s = data->settings;
        // Flag 0x20 keeps the piece's end where it is, and without a plank there is no end to
        // move. The machinings are removed in both cases.
        IWoxPlankHandler* plank = piece != nullptr ? piece->ToPlank() : nullptr;
        // The tenon's length was added to the piece's end when it was made: it goes back.
        if ((flags & 0x20) == 0 && plank != nullptr &&
            (s.kind == CWoxJointSettings::kKindTenon || s.kind == CWoxJointSettings::kKindDovetail)) {
            CWoxPlankBody body(plank);
            const bool atBegin = data->side == 1;
            // Only the tenon's own end moves: with len 80 the call gets -80 and 0 for a tenon at
            // the begin, 0 and -80 for one at the end.
            plank->MoveBegEnd(body, atBegin ? -s.len : 0.0, atBegin ? 0.0 : -s.len);
        }
    } else {
        // A joint that no longer follows changes leaves the mortise where it is.
        WoxOpTenonRecord main;
        // The mortise stays only when a main operation is found and says so. If none can be
        // reached, its machinings are removed.
        if (GetData(main) != nullptr && main.settings.follow == 0)
            return;
    }
    RemoveOpMachinings(list, id);
}

void CWoxOpTenon::ClearFollow()
{
    if (data != nullptr)
        data->settings.follow = 0;
}

void CWoxOpTenon::SetData(uint8_t side, const CWoxJointSettings& settings)
{
    // No target is set here, unlike in the cut's SetData. They have to be added separately, and
    // ReapplyTenon answers 1 while there are none.
    FreeMainRecord();
    data = ZeroRecord<WoxOpTenonRecord>();
    data->side = side;
    data->layout = 1;
    data->settingsSize = int32_t(sizeof(CWoxJointSettings));
    data->settings = settings;
}

const CWoxOpTenon* CWoxOpTenon::GetData(WoxOpTenonRecord& out) const
{
    const auto* main = static_cast<const CWoxOpTenon*>(FindMainOp());
    if (main != nullptr)
        out = *main->data;
    return main;
}

// --- CWoxOpLap

CWoxOpLap::~CWoxOpLap() { FreeRecords(); }

void CWoxOpLap::FreeMainRecord()
{
    delete data;
    data = nullptr;
}

void CWoxOpLap::FreeRecords()
{
    FreeMainRecord();
    delete linkData;
    linkData = nullptr;
}

// A main lap lies at an end only while adjust is 1; with any other value its stored direction is
// ignored and the list falls back on listPos. The linked side has no such switch and gives its
// byte directly.
int32_t CWoxOpLap::Direction(CWoxElemBase*) const
{
    // The stored byte itself: a value other than -1, 0 and 1 matches neither end.
    if (data != nullptr)
        return data->lap.adjust == 1 ? data->direction : 0;
    if (linkData != nullptr)
        return linkData->direction;
    return 0;
}

void CWoxOpLap::GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const
{
    BeginEntry(entry, kTextLapJoint);
    // The direction byte is stored as it is: a value other than -1 and 1 lies at neither end,
    // and the record's list position places it.
    const int32_t direction = Direction(piece);
    if (direction == -1 || direction == 1)
        entry.pos = EndPosition(direction);
    else
        entry.pos = data != nullptr ? data->listPos : linkData != nullptr ? linkData->listPos : 0.0;
    PartnerOf(*this, entry);
}

CWoxOpBase* CWoxOpLap::Clone() const
{
    auto copy = std::make_unique<CWoxOpLap>();
    copy->data = CopyOf(data);
    copy->linkData = CopyOf(linkData);
    return copy.release();
}

void CWoxOpLap::WriteData(CMemWriter& writer)
{
    if (data != nullptr) {
        // Both are set at every write, so the stored record does not depend on what an earlier
        // read left in them.
        data->zero0 = 0;
        data->settingsSize = int32_t(sizeof(WoxLapSettings));
        WriteRecord(writer, *data);
    } else if (linkData != nullptr) {
        WriteRecord(writer, *linkData);
    }
}

void CWoxOpLap::LoadOpData(CMemReader& reader)
{
    FreeRecords();
    if (dataSize == int32_t(sizeof(WoxOpLapRecord)))
        data = ReadRecord<WoxOpLapRecord>(reader);
    else if (dataSize == int32_t(sizeof(WoxOpLapLinkRecord)))
        linkData = ReadRecord<WoxOpLapLinkRecord>(reader);
    else if (dataSize != 0)
        BadSize("CWoxOpLap::LoadOpData");
}

int32_t CWoxOpLap::Mirror(CWoxElemBase*)
{
    // Begin and end are -1 and 1, so negating swaps them and leaves 0 alone. The cast is needed
    // because the negation yields an int.
    if (data != nullptr)
        data->direction = int8_t(-data->direction);
    if (linkData != nullptr)
        linkData->direction = int8_t(-linkData->direction);
    return 0;
}

int32_t CWoxOpLap::Unmirror(CWoxElemBase*)
{
    if (data != nullptr && (data->lap.cutside == 2 || data->lap.cutside == 4)) {
        // Sides 2 and 4 change places, and d and e must go with them: cutside 2 with d 10 and e 25
        // becomes cutside 4 with d 25 and e 10. Other sides keep their values.
        data->lap.cutside = data->lap.cutside == 2 ? 4 : 2;
        std::swap(data->lap.d, data->lap.e);
    }
    return 0;
}

void CWoxOpLap::RemoveMachinings(CWoxElemBase*, CWoxMcList& list, int32_t)
{
    // The female side asks the main record. Its machinings stay only if that record is found with
    // follow 0; the main side's are removed whatever follow says.
    if (data == nullptr) {
        WoxOpLapRecord main;
        if (GetData(main) != nullptr && main.lap.follow == 0)
            return;
    }
    RemoveOpMachinings(list, id);
}

void CWoxOpLap::ClearFollow()
{
    if (data != nullptr)
        data->lap.follow = 0;
}

void CWoxOpLap::SetData(int8_t direction, const WoxLapSettings& lap)
{
    // The partner is not set here. It has to be added as the single target, since Reapply answers
    // 1 for any other number.
    FreeRecords();
    data = ZeroRecord<WoxOpLapRecord>();
    data->direction = direction;
    data->settingsSize = int32_t(sizeof(WoxLapSettings));
    data->lap = lap;
}

void CWoxOpLap::SetLinked(int8_t direction, const API_Guid& partnerGuid, int32_t partnerId)
{
    FreeRecords();
    linkData = ZeroRecord<WoxOpLapLinkRecord>();
    linkData->direction = direction;
    targets.push_back({partnerGuid, partnerId, 0});
}

const CWoxOpLap* CWoxOpLap::GetData(WoxOpLapRecord& out) const
{
    const auto* main = static_cast<const CWoxOpLap*>(FindMainOp());
    if (main != nullptr)
        out = *main->data;
    return main;
}

// --- CWoxOpSideCut

CWoxOpSideCut::~CWoxOpSideCut() { FreeMainRecord(); }

void CWoxOpSideCut::FreeMainRecord()
{
    delete data;
    data = nullptr;
}

void CWoxOpSideCut::GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const
{
    BeginEntry(entry, kTextCutSide);
    IWoxPlankHandler* holder = nullptr;
    WoxSideCutRecord record;
    const CWoxOpSideCut* main = GetData(record, &holder);
    if (main != nullptr) {
        // The saw line the main operation made on its own piece says where the cut lies.
        CWoxElemBase* mainPiece = holder != nullptr ? static_cast<CWoxElemBase*>(holder) : piece;
        if (const CWoxMcBase* saw = FindOpMc(mainPiece, main->id, 305)) {
            McInfo info;
            saw->GetInfo(info);
            // The side is the one on the main operation's piece, also when the entry is for the
            // linked piece.
            entry.side = info.side;
            // A saw line with practically no length of its own is listed at the middle of the
            // plank, at 2000 on a length of 4000. Otherwise the middle of the line counts: par[2]
            // 500 and par[3] 300 give 650.
            if (saw->par[3] < 0.0001) {
                CWoxBottomLine3D line;
                // ToPlank cannot be null here, because FindOpMc finds a machining only on a plank.
                mainPiece->ToPlank()->GetBottomLine3D(line, 0);
                entry.pos = line.length / 2.0;
            } else {
                entry.pos = saw->par[2] + saw->par[3] / 2.0;
            }
        }
    }
    PartnerOf(*this, entry);
}

CWoxOpBase* CWoxOpSideCut::Clone() const
{
    auto copy = std::make_unique<CWoxOpSideCut>();
    copy->data = CopyOf(data);
    return copy.release();
}

void CWoxOpSideCut::WriteData(CMemWriter& writer)
{
    if (data != nullptr)
        WriteRecord(writer, *data);
}

void CWoxOpSideCut::LoadOpData(CMemReader& reader)
{
    FreeMainRecord();
    if (dataSize == int32_t(sizeof(WoxSideCutRecord)))
        data = ReadRecord<WoxSideCutRecord>(reader);
    else if (dataSize != 0)
        BadSize("CWoxOpSideCut::LoadOpData");
}

void CWoxOpSideCut::ClearFollow()
{
    // As with the cut, this reaches only a record held here; the linked side leaves the main's
    // switch alone.
    if (data != nullptr)
        data->follow = 0;
}

void CWoxOpSideCut::SetData(const WoxSideCutRecord& record, const API_Guid* partnerGuid, int32_t partnerId)
{
    // The partner is optional: a cut by planes is made again from its record alone, while one of
    // kind 3 needs exactly one target for Reapply.
    FreeMainRecord();
    data = new WoxSideCutRecord(record);
    if (partnerGuid != nullptr)
        targets.push_back({*partnerGuid, partnerId, 0});
}

const CWoxOpSideCut* CWoxOpSideCut::GetData(WoxSideCutRecord& out, IWoxPlankHandler** holder) const
{
    const auto* main = static_cast<const CWoxOpSideCut*>(FindMainOp(holder));
    if (main != nullptr)
        out = *main->data;
    return main;
}

// --- CWoxOpGro

CWoxOpGro::~CWoxOpGro() { FreeMainRecord(); }

void CWoxOpGro::FreeMainRecord()
{
    delete data;
    data = nullptr;
}

int32_t CWoxOpGro::Direction(CWoxElemBase* piece) const
{
    // The piece that makes the groove has no end of its own in it. A grooved piece stores no side
    // either, so its end is read from the first machining it carries with this id.
    if (data != nullptr)
        return 0;
    IWoxPlankHandler* plank = piece != nullptr ? piece->ToPlank() : nullptr;
    if (plank == nullptr || id <= 0)
        return 0;
    CWoxMcList& list = plank->GetMcList();
    const CWoxMcBase* mc = list.FindByOp(id);
    if (mc == nullptr)
        return 0;
    const int32_t side = mc->GetSide();
    // Side 5 stands for the begin and side 6 for the end. A groove on another side lies at
    // neither.
    return side == 5 ? -1 : side == 6 ? 1 : 0;
}

void CWoxOpGro::GetListInfo(CWoxElemBase* piece, WoxOpListInfo& entry) const
{
    char format[64];
    GetOpText(format, sizeof format, kTextGroove);
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    entry.filled = 1;
    // The list's text holds one %d for the number of links.
    std::string name;
    // The number is put in by hand and not by using the text as a printf format, so any other
    // percent sign in it is just copied. With 3 targets "(%d)" becomes "(3)".
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            name += std::to_string(targets.size());
            ++p;
        } else {
            name += *p;
        }
    }
    std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
    // Places an operation without a groove on this piece behind those at the end, which get 1000.
    entry.pos = 1001.0;
    if (const CWoxMcBase* groove = FindOpMc(piece, id, 301)) {
        McInfo info;
        groove->GetInfo(info);
        entry.pos = info.pos;
        entry.side = info.side;
        // Beside its groove the operation needs no count of its links.
        if (char* cut = std::strstr(entry.name, " ("))
            *cut = '\0';
    }
    PartnerOf(*this, entry);
}

CWoxOpBase* CWoxOpGro::Clone() const
{
    auto copy = std::make_unique<CWoxOpGro>();
    copy->data = CopyOf(data);
    return copy.release();
}

void CWoxOpGro::WriteData(CMemWriter& writer)
{
    if (data != nullptr)
        WriteRecord(writer, *data);
}

void CWoxOpGro::LoadOpData(CMemReader& reader)
{
    FreeMainRecord();
    if (dataSize == int32_t(sizeof(WoxGroToolValues)))
        data = ReadRecord<WoxGroToolValues>(reader);
    else if (dataSize != 0)
        BadSize("CWoxOpGro::LoadOpData");
}

void CWoxOpGro::ClearFollow()
{
    // The flag lives with the main operation, wherever that is.
    auto* main = const_cast<CWoxOpBase*>(FindMainOp());
    // The switch is shared: called from one grooved piece, this stops the following for the whole
    // groove, including the other pieces linked to it. FindMainOp has checked type and record,
    // which the cast and the dereference rely on.
    if (main != nullptr)
        static_cast<CWoxOpGro*>(main)->data->follow = 0;
}

void CWoxOpGro::SetData(const WoxGroToolValues& record)
{
    FreeMainRecord();
    data = new WoxGroToolValues(record);
}

// Unlike AddTarget this does not look for an equal link, so the caller must not add one twice.
void CWoxOpGro::AddLink(const API_Guid& guid, int32_t partnerId) { targets.push_back({guid, partnerId, 0}); }

const CWoxOpGro* CWoxOpGro::GetData(WoxGroToolValues& out, IWoxPlankHandler** holder) const
{
    const auto* main = static_cast<const CWoxOpGro*>(FindMainOp(holder));
    if (main != nullptr)
        out = *main->data;
    return main;
}
