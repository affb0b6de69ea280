#include "pieces/PlankHandler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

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

// What one write of the machining list was made of: the rows as they went in (and came
// out), and everything else the write reads, so that the same write is known without
// working the list through again.
struct IWoxPlankHandler::McWritten : CWoxMcRowsWritten {
    // The parameters, with their change stamp after the write: unwritten since while the
    // stamp holds. Written since, they still hold the written tables cell for cell, and the
    // shortest length a piece keeps is the same.
    const vx::CParamHandler* params = nullptr;
    uint64_t stamp = 0;
    bool hasTables = false;
    int32_t numRows = 0, numCols = 0, strRows = 0, strCols = 0;
    std::vector<double> cells;
    std::u16string texts;  // every text cell, each ended by a zero
    double minLength = 0.0;
    CWoxBottomLine3D line;
    double eps = 0.0;
    double nailMinDistPlank = 0.0;
    double nailMinDistBoard = 0.0;
    uint32_t nailLinesInArea = 0;
    uint32_t kind = 0;
    // A board's outline, which its large sides are clipped to.
    bool hasFace = false;
    PlaneEq plane{};
    Sector3D xAxis{};
    Sector3D yAxis{};
    double width = 0.0;
    double height = 0.0;
    int32_t closedCount = 0;
    std::vector<PolyVertex> vertices;

    // Parameters without the two tables are left as they are by a write.
    void TakeTables(vx::CParamHandler& now)
    {
        vx::CParamNumArray iMc;
        vx::CParamStrArray iMcStr;
        minLength = MinPlankLength(now);
        hasTables = now.GetArray("iMc", iMc) && now.GetArray("iMcStr", iMcStr);
        if (!hasTables)
            return;
        numRows = iMc.RowCount();
        numCols = iMc.ColCount();
        strRows = iMcStr.RowCount();
        strCols = iMcStr.ColCount();
        cells.resize(size_t(numRows) * size_t(numCols));
        for (int32_t r = 0, k = 0; r < numRows; ++r)
            for (int32_t c = 0; c < numCols; ++c)
                cells[size_t(k++)] = iMc.GetCell(r, c);
        texts.clear();
        for (int32_t r = 0; r < strRows; ++r)
            for (int32_t c = 0; c < strCols; ++c) {
                texts += iMcStr.GetCell(r, c);
                texts += u'\0';
            }
    }

    bool SameTables(vx::CParamHandler& now) const
    {
        const double min = MinPlankLength(now);
        if (std::memcmp(&min, &minLength, sizeof min) != 0)
            return false;
        vx::CParamNumArray iMc;
        vx::CParamStrArray iMcStr;
        if (!now.GetArray("iMc", iMc) || !now.GetArray("iMcStr", iMcStr))
            return !hasTables;
        if (!hasTables || iMc.RowCount() != numRows ||
            iMc.ColCount() != numCols || iMcStr.RowCount() != strRows || iMcStr.ColCount() != strCols)
            return false;
        for (int32_t r = 0, k = 0; r < numRows; ++r)
            for (int32_t c = 0; c < numCols; ++c) {
                const double cell = iMc.GetCell(r, c);
                if (std::memcmp(&cell, &cells[size_t(k++)], sizeof cell) != 0)
                    return false;
            }
        size_t at = 0;
        for (int32_t r = 0; r < strRows; ++r)
            for (int32_t c = 0; c < strCols; ++c) {
                const std::u16string_view cell(iMcStr.GetCell(r, c));
                if (at + cell.size() >= texts.size() || texts.compare(at, cell.size(), cell) != 0 ||
                    texts[at + cell.size()] != u'\0')
                    return false;
                at += cell.size() + 1;
            }
        return true;
    }

    void TakeFace(const PlanePolygon* face)
    {
        hasFace = face != nullptr;
        if (face == nullptr) {
            vertices.clear();
            return;
        }
        plane = face->plane;
        xAxis = face->xAxis;
        yAxis = face->yAxis;
        width = face->width;
        height = face->height;
        closedCount = face->closedCount;
        vertices.assign(face->vertices.begin(), face->vertices.end());
    }

    // Bit for bit, as the faces are made of them.
    bool SameFace(const PlanePolygon* face) const
    {
        if (face == nullptr || !hasFace)
            return face == nullptr && !hasFace;
        return std::memcmp(&plane, &face->plane, sizeof plane) == 0 &&
               std::memcmp(&xAxis, &face->xAxis, sizeof xAxis) == 0 &&
               std::memcmp(&yAxis, &face->yAxis, sizeof yAxis) == 0 &&
               std::memcmp(&width, &face->width, sizeof width) == 0 &&
               std::memcmp(&height, &face->height, sizeof height) == 0 && closedCount == face->closedCount &&
               vertices.size() == face->vertices.size() &&
               (vertices.empty() ||
                std::memcmp(vertices.data(), face->vertices.data(), vertices.size() * sizeof(PolyVertex)) == 0);
    }
};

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

bool IWoxPlankHandler::McListWrittenAsIs()
{
    const McWritten* last = mcWritten_.get();
    if (last == nullptr || !HasParams())
        return false;
    // The stamp first: what follows may read the parameters. A board writes its list into
    // iMc and iMcStr alone, so for a board parameters written since count as they were
    // while those tables are and the shortest length is; other pieces write more.
    vx::CParamHandler& params = GetParams();
    const bool board = (KindFlags() & 0xF) == kElemKindBoard;
    if (last->params != &params || (last->stamp != params.ChangeStamp() && !(board && last->SameTables(params))))
        return false;
    const WoxCncLimits limits = CurrentCncLimits();
    if (std::memcmp(&last->eps, &GeomEps, sizeof GeomEps) != 0 ||
        std::memcmp(&last->nailMinDistPlank, &limits.nailMinDistPlank, sizeof(double)) != 0 ||
        std::memcmp(&last->nailMinDistBoard, &limits.nailMinDistBoard, sizeof(double)) != 0 ||
        last->nailLinesInArea != (Flags() & kPieceFlagNailLinesInArea) || last->kind != KindFlags() ||
        !last->SameFace(BoardFace()) || !last->SameRows(*mcList_))
        return false;
    CWoxBottomLine3D line;
    GetBottomLine3D(line, 0);
    return SameLine(line, last->line);
}

void IWoxPlankHandler::KeepMcWritten(std::unique_ptr<McWritten> written)
{
    GetBottomLine3D(written->line, 0);
    const WoxCncLimits limits = CurrentCncLimits();
    written->eps = GeomEps;
    written->nailMinDistPlank = limits.nailMinDistPlank;
    written->nailMinDistBoard = limits.nailMinDistBoard;
    written->nailLinesInArea = Flags() & kPieceFlagNailLinesInArea;
    written->kind = KindFlags();
    written->TakeFace(BoardFace());
    vx::CParamHandler& params = GetParams();
    written->TakeTables(params);
    // Last: nothing after it may read the parameters.
    written->params = &params;
    written->stamp = params.ChangeStamp();
    mcWritten_ = std::move(written);
}

void IWoxPlankHandler::FlushMcList()
{
    if (mcListChanged_ == 0 || mcList_ == nullptr) {
        mcListChanged_ = 0;
        return;
    }
    // The write sorts the list before anything else; sorted here, a list that only came
    // out of order (machinings appended since) is the one the write works through.
    mcList_->SortByPos();
    if (!McListWrittenAsIs()) {
        // Until the write is done nothing counts as written: a write that fails is done
        // again.
        std::unique_ptr<McWritten> written = std::move(mcWritten_);
        if (written == nullptr)
            written = std::make_unique<McWritten>();
        written->TakeRows(*mcList_);
        PutMcTbl(*mcList_);
        // Only a write that left the list as it went in is known to give the same rows
        // again (one that split a machining appended the pieces, which the next write sorts
        // in). A piece the write marked for deletion wrote nothing.
        if (DeleteState() == 0 && HasParams() && written->SameRows(*mcList_)) {
            try {
                KeepMcWritten(std::move(written));
            } catch (const std::exception&) {
                // The write stands; only the next one is not spared.
                mcWritten_.reset();
            }
        }
    }
    mcListChanged_ = 0;
}

void IWoxPlankHandler::DiscardMcList()
{
    mcList_.reset();
    mcListChanged_ = 0;
    mcWritten_.reset();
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
