#include "pieces/ElemBase.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ApiGroups.h"
#include "GSRoot.h"
#include "pieces/ChangeHandler.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/Stories.h"

namespace {

GS::UniString IdOfMemo(const API_ElementMemo& memo)
{
    return memo.elemInfoString != nullptr ? *memo.elemInfoString : GS::UniString();
}

// A copy of an array record's cells (null for none); std::bad_alloc when none can be made.
GSHandle ElemBaseCopyCells(const API_AddParType& rec)
{
    if (rec.value.array == nullptr)
        return nullptr;
    const GSSize size = BMGetHandleSize(rec.value.array);
    GSHandle copy = BMAllocateHandle(size, 0, 0);
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(*copy, *rec.value.array, size_t(size));
    return copy;
}

bool AnyByteSet(const API_Element& mask)
{
    // Asked of every wrapper at every save, of 3072 bytes mostly all clear: the library's
    // block compare against a clear record takes them many at a time.
    static const API_Element kNothingMarked{};
    return std::memcmp(mask.bytes, kNothingMarked.bytes, sizeof mask.bytes) != 0;
}

}  // namespace

// --- the working copy

CEditData::CEditData() { Reset(); }

CEditData::CEditData(WoxOpensAtOnce) { ResetAllButRecords(); }

// The own parameters go after this body: they must not report to a keeper that is gone.
CEditData::~CEditData() { StopKeeping(); }

void CEditData::Reset()
{
    std::memset(static_cast<void*>(&element), 0, sizeof element);
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    ResetAllButRecords();
    maskClear = true;
}

void CEditData::ResetAllButRecords()
{
    elemPtr = &element;
    maskPtr = &mask;
    paramsPtr = &params;
    StopKeeping();
    baselineFromHost_ = false;
    params.FreeParams();
    baselineId.Clear();
    std::memset(baselineHead, 0, sizeof baselineHead);
    baselineParams_.FreeParams();
}

void CEditData::KeepOriginal()
{
    const bool open = paramsPtr != nullptr && paramsPtr->GetOpenMode() != vx::kParamClosed;
    if (keepBaselineParams && !baselinePending_ && baselineParams_.GetOpenMode() == vx::kParamClosed && open &&
        elemPtr->header.typeID == API_ObjectID) {
        baselineFromHost_ = paramsPtr == &params && paramsFromHost;
        if (paramsPtr == &params) {
            // Most wrappers change a few records of the list or none: the list is watched,
            // and only what changes is copied.
            const API_ElementMemo& memo = params.GetMemo();
            keptHasId_ = memo.elemInfoString != nullptr;
            keptId_ = keptHasId_ ? *memo.elemInfoString : GS::UniString();
            baselinePending_ = true;
            params.SetOriginalKeeper(this);
        } else {
            // A caller's parameters may change behind the wrapper's back.
            baselineParams_.CopyFrom(*paramsPtr);
        }
        std::memcpy(baselineHead, elemPtr, sizeof baselineHead);
    }
    if (open && paramsPtr->GetMemo().elemInfoString != nullptr)
        baselineId = *paramsPtr->GetMemo().elemInfoString;
}

vx::CParamHandler& CEditData::BaselineParams()
{
    if (baselinePending_) {
        params.SetOriginalKeeper(nullptr);
        BuildBaseline(params);
    }
    return baselineParams_;
}

void CEditData::BeforeRecordChanges(const vx::CParamHandler& from, int32_t index)
{
    const API_AddParType& rec = (*from.GetMemo().params)[index];
    // A record is 1600 bytes: it is copied once, into its place, and the list has room for
    // the records a plank's edit changes from the start, so that growing copies none again.
    if (kept_.capacity() == 0)
        kept_.reserve(kKeptRecordsAtFirst);
    KeptRecord& kept = kept_.emplace_back(index, rec);
    kept.rec.hostPtr = nullptr;
    // A record whose value alone changed since it was opened: that value is put back.
    auto value = std::find_if(keptValues_.begin(), keptValues_.end(),
                              [index](const KeptValue& v) { return v.index == index; });
    if (value != keptValues_.end()) {
        if (value->array) {
            kept.rec.value.array = value->cells;
            kept.rec.dim1 = value->dim1;
        } else {
            kept.rec.value.real = value->number;
        }
        keptValues_.erase(value);
        return;
    }
    if (rec.typeMod == API_ParArray) {
        try {
            kept.rec.value.array = ElemBaseCopyCells(rec);
        } catch (const std::bad_alloc&) {
            // Still the list's own array: the kept record must not free it.
            kept_.pop_back();
            throw;
        }
    }
}

void CEditData::BeforeValueChanges(const vx::CParamHandler& from, int32_t index)
{
    // Most first changes set a number or array cells: the value is kept, not the cold 1600
    // bytes of the record.
    const API_AddParType& rec = (*from.GetMemo().params)[index];
    if (keptValues_.capacity() == 0)
        keptValues_.reserve(kKeptRecordsAtFirst);
    KeptValue& kept = keptValues_.emplace_back(KeptValue{index, rec.typeMod == API_ParArray, rec.dim1, 0.0, nullptr});
    if (!kept.array) {
        kept.number = rec.value.real;
        return;
    }
    try {
        kept.cells = ElemBaseCopyCells(rec);
    } catch (const std::bad_alloc&) {
        keptValues_.pop_back();
        throw;
    }
}

void CEditData::BeforeListGoes(const vx::CParamHandler& from) { BuildBaseline(from); }

void CEditData::BuildBaseline(const vx::CParamHandler& from)
{
    baselinePending_ = false;
    API_ElementMemo copy{};
    if (CopyParamList(from.GetMemo().params, &copy.params) != NoError) {
        StopKeeping();
        throw std::bad_alloc();
    }
    API_AddParType* recs = *copy.params;
    for (KeptRecord& kept : kept_) {
        API_AddParType& slot = recs[kept.index];
        if (slot.typeMod == API_ParArray)
            BMKillHandle(&slot.value.array);
        slot = kept.rec;
        kept.rec.typeMod = API_ParSimple;  // the array now belongs to the copy
        kept.rec.value.array = nullptr;
    }
    for (KeptValue& kept : keptValues_) {
        API_AddParType& slot = recs[kept.index];
        if (!kept.array) {
            slot.value.real = kept.number;
            continue;
        }
        BMKillHandle(&slot.value.array);
        slot.value.array = kept.cells;
        slot.dim1 = kept.dim1;
        kept.cells = nullptr;  // now the copy's
    }
    if (keptHasId_)
        copy.elemInfoString = new GS::UniString(keptId_);
    StopKeeping();
    baselineParams_.OpenMemo(&copy, true, from.GetLibInd());
}

void CEditData::StopKeeping()
{
    if (baselinePending_)
        params.SetOriginalKeeper(nullptr);
    baselinePending_ = false;
    for (KeptRecord& kept : kept_)
        if (kept.rec.typeMod == API_ParArray)
            BMKillHandle(&kept.rec.value.array);
    kept_.clear();
    for (KeptValue& kept : keptValues_)
        if (kept.array)
            BMKillHandle(&kept.cells);
    keptValues_.clear();
    keptHasId_ = false;
    keptId_.Clear();
}

const API_ElementMemo& CEditData::GetMemo() const
{
    if (paramsPtr == nullptr || paramsPtr->GetOpenMode() == vx::kParamClosed)
        throw std::runtime_error("CEditData::GetMemo() empty");
    return paramsPtr->GetMemo();
}

// --- construction and binding

CWoxElemBase::CWoxElemBase() = default;

CWoxElemBase::CWoxElemBase(WoxOpensAtOnce opens) : edit_(opens) {}

// The ops data goes first (it is declared after the working copy), then the working copy
// closes both parameter handlers without writing.
CWoxElemBase::~CWoxElemBase()
{
    if (tellTracker_)
        WoxSettings().ChangeHandler().WrapperGoes(this);
}

bool CWoxElemBase::KeepsHostStateOf(const API_Elem_Head& head) const
{
    if (!edit_.KeepsHostParams() || head.guid == APINULLGuid)
        return false;
    API_Elem_Head kept;
    static_assert(sizeof kept <= CEditData::kBaselineHeadSize, "the baseline holds the whole head");
    std::memcpy(static_cast<void*>(&kept), edit_.baselineHead, sizeof kept);
    return kept.guid == head.guid && kept.modiStamp == head.modiStamp;
}

API_Element* CWoxElemBase::GetElemMask()
{
    edit_.maskHandedOut = true;
    return edit_.maskPtr;
}

bool CWoxElemBase::GetRefPoint(Vector3D&) { return false; }

void CWoxElemBase::AlignLevelToMaster(CWoxElemBase*) {}

void CWoxElemBase::Open(const API_Element* elem, API_ElementMemo* memo)
{
    edit_.elemPtr = &edit_.element;
    edit_.maskPtr = &edit_.mask;
    edit_.paramsPtr = &edit_.params;
    opsData_.reset();
    // The parameters open before are dropped, never written: nothing of the working copy
    // reaches the host before SaveElem.
    edit_.params.FreeParams();
    edit_.paramsFromHost = false;
    if (elem != nullptr) {
        edit_.element = *elem;
        if (memo != nullptr) {
            // The memo stays the caller's.
            edit_.params.OpenMemo(memo, false, vx::ElemLibPartIndex(*elem));
        } else if (elem->header.typeID == API_ObjectID) {
            if (!edit_.params.OpenElem(*elem, true))
                ThrowAcadErrorElem(edit_.params.GetErrCode(), elem->header.guid, "%s", edit_.params.GetErrContext());
            edit_.paramsFromHost = true;
        }
    } else {
        std::memset(static_cast<void*>(&edit_.element), 0, sizeof edit_.element);
    }
    std::memset(static_cast<void*>(&edit_.mask), 0, sizeof edit_.mask);
    edit_.maskClear = true;
    sourceGuid_ = APINULLGuid;
    sourceWrapper_ = nullptr;
    edit_.KeepOriginal();
    PostOpen();
}

void CWoxElemBase::OpenShared(API_Element* elem, API_Element* mask, vx::CParamHandler* params)
{
    edit_.elemPtr = elem;
    edit_.maskPtr = mask != nullptr ? mask : &edit_.mask;
    edit_.maskClear = false;
    edit_.paramsPtr = params;
    edit_.paramsFromHost = false;
    opsData_.reset();
    edit_.KeepOriginal();
    PostOpen();
}

// --- the working copy

bool CWoxElemBase::HasParams() const
{
    return edit_.paramsPtr != nullptr && edit_.paramsPtr->GetOpenMode() != vx::kParamClosed;
}

vx::CParamHandler& CWoxElemBase::GetParams()
{
    if (!HasParams())
        throw std::runtime_error("CWoxElemBase::GetParams()");
    return *edit_.paramsPtr;
}

const API_ElementMemo& CWoxElemBase::GetMemoRef() { return GetParams().GetMemo(); }

std::string CWoxElemBase::GetElemId()
{
    std::string id;
    GetElemIdStr(id);
    return id;
}

void CWoxElemBase::GetElemIdStr(std::string& out) { out = IdOfMemo(GetMemoRef()).ToCP1252(); }

void CWoxElemBase::SetElemId(const char* text)
{
    // The ID travels in the memo; the save notices the change against the baseline ID text.
    vx::CParamHandler& params = GetParams();
    if (!params.SetElemIdText(text))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxElemBase::SetElemId");
}

void CWoxElemBase::MarkField(const void* field, size_t size)
{
    const size_t offset = size_t(static_cast<const uint8_t*>(field) - edit_.elemPtr->bytes);
    edit_.maskClear = false;
    std::memset(edit_.maskPtr->bytes + offset, 0xFF, size);
}

void CWoxElemBase::MoveBy(double dx, double dy, double dz)
{
    API_Element& e = Elem();
    if (e.header.typeID != API_ObjectID || std::fabs(dx) + std::fabs(dy) + std::fabs(dz) < 1e-5)
        return;
    e.object.pos.x += dx;
    e.object.pos.y += dy;
    e.object.level += dz;
    MarkField(e.object.pos);
    MarkField(e.object.level);
}

IWoxPlankHandler* CWoxElemBase::ToPlank() { return dynamic_cast<IWoxPlankHandler*>(this); }

IWoxPlankHandler* CWoxElemBase::ToPlankX()
{
    IWoxPlankHandler* piece = ToPlank();
    if (piece == nullptr)
        throw std::runtime_error("CWoxElemBase::ToPlankX");
    return piece;
}

CWoxElemBase* CWoxElemBase::DuplicateInEnv(int32_t options)
{
    CWoxElemBase* copy = Duplicate(nullptr, options);
    if (copy == nullptr)
        return nullptr;
    CWoxOpEnv* root = nullptr;
    try {
        root = WoxSettings().GetOpEnvX();
    } catch (...) {
        delete copy;
        throw;
    }
    if (!root->Container().Add(copy)) {
        delete copy;
        throw std::runtime_error("CWoxElemBase::DuplicateInEnv: the copy's element is cached already");
    }
    if ((options & 3) != 0) {
        EnsureOpsData();
        if (opsData_->store.Find(kOpContainerTag) != nullptr || (options & 1) != 0)
            copy->CopyOpsFrom(*this);
        flags_ |= kElemFlagDuplicatedWithOps;
    }
    return copy;
}

void CWoxElemBase::CopyOpsFrom(CWoxElemBase& source)
{
    // The operations are stored with the copy's element, which must exist for that.
    if (Guid() == APINULLGuid) {
        const int32_t r = SaveElem(true, false);
        highestSave_ = std::max(highestSave_, r);
        if (r == 3)
            return;
    }
    source.EnsureOpsData();
    EnsureOpsData();
    GetOpContainer().CopyFrom(source.GetOpContainer());
}

bool CWoxElemBase::SetCutPlane(const WoxCutPlaneSettings& settings, bool forProjection)
{
    vx::CParamHandler& params = GetParams();
    bool changed = false, one = false;
    params.SetNumIfChanged(forProjection ? "iUseCutPlaneProj" : "iUseCutPlane2D", settings.use ? 1.0 : 0.0, &one);
    changed = changed || one;
    one = false;
    params.SetNumIfChanged("iCutPlaneGlobZ", settings.use && settings.force ? settings.height : -999.0, &one);
    changed = changed || one;
    if (GetProjInfo(nullptr) != 0)
        WoxSettings().GetOpEnvX()->CheckCutPlane(Elem().header.floorInd, settings);
    return changed;
}

bool CWoxElemBase::GetCutPlaneZ(double& height)
{
    vx::CParamHandler& params = GetParams();
    const bool projection = GetProjInfo(nullptr) != 0;
    double use = 0.0;
    if (!params.GetNum(projection ? "iUseCutPlaneProj" : "iUseCutPlane2D", use) || use == 0.0)
        return false;
    double forced = -999.0;
    if (params.GetNum("iCutPlaneGlobZ", forced) && std::fabs(forced + 999.0) > 1e-5) {
        height = forced;
        return true;
    }
    double offset = 0.0;
    params.GetNum("iProjLevelOff", offset);
    CWoxOpEnv* root = WoxSettings().GetOpEnvX();
    const int16_t story = Elem().header.floorInd;
    height = offset + GetStoryTypeX(root->Stories(), story).level + root->GetCutPlaneLevel(story);
    return true;
}

// --- add-on data

void CWoxElemBase::EnsureOpsData()
{
    if (opsData_ != nullptr)
        return;
    auto data = std::make_unique<CWoxElemOpsData>(this);
    // A new element has no data in the host yet. Blocks copied along with another element
    // belong to that element and are left out.
    if (Guid() != APINULLGuid) {
        data->store.LoadFromElem(&Elem().header, true, nullptr);
        data->storeAsInHost = true;
    }
    data->refs.Load(data->store);
    data->ops.Load(data->store);
    opsData_ = std::move(data);
}

CWoxElemOpsData& CWoxElemBase::GetOpsData()
{
    EnsureOpsData();
    return *opsData_;
}

const DataBlockStore* CWoxElemBase::BlocksAsInHost() const
{
    if (opsData_ == nullptr || !opsData_->storeAsInHost || opsData_->store.IsChanged())
        return nullptr;
    return &opsData_->store;
}

CWoxElemRefSet& CWoxElemBase::GetElemRefs() { return GetOpsData().refs; }

CWoxOpContainer& CWoxElemBase::GetOpContainer() { return GetOpsData().ops; }

void CWoxElemBase::MarkForDelete(bool queued)
{
    if (deleteState_ < 2)
        deleteState_ = queued ? 2 : 1;
    EnsureOpsData();
}

// --- saving

bool CWoxElemBase::IdDiffersFromBaseline() { return IdOfMemo(GetMemoRef()) != edit_.baselineId; }

bool CWoxElemBase::CountsAsChanged()
{
    return GetParams().IsChanged() || MaskMarksAny() || IdDiffersFromBaseline();
}

bool CWoxElemBase::MaskMarksAny() const
{
    // A mask this wrapper cleared, and that only the wrapper writes, has nothing marked until
    // the wrapper marks a field: at the commit's later saves, which find nothing more to do,
    // this leaves a 3 KB record a wrapper unread.
    if (edit_.maskClear && !edit_.maskHandedOut && edit_.maskPtr == &edit_.mask) {
        assert(!AnyByteSet(edit_.mask));
        return false;
    }
    return AnyByteSet(*edit_.maskPtr);
}

int32_t CWoxElemBase::SaveElem(bool write, bool checkDependents)
{
    // 1. to 5. Elements this save never writes.
    if ((flags_ & kElemFlagNeverWrite) != 0)
        return 0;
    if (!BeforeSave(write, checkDependents))
        return 0;
    if (Elem().header.hotlinkGuid != APINULLGuid)
        return 0;
    if (deleteState_ != 0)
        return 3;
    if (Elem().header.typeID != API_ObjectID)
        return 0;
    // 6. The references and operations into the element's blocks.
    bool storeChanged = false;
    if (opsData_ != nullptr) {
        opsData_->refs.WriteBlock(opsData_->store);
        opsData_->ops.Save(opsData_->store);
        storeChanged = opsData_->store.IsChanged();
    }
    int32_t result;
    if (Guid() != APINULLGuid) {
        // 7. An existing element.
        const bool changed = CountsAsChanged();
        if (!changed && !storeChanged)
            return 0;
        // The host stores the blocks only with a write of the element.
        if (!changed)
            MarkField(Elem().object.level);
        if (checkDependents && UpdateDependents() == 3)
            return 3;
        if (!write) {
            MarkField(Elem().object.level);
            return 1;
        }
        // The layer is asked before the tracker hears of a write: a layer that refuses it
        // leaves the element as it is, and the commit goes on with the other wrappers.
        if (!LayerAllowsWrite())
            return 0;
        if (changed)
            WoxSettings().ChangeHandler().AddOwnChange(this);
        vx::CParamHandler& params = GetParams();
        const bool paramsChanged = params.IsChanged();
        if (!params.Close(&Elem(), edit_.maskPtr, false)) {
            // The working copy stays as it was, so that the element is still unsaved.
            if (paramsChanged)
                params.SetChanged();
            ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxElemBase::SaveElem: %s", params.GetErrContext());
        }
        if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
            env->TrackViewElem(1, Guid());
        result = 1;
    } else {
        // 8. A new element.
        if (!write)
            return 2;
        // The new element is keyed in the root environment's cache by its GUID. Without an
        // environment that cannot be done, and the element is not made at all: made, it
        // would be in the host without its blocks, untracked, and its next save would take
        // it for an existing element.
        CWoxOpEnv* root = WoxSettings().GetOpEnvX();
        if (!LayerAllowsWrite())
            return 0;
        API_ObjectType& object = Elem().object;
        const bool pensWere = object.useObjPens;
        if (!object.useObjPens)
            object.useObjPens = true;
        if (checkDependents && UpdateDependents() == 3)
            return 3;
        vx::CParamHandler& params = GetParams();
        API_Element made = Elem();
        API_ElementMemo memo = params.GetMemo();  // the host only reads it
        if (GSErrCode err = ACAPI_Element_Create(&made, &memo)) {
            Elem().object.useObjPens = pensWere;
            ThrowAcadErrorElem(err, APINULLGuid, "Creating new CWoxElemBase failed");
        }
        Elem() = made;
        // A wrapper outside the cache is not the cache's to key: the cache would hand out a
        // wrapper it does not own.
        if (inCache_ != 0)
            root->Container().OnPlankCreatedAc(this);
        params.ClearChanged();
        WoxSettings().AttachObserver(made.header);
        WoxSettings().ChangeHandler().AddOwnNew(this, sourceGuid_);
        if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
            env->TrackViewElem(2, Guid());
        result = 2;
    }
    // 9. The element's blocks.
    if (opsData_ != nullptr) {
        if (GSErrCode err = opsData_->store.SaveToElem(&Elem().header, false))
            ThrowAcadErrorElem(err, Guid(), "CWoxElemBase::SaveElem/data");
        opsData_->storeAsInHost = true;
    }
    // 10. The working copy is re-armed.
    std::memset(static_cast<void*>(edit_.maskPtr), 0, sizeof(API_Element));
    edit_.maskClear = true;
    AfterSave(result);
    edit_.KeepOriginal();
    // 11.
    BringForward();
    return result;
}

bool CWoxElemBase::LayerAllowsWrite()
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr || env->CheckLayer(Elem().header.layer))
        return true;
    env->NoteSkippedWrite();
    return false;
}

void CWoxElemBase::BringForward()
{
    if ((flags_ & kElemFlagBringForward) == 0 || Elem().header.drwIndex >= API_DrawingOrderFront)
        return;
    if (Guid() != APINULLGuid) {
        GSHandle heads = BMAllocateHandle(sizeof(API_Elem_Head), 0, 0);
        if (heads == nullptr)
            return;
        std::memcpy(*heads, &Elem().header, sizeof(API_Elem_Head));
        const GSErrCode err =
            ACAPI_Element_Tool(reinterpret_cast<API_Elem_Head**>(heads), 1, APITool_BringToFront, nullptr);
        BMKillHandle(&heads);
        // A refusal keeps the request, for the next save to try again.
        if (err != NoError)
            return;
        Elem().header.drwIndex = API_DrawingOrderFront;
    }
    flags_ &= ~kElemFlagBringForward;
}

// --- projection angles

double CWoxElemBase::GetProjAngles(const WoxProjRecord& record, double& rotation, double& tilt, double& roll)
{
    constexpr double kCosOneDegree = 0.9998476951563913;
    const Vector3D& A = record.a;
    const Vector3D& B = record.b;
    const Vector3D& C = record.c;
    // 1. A view from above or below has no horizontal normal: its y axis decides the side.
    const Vector3D K = std::fabs(C.z) > kCosOneDegree ? B : C;
    // 2. The horizontal line of the view plane.
    const PlaneEq horizontal = MakePlane({0, 0, 0}, {0, 0, 1});
    Sector3D line{};
    Vector3D dir;
    if (!Intersect(horizontal, MakePlane({0, 0, 0}, A), line, &dir))
        Intersect(horizontal, MakePlane({0, 0, 0}, B), line, &dir);
    dir.Normalize();
    double a = dir.x, b = dir.y;
    // 3. and 4. Its direction turned to the viewer's side.
    if (Vector3D(a, b, 0).Dot(K) < 0.0) {
        a = -a;
        b = -b;
    }
    if (std::fabs(A.z) < kCosOneDegree && b * A.x - a * A.y < 0.0) {
        a = -a;
        b = -b;
    }
    // 5. to 7.
    rotation = std::atan2(-b, -a);
    const Vector3D H(a, b, 0), P(b, -a, 0);
    tilt = P.SignedAngle(A, H);
    roll = -H.SignedAngle(C, A);
    return roll;
}
