#include "PieceUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DGItems.h"
#include "GSGuid.h"
#include "UC.h"
#include "VectorImage.h"
#include "elements/ElemParent.h"
#include "geometry/BottomLine3D.h"
#include "geometry/ElemModelCut.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "pieces/Container.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/script/AcadXmlToElem.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/Stories.h"
#include "shell/host/UC257ItemList.h"

// --- selection and element lists

void WXMISC_SelectElemByGuid(const API_Guid& guid, int32_t selectOptions)
{
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, selectOptions);
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    if (ACAPI_Element_Get(&elem) != NoError)
        return;
    select.AddElem(elem);
    select.Run();
}

void WXMISC_AddTargetElemTypes(vx::CElemListHolder& list, int32_t filterFlags)
{
    CFloorPlanScope plan;
    list.CollectByTypeInPlan(API_ObjectID, filterFlags, true);
    for (API_ElemTypeID type : {API_WallID, API_ColumnID, API_BeamID, API_SlabID, API_RoofID})
        list.CollectByTypeInPlan(type, filterFlags, false);
}

// --- user interface texts

void WXMISC_FillPopupFromRes(int32_t resIndex, UC::UC257& popup, int32_t maximum)
{
    char text[1024] = "";
    WoxSettings().GetResString(text, sizeof text, resIndex);
    UC257FillFromCsv(text, popup, maximum);
}

void WXMISC_SetShowEmptyText(const PolyShape& polygon, DG::Item& item)
{
    bool stored = polygon.HasSize();
    item.SetStatus(stored);
    SetItemTextA(item, WoxSettings().GetResStdString(stored ? 37 : 16).c_str());
}

GSErrCode WXMISC_GetLayerName(int16_t layer, char* buffer, int size)
{
    return GetAttrNameByIndex(API_LayerID, layer, buffer, size);
}

void WXMISC_FillSideControl(UC::UC257& popup, bool withAutomatic, bool sixSides)
{
    std::string sides = WoxSettings().GetResStdString(93);
    std::vector<char*> names;
    SplitTokens(names, sides.data(), ',');
    const size_t wanted = sixSides ? 6 : 4;
    if (names.size() > wanted)
        names.resize(wanted);

    UC257ItemList list;
    const std::string automatic = withAutomatic ? WoxSettings().GetResStdString(133) : std::string();
    list.Resize(int32_t(names.size()) + (withAutomatic ? 1 : 0));
    int32_t at = 0;
    if (withAutomatic)
        list.SetItem(at++, automatic.c_str(), 0, 0);
    for (const char* name : names)
        list.SetItem(at++, name, 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, 1, at);
}

char* CWoxLevelUI::GetChoiceText(char* buffer, size_t size, int32_t kind)
{
    if (size == 0)
        return buffer;
    buffer[0] = '\0';
    if (kind == 0 || kind == 1)
        WoxSettings().GetResString(buffer, size, kind == 0 ? 20 : 21);
    return buffer;
}

double CWoxLevelUI::GetOwnLevel() { return WoxEnvOwn().ConfigRecord().levelRef; }

// --- outline drawing

void WXMISC_PrepareForOutLine(API_Element& elem, CWoxOpEnv& env, vx::CElemListHolder& list, const Vector3D& origin,
                              const Vector3D& normal, const Vector3D& xDir, PolyShapeList* out, bool asCopy)
{
    // 1. The element as it was, and its layer made writable for the command.
    const API_Guid kept = elem.header.guid;
    env.CheckLayer(elem.header.layer);

    // 2. On the temporary layer, drawn as its outline, on its own story only and trimming
    //    nothing; a wall's outline is its own band.
    API_Element mask;
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    elem.header.layer = env.EnsureTempLayer();
    elem.header.planDisplay = APIPlanDisplay_OutlineOnly;
    elem.header.storyMask = 0;
    elem.header.intersectPriority = 0;
    std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    std::memset(&mask.header.planDisplay, 0xFF, sizeof mask.header.planDisplay);
    if (elem.header.typeID == API_WallID) {
        elem.wall.joinMask = 0;
        std::memset(&mask.wall.joinMask, 0xFF, sizeof mask.wall.joinMask);
    }

    // 3. A copy is nobody's, the add-on's own and unmarked. It takes the parts of the memo
    //    that make it the same element: the outline of a slab or roof (the host makes none
    //    without it) and an object's parameters (without them it would be the part's
    //    default shape).
    GSErrCode err = NoError;
    if (asCopy) {
        elem.header.guid = APINULLGuid;
        elem.header.reservation &= ~uint32_t(APIReserved_ByMe | APIReserved_ByOther);
        elem.header.origin = APIOrigin_AddOnCopy;
        elem.header.marker = 0;
        const API_ElemTypeID type = elem.header.typeID;
        const uint64_t parts = type == API_SlabID || type == API_RoofID ? APIMemoMask_Polygon
                               : type == API_ObjectID                   ? APIMemoMask_AddPars
                                                                        : 0;
        if (parts == 0) {
            err = ACAPI_Element_Create(&elem, nullptr);
        } else {
            API_ElementMemo memo{};
            err = ACAPI_Element_GetMemo(&kept, &memo, parts);
            if (err == NoError)
                err = ACAPI_Element_Create(&elem, &memo);
            ACAPI_DisposeElemMemoHdls(&memo);
        }
    } else {
        err = ACAPI_Element_Change(&elem, &mask, nullptr, 0, true);
    }
    if (err != NoError)
        ThrowAcadErrorElem(err, kept, "WXMISC_PrepareForOutLine failed");

    // 4., 5. Listed, and its model read anew from what it is now.
    list.AddElem(elem, nullptr);
    EraseElemModel3D(elem.header.guid);

    // 6. The model projected onto the plane.
    if (out != nullptr) {
        err = CutElemModelByPlane(elem.header, origin, normal, xDir, *out, ElemCutProjectFaces);
        EraseElemModel3D(elem.header.guid);
        if (err != NoError)
            ThrowAcadErrorElem(err, kept, "WXMISC_PrepareForOutLine/project");
    }

    // 7. A host that makes a changed element anew under another GUID has dropped its links:
    //    they are copied back. Under the same GUID they are still there.
    if (!asCopy && elem.header.guid != kept)
        vx::CopyElemLinks(elem.header.guid, kept, true);
}

// --- reference strings

char* WXMISC_ElemToRefString(const CWoxElemBase* handler, char* buffer)
{
    std::snprintf(buffer, 32, "@%p", static_cast<const void*>(handler));
    return buffer;
}

CWoxElemBase* WXMISC_RefStringToPointer(const char* text)
{
    if (text == nullptr || text[0] != '@' || text[1] == '\0')
        return nullptr;
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr)
        return nullptr;
    // The text is read as a number and compared with the addresses of the cache's own
    // handlers: a number never becomes a pointer by itself.
    errno = 0;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text + 1, &end, 16);
    if (errno != 0 || end == text + 1 || *end != '\0')
        return nullptr;
    if (number > UINTPTR_MAX)
        return nullptr;
    return env->GetRootContainer().FindByAddress(uintptr_t(number));
}

IWoxPlankHandler* WXMISC_ElemFromRefString(const char* text)
{
    if (text == nullptr || WoxSettings().GetCurOpEnv() == nullptr)
        return nullptr;
    if (text[0] == '@') {
        CWoxElemBase* cached = WXMISC_RefStringToPointer(text);
        return cached != nullptr ? cached->ToPlank() : nullptr;
    }
    API_Guid guid = APINULLGuid;
    if (!GS::StringToGuid(text, guid) || guid == APINULLGuid)
        return nullptr;
    return WoxSettings().FindPlankHandler(guid, true);
}

bool WXMISC_IsGoneOrGoing(const CWoxElemBase& elem)
{
    if (elem.DeleteState() != 0)
        return true;
    const API_Guid guid = elem.Guid();
    if (guid == APINULLGuid)
        return false;
    API_Element rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.header.guid = guid;
    return ACAPI_Element_Get(&rec) == APIERR_DELETED;
}

// --- piece geometry

bool WXMISC_PolyFromDrawing(const vi::VectorImage& drawing, PolyShape& polygon)
{
    polygon.Clear();
    for (const vi::ImageItem& item : drawing) {
        if (item.kind != vi::ItemPolygon)
            continue;
        for (const API_Coord& c : item.coords)
            polygon.AddVertex(c.x, c.y);
        polygon.CloseContour();
        if (polygon.Finish())
            return true;
        polygon.Clear();
    }
    return false;
}

void WXMISC_SetPlankHeight(CWoxPlankHandlerPlank& plank, double height, double tilt, double hostHeight)
{
    plank.SetHeight(height);
    const double halfPi = M_PI / 2, near = M_PI / 200;
    if (std::fabs(tilt - halfPi) <= near || std::fabs(tilt + halfPi) <= near)
        plank.GetParams().SetNum("zzyzx", hostHeight);
}

void WXMISC_MoveByLocalOffsets(const PlanePolygon& plane, CWoxElemBase& piece, double offsetX, double offsetY,
                               double offsetN)
{
    const Vector3D d = plane.XDir() * offsetX + plane.YDir() * offsetY + PlaneNormal(plane.plane) * offsetN;
    piece.MoveBy(d.x, d.y, d.z);
}

bool WXMISC_ElemLayerAxis(CWoxElem& layer, ElemPlankAxis& axis)
{
    std::unique_ptr<CWoxOpEnv> own;
    CreateOpEnvIfNone(own, true);
    // 1. The outline in its own coordinates and the box of its polygons.
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    Box2DData box;
    outline.polys.GetBounds(box);

    // 2., 3. The bottom line runs in the middle of the layer's thickness.
    API_Element elem;
    GetElemOfTypeX(API_ObjectID, layer.Guid(), &elem);
    vx::CParamHandlerDiscard params;
    if (!params.OpenElem(elem, false))
        ThrowAcadErrorElem(params.GetErrCode(), layer.Guid(), "%s", params.GetErrContext());
    double thickness = 0.0;
    params.GetNum("iThickness", thickness);
    const Vector3D s = outline.origin + outline.normal * (thickness / 2);
    axis.begX = s.x;
    axis.begY = s.y;
    // The story levels the command loaded when it began (its outermost environment's), which
    // every piece of the command measures against.
    axis.z = s.z - ElemStoryLevel(elem.header.floorInd);

    // 4., 5. Along the outline's first axis, as high as the outline, standing as the layer.
    axis.endX = axis.begX + box.xMax * outline.xAxis.x;
    axis.endY = axis.begY + box.xMax * outline.xAxis.y;
    axis.length = box.xMax;
    axis.width = thickness;
    axis.height = axis.vertHeight = box.yMax;
    axis.tilt = 0.0;
    axis.rotation = -layer.GetLayerAngle();
    return true;
}

bool WXMISC_SteelSectionAxis(const API_Element& elem, ElemPlankAxis& axis, const char* const names[7])
{
    // 1., 2. The parameters, every one of them there.
    vx::CParamHandlerDiscard params;
    if (!params.OpenElem(elem, false))
        ThrowAcadErrorElem(params.GetErrCode(), elem.header.guid, "%s", params.GetErrContext());
    char rotAxis[64] = "", insert[256] = "";
    double angle = 0.0, w = 0.0, d = 0.0, tw = 0.0, tf = 0.0;
    if (!params.GetStr(names[0], rotAxis, sizeof rotAxis) || !params.GetNum(names[1], angle) ||
        !params.GetStr(names[2], insert, sizeof insert) || !params.GetNum(names[3], w) || !params.GetNum(names[4], d) ||
        !params.GetNum(names[5], tw) || !params.GetNum(names[6], tf))
        return false;
    w *= 0.001;
    d *= 0.001;
    tw *= 0.001;
    tf *= 0.001;

    // 3. to 6. Placed at the object, turned about its axis or tilted by the angle.
    const API_ObjectType& o = elem.object;
    axis.begX = o.pos.x;
    axis.begY = o.pos.y;
    axis.width = w;
    axis.z = o.level;
    if (strcasecmp(rotAxis, "Along axis") == 0)
        axis.rotation = -angle;
    else
        axis.tilt = angle;
    axis.cosSlant = std::cos(axis.tilt);
    axis.height = axis.vertHeight = d;
    if (std::fabs(axis.cosSlant) > 0.01745240643728351)  // sin 1 degree
        axis.vertHeight = d / axis.cosSlant;
    // The object's A size as the host draws it: its parameter, else the record's ratio to the
    // part's default size.
    double sizeA = 0.0;
    if (!params.GetNum("A", sizeA)) {
        double unit = 0.0;
        if (GSErrCode err = vx::GetObjectDefaultSize(elem, true, unit))
            ThrowAcadErrorElem(err, elem.header.guid, "%s", "WXMISC_SteelSectionAxis: reading the part's size");
        sizeA = (unit != 0.0 ? unit : 1.0) * o.xRatio;
    }
    axis.length = axis.cosSlant * sizeA;
    axis.endX = axis.begX + axis.length * std::cos(o.angle);
    axis.endY = axis.begY + axis.length * std::sin(o.angle);
    axis.planAngle = o.angle;
    axis.uprightLength = axis.length;

    // 7. The insertion point lies on the section's height.
    double h = 0.0;
    if (strcasecmp(insert, "Center") == 0 || strcasecmp(insert, "Centre") == 0)
        h = d / 2;
    else if (strcasecmp(insert, "Top") == 0)
        h = d;
    if (std::fabs(h) > 1e-5)
        axis.ShiftLocal(0.0, h);

    // 8. The I-section.
    const double pts[12][2] = {{w / 2, 0},       {w / 2, tf},      {tw / 2, tf},      {tw / 2, d - tf},
                               {w / 2, d - tf},  {w / 2, d},       {-w / 2, d},       {-w / 2, d - tf},
                               {-tw / 2, d - tf}, {-tw / 2, tf},   {-w / 2, tf},      {-w / 2, 0}};
    axis.profile.Clear();
    for (const auto& p : pts)
        axis.profile.AddVertex(p[0], p[1]);
    axis.profile.CloseContour();
    return axis.profile.Finish();
}

// --- other

bool WXMISC_MatchBarList(const char* list, const char* name)
{
    if (list == nullptr || name == nullptr)
        return false;
    std::string text = list;
    char* rest = text.data();
    while (rest != nullptr && *rest != '\0') {
        char* token = nullptr;
        rest = NextToken(rest, &token, '|');
        if (token != nullptr && *token != '\0' && WildcardMatch(token, name))
            return true;
    }
    return false;
}
