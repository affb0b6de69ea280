#include "pieces/PlankHandler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "geometry/GeomEps.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

// --- the renumbering interface

bool IWoxRenumElem::SetElemId(const CWoxRenumInfo& info, const char* text)
{
    const API_Guid guid = info.head.guid;
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    // An element the host cannot give back keeps its ID; the run goes on with the others.
    if (ACAPI_Element_Get(&elem) != NoError)
        return false;
    API_ElementMemo memo{};
    GSErrCode err = ACAPI_Element_GetMemo(&guid, &memo, APIMemoMask_ElemInfoString);
    const std::string wanted = text != nullptr ? text : "";
    bool changed = false;
    if (err == NoError) {
        const std::string id = memo.elemInfoString != nullptr ? memo.elemInfoString->ToCP1252() : std::string();
        if (id != wanted) {
            SetMemoInfoString(&memo, wanted.c_str());
            API_Element mask;
            std::memset(static_cast<void*>(&mask), 0, sizeof mask);
            err = ACAPI_Element_Change(&elem, &mask, &memo, APIMemoMask_ElemInfoString, true);
            changed = err == NoError;
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError)
        ThrowAcadErrorElem(err, guid, "IWoxRenumElem::SetElemId");
    return changed;
}

// --- pieces

IWoxPlankHandler::IWoxPlankHandler() = default;

IWoxPlankHandler::IWoxPlankHandler(WoxOpensAtOnce opens) : CWoxElemBase(opens) {}

// The machining list goes unwritten, then the wrapped element.
IWoxPlankHandler::~IWoxPlankHandler() = default;

namespace {

// Bit for bit: the same bits make the same faces.
bool SameLine(const CWoxBottomLine3D& a, const CWoxBottomLine3D& b)
{
    static_assert(sizeof(CWoxBottomLine3D) == 18 * sizeof(double), "a bottom line is doubles only");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

const CWoxPlankBody* IWoxPlankHandler::KeptPlainBody(const CWoxBottomLine3D& line) const
{
    if (plainBody_ == nullptr || !SameLine(line, plainBodyLine_) ||
        std::memcmp(&plainBodyEps_, &GeomEps, sizeof GeomEps) != 0)
        return nullptr;
    return plainBody_.get();
}

void IWoxPlankHandler::KeepPlainBody(const CWoxBottomLine3D& line, const CWoxPlankBody& body)
{
    if (plainBody_ == nullptr)
        plainBody_ = std::make_unique<CWoxPlankBody>();
    *plainBody_ = body;
    plainBody_->handler = this;
    plainBodyLine_ = line;
    plainBodyEps_ = GeomEps;
}

const CWoxPlankBody* IWoxPlankHandler::PlainBody()
{
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    if (const CWoxPlankBody* kept = KeptPlainBody(line))
        return kept;
    if (plainBody_ == nullptr)
        plainBody_ = std::make_unique<CWoxPlankBody>();
    // As SetPlank builds a plain body: the faces start empty.
    CWoxPlankBody& body = *plainBody_;
    body.handler = this;
    for (PlanePolygon& f : body.faces)
        f.Clear();
    if (!body.BuildFaces(line, PlankBodyOffsets())) {
        plainBody_.reset();
        return nullptr;
    }
    plainBodyLine_ = line;
    plainBodyEps_ = GeomEps;
    return plainBody_.get();
}

const CWoxPlankBody& IWoxPlankHandler::PlainBodyOr(CWoxPlankBody& own)
{
    if (const CWoxPlankBody* kept = PlainBody())
        return *kept;
    own.SetPlank(this);
    return own;
}

int32_t IWoxPlankHandler::CompareForRenum(IWoxRenumElem& other)
{
    IWoxPlankHandler& piece = dynamic_cast<IWoxPlankHandler&>(other);
    // Pieces compare by their geometry unless the settings switch that off ("elemgeo" 0).
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    const bool mode = env != nullptr && env->GetCncLimits().elemGeoOff != 0;
    return ComparePiece(piece, mode);
}

void IWoxPlankHandler::GetRenumInfo(WoxRenumInfo& info)
{
    std::memcpy(static_cast<void*>(&info.head), &Elem().header, sizeof info.head);
    CWoxPlankBody body(this);
    body.GetBoundingBox(info.box);
    info.length = body.bottomLine.length;
}

bool IWoxPlankHandler::SetElemId(const CWoxRenumInfo& info, const char* text)
{
    if (Elem().header.typeID != API_ObjectID)
        return IWoxRenumElem::SetElemId(info, text);
    bool changed = false;
    if (GetElemId() != (text != nullptr ? text : "")) {
        CWoxElemBase::SetElemId(text);
        changed = true;
    }
    if (info.noPropagate != 0)
        return changed;
    // Copies and projections take the ID through their handlers in the root cache. The
    // targets are collected first: loading a handler may not disturb this set.
    std::vector<API_Guid> linked;
    for (const CWoxElemRef& r : GetElemRefs().Refs())
        if (r.kind == kRefCopy || r.kind == kRefProjection)
            linked.push_back(r.guid);
    if (linked.empty())
        return changed;
    CWoxContainerBase& cache = WoxSettings().GetContainerX();
    const std::string wanted = text != nullptr ? text : "";
    for (const API_Guid& guid : linked) {
        CWoxElemBase* target = cache.FindOrCreate(guid, kPieceMaskEditable);
        if (target == nullptr || target->GetElemId() == wanted)
            continue;
        target->SetElemId(wanted.c_str());
        changed = true;
    }
    return changed;
}

bool IWoxPlankHandler::SetNumProp(int32_t, double) { return false; }

double IWoxPlankHandler::GetExtraOffset(int32_t, vx::CParamHandler*) { return 0.0; }

bool IWoxPlankHandler::Reverse() { return false; }

void IWoxPlankHandler::MoveBegEnd(CWoxPlankBody&, double, double)
{
    ThrowAcadErrorElem(vx::kParamErrEditRefused, Guid(),
                       "IWoxPlankHandler::%s - operation not supported for this elem type (is read-only). Limit "
                       "operation elements.",
                       "MoveBegEnd");
}

void IWoxPlankHandler::ResetEndShape(bool) {}

int32_t IWoxPlankHandler::ComparePieceData(IWoxPlankHandler&) { return 0; }

void IWoxPlankHandler::GetBox(API_Box3D& box, int32_t options)
{
    CWoxBottomLine3D line;
    GetBottomLine3D(line, options);
    line.GetBox3D(box);
}

bool IWoxPlankHandler::GetRefPoint(Vector3D& point)
{
    CWoxPlankBody body(this);
    point = body.bottomLine.p0;
    return true;
}

void IWoxPlankHandler::GetSides(const PlanePolygon& planeA, const PlanePolygon& planeB, API_Box& boxA, API_Box& boxB)
{
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    const double w = line.width, h = line.height;
    const double offsets[4][2] = {{-w / 2, h}, {-w / 2, 0.0}, {w / 2, 0.0}, {w / 2, h}};
    bool first = true;
    for (const Vector3D& end : {line.p0, line.p1}) {
        for (const auto& o : offsets) {
            const Vector3D corner = end + line.yDir * o[0] + line.zDir * o[1];
            double uA, vA, uB, vB;
            planeA.ToLocal(corner, uA, vA);
            planeB.ToLocal(corner, uB, vB);
            if (first) {
                boxA = {uA, vA, uA, vA};
                boxB = {uB, vB, uB, vB};
                first = false;
                continue;
            }
            boxA = {std::min(boxA.xMin, uA), std::min(boxA.yMin, vA), std::max(boxA.xMax, uA), std::max(boxA.yMax, vA)};
            boxB = {std::min(boxB.xMin, uB), std::min(boxB.yMin, vB), std::max(boxB.xMax, uB), std::max(boxB.yMax, vB)};
        }
    }
}

void IWoxPlankHandler::ClearElemId() { SetElemId(""); }

int32_t IWoxPlankHandler::CompareTyped(IWoxPlankHandler& other, bool mode)
{
    const int byName = TypeNameOf(typeid(*this)).compare(TypeNameOf(typeid(other)));
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    return ComparePiece(other, mode);
}

int IWoxPlankHandler::CompareSize(IWoxPlankHandler& other, double tol)
{
    CWoxBottomLine3D mine, theirs;
    GetBottomLine3D(mine, 0);
    other.GetBottomLine3D(theirs, 0);
    return mine.CompareSize(theirs, tol);
}

API_Element* IWoxPlankHandler::AssignFrom(IWoxPlankHandler& other)
{
    vx::CParamHandler& params = GetParams();
    vx::CParamHandler& from = other.GetParams();
    // The copy is made before this piece lets go of its own parameters, so that a copy
    // that fails leaves the piece as it was.
    API_ElementMemo copy{};
    if (GSErrCode err = CopyMemoParamsAndInfo(&copy, &from.GetMemo())) {
        ACAPI_DisposeElemMemoHdls(&copy);
        ThrowAcadErrorElem(err, Guid(), "IWoxPlankHandler::AssignFrom");
    }
    API_Element& elem = Elem();
    const API_Elem_Head head = elem.header;
    elem = other.Elem();
    elem.header = head;
    elem.header.floorInd = other.Elem().header.floorInd;
    elem.header.layer = other.Elem().header.layer;
    params.FreeParams();
    params.OpenMemo(&copy, true, from.GetLibInd());

    const API_ObjectType& o = elem.object;
    MarkField(elem.header.floorInd);
    MarkField(elem.header.layer);
    MarkField(o.pos);
    MarkField(o.level);
    MarkField(o.angle);
    MarkField(o.isMirrored);
    MarkField(o.xRatio);
    MarkField(o.yRatio);
    MarkField(o.visibility);
    // The caller writes the record with this mask, and may mark more in it.
    EditData().maskHandedOut = true;
    return EditData().maskPtr;
}

// --- the machining list

CWoxMcList& IWoxPlankHandler::GetMcList()
{
    mcListChanged_ = 1;
    if (mcList_ == nullptr) {
        // Kept only when read whole: a list cut short by a failed read would be written back.
        auto list = std::make_unique<CWoxMcList>(this);
        GetMcTbl(*list);
        mcList_ = std::move(list);
    }
    return *mcList_;
}

void IWoxPlankHandler::FlushMcList()
{
    if (mcListChanged_ != 0 && mcList_ != nullptr)
        PutMcTbl(*mcList_);
    mcListChanged_ = 0;
}

void IWoxPlankHandler::DiscardMcList()
{
    mcList_.reset();
    mcListChanged_ = 0;
}

void IWoxPlankHandler::ReleaseMcList()
{
    FlushMcList();
    mcList_.reset();
}

// --- upkeep after an edit

namespace {

// The piece a new piece stands for until it has references of its own: the piece it was
// copied from, or the plank a support plank reinforces while that plank is still cached.
CWoxElemBase* SourceOfNewPiece(CWoxElemBase& piece)
{
    if (piece.SourceWrapper() != nullptr)
        return piece.SourceWrapper();
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(&piece);
    if (plank == nullptr || (plank->Flags() & kPieceFlagSupportPlank) == 0 || plank->supportOwnerLink == nullptr)
        return nullptr;
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr || !env->GetRootContainer().Contains(plank->supportOwnerLink))
        return nullptr;
    return plank->supportOwnerLink;
}

// A new piece tells the observer which element it belongs to through its source's
// references to the owning element, lent to it for the call.
class BorrowedOwnerRefs {
public:
    explicit BorrowedOwnerRefs(CWoxElemBase& piece) : refs_(piece.GetElemRefs())
    {
        if (refs_.Count() != 0 || piece.Guid() != APINULLGuid)
            return;
        CWoxElemBase* source = SourceOfNewPiece(piece);
        if (source == nullptr)
            return;
        for (const CWoxElemRef& r : source->GetElemRefs().Refs())
            if (r.kind == kRefElemLayer)
                lent_.Set(refs_.Set(r));
    }
    ~BorrowedOwnerRefs() { refs_.RemoveAll(lent_); }
    BorrowedOwnerRefs(const BorrowedOwnerRefs&) = delete;
    BorrowedOwnerRefs& operator=(const BorrowedOwnerRefs&) = delete;

private:
    CWoxElemRefSet& refs_;
    CWoxElemRefSet lent_;
};

}  // namespace

int32_t IWoxPlankHandler::PostClean()
{
    // 1. A projection is cleaned up with its master.
    double projOnly = 0.0;
    if ((Flags() & kPieceFlagUpkeepRunning) != 0 || (GetNumProp(1, projOnly) && projOnly != 0.0))
        return 0;
    // The observer may close this piece again from its script: that call finds the flag set.
    struct Running {
        uint32_t& flags;
        ~Running() { flags &= ~kPieceFlagUpkeepRunning; }
    } running{Flags()};
    Flags() |= kPieceFlagUpkeepRunning;
    try {
        // A second pass only after the observer changed the piece, and without the observer.
        for (int pass = 1; pass <= 2; ++pass) {
            // 2.
            CWoxMcList& list = GetMcList();
            list.FitPlankEnd(true);
            list.FitPlankEnd(false);
            Flags() |= kPieceFlagCleaned;
            // 3.
            if (DeleteState() != 0)
                return 3;
            // 4. Records owned by the caller are written by the caller: the list goes there now.
            if (EditData().elemPtr != &EditData().element && McListChanged())
                FlushMcList();
            // 5.
            if (pass == 2) {
                FlushMcList();
                break;
            }
            // 6.
            if ((Flags() & kPieceFlagSkipSaveCheck) == 0 && SaveElem(false, false) == 0 && HighestSaveResult() == 0)
                break;
            // 7. Writing the machinings marks a piece under the minimum length for deletion:
            // it is not handed to the observer.
            BeforeSave(true, false);
            if (DeleteState() != 0)
                return 3;
            EnsureOpsData();
            const bool isNew = Guid() == APINULLGuid;
            // 8.
            int32_t changed = 0;
            {
                BorrowedOwnerRefs lent(*this);
                changed = WoxSettings().BlocksXml().CallOnPostClean(this, isNew ? 1 : 2);
            }
            // 9. The script changed the parameters: the list is read again from them.
            if (changed == 0)
                break;
            Flags() |= kPieceFlagObserverChanged;
            DiscardMcList();
        }
    } catch (const std::exception& e) {
        // Never unseen: the line names the piece and what went wrong. What was done before
        // stays done.
        WoxSettings().LogElemPrintf(&Guid(), "UpdateDependents: %s", e.what());
        return 0;
    } catch (...) {
        WoxSettings().LogElemPrintf(&Guid(), "UpdateDependents: %s", "unknown exception");
        return 0;
    }
    return 1;
}
