/*
 * Reads one layer object of the host into memory, lets callers change it and writes it back. Open
 * fetches the record and its parameters, and OpenFromRecord derives the rest from them: type node,
 * outline, references, settings and sources. Save runs the other way, from the outline raw_ into
 * parameters and placement, then the data blocks. rotated_ is a copy of raw_ built on demand, so
 * code that changes raw_ has to call ClearRotatedOutline. Resync carries a user's edit over by
 * comparing a snapshot with the present object. The cut plane setters change this layer in memory
 * only and pass the setting on to its pieces; a later Save stores it.
 */
#include "elements/Elem.h"

#include "elements/ElemOutlineSnapshot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>

#include "ApiErrors.h"
#include "boards/BoardingJob.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/ParamPolygons.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"

namespace {

// The field's place in the mask is found by address difference, so field must be a reference into
// elem itself. A copy of the value would give an offset that has nothing to do with the record.
template <typename T>
void MarkField(API_Element& elem, API_Element& mask, const T& field)
{
    const size_t offset = size_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&elem));
    std::memset(reinterpret_cast<char*>(&mask) + offset, 0xFF, sizeof field);
}

// The format must hold exactly one %s; a result longer than 511 characters is cut.
std::string ElemText(const char* format, const char* arg)
{
    char text[512];
    std::snprintf(text, sizeof text, format, arg);
    return text;
}

// Whether the polygon's box moved by more than rounding.
bool BoxDiffers(const Box2DData& a, const Box2DData& b)
{
    // Only the extents count: a polygon whose inner corners moved while its box stayed the same is
    // reported as unchanged.
    return std::fabs(a.xMin - b.xMin) > 1e-9 || std::fabs(a.xMax - b.xMax) > 1e-9 ||
           std::fabs(a.yMin - b.yMin) > 1e-9 || std::fabs(a.yMax - b.yMax) > 1e-9;
}

}  // namespace

CWoxElem::CWoxElem(CWoxElemParent* parent) : parent_(parent) {}

CWoxElem::~CWoxElem() = default;

int32_t CWoxElem::CompareForRenum(IWoxRenumElem& other)
{
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise. The order follows addresses, so it says nothing about content and may differ
    // from run to run.
    const std::less<const void*> less;
    const void* a = this;
    const void* b = &other;
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

void CWoxElem::GetRenumInfo(WoxRenumInfo& info)
{
    info.head = Elem().header;
    // Thickness 0.0 gives the box of the bare outline, whereas SetCutPlane passes iThickness to
    // get the box of the whole layer.
    info.box = raw_.GetBox3D(0.0);
    info.length = 0.0;
}

// --- opening

void CWoxElem::ResetRecord()
{
    // Only the polygons of rotated_ are dropped, because their absence is what makes
    // GetRotatedOutline build it again. raw_, the references and the settings stay until
    // OpenFromRecord or InitNew replaces them.
    edit_.Reset();
    rotated_.polys.items.clear();
    openedMirrored_ = false;
}

// Throws when the library part is not one of the layer subtype or its parameters do not open. The
// previous content has been reset by then, so the object must not be used as if the old layer were
// still loaded.
void CWoxElem::Open(const API_Guid& guid)
{
    // 1., 2.
    ResetRecord();
    GetElemOfTypeX(API_ObjectID, guid, &edit_.element);
    // 3.
    if (!GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(edit_.element), WoxSettings().ElemSubtype()))
        ThrowAcadErrorElem(APIERR_GENERAL, guid, "CWoxElem::Open, bad object type");
    // 4.
    if (!edit_.params.OpenElem(edit_.element, true))
        ThrowAcadErrorElem(edit_.params.GetErrCode(), guid, "%s", edit_.params.GetErrContext());
    edit_.paramsFromHost = true;
    // 5.
    OpenFromRecord();
}

// Needs edit_.element and edit_.params to be filled already, by Open from the host or by Resync
// from a snapshot. The order matters: the type id and the outline come from the parameters, the
// settings and sources from the store that the reference step fills, and the baseline is kept
// last, after a mirrored record has been turned.
void CWoxElem::OpenFromRecord()
{
    // 1.
    std::memset(static_cast<void*>(edit_.maskPtr), 0, sizeof(API_Element));
    // 2.
    GetElemDoc().LoadElemTypes(true);
    typeNode_ = GetElemDoc().FindElemTypeNode(GetElemTypeIdText().c_str(), nullptr, true);
    // 3.
    raw_.SetFromParams(Elem(), Params());
    // 4.
    refs_.Store().Clear();
    refs_.Refs() = CWoxElemRefSet();
    // An element without a guid is not in the host yet, so there are no references to read for it.
    if (Guid() != APINULLGuid)
        refs_.Parse(Elem(), false);
    // 5.
    const DataBlockHeader* head = nullptr;
    const char* bytes = refs_.Store().Find(kElemSettingsTag, &head);
    // A missing or empty block is handed over as size 0; head is looked at only when Find returned
    // bytes.
    settings_.Read(bytes, bytes != nullptr && head->size > 0 ? size_t(head->size) : 0);
    bytes = refs_.Store().Find(kElemSourcesTag, &head);
    ReadElemSources(bytes, bytes != nullptr ? head->size : 0, sourceHead_, sources_);
    ReadElemXmlBlocks(xmlDocs_, &refs_.Store());
    // Until a Save has set written, the block holds no plan cut of its own and the parameter
    // iUseCutPlane2D decides. After that the block takes precedence.
    if (settings_.planCut.written == 0) {
        double use = 0.0;
        if (Params().GetNum("iUseCutPlane2D", use) && use != 0.0)
            settings_.planCut.use = 1;
    }
    // 6. The outline describes a mirrored object as the same object unmirrored.
    if (Elem().object.isMirrored) {
        // Remembered because the flag in the record is cleared next, and Resync still has to know
        // that the parameters were measured along the reversed x axis. Marking isMirrored makes
        // the next Save write the unmirrored state together with the turned outline.
        openedMirrored_ = true;
        Elem().object.isMirrored = false;
        MarkField(Elem(), Mask(), Elem().object.isMirrored);
        raw_.xAxis = -raw_.xAxis;
        raw_.Flip(false, 0.0);
    }
    ClearRotatedOutline();
    // 7.
    boarding_ = std::make_unique<CWoxBoardingJob>(*this);
    // 8. The outline register of the running command keeps the first outline of a layer.
    if (Guid() != APINULLGuid)
        if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
            if (const std::shared_ptr<ElemOutlineSnapshot> snapshot = env->GetElemOpEnvData().outlineSnapshot)
                if (snapshot->Find(Guid()) == nullptr)
                    snapshot->Record(Guid(), GetRotatedOutline());
    // 9.
    edit_.KeepOriginal();
}

// Prepares a layer that exists only in memory; Save creates it in the host as long as Guid() is
// null. Save insists on exactly one polygon in raw_, so an outline has to be set before it.
void CWoxElem::InitNew(int32_t libIndex, int16_t story, int16_t hostLayer)
{
    ResetRecord();
    API_Element& e = Elem();
    e.header.typeID = API_ObjectID;
    e.header.floorInd = story;
    e.header.layer = hostLayer;
    e.object.libInd = libIndex;
    e.object.useObjPens = true;
    edit_.params.OpenLibPartX(libIndex);
    raw_ = CWoxElemOutline();
    rotated_ = CWoxElemOutline();
    refs_.Store().Clear();
    refs_.Refs() = CWoxElemRefSet();
    settings_.Reset();
    sourceHead_ = ElemSourceHead();
    sources_.clear();
    xmlDocs_ = ElemXmlPair();
    typeNode_ = XmlNode();
    layerRef_.Clear();
}

// --- saving

double CWoxElem::StoryLevel() const { return ElemStoryLevel(edit_.elemPtr->header.floorInd); }

// Returns false only when the layer may not be written; the parameters and the record in memory
// have been updated by then, but nothing has gone to the host. Other failures throw. The data
// blocks come last because a new element gets its guid only from the creation step.
bool CWoxElem::Save()
{
    // 1.
    if (raw_.polys.Size() != 1)
        ThrowAcadErrorElem(APIERR_GENERAL, Guid(), "CWoxElem::Save, bad poly (%d)", int(raw_.polys.Size()));
    const PolyShape& polygon = raw_.polys.items.front();
    vx::CParamHandler& params = Params();
    // 2.
    double version = 1.0;
    // The preset 1.0 covers a part without iVersion; only a stored 0 selects the other row form of
    // the polygon table.
    params.GetNum("iVersion", version);
    WXMISC_PolyToParamTable(polygon, params, "iPolygon", version == 0.0);
    // 3.
    API_Element& e = Elem();
    e.object.pos = {raw_.origin.x, raw_.origin.y};
    // The host's level counts from the story: an origin at z 3.2 on a story at 3.0 is stored as
    // 0.2.
    e.object.level = raw_.origin.z - StoryLevel();
    e.object.angle = std::atan2(raw_.xAxis.y, raw_.xAxis.x);
    MarkField(e, Mask(), e.object.pos);
    MarkField(e, Mask(), e.object.level);
    MarkField(e, Mask(), e.object.angle);
    // 4.
    const double tilt = GetTilt();
    // A stored tilt closer than 1e-5 is kept, so rounding in the axes does not mark the parameter
    // as changed: with 0.5 stored, 0.500004 writes nothing.
    double stored = 0.0;
    if (!params.GetNum("iTiltAngle", stored) || std::fabs(stored - tilt) >= 1e-5)
        params.SetNum("iTiltAngle", tilt);
    // 5.
    const Box2DData& box = polygon.Box();
    // Each iPrev parameter gets the same value as its partner, so that a saved object shows no
    // difference between the two.
    params.SetNumIfChanged("iXMin", box.xMin);
    params.SetNumIfChanged("iPrevXMin", box.xMin);
    params.SetNumIfChanged("iXMax", box.xMax);
    params.SetNumIfChanged("iPrevXMax", box.xMax);
    params.SetNumIfChanged("iYMin", box.yMin);
    params.SetNumIfChanged("iPrevYMin", box.yMin);
    params.SetNumIfChanged("iYMax", box.yMax);
    params.SetNumIfChanged("iPrevYMax", box.yMax);
    // 6.
    CWoxElemLayerRef entry;
    // An assigned layerRef_ wins here; otherwise the first entry of the type supplies the
    // thickness. A type without entries makes this throw, before anything is written to the host.
    GetLayerRef(entry);
    params.SetNumIfChanged("iThickness", std::atof(entry.GetAttrText("thickness").c_str()));
    // 7. A layer the command may not write is left as it is.
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        if (!env->CheckLayer(e.header.layer)) {
            env->NoteSkippedWrite();
            return false;
        }
    // 8.
    if (Guid() == APINULLGuid) {
        // Creation works on a copy, so a failed call leaves the record as it was, still without a
        // guid. On success the copy brings the new guid, which the data blocks below need.
        API_Element made = e;
        API_ElementMemo memo = params.GetMemo();  // the host only reads it
        if (GSErrCode err = ACAPI_Element_Create(&made, &memo))
            ThrowAcadErrorElem(err, APINULLGuid, "CWoxElem::Save: the layer object could not be created");
        e = made;
        // The parameters went to the host with the memo and must not count as pending changes any
        // more.
        params.ClearChanged();
        WoxSettings().AttachObserver(made.header);
    } else if (!params.Close(&e, &Mask(), false)) {
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxElem::Save: %s", params.GetErrContext());
    } else {
        // The record as the host keeps it now (its modification stamp).
        const API_Guid guid = e.header.guid;
        // The guid is passed as a copy because this call overwrites e, the record it came from.
        GetElemOfTypeX(API_ObjectID, guid, &e);
    }
    // 9.
    settings_.planCut.written = 1;
    settings_.projCut.written = 1;
    settings_.TerminateTexts();
    DataBlockStore& store = refs_.Store();
    store.SetBlock(kElemSettingsTag, int32_t(CWoxElemSettings::kSize), 1, settings_.Bytes());
    const std::string sources = WriteElemSources(sources_);
    // The head is taken back from the written bytes, so memory matches what is stored. This relies
    // on WriteElemSources returning at least a full head, even for an empty list.
    std::memcpy(&sourceHead_, sources.data(), sizeof sourceHead_);
    store.SetBlock(kElemSourcesTag, int32_t(sources.size()), 1, sources.data());
    WriteElemXmlBlocks(xmlDocs_, &store);
    if (GSErrCode err = refs_.Save(false, &e))
        ThrowAcadErrorElem(err, Guid(), "CWoxElem::Save: the data blocks could not be written");
    // 10.
    std::memset(static_cast<void*>(edit_.maskPtr), 0, sizeof(API_Element));
    openedMirrored_ = false;
    edit_.KeepOriginal();
    return true;
}

// --- following the user's edit

void CWoxElem::AssignEntryFromParent(CWoxElem& layer)
{
    // Finding no parent, no matching layer or an empty entry changes nothing; GetLayerRef then
    // falls back to the first entry of the layer's type.
    try {
        CWoxElemParent parent;
        if (!parent.Open(layer.Guid(), true, static_cast<std::set<API_Guid>*>(nullptr), 0))
            return;
        if (CWoxElem* same = parent.FindElem(layer.Guid()))
            if (!same->LayerRef().IsEmpty())
                layer.SetLayerRef(same->LayerRef());
    } catch (const std::exception&) {
        // The layer keeps its own type's entry.
    }
}

// Two kinds of edit are told apart by iLastModPar. For a changed polygon the user's own shape is
// saved again; for anything else the old polygon is cut or extended by the distance its left and
// right edges moved.
void CWoxElem::Resync(const API_Element& snapshot, const API_ElementMemo& snapshotMemo)
{
    try {
        // 1.
        CWoxElem before, now;
        before.ResetRecord();
        before.edit_.element = snapshot;
        // The snapshot side is only read and never saved, so it needs no baseline of its
        // parameters.
        before.edit_.keepBaselineParams = false;
        if (!before.edit_.params.OpenMemoCopy(&snapshotMemo, vx::ElemLibPartIndex(snapshot)))
            return;
        // The snapshot is opened before the present object. If a command is running, its outline
        // register, which keeps the first outline of a guid, therefore gets the one from before
        // the edit unless it already has one.
        before.OpenFromRecord();
        now.Open(snapshot.header.guid);
        // A stand-alone layer knows no entry of its element's type and would save the
        // thickness of its own type's first entry: the entry comes from its element.
        AssignEntryFromParent(now);
        // 2.
        if (before.raw_.polys.Size() != 1 || now.raw_.polys.Size() != 1)
            return;
        char lastMod[64] = "";
        now.Params().GetStr("iLastModPar", lastMod, int32_t(sizeof lastMod));
        if (strcasecmp(lastMod, "iPolygon") != 0) {
            // 3.
            double oldMin = 0.0, oldMax = 0.0, newMin = 0.0, newMax = 0.0;
            before.Params().GetNum("iXMin", oldMin);
            before.Params().GetNum("iXMax", oldMax);
            now.Params().GetNum("iXMin", newMin);
            now.Params().GetNum("iXMax", newMax);
            // Moves of the left and right edge, positive towards larger x: a box going from 0..4
            // to 0..5 gives dx1 = 0 and dx2 = 1.
            double dx1 = newMin - oldMin, dx2 = newMax - oldMax;
            if (now.openedMirrored_) {
                // On a mirrored object the edges change places and the sign turns. The moves 0 and
                // 1 become -1 and 0: the outline grows by 1 beyond its left edge. Both values are
                // computed before either is assigned, since each needs the other's old value.
                const double d1 = -dx2, d2 = -dx1;
                dx1 = d1;
                dx2 = d2;
            }
            PolyShape polygon = before.raw_.polys.items.front();
            // A copy on purpose: both lines and the final comparison are measured from the box
            // before any cut, while polygon changes in between.
            const Box2DData box = polygon.Box();
            if (std::fabs(dx1) > 1e-5) {
                Line2D line;
                // This line runs down and the one for the right edge runs up, so both have the
                // polygon on their left; the direction must be kept if they are edited. The
                // overhang of 1.0 makes them reach past the box at both ends.
                line.Set({box.xMin + dx1, box.yMax + 1.0}, {box.xMin + dx1, box.yMin - 1.0});
                polygon.CutOrExtendToLine(line, nullptr);
            }
            if (std::fabs(dx2) > 1e-5) {
                Line2D line;
                line.Set({box.xMax + dx2, box.yMin - 1.0}, {box.xMax + dx2, box.yMax + 1.0});
                polygon.CutOrExtendToLine(line, nullptr);
            }
            if (!BoxDiffers(box, polygon.Box()))
                return;
            // The whole outline is taken from the snapshot first, so the polygon stays in the
            // frame it was cut in. Save then also writes that frame's placement.
            now.raw_.Assign(before.raw_);
            now.raw_.SetSinglePoly(polygon);
            now.ClearRotatedOutline();
            now.Save();
        } else {
            // 4. The polygon as the user gave it, in the current row form.
            double version = 1.0;
            now.Params().GetNum("iVersion", version);
            if (version == 0.0)
                return;
            // Copied by value, because SetSinglePoly replaces the polygons that a reference would
            // point into.
            const PolyShape polygon = now.raw_.FrontPolyX();
            now.raw_.SetSinglePoly(polygon);
            now.ClearRotatedOutline();
            now.Save();
        }
    } catch (const std::exception&) {
        // 5. The user's edit stays as the host has it.
    }
}

// --- reading

void CWoxElem::GetElemTypeId(char* buffer, size_t size)
{
    // With size 0 there is not even room for the terminating zero. In every other case a failed
    // read leaves an empty string, never a half-filled buffer.
    if (size == 0)
        return;
    buffer[0] = 0;
    if (!Params().GetStr("iElemTypeId", buffer, int32_t(size)))
        buffer[0] = 0;
}

std::string CWoxElem::GetElemTypeIdText()
{
    char id[256];
    GetElemTypeId(id, sizeof id);
    return id;
}

double CWoxElem::GetRotY()
{
    double rot = 0.0;
    Params().GetNum("iRotY", rot);
    return rot;
}

// For callers that cannot work without a definition. GetDensity and GetBoardingKind look at
// typeNode_ directly and accept an empty one.
const XmlNode& CWoxElem::GetElemTypeNodeX()
{
    if (typeNode_.IsEmpty())
        throw XMLException(ElemText("CWoxElem::GetElemTypeNodeX(): No definition for element type %s",
                                      GetElemTypeIdText().c_str()),
                           XmlNode());
    return typeNode_;
}

// An entry set from outside comes first; without one the type is looked up by the id in the
// parameters, not through typeNode_, and its entry 0 is used. Throws if the type has no entries.
void CWoxElem::GetLayerRef(CWoxElemLayerRef& out)
{
    if (!layerRef_.IsEmpty()) {
        out = layerRef_;
        return;
    }
    const std::string id = GetElemTypeIdText();
    CWoxElemTypeInfo info;
    GetElemDoc().LoadElemTypes(true);
    GetElemDoc().FindElemTypeNode(id.c_str(), &info, true);
    if (info.GetLayerCount() == 0)
        throw XMLException(ElemText("Element type %s does not have settings for core", id.c_str()), XmlNode());
    out = info.GetLayer(0);
}

// Changes memory only and leaves the outline alone. iThickness is not copied: the next Save
// derives it from the layer entry taken over here.
void CWoxElem::CopyTypeFrom(CWoxElem& other)
{
    typeNode_ = other.typeNode_;
    std::memcpy(settings_.typeId, other.settings_.typeId, sizeof settings_.typeId);
    std::memcpy(settings_.wholeTypeId, other.settings_.wholeTypeId, sizeof settings_.wholeTypeId);
    std::memcpy(settings_.layerType, other.settings_.layerType, sizeof settings_.layerType);
    layerRef_ = other.layerRef_;
    for (const char* name : {"iElemTypeId", "iElemTypeIdShow", "iShowElemType"})
        Params().Copy(name, other.Params());
}

// Gives 0 for an entry that is not boarding, 1 for boarding whose board has no panelingref and 2
// for boarding whose board has one. The node is handed out in all three cases and may be empty.
int32_t CWoxElem::GetBoardingKind(XmlNode* node)
{
    XmlNode entry = layerRef_.DefiningNode();
    if (entry.IsEmpty() && !typeNode_.IsEmpty())
        entry = XmlFindPath(typeNode_, "layers").Child(0);
    if (node != nullptr)
        *node = entry;
    if (entry.IsEmpty() || std::strcmp(entry.Name(), "boarding") != 0)
        return 0;
    return XmlFindAttr(XmlFindPath(entry, "board"), "panelingref").empty() ? 1 : 2;
}

double CWoxElem::GetDensity()
{
    // An unknown type gets the same default as a type without the attribute, so this method does
    // not need a definition.
    if (typeNode_.IsEmpty() || XmlFindAttr(typeNode_, "density").empty())
        return 0.05;
    return XmlFindAttrNum(typeNode_, "density", 0.05);
}

// Angle of the y axis above the horizontal, from -pi/2 to pi/2 because hypot is never negative:
// (0, 1, 0) gives 0, (0, 1, 1) gives pi/4 and (0, 0, 1) gives pi/2.
double CWoxElem::GetTilt() const
{
    const Vector3D& y = raw_.yAxis;
    return std::atan2(y.z, std::hypot(y.x, y.y));
}

// Same formula for the normal: an upright layer, whose normal is horizontal, gives 0, and a flat
// one facing up gives pi/2.
double CWoxElem::GetLayerAngle() const
{
    const Vector3D& n = raw_.normal;
    return std::atan2(n.z, std::hypot(n.x, n.y));
}

// Does nothing without a parent, since the layer named by the studs attribute is searched among
// the parent's layers. The first layer of that type wins, ignoring case; with no match the job
// runs with a null plank layer.
void CWoxElem::RunBoarding(const XmlNode& entry)
{
    if (parent_ == nullptr)
        return;
    CWoxElem* plankLayer = nullptr;
    const std::string studs = XmlFindAttr(entry, "studs");
    if (!studs.empty())
        for (const auto& layer : parent_->Layers()) {
            CWoxElemLayerRef ref;
            layer->GetLayerRef(ref);
            if (strcasecmp(ref.GetAttrText("type").c_str(), studs.c_str()) == 0) {
                plankLayer = layer.get();
                break;
            }
        }
    // InitNew does not make a job, so a new layer gets one on first use.
    if (boarding_ == nullptr)
        boarding_ = std::make_unique<CWoxBoardingJob>(*this);
    boarding_->Run(true, *this, plankLayer);
}

// --- outlines

const CWoxElemOutline& CWoxElem::GetRotatedOutline()
{
    // The returned reference is to the shared copy: its content holds only until
    // ClearRotatedOutline or a reset empties it.
    if (rotated_.polys.items.empty()) {
        rotated_.Assign(raw_);
        rotated_.RotateByRotY(*this);
    }
    return rotated_;
}

const CWoxElemOutline& CWoxElem::GetProjOutline()
{
    double projAsElem = 0.0;
    Params().GetNum("iProjAsElem", projAsElem);
    return projAsElem != 0.0 ? GetRotatedOutline() : raw_;
}

void CWoxElem::ClearRotatedOutline() { rotated_.polys.items.clear(); }

// --- cut planes

namespace {

// The written mark is left out, as it only concerns the layer's own settings block.
WoxCutPlaneSettings PieceCut(const ElemCutPlane& c)
{
    WoxCutPlaneSettings out;
    out.use = c.use != 0;
    out.force = c.absolute != 0;
    out.height = c.height;
    return out;
}

}  // namespace

void CWoxElem::MakeBoarding() { boarding_ = std::make_unique<CWoxBoardingJob>(*this); }

// Planks already loaded are returned as they are, whatever the parent's flags say now; LoadPlanks
// is the way to force a fresh load.
CWoxElemPlanks& CWoxElem::EnsurePlanks()
{
    if (planks_ != nullptr)
        return *planks_;
    const int32_t flags = parent_ != nullptr ? parent_->LoadFlags() : 0;
    return LoadPlanks((flags & kElemLoadNewPieces) != 0, (flags & kElemLoadOwnPlanksOnly) != 0);
}

CWoxElemPlanks& CWoxElem::LoadPlanks(bool newPieceFlag, bool ownOnly)
{
    // The set is filled before it replaces planks_, so an exception from Load leaves the old
    // planks in place. On success, references from earlier calls are no longer valid.
    auto set = std::make_unique<CWoxElemPlanks>();
    set->Load(*this, newPieceFlag, ownOnly);
    planks_ = std::move(set);
    return *planks_;
}

template <typename Fn>
void CWoxElem::ForEachOwnPiece(Fn fn)
{
    // The loop runs over a copy of the list, so it stays valid even if the work on a piece alters
    // the layer's references.
    const std::vector<CWoxElemRef> refs = refs_.Refs().Refs();
    for (const CWoxElemRef& ref : refs) {
        // Either of the two lowest flag bits excludes a reference: flags 1, 2 and 3 are skipped,
        // while 0 and 4 pass.
        if ((ref.kind != kRefLayerPlank && ref.kind != kRefLayerBoard) || (ref.flags & 3) != 0)
            continue;
        if (CWoxElemBase* piece = WoxSettings().GetOpEnvX()->Container().FindOrCreate(ref.guid, 15))
            fn(*piece);
    }
}

// With check set, a plane that misses the layer is switched off before anything is stored, which
// is why c is taken by value. The result tells whether settings, parameters or any piece changed.
bool CWoxElem::SetCutPlane(ElemCutPlane c, bool check)
{
    // 1.
    if (check && c.use != 0) {
        double height = c.height;
        if (c.absolute == 0) {
            const int16_t story = Elem().header.floorInd;
            // A plane that is not absolute is tested at the story's own cut height: story level
            // 3.0 plus cut level 1.1 gives 4.1. The height in c is not altered.
            height = StoryLevel() + WoxSettings().GetOpEnvX()->GetCutPlaneLevel(story);
        }
        double thickness = 0.0;
        Params().GetNum("iThickness", thickness);
        const API_Box3D box = raw_.GetBox3D(thickness);
        // The plane must lie inside the box by more than 1e-5 at both ends. For a layer from 0 to
        // 2.5 a height of 1.1 stays, while 2.5 only touches the top and is dropped. Written as a
        // negation, the test also drops a height that is not a number.
        if (!(height > box.zMin + 1e-5 && height < box.zMax - 1e-5))
            c.use = 0;
    }
    // 2.
    bool changed = !c.Equals(settings_.planCut);
    // 3.
    vx::CParamHandler& params = Params();
    bool one = false;
    params.SetNumIfChanged("iUseCutPlane2D", c.use != 0 ? 1.0 : 0.0, &one);
    changed = changed || one;
    one = false;
    // The parameter holds a height only for an absolute plane in use; in all other cases it is set
    // to -999.0.
    params.SetNumIfChanged("iCutPlaneGlobZ", c.use != 0 && c.absolute != 0 ? c.height : -999.0, &one);
    changed = changed || one;
    // 4.
    const uint8_t written = settings_.planCut.written;
    // The comparison with the old setting has to come before this assignment. The written mark is
    // put back afterwards, since only Save may declare the block stored.
    settings_.planCut = c;
    settings_.planCut.written = written;
    // 5.
    const WoxCutPlaneSettings pieceCut = PieceCut(c);
    ForEachOwnPiece([&](CWoxElemBase& piece) {
        if (piece.SetCutPlane(pieceCut, false))
            changed = true;
    });
    // 6.
    return changed;
}

// The result covers the layer's own setting only; changes in the projection copies are not
// reported.
bool CWoxElem::SetProjCutPlane(const ElemCutPlane& c)
{
    const bool changed = !c.Equals(settings_.projCut);
    const uint8_t written = settings_.projCut.written;
    settings_.projCut = c;
    settings_.projCut.written = written;
    const WoxCutPlaneSettings pieceCut = PieceCut(c);
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    ForEachOwnPiece([&](CWoxElemBase& piece) {
        const std::vector<CWoxElemRef> refs = piece.GetElemRefs().Refs();
        for (const CWoxElemRef& ref : refs) {
            if (ref.kind != kRefProjection)
                continue;
            CWoxElemBase* copy = env->Container().FindOrCreate(ref.guid, 15);
            if (copy == nullptr)
                continue;
            WoxProjInfo info;
            // For a unit normal, 0.999 lets through directions within about 2.6 degrees of
            // vertical, up or down, so copies projected sideways keep their cut plane.
            if (copy->GetProjInfo(&info) == 10 && std::fabs(info.normal.z) >= 0.999)
                copy->SetCutPlane(pieceCut, true);
        }
    });
    return changed;
}
