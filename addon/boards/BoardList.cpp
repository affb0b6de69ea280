// New boards of element layers, the boards of a layer, and the small board utilities.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "boards/BoardPanel.h"
#include "drawings/ProjBaseSettings.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOutline.h"
#include "pieces/ElemRefs.h"
#include "pieces/PieceKinds.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/HostMemo.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// An empty node leaves the board untouched, so callers can pass the result of a lookup for an
// optional settings node without checking it. Successive calls write into the same element and
// parameters, so the order of the calls matters.
void ApplyBoardNode(const XmlNode& node, CWoxBoardPanel& board)
{
    if (!node.IsEmpty())
        vx::ApplyXmlToElem(node, &board.Elem(), &board.GetParams(), false);
}

}  // namespace

// --- new boards

void CWoxBoardPanel::CreateNew(CWoxElem& layer, NewBoardPresets* presets)
{
    Open(nullptr, nullptr);
    API_Element& e = Elem();
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.header.typeID = API_ObjectID;
    API_ElementMemo memo{};
    const GSErrCode err = ACAPI_Element_GetDefaults(&e, &memo);
    // Disposed of before the error is checked, so the throw below doesn't leak what the host put
    // into the memo.
    HostDisposeElemMemo(&memo);
    if (err != NoError)
        ThrowAcadError(err, "CWoxBoardPanel::CreateNew");
    e.header.typeID = API_ObjectID;
    const int32_t libInd = GetLibPartIndexX(WoxSettings().BoardSubtype());
    // The new board sits on the same story and host layer as the element layer it is made for.
    e.header.floorInd = layer.Elem().header.floorInd;
    e.header.layer = layer.Elem().header.layer;
    API_ObjectType& o = e.object;
    o.libInd = libInd;
    o.angle = 0.0;
    o.isMirrored = false;
    o.useObjPens = true;
    o.useObjMaterials = true;
    o.useObjSectAttrs = true;
    o.fixedSize = true;
    o.visibility = API_StoryVisibility{};
    o.visibility.showOnHome = true;
    MarkField(e.header);
    MarkField(o);
    if (presets != nullptr) {
        // The host's defaults of the part are read once for the boards made together.
        if (presets->defaults == nullptr || presets->defaultsPart != libInd) {
            auto defaults = std::make_shared<vx::CParamHandlerDiscard>();
            defaults->OpenLibPartX(libInd);
            // Stored only after the part has been opened, so an exception in between leaves the
            // previous cache entry and its part number matching.
            presets->defaults = std::move(defaults);
            presets->defaultsPart = libInd;
        }
        vx::CParamHandlerDiscard& params = EditData().params;
        if (!params.OpenMemoCopy(&presets->defaults->GetMemo(), libInd))
            ThrowAcadError(params.GetErrCode(), "CWoxBoardPanel::CreateNew");
    } else {
        EditData().params.OpenLibPartX(libInd);
    }
    // Has to precede the settings, which write into the same parameters and so have the last word.
    // A layer without the parameter leaves the part's own default thickness.
    double thickness = 0.0;
    if (layer.Params().GetNum("iThickness", thickness))
        GetParams().SetNum("iThickness", thickness);
    ApplyNewBoardSettings(layer, presets);
}

// Applies two nodes in order: the document-wide one, then the one of the layer's element type.
// With presets, the first call looks both up and later calls reuse them without asking the layer
// again, so one presets object must serve only layers of the same element type.
void CWoxBoardPanel::ApplyNewBoardSettings(CWoxElem& layer, NewBoardPresets* presets)
{
    if (presets != nullptr && presets->found) {
        ApplyBoardNode(presets->common, *this);
        ApplyBoardNode(presets->type, *this);
        return;
    }
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    const XmlNode common = XmlFindPath(doc.Tree(), "elem/settings/newelemboard");
    ApplyBoardNode(common, *this);
    const XmlNode type = XmlFindPath(layer.GetElemTypeNodeX(), "settings/newelemboard");
    ApplyBoardNode(type, *this);
    if (presets != nullptr) {
        // Nodes that weren't found are kept too; the flag, not their content, tells later calls
        // that the lookup has been done.
        presets->common = common;
        presets->type = type;
        presets->found = true;
    }
}

// Kinds 1 and 2 take the project base settings, then the side or top node from the document, from
// first and from second. Any other kind gets just the common board node, and first and second are
// ignored.
void ApplyNewBoardPresets(CWoxBoardPanel& board, const XmlNode& first, const XmlNode& second, int32_t kind)
{
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    if (kind != 1 && kind != 2) {
        ApplyBoardNode(XmlFindPath(doc.Tree(), "elem/settings/newelemboard"), board);
        return;
    }
    ApplyProjBaseSettings(&board.Elem(), &board.GetParams());
    const std::string name = kind == 1 ? "newelemboardprojside" : "newelemboardprojtop";
    ApplyBoardNode(XmlFindPath(doc.Tree(), ("elem/settings/" + name).c_str()), board);
    const std::string own = "settings/" + name;
    ApplyBoardNode(XmlFindPath(first, own.c_str()), board);
    // An empty second falls back to first, whose node is then applied once more.
    ApplyBoardNode(XmlFindPath(second.IsEmpty() ? first : second, own.c_str()), board);
}

void CWoxBoardPanel::SetFromElemLayer(CWoxElem& layer, const PolyShape& polygon)
{
    const CWoxElemOutline& rotated = layer.GetRotatedOutline();
    const CWoxElemOutline& proj = layer.GetProjOutline();
    API_Element& e = Elem();
    API_ObjectType& o = e.object;
    o.pos.x = rotated.origin.x;
    o.pos.y = rotated.origin.y;
    // The object's level counts from its story, while the outline's origin has an absolute height.
    o.level = rotated.origin.z - StoryLevel();
    o.angle = std::atan2(rotated.xAxis.y, rotated.xAxis.x);
    MarkField(o.pos);
    MarkField(o.level);
    MarkField(o.angle);
    const Vector3D& y = proj.yAxis;
    // The slope of the outline's y axis against the horizontal, from -90 to 90 degrees as the
    // second argument is never negative. An upright axis (0, 0, 1) gives 90 degrees, a flat one 0,
    // and (0.6, 0, 0.8) about 53.
    GetParams().SetNum("iTiltAngle", std::atan2(y.z, std::sqrt(y.x * y.x + y.y * y.y)));
    face_.Clear();
    face_.InitWithPoly(rotated.plane, rotated.xAxis, rotated.yAxis, rotated.origin, polygon);
    face_.Finish();
    Normalize();
}

// A missing or empty density attribute gives 0.05.
double BoardLayerDensity(CWoxElem& layer)
{
    const XmlNode& type = layer.GetElemTypeNodeX();
    const std::string text = XmlFindAttr(type, "density");
    return text.empty() ? 0.05 : XmlFindAttrNum(type, "density", 0.05);
}

// --- the boards of a layer

void ElemBoardList::CollectFromElement(CWoxElem& layer)
{
    boards_.clear();
    for (const CWoxElemRef& ref : layer.Refs().Refs().Refs()) {
        if (ref.kind != kRefLayerBoard)
            continue;
        CWoxElemBase* found = WoxSettings().FindElemHandler(ref.guid, kElemKindBoard);
        auto* board = found != nullptr ? dynamic_cast<CWoxBoardPanel*>(found) : nullptr;
        if (board == nullptr)
            continue;
        // The byte travels with the layer's reference; AttachToElement writes it back there.
        board->BoardingByte() = ref.value;
        boards_.push_back(board);
    }
}

void ElemBoardList::AttachToElement(CWoxElem& layer, CWoxElemRefSet& refs)
{
    ElemGroup group;
    for (CWoxBoardPanel* board : boards_) {
        // A reference needs a GUID, so a board without one is saved first; if it still has none
        // afterwards, it is left out of both the references and the group.
        if (board->Guid() == APINULLGuid) {
            const int32_t result = board->SaveElem(true, false);
            board->HighestSaveResult() = std::max(board->HighestSaveResult(), result);
        }
        if (board->Guid() == APINULLGuid)
            continue;
        refs.Add(kRefLayerBoard, board->Guid(), board->BoardingByte());
        // The link is kept on both sides: the layer's set names the board, and the board's own set
        // names the layer.
        board->GetElemRefs().Add(1003, layer.Guid());
        // The group the boards already form is the one extended.
        if (group.groupGuid == APINULLGuid && board->Elem().header.groupGuid != APINULLGuid)
            group.groupGuid = board->Elem().header.groupGuid;
        group.AddElem(board->Elem().header);
    }
    if (const GSErrCode err = group.CreateGroup(true))
        ThrowAcadErrorElem(err, layer.Guid(), "ElemBoardList::AttachToElement");
}

// --- utilities

int ComparePointsXY(const Point2D& a, const Point2D& b, double tol)
{
    // y decides only when the x values lie within tol of each other. With tol 0.001, (1.0005, 0)
    // against (1, 5) ties on x and gives -1 on y.
    if (a.x < b.x - tol)
        return -1;
    if (a.x > b.x + tol)
        return 1;
    if (a.y < b.y - tol)
        return -1;
    if (a.y > b.y + tol)
        return 1;
    return 0;
}

// Only the lower left corners of the bounding boxes count, so outlines of different shape or size
// can compare as 0.
int CompareOutlinesByCorner(const PolyShape& a, const PolyShape& b, double tol)
{
    return ComparePointsXY({a.Box().xMin, a.Box().yMin}, {b.Box().xMin, b.Box().yMin}, tol);
}

// Each segment counts by its end that comes first along the line, whichever way it is drawn: one
// from 3 to 1 goes before one from 2 to 5, as 1 < 2. There is no tolerance here, so only exactly
// equal positions give 0.
int CompareSegmentsAlongLine(const Segment2D& a, const Segment2D& b, const Line2D& line)
{
    const double da = std::min(line.Project({a.x1, a.y1}, false, nullptr), line.Project({a.x2, a.y2}, false, nullptr));
    const double db = std::min(line.Project({b.x1, b.y1}, false, nullptr), line.Project({b.x2, b.y2}, false, nullptr));
    return da < db ? -1 : da > db ? 1 : 0;
}
