/*
 * Turns host elements and material definitions into planks that are set up but not yet saved. For
 * an element, one reader per kind fills an ElemPlankAxis with bottom line, section and angles, and
 * WXMISC_ElemToPlank then applies material, direction, placement, alignment and profile in a fixed
 * order. For a material, WXMISC_PlankFromMaterial lays the plank along a line in a plane, lets the
 * node's formulas change its size and place, and measures the result last to align it. The
 * formulas see the material's size through CWoxMatEvalSymHandler, which is hooked into the
 * evaluator while they run.
 */
#include "pieces/ElemToPlank.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "GSRoot.h"
#include "VectorImage.h"
#include "elements/ElemParent.h"
#include "elements/EvalSymHookHandler.h"
#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/HostMemo.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ElemList.h"
#include "shell/host/Stories.h"
#include "shell/host/WallHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two parameter sets of the steel-section parts in use: rotation axis, angle, insert
// point, width, depth, web thickness, flange thickness.
const char* const kSteelNamesGs[7] = {"gs_rot_axis", "ang", "gs_stationary", "ws", "ds", "wt", "ft"};
// The names stand in the same order in both arrays, because WXMISC_SteelSectionAxis is handed
// either one.
const char* const kSteelNamesSt[7] = {"stRotAxis",  "Angle",     "stInsertPoint", "sectWidth",
                                      "sectDepth", "sectThick", "flangeThick"};

// The line is the middle between the two face points at each end, so it does not matter where the
// wall's reference line runs within the thickness. Faces at y = 0 and y = 0.2 give a line at y =
// 0.1.
bool WallAxis(const API_WallType& wall, ElemPlankAxis& axis)
{
    axis.length = std::hypot(wall.endC.x - wall.begC.x, wall.endC.y - wall.begC.y);
    API_Coord a1, a2, b1, b2;
    WallFacePointsAtDist(0.0, &a1, &a2, wall);
    WallFacePointsAtDist(axis.length, &b1, &b2, wall);
    axis.begX = (a1.x + a2.x) / 2;
    axis.begY = (a1.y + a2.y) / 2;
    axis.endX = (b1.x + b2.x) / 2;
    axis.endY = (b1.y + b2.y) / 2;
    axis.width = wall.thickness;
    axis.z = wall.bottomOffset;
    axis.height = axis.vertHeight = wall.height;
    return true;
}

// An upright piece has the same begin and end in plan, so its direction and length cannot be
// worked out from them later. They travel in planAngle and uprightLength instead. A slanted column
// is refused before anything is written to the axis.
bool ColumnAxis(const API_ColumnType& column, double depth, ElemPlankAxis& axis)
{
    if (column.isSlanted)
        return false;
    axis.tilt = kPi / 2;
    axis.length = axis.uprightLength = column.height;
    const double j = column.axisRotationAngle + column.slantDirectionAngle;
    axis.planAngle = j;
    // Veneer lies on both sides of the core: a core of 0.20 with a veneer of 0.02 gives 0.24.
    axis.width = column.coreWidth + 2 * column.veneerThickness;
    axis.height = axis.vertHeight = column.coreDepth + 2 * column.veneerThickness;
    if (depth == 0.0)
        depth = axis.height;
    // The bottom line is the middle of one face, not the column's centre, so it lies half a depth
    // from the origin in the direction j. With a depth of 0.2 and j = 0 it stands 0.1 from the
    // origin towards +x.
    axis.begX = axis.endX = column.origoPos.x + std::cos(j) * depth / 2;
    axis.begY = axis.endY = column.origoPos.y + std::sin(j) * depth / 2;
    axis.z = column.bottomOffset;
    return true;
}

// The profile of a beam of the profile structure: the first polygon of its drawing, scaled
// to the beam's section. Answers the box centre x and the top y of the scaled polygon
// before it is moved to its bottom centre; a host failure leaves the profile empty.
void BeamProfile(const API_Element& elem, ElemPlankAxis& axis, double& centreX, double& topY)
{
    const API_BeamType& beam = elem.beam;
    API_ElementMemo memo{};
    if (HostGetElementMemo(elem.header.guid, &memo, APIMemoMask_Profile) != NoError) {
        HostDisposeElemMemo(&memo);
        return;
    }
    vi::VectorImage drawing;
    // The drawing is imported before the memo is disposed of, because the handle belongs to the
    // memo. The outcome is kept in a flag so that the memo is released whether or not the import
    // worked.
    const bool read = memo.profileDrawing != nullptr && drawing.ImportHandle(memo.profileDrawing);
    HostDisposeElemMemo(&memo);
    PolyShape& profile = axis.profile;
    if (!read || !WXMISC_PolyFromDrawing(drawing, profile))
        return;
    const Box2DData box = profile.Box();
    const double boxW = box.xMax - box.xMin, boxH = box.yMax - box.yMin;
    // The box sizes are divisors below. A degenerate drawing is dropped, and BeamAxis then treats
    // the beam as a plain rectangular section.
    if (boxW < 1e-9 || boxH < 1e-9) {
        profile.Clear();
        return;
    }
    // Each direction has its own factor: a drawing 0.1 wide and 0.3 high for a beam of 0.2 by 0.3
    // is stretched by 2 across and by 1 upwards. The polygon is then read again from the scaled
    // drawing.
    drawing.Transform(vi::Transform2D::Scaling(beam.width / boxW, beam.height / boxH));
    if (!WXMISC_PolyFromDrawing(drawing, profile))
        return;
    const Box2DData scaled = profile.Box();
    centreX = (scaled.xMin + scaled.xMax) / 2;
    topY = scaled.yMax;
    profile.Move(-centreX, -scaled.yMin);
    profile.Finish();
}

// Works in two stages: the reference line is shifted sideways by the beam's offset, then moved
// down to the bottom of the section in a frame that follows slant and profile rotation. Both ends
// get the same shift, so length and plan direction stay as first measured.
bool BeamAxis(const API_Element& elem, ElemPlankAxis& axis)
{
    const API_BeamType& beam = elem.beam;
    const double dx = beam.endC.x - beam.begC.x, dy = beam.endC.y - beam.begC.y;
    axis.length = std::hypot(dx, dy);
    // A beam without plan length gets the direction (0, 0) instead of a division by zero.
    const double ux = axis.length > 0.0 ? dx / axis.length : 0.0, uy = axis.length > 0.0 ? dy / axis.length : 0.0;
    // (-uy, ux) points to the left of the beam's direction, so a beam running towards +x with an
    // offset of 0.1 moves to a y larger by 0.1.
    axis.begX = beam.begC.x - uy * beam.offset;
    axis.begY = beam.begC.y + ux * beam.offset;
    axis.endX = beam.endC.x - uy * beam.offset;
    axis.endY = beam.endC.y + ux * beam.offset;
    axis.width = beam.width;
    axis.height = axis.vertHeight = beam.height;
    axis.rotation = beam.profileAngle;
    if (beam.isSlanted) {
        axis.cosSlant = std::cos(beam.slantAngle);
        // A section 0.3 high at a slant of 60 degrees measures 0.3 / 0.5 = 0.6 vertically. Near
        // the vertical the cosine approaches 0 and the quotient would explode, so the plain height
        // stays.
        if (axis.cosSlant > 5e-4)
            axis.vertHeight = beam.height / axis.cosSlant;
        axis.tilt = beam.slantAngle;
    }
    double centreX = 0.0, topY = 0.0;
    if (beam.profileAttr != 0 && beam.structureType == API_BeamProfileStructure)
        BeamProfile(elem, axis, centreX, topY);
    // Without a usable profile both offsets must be 0, which puts the bottom line straight under
    // the axis by the full section height.
    if (!axis.profile.HasSize())
        centreX = topY = 0.0;

    // The bottom line lies one section height below the beam's axis, measured along the
    // turned height direction, and starts where that line meets the square end at the
    // beam's begin.
    const Vector3D begin{axis.begX, axis.begY, beam.level};
    const PlaneEq endPlane = MakePlane(begin, {ux, uy, 0.0});
    CWoxBottomLine3D frame;
    CWoxBottomLine3D::Build(frame, axis.begX, axis.begY, beam.level, 1.0, 0.0, 0.0, std::atan2(uy, ux), axis.tilt,
                            axis.rotation, 1.0, 1.0);
    // The drawing's origin lies on the beam's axis, so the profile's own position counts. With its
    // top 0.1 above the origin and a height of 0.3, the bottom centre is 0.2 down the height
    // direction.
    const Vector3D q = begin - frame.yDir * centreX + frame.zDir * (topY - axis.height);
    Vector3D hit;
    bool ok = false;
    IntersectSectorPlane(hit, SectorOf(q, q + frame.xDir), endPlane, ok);
    // When the intersection gives no point, the unshifted bottom point is used.
    if (!ok)
        hit = q;
    axis.begX += hit.x - begin.x;
    axis.endX += hit.x - begin.x;
    axis.begY += hit.y - begin.y;
    axis.endY += hit.y - begin.y;
    axis.z = hit.z;
    return true;
}

// The first matching reading decides. A part found in the GUID map is read through its layers and
// is not tried as a steel section afterwards, even when that reading fails; other parts are tried
// with the two sets of parameter names in turn.
bool ObjectAxis(const API_Element& elem, ElemPlankAxis& axis)
{
    const API_Guid& layerPart = WoxSettings().ElemSubtype();
    if (GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), layerPart)) {
        CWoxElemParent parent;
        parent.Open(elem.header.guid, false, nullptr, 0);
        if (parent.Layers().empty())
            return false;
        return WXMISC_ElemLayerAxis(*parent.Layers().front(), axis);
    }
    // The steel readings go into a separate axis, so that a half-read attempt cannot reach the
    // caller. It is cleared between the two attempts for the same reason.
    ElemPlankAxis tried;
    if (WXMISC_SteelSectionAxis(elem, tried, kSteelNamesGs)) {
        axis = tried;
        return true;
    }
    tried.Clear();
    if (WXMISC_SteelSectionAxis(elem, tried, kSteelNamesSt)) {
        axis = tried;
        return true;
    }
    return false;
}

// The slab is taken as its bounding box along the plan's axes, with the line running in x through
// the middle. A box from (0, 0) to (4, 1) gives a line from (0, 0.5) to (4, 0.5) and a width of 1.
// WXMISC_ElemToPlank refuses slabs, so this serves direct callers of WXMISC_GetElemAxis.
bool SlabAxis(const API_Element& elem, ElemPlankAxis& axis)
{
    PolyShape polygon;
    if (!polygon.SetFromElement(elem, true, false, nullptr) || !polygon.HasSize())
        return false;
    const Box2DData box = polygon.Box();
    const double midY = (box.yMin + box.yMax) / 2;
    axis.begX = box.xMin;
    axis.begY = midY;
    axis.endX = box.xMax;
    axis.endY = midY;
    axis.length = box.xMax - box.xMin;
    axis.width = box.yMax - box.yMin;
    axis.height = axis.vertHeight = elem.slab.thickness;
    // The slab's level is its top here: level 0 and thickness 0.2 put the bottom line at -0.2.
    axis.z = elem.slab.level - elem.slab.thickness;
    return true;
}

}  // namespace

void ElemPlankAxis::Clear() { *this = ElemPlankAxis(); }

void ElemPlankAxis::ShiftLocal(double across, double down)
{
    const double dx = endX - begX, dy = endY - begY;
    // Without plan extent the two ends give no direction to build the frame from.
    if (std::hypot(dx, dy) < 1e-5)
        return;
    CWoxBottomLine3D frame;
    CWoxBottomLine3D::Build(frame, begX, begY, z, 1.0, 0.0, 0.0, std::atan2(dy, dx), tilt, rotation, 1.0, 1.0);
    // Both values count against the frame's directions, so a positive down lowers a level,
    // unturned piece. The whole line moves by one vector, which keeps its length and direction.
    const Vector3D move = frame.yDir * -across + frame.zDir * -down;
    begX += move.x;
    begY += move.y;
    endX += move.x;
    endY += move.y;
    z += move.z;
}

double ElemStoryLevel(int16_t story)
{
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        return GetStoryTypeX(env->GetRoot()->Stories(), story).level;
    // Used when no command environment is current. The guard below releases the story handle on
    // every way out, after the level has been copied into the return value.
    API_StoryInfo info{};
    struct Free {
        API_StoryInfo& info;
        ~Free() { BMKillHandle(reinterpret_cast<GSHandle*>(&info.data)); }
    } free{info};
    return GetStoryTypeX(info, story).level;
}

// Pass a fresh or cleared axis: a reader writes just the fields its kind needs, and a wall, for
// example, leaves tilt and rotation as they were. Use the result only when the answer is true. The
// depth matters to columns alone.
bool WXMISC_GetElemAxis(const API_Element& elem, double depth, ElemPlankAxis& axis)
{
    switch (elem.header.typeID) {
    case API_WallID:
        return WallAxis(elem.wall, axis);
    case API_ColumnID:
        return ColumnAxis(elem.column, depth, axis);
    case API_BeamID:
        return BeamAxis(elem, axis);
    case API_ObjectID:
        return ObjectAxis(elem, axis);
    case API_SlabID:
        return SlabAxis(elem, axis);
    default:
        return false;
    }
}

// The order of the steps matters: the material's thickness settles whether there is a profile,
// that decides about turning the line and the section, and height and tilt must be set before the
// upright length is applied. The plank is held by a unique_ptr, so a null answer or an exception
// frees it.
CWoxPlankHandlerPlank* WXMISC_ElemToPlank(const API_Element& elem, int16_t layer, const CWoxMaterial* material,
                                          int32_t verticalAlign, bool layFlat)
{
    const API_ElemTypeID type = elem.header.typeID;
    if (type != API_WallID && type != API_BeamID && type != API_ColumnID && type != API_ObjectID)
        return nullptr;
    // 1. A new plank on the element's story, with the element's ID.
    auto plank = std::make_unique<CWoxPlankHandlerPlank>();
    plank->InitNewElem(elem.header.floorInd, layer != 0 ? layer : elem.header.layer, material);
    std::string id;
    GetElemIdByGuid(elem, id);
    plank->SetElemId(id.c_str());

    // 2. The axis, and the element's surface material, pen and line type.
    ElemPlankAxis axis;
    if (!WXMISC_GetElemAxis(elem, material != nullptr ? material->Height() : 0.0, axis))
        return nullptr;
    API_ObjectType& o = plank->Elem().object;
    switch (type) {
    case API_WallID:
        o.mat = WallSideMaterial(elem.wall, 0);
        o.pen = elem.wall.contPen;
        o.ltypeInd = elem.wall.contLtype;
        break;
    case API_BeamID:
        o.mat = BeamSideMaterial(elem.beam, 0);
        o.pen = elem.beam.contPen;
        o.ltypeInd = elem.beam.contLtype;
        break;
    case API_ColumnID:
        o.mat = ColumnMaterial(elem.column);
        o.pen = elem.column.contPen;
        o.ltypeInd = elem.column.contLtype;
        break;
    // An object keeps the surface, pen and line type that InitNewElem gave the plank.
    default:
        break;
    }
    vx::CParamHandler& params = plank->GetParams();

    // 3. A material of its own thickness gives the width, and no profile.
    if (material != nullptr && material->Thickness() != 0.0) {
        // The profile was scaled to the beam's own section and would not fit another width.
        axis.width = material->Thickness();
        axis.profile.Clear();
    }
    const bool hasProfile = axis.profile.HasSize();

    // 4. A level piece runs between -45 and 135 degrees in plan.
    if (!hasProfile) {
        double h = std::atan2(axis.endY - axis.begY, axis.endX - axis.begX);
        if (h < 0.0)
            h += 2 * kPi;
        // A line heading 180 degrees is swapped to 0, while 90 and 315 stay. Tilted pieces are
        // left alone, because swapping the plan ends would make the slope rise the other way.
        if (h > 3 * kPi / 4 && h < 7 * kPi / 4 && std::fabs(axis.tilt) < kPi / 1800) {
            std::swap(axis.begX, axis.endX);
            std::swap(axis.begY, axis.endY);
            // Seen from the other end, the section turns in the opposite sense.
            axis.rotation = -axis.rotation;
        }
    }

    // 5. Placed at the begin point along the axis.
    o.pos = {axis.begX, axis.begY};
    // Equal ends carry no direction, so the angle is set only for a line with plan extent. A
    // column takes planAngle instead.
    if (axis.begX != axis.endX || axis.begY != axis.endY)
        o.angle = std::atan2(axis.endY - axis.begY, axis.endX - axis.begX);
    if (type == API_ColumnID)
        o.angle = axis.planAngle;
    params.SetNum("iBegX", 0.0);
    params.SetNum("iBegY", 0.0);
    params.SetNum("iEndX", axis.length);
    params.SetNum("iEndY", 0.0);
    params.SetNum("iRotAngle", axis.rotation);
    plank->SetTiltAngle(axis.tilt);
    if (type == API_ColumnID)
        params.SetNum("zzyzx", axis.uprightLength);

    // 6. The section and the level.
    const double plankHeight = material != nullptr && material->Height() != 0.0 ? material->Height() : axis.height;
    plank->SetHeight(plankHeight);
    plank->SetWidth(axis.width);
    o.level = axis.z;

    // 7. Aligned in the element's height, unless the section is turned.
    if (type != API_ColumnID && std::fabs(axis.rotation) < kPi / 1800) {
        const double cosine = axis.cosSlant < 5e-4 ? 1.0 : axis.cosSlant;
        // The room left in the element's height, measured vertically like vertHeight. An element
        // 0.4 high and a plank of 0.1 leave 0.3, so centring raises the plank by 0.15 and top
        // alignment by 0.3. At a slant of 60 degrees the same plank takes up 0.2 of the height.
        const double free = axis.vertHeight - plankHeight / cosine;
        if (verticalAlign == 2)
            o.level += free / 2;
        else if (verticalAlign == 1)
            o.level += free;
    }

    // 8. The section's larger side stands up, or lies across with layFlat.
    if (!hasProfile) {
        const double w = plank->GetWidth(), h = plank->GetHeight();
        // A section 0.2 wide and 0.05 high is turned to stand, and with layFlat one 0.05 wide and
        // 0.2 high is turned to lie. The tolerance leaves square sections as they are.
        if ((layFlat && w < h - 1e-5) || (!layFlat && w > h + 1e-5))
            plank->RotateSection90();
    }

    // 9. An upright plank keeps its host height.
    double zzyzx = 0.0;
    params.GetNum("zzyzx", zzyzx);
    // The height is asked of the plank again, because step 8 may have turned the section.
    WXMISC_SetPlankHeight(*plank, plank->GetHeight(), axis.tilt, zzyzx);

    // 10. The profile sits on the bottom line.
    if (hasProfile) {
        const double bottom = axis.profile.Box().yMin;
        // The plank and the polygon move by opposite amounts, so the shape stays where it is in
        // space. A bottom at -0.05 lowers the plank by 0.05 along its height direction and lifts
        // the polygon by 0.05.
        if (std::fabs(bottom) > 1e-4) {
            CWoxBottomLine3D line;
            plank->GetBottomLine3D(line, 0);
            plank->MoveBy(line.zDir.x * bottom, line.zDir.y * bottom, line.zDir.z * bottom);
            axis.profile.Move(0.0, -bottom);
        }
        plank->SetProfilePoly(axis.profile, 0.0);
    }
    // Ownership passes to the caller only here, after the last step that can fail.
    return plank.release();
}

// --- planks from materials

CWoxMatEvalSymHandler::CWoxMatEvalSymHandler(const XmlNode& node) : node_(node)
{
    const std::string id = XmlFindAttr(node, "id");
    // May be null for an unknown id. LookupSym then knows only the attributes written on the node
    // itself.
    material_ = WoxSettings().BlocksXml().FindMaterial(id.c_str());
}

CWoxMatEvalSymHandler::~CWoxMatEvalSymHandler() = default;

int CWoxMatEvalSymHandler::LookupSym(const char* name, double& value)
{
    const bool thickness = strcasecmp(name, "mat_thickness") == 0;
    if (!thickness && strcasecmp(name, "mat_height") != 0)
        return kNotFound;
    const char* attribute = thickness ? "thickness" : "height";
    // The node's attribute wins and is read as a plain number. With thickness 0.022 on the node
    // and 0.03 in the material, the formula mat_thickness / 2 gives 0.011.
    if (!XmlFindAttr(node_, attribute).empty()) {
        value = XmlFindAttrNum(node_, attribute, 0.0);
        return kFound;
    }
    if (material_ == nullptr)
        return kNotFound;
    value = thickness ? material_->Thickness() : material_->Height();
    return kFound;
}

// The material's profile parameters come first, so the node's own sizes override them. Offsets are
// gathered and applied in a single move at the end.
void WXMISC_ApplyMaterialRecipe(const XmlNode& node, const PlanePolygon& plane, CWoxPlankHandlerPlank& plank,
                                const CWoxMaterialPtr& material, double sign, const WoxPlaneLine& line, bool reversed,
                                vx::CEval* eval)
{
    if (material != nullptr)
        material->SetProfileParams(plank);
    std::unique_ptr<vx::CEval> own;
    if (eval == nullptr) {
        own = std::make_unique<vx::CEval>();
        eval = own.get();
    }
    CWoxMatEvalSymHandler symbols(node);
    // Declared after the evaluator and the symbols, so it is destroyed before them and never
    // outlives what it refers to.
    vx::CEvalSymHookHandler hook(*eval, &symbols);

    // A missing and an empty attribute are the same: the plank keeps the value it has.
    auto has = [&](const char* name) { return !XmlFindAttr(node, name).empty(); };
    auto value = [&](const char* name) { return eval->EvaluateX(XmlFindAttr(node, name).c_str()); };
    if (has("thickness"))
        plank.SetWidth(value("thickness"));
    if (has("height"))
        plank.SetHeight(value("height"));
    if (has("fixlen"))
        plank.SetMatFixLen(value("fixlen"));
    if (has("rotangle")) {
        vx::CParamHandler& params = plank.GetParams();
        double rot = 0.0;
        params.GetNum("iRotAngle", rot);
        // The formula gives degrees, added to the rotation already there. With a sign of -1, an
        // angle of 90 takes pi/2 off.
        params.SetNum("iRotAngle", rot + value("rotangle") * kPi / 180 * sign);
    }
    double xoff = has("xoff") ? value("xoff") : 0.0;
    double yoff = has("yoff") ? value("yoff") : 0.0;
    const double zoff = has("zoff") ? value("zoff") : 0.0;
    if (has("linexoff")) {
        // The offset counts to the right of the line as the caller gave it. For a line turned
        // round the right side has changed, so the value is negated and the plank still moves to
        // the same place.
        double across = value("linexoff");
        if (reversed)
            across = -across;
        const double du = line.uB - line.uA, dv = line.vB - line.vA;
        const double len = std::hypot(du, dv);
        // A line this short has no usable direction, so its sideways offset is dropped.
        if (len >= 1e-5) {
            xoff += dv / len * across;
            yoff += -du / len * across;
        }
    }
    WXMISC_MoveByLocalOffsets(plane, plank, xoff, yoff, zoff);
}

// The line's direction is settled first, since side, rotation sign and geometry depend on it. The
// recipe follows the geometry because it moves the placed plank, and alignment comes last because
// it measures the size and position the recipe leaves.
void WXMISC_PlankFromMaterial(CWoxPlankHandlerPlank& plank, int16_t story, int16_t layer, const XmlNode* node,
                              const PlanePolygon& plane, const WoxPlaneLine& lineIn, double offset, int32_t sideAlign,
                              CWoxMaterialPtr& material, bool& reversed, vx::CEval* eval, bool keepDirection,
                              CWoxPlankHandlerPlank* prepared)
{
    // 1. Side 100 leaves the plank where the line puts it.
    const bool align = sideAlign != 100;
    double side = align ? sideAlign : 0;

    // 2. The material of the node, which must exist.
    if (node != nullptr) {
        const std::string id = XmlFindAttr(*node, "id");
        material = WoxSettings().BlocksXml().FindMaterial(id.c_str());
        if (material == nullptr) {
            const std::string& path = WoxSettings().BlocksXml().Path();
            const size_t slash = path.find_last_of("\\/");
            const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
            ThrowXmlException(*node, "Material id=%s not found in %s", id.c_str(), file.c_str());
        }
        if (XmlFindPath(material->Node(), "profile_xz"))
            keepDirection = true;
    }

    // 3. The plank's object; a plank that is its own prepared plank is set up already.
    if (prepared == nullptr)
        plank.InitNewElem(story, layer, material.get());
    else if (prepared != &plank)
        plank.InitNewElemLike(*prepared);

    // 4. The line runs towards +u (or +v when it has no u extent).
    WoxPlaneLine line = lineIn;
    const Vector3D normal = PlaneNormal(plane.plane);
    Vector3D xDir = plane.XDir(), yDir = plane.YDir();
    xDir.Normalize();
    yDir.Normalize();
    // Tells how the plane's axes are oriented to its normal, so that the recipe can turn the
    // section in the matching sense.
    double sign = CompareDir3D(normal.Cross(yDir), xDir, 2e-5) == -1 ? -1.0 : 1.0;
    reversed = false;
    if (!keepDirection) {
        double du = line.uB - line.uA, dv = line.vB - line.vA;
        const double len = std::hypot(du, dv);
        if (len > 5e-4) {
            du /= len;
            dv /= len;
        }
        // A line from u = 1 to u = 0 is turned round, as is one running straight down in v; one
        // running straight up is kept. Side and sign change with it, because both are relative to
        // the line's direction.
        if (du < -5e-4 || (std::fabs(du) < 5e-4 && dv < 5e-4)) {
            reversed = true;
            std::swap(line.uA, line.uB);
            std::swap(line.vA, line.vB);
            side = -side;
            sign = -sign;
        }
    }

    // 5. From the line's ends, moved off the plane, with the plane's normal up.
    Vector3D p1, p2;
    plane.ToWorld(line.uA, line.vA, p1);
    plane.ToWorld(line.uB, line.vB, p2);
    p1 = p1 + normal * offset;
    p2 = p2 + normal * offset;
    plank.SetGeometry(p1, p2, normal, WoxSettings().GetOpEnvX()->Stories(), true);

    // 6. The material's formulas.
    if (node != nullptr)
        WXMISC_ApplyMaterialRecipe(*node, plane, plank, material, sign, line, reversed, eval);

    // 7. Against the line on the chosen side.
    if (align) {
        PlaneEq linePlane;
        plane.GetLinePlane(linePlane, p1, line.uA, line.vA, line.uB, line.vB);
        // The corners of the section at both ends: the bottom line alone, without the faces
        // a body would build from it.
        CWoxBottomLine3D bottomLine;
        plank.GetBottomLine3D(bottomLine, 0);
        double lo = 1e100, hi = -1e100;
        for (const Vector3D& end : {bottomLine.p0, bottomLine.p1})
            for (int corner = 0; corner < 4; ++corner) {
                Vector3D c;
                bottomLine.CornerPoint(end, corner, c);
                const double d = PlaneDist(linePlane, c);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
        // Corners between -0.02 and 0.06 from the line's plane give 0.02 for the centre, -0.02 for
        // side -1 and 0.06 for side 1. The plank is then shifted across the line by that distance.
        const double o = side == 0 ? (lo + hi) / 2 : side < 0 ? lo : hi;
        const double du = line.uB - line.uA, dv = line.vB - line.vA;
        const double len = std::hypot(du, dv);
        if (len > 0.0)
            WXMISC_MoveByLocalOffsets(plane, plank, dv / len * o, -du / len * o, 0.0);
    }
}
