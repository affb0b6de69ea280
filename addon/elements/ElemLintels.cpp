#include "elements/ElemLintels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

#include "elements/Elem.h"
#include "elements/ElemOutline.h"
#include "elements/ElemPlanks.h"
#include "machining/GrooveJoint.h"
#include "machining/JoinTo.h"
#include "machining/JointSettings.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Material.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

namespace {

constexpr double kLintelHalfPi = 1.5707963267948966;

// List flags of the joints: operators, and targets taken from the job.
constexpr uint32_t kLintelOperator = 2;
constexpr uint32_t kLintelTarget = 5;

bool LintelEntryAlive(const CWoxElemPlankDef* e)
{
    return e != nullptr && e->plank != nullptr && !e->IsMarkedForDeletion();
}

// The plank's iElemGroup ("" without it).
std::string LintelGroupText(IWoxPlankHandler* plank)
{
    if (plank == nullptr || !plank->HasParams())
        return "";
    char buffer[256] = "";
    if (!plank->GetParams().GetStr("iElemGroup", buffer, int32_t(sizeof buffer)))
        return "";
    return buffer;
}

// A required number of the row: a number or a boolean.
double LintelRequiredNum(lua_State* L, const char* key, int index)
{
    double value = 0.0;
    if (!LuaGetFieldNumOrBool(L, key, value, index)) {
        lua_getfield(L, index, key);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!present)
            LuaRaiseError(L, "Lua table field %s missing", key);
    }
    return value;
}

double LintelOptionalNum(lua_State* L, const char* key, int index)
{
    double value = 0.0;
    LuaGetFieldNumOrBool(L, key, value, index);
    return value;
}

// A count of the row: truncated, and kept to what a wall can hold (a script's 1e9 lintels
// would stall the command).
int32_t LintelCount(double v)
{
    if (!std::isfinite(v) || v <= 0.0)
        return 0;
    return int32_t(std::min(v, 100.0));
}

// A size of the row: finite and within the element script limits, else 0.
double LintelSize(double v)
{
    return std::isfinite(v) && std::fabs(v) <= 1e5 ? v : 0.0;
}

// The direction x of the entry's axis (unit), 0 for a degenerate line.
double LintelDirX(const CWoxElemPlankDef& e) { return e.line.length > 1e-5 ? e.line.UnitX() : 0.0; }
double LintelDirY(const CWoxElemPlankDef& e) { return e.line.length > 1e-5 ? e.line.UnitY() : 0.0; }

// Where the plank's bottom line lies along the layer's normal, and the turn of its up vector
// from the normal about its axis: what a copy of it is made with.
void LintelPlacement(CWoxElem& layer, const CWoxElemPlankDef& e, double& zOffset, double& rotation)
{
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    const CWoxPlankBody body(e.plank);
    zOffset = (body.bottomLine.p0 - outline.origin).Dot(outline.normal);
    rotation = outline.normal.SignedAngle(body.bottomLine.zDir, body.bottomLine.xDir);
}

// A plain cut of the targets at the operators.
void LintelJoin(const std::vector<CWoxElemPlankDef*>& targets, const std::vector<CWoxElemPlankDef*>& operators,
                int32_t removepart, bool toend, const Vector3D* direction)
{
    CWoxPlankList list;
    for (CWoxElemPlankDef* op : operators)
        if (LintelEntryAlive(op))
            list.AddOnce(op->plank, kLintelOperator);
    bool anyTarget = false;
    for (CWoxElemPlankDef* t : targets)
        if (LintelEntryAlive(t) && list.AddOnce(t->plank, kLintelTarget))
            anyTarget = true;
    if (!anyTarget || list.Count() < 2)
        return;
    CWoxJoinToParams params(false);
    params.joint.kind = CWoxJointSettings::kKindCut;
    params.joint.endshape = 2;
    params.joint.removepart = removepart;
    params.joint.toend = toend ? 1 : 0;
    if (direction != nullptr) {
        params.hasDirection = true;
        params.direction = *direction;
    }
    JoinPlankTo(list, params);
}

// The material of the row: its id in the main settings, with the row's size when its own
// thickness is 0; null when the row names none or an unknown one.
CWoxMaterialPtr LintelMaterial(const CWoxLintelSettings& s)
{
    if (s.mat.empty())
        return CWoxMaterialPtr();
    CWoxMaterialPtr found = WoxSettings().BlocksXml().FindMaterial(s.mat.c_str());
    if (found == nullptr || found->Thickness() != 0.0)
        return found;
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = doc->append_copy(found->Node().Raw());
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", s.thickness);
    (copy.attribute("thickness") ? copy.attribute("thickness") : copy.append_attribute("thickness")).set_value(text);
    std::snprintf(text, sizeof text, "%.17g", s.height);
    (copy.attribute("height") ? copy.attribute("height") : copy.append_attribute("height")).set_value(text);
    return CWoxMaterialPtr(new CWoxMaterial(XmlNode(doc, copy)));
}

// The plank's section size read from its parameter, else the piece's own.
double LintelPlankSize(IWoxPlankHandler* plank, const char* name, bool width)
{
    double v = 0.0;
    if (plank->HasParams())
        plank->GetParams().GetNum(name, v);
    if (v == 0.0 || !std::isfinite(v)) {
        const CWoxPlankBody body(plank);
        v = width ? body.bottomLine.width : body.bottomLine.height;
    }
    return v;
}

// Lengthens (or shortens) the header along its axis so that its footprint runs from lo to
// hi along the layer's u axis.
void LintelExtendHeader(CWoxElem& layer, CWoxElemPlankDef& header, double lo, double hi)
{
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(header.plank);
    if (plank == nullptr)
        return;
    const Box2DData box = header.GetBox();
    const double dLo = lo - box.xMin, dHi = hi - box.xMax;
    if (std::fabs(dLo) < 1e-6 && std::fabs(dHi) < 1e-6)
        return;
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    const CWoxPlankBody body(plank);
    // The bottom line's begin lies at the footprint's low end when the axis runs along +u.
    const bool forward = LintelDirX(header) >= 0.0;
    const Vector3D begin = body.bottomLine.p0 + outline.xAxis * (forward ? dLo : dHi);
    const Vector3D end = body.bottomLine.p1 + outline.xAxis * (forward ? dHi : dLo);
    plank->SetGeometry(begin, end, body.bottomLine.zDir, WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
    header.Measure(layer);
}

// Whether the stud's body and the stack share some volume, not only a face: their extents
// along each of the stack's three axes overlap by more than 1e-4 (exact for bodies standing
// square to one another, as a wall's studs and lintels do).
bool LintelCrossesStack(const CWoxPlankBody& stack, IWoxPlankHandler* stud)
{
    if (stud == nullptr)
        return false;
    const CWoxPlankBody body(stud);
    // The overlap of the two boxes along each of the stack's axes.
    const CWoxBottomLine3D& a = stack.bottomLine;
    const Vector3D axes[3] = {a.xDir, a.yDir, a.zDir};
    for (const Vector3D& axis : axes) {
        double aMin = 1e100, aMax = -1e100, bMin = 1e100, bMax = -1e100;
        for (const Vector3D& e : {a.p0, a.p1})
            for (int c = 0; c < 4; ++c) {
                Vector3D p;
                a.CornerPoint(e, c, p);
                aMin = std::min(aMin, p.Dot(axis));
                aMax = std::max(aMax, p.Dot(axis));
            }
        for (const Vector3D& e : {body.bottomLine.p0, body.bottomLine.p1})
            for (int c = 0; c < 4; ++c) {
                Vector3D p;
                body.bottomLine.CornerPoint(e, c, p);
                bMin = std::min(bMin, p.Dot(axis));
                bMax = std::max(bMax, p.Dot(axis));
            }
        if (std::min(aMax, bMax) - std::max(aMin, bMin) < 1e-4)
            return false;
    }
    return true;
}

}  // namespace

// --- the table

void CWoxLintel::ParseLuaSettings(lua_State* L)
{
    // 1.
    if (lua_gettop(L) < 2 || !lua_istable(L, 2))
        throw std::runtime_error("CWoxLintel::ParseLuaSettings: bad/missing lintel table");
    // 2.
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        if (!lua_istable(L, -1)) {
            lua_pop(L, 2);
            throw std::runtime_error("CWoxLintel::ParseLuaSettings: bad/missing lintel table");
        }
        const int row = lua_gettop(L);
        CWoxLintelSettings s;
        s.minwidth = LintelSize(LintelRequiredNum(L, "minwidth", row));
        lua_getfield(L, row, "mat");
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            LuaRaiseError(L, "Lua table field %s missing", "mat");
        }
        if (lua_isstring(L, -1))
            s.mat = lua_tostring(L, -1);
        lua_pop(L, 1);
        if (s.mat.size() > 31)
            s.mat.resize(31);
        s.thickness = LintelSize(LintelOptionalNum(L, "thickness", row));
        s.height = LintelSize(LintelOptionalNum(L, "height", row));
        s.front = LintelCount(LintelRequiredNum(L, "front", row));
        s.back = LintelCount(LintelRequiredNum(L, "back", row));
        s.delorg = LintelRequiredNum(L, "delorg", row) != 0.0 ? 1 : 0;
        s.studs = LintelCount(LintelRequiredNum(L, "studs", row));
        s.cutabove = LintelOptionalNum(L, "cutabove", row) != 0.0 ? 1 : 0;
        s.extorg = LintelOptionalNum(L, "extorg", row) != 0.0 ? 1 : 0;
        s.totop = LintelOptionalNum(L, "totop", row) != 0.0 ? 1 : 0;
        settings_.push_back(std::move(s));
        lua_pop(L, 1);
    }
}

// --- headers and supports

std::vector<CWoxElemPlankDef*> CWoxLintel::UsableEntries() const
{
    std::vector<CWoxElemPlankDef*> out;
    if (CWoxElemPlanks* set = layer_.Planks())
        for (const auto& e : set->Entries())
            if (LintelEntryAlive(e.get()) && e->IsOwn())
                out.push_back(e.get());
    return out;
}

bool CWoxLintel::FindSelectedHeaders()
{
    targets_.clear();
    for (CWoxElemPlankDef* e : UsableEntries()) {
        if (LintelDirY(*e) > 5e-4)
            continue;
        for (const CWoxPlankList::Entry& s : selection_.Entries())
            if (s.piece != nullptr && e->plank->Guid() != APINULLGuid && s.piece->Guid() == e->plank->Guid()) {
                targets_.push_back(e);
                break;
            }
    }
    return !targets_.empty();
}

namespace {

struct LintelTopSegments {
    double top = 0.0;
    std::vector<Line2D>* out = nullptr;
};

int LintelCollectTopEdge(PolyEdgeContext* ctx)
{
    auto& c = *static_cast<LintelTopSegments*>(ctx->user);
    if (ctx->elem.header.typeID != API_LineID)
        return 0;
    API_Coord a = ctx->elem.line.begC, b = ctx->elem.line.endC;
    if (a.y < c.top - 0.001 || b.y < c.top - 0.001)
        return 0;
    if (a.x > b.x)
        std::swap(a, b);
    Line2D line;
    if (line.SetXY(a.x, a.y, b.x, b.y))
        c.out->push_back(line);
    return 0;
}

}  // namespace

bool CWoxLintel::FindHeaders()
{
    targets_.clear();
    // 1.
    const CWoxElemOutline& outline = layer_.GetRotatedOutline();
    PolyShapeList openings;
    outline.RemoveSpanningPolys(openings);
    // 2.
    std::vector<Line2D> tops;
    for (const PolyShape& opening : openings.items) {
        if (!opening.HasSize())
            continue;
        LintelTopSegments c{opening.Box().yMax, &tops};
        opening.ForEachEdge(&c, &LintelCollectTopEdge, false);
    }
    // 3.
    for (CWoxElemPlankDef* e : UsableEntries()) {
        if (LintelDirY(*e) > 5e-4)
            continue;
        for (const Line2D& seg : tops) {
            Point2D p{seg.P1.x, seg.P1.y + 0.001}, q{seg.P2.x, seg.P2.y + 0.001};
            if (!e->footprint.GetChordAlongLine(p, q, true, false))
                continue;
            const double lo = std::max(std::min(p.x, q.x), seg.P1.x);
            const double hi = std::min(std::max(p.x, q.x), seg.P2.x);
            if (hi - lo > 0.1 * seg.length) {
                targets_.push_back(e);
                break;
            }
        }
    }
    return !targets_.empty();
}

void CWoxLintel::FindSupports(CWoxElemPlankDef& header, CWoxElemPlankDef*& left, CWoxElemPlankDef*& right,
                              std::vector<CWoxElemPlankDef*>& cripples)
{
    left = right = nullptr;
    cripples.clear();
    // 1.
    const double ux = header.line.UnitX(), uy = header.line.UnitY();
    const Point2D a{header.line.P1.x - ux * 0.001, header.line.P1.y - uy * 0.001};
    const Point2D b{header.line.P2.x + ux * 0.001, header.line.P2.y + uy * 0.001};
    for (CWoxElemPlankDef* e : UsableEntries()) {
        if (e == &header || LintelDirX(*e) > 0.001)
            continue;
        // 2.
        const Point2D lower = LintelDirY(*e) > 0.0 ? e->line.P1 : e->line.P2;
        if (header.footprint.ContainsPoint(lower.x, lower.y - 0.001, false))
            cripples.push_back(e);
        // 3.
        if (left == nullptr && e->footprint.ContainsPoint(a.x, a.y, true))
            left = e;
        else if (right == nullptr && e != left && e->footprint.ContainsPoint(b.x, b.y, true))
            right = e;
    }
}

void CWoxLintel::JoinOuterStud(CWoxElemPlankDef& stud, CWoxElemPlankDef& support)
{
    const double upper = std::max(support.line.P1.y, support.line.P2.y);
    const double u = support.line.P1.x;
    for (CWoxElemPlankDef* e : UsableEntries()) {
        if (e == &stud || e == &support || LintelDirX(*e) < 0.001)
            continue;
        if (WildcardMatch("balktop*", e->groupText.c_str()))
            continue;
        if (!e->footprint.ContainsPoint(u, upper + 0.001, true))
            continue;
        LintelJoin({&stud}, {e}, 1, false, nullptr);
        return;
    }
}

// --- the lintels

void CWoxLintel::Create()
{
    layer_.GetRotatedOutline();
    const std::vector<CWoxElemPlankDef*> targets = targets_;
    for (CWoxElemPlankDef* h : targets)
        if (LintelEntryAlive(h))
            CreateForHeader(*h);
}

void CWoxLintel::CreateForHeader(CWoxElemPlankDef& header)
{
    CWoxElemPlanks* set = layer_.Planks();
    if (set == nullptr)
        return;
    const CWoxElemOutline& outline = layer_.GetRotatedOutline();
    // 1.
    const double length = header.line.length;
    const CWoxLintelSettings* row = nullptr;
    for (const CWoxLintelSettings& s : settings_)
        if (s.minwidth < length + 5e-4) {
            row = &s;
            break;
        }
    if (row == nullptr)
        return;
    const CWoxLintelSettings s = *row;
    // 2.
    const bool extend = s.extorg != 0 && s.totop == 0;
    // 3.
    CWoxElemPlankDef* sl = nullptr;
    CWoxElemPlankDef* sr = nullptr;
    std::vector<CWoxElemPlankDef*> cripples;
    FindSupports(header, sl, sr, cripples);
    const double dirX = header.line.UnitX();
    // 4. Extra studs, outwards from each support.
    std::vector<CWoxElemPlankDef*> newStuds;
    // Whether the side of the header's begin (left) and of its end (right) got extra studs.
    bool outerLeft = false, outerRight = false;
    auto extraStuds = [&](CWoxElemPlankDef* support, double sign) {
        int32_t made = 0;
        if (s.studs < 1 || support == nullptr) {
            // Without extra studs the lintel spans the support itself, which runs on and is
            // grooved for the lintels; with cutabove no groove lets the lintel in, and the
            // support is cut under the lintel instead of running through it.
            if (support != nullptr && s.cutabove != 0)
                newStuds.push_back(support);
            return 1;
        }
        const Box2DData box = support->GetBox();
        const double width = box.xMax - box.xMin;
        double zOffset = 0.0, rotation = 0.0;
        LintelPlacement(layer_, *support, zOffset, rotation);
        const std::string group = LintelGroupText(support->plank);
        std::vector<CWoxElemPlankDef*> made_;
        for (int32_t j = 1; j <= s.studs; ++j) {
            const double du = sign * j * width * dirX;
            CWoxElemPlankArgs args;
            args.source = support->plank;
            args.flags = 1;
            args.zOffset = zOffset;
            args.rotation = rotation;
            CWoxElemPlankDef* e = set->CreatePlank(support->line.P1.x + du, support->line.P1.y,
                                                   support->line.P2.x + du, support->line.P2.y, group, 0, args);
            if (e == nullptr)
                break;
            made_.push_back(e);
            ++made;
        }
        if (made > 0) {
            (sign < 0 ? outerLeft : outerRight) = true;
            JoinOuterStud(*made_.back(), *support);
            made_.pop_back();
            newStuds.insert(newStuds.end(), made_.begin(), made_.end());
            newStuds.push_back(support);
        }
        return made;
    };
    const int32_t cl = extraStuds(sl, -1.0);
    const int32_t cr = extraStuds(sr, 1.0);
    // 5. The section: f across, g high.
    const CWoxMaterialPtr material = LintelMaterial(s);
    double f = 0.0, g = 0.0;
    if (material != nullptr) {
        f = material->Thickness();
        g = material->Height();
    } else {
        f = LintelPlankSize(header.plank, "iWidth", true);
        g = LintelPlankSize(header.plank, "iHeight", false);
    }
    // 6. The axis.
    const Box2DData hbox = header.GetBox();
    double y = s.delorg != 0 ? hbox.yMin : hbox.yMax;
    Point2D start{header.line.P1.x, y}, end{header.line.P2.x, y};
    if (sl != nullptr && sl->footprint.ContainsPoint(start.x, start.y, false))
        start.x = sl->GetBox().xMax;
    if (sr != nullptr && sr->footprint.ContainsPoint(end.x, end.y, false))
        end.x = sr->GetBox().xMin;
    CWoxElemPlankDef* topPlate = nullptr;
    if (s.totop != 0) {
        const double lo = std::min(start.x, end.x), hi = std::max(start.x, end.x);
        double t = 1e100;
        CWoxElemPlankDef* lowest = nullptr;
        for (CWoxElemPlankDef* e : UsableEntries()) {
            if (!WildcardMatch("2ndtop_*", e->groupText.c_str()) && !WildcardMatch("top_*", e->groupText.c_str()))
                continue;
            const Box2DData box = e->GetBox();
            if (box.xMin < hi - 0.001 && box.xMax > lo + 0.001 && box.yMin < t) {
                t = box.yMin;
                lowest = e;
            }
        }
        if (t < 1e90 && y < t) {
            y = t - std::max(f, g);
            topPlate = lowest;
        }
    }
    if (sl != nullptr)
        start.x -= (sl->GetBox().xMax - sl->GetBox().xMin) * dirX * cl;
    if (sr != nullptr)
        end.x += (sr->GetBox().xMax - sr->GetBox().xMin) * dirX * cr;
    // 7.
    double thickness = 0.0;
    layer_.Params().GetNum("iThickness", thickness);
    double rotation = 0.0, offset = 0.0, backOffset = 0.0, step = f;
    if (f < g) {
        rotation = kLintelHalfPi;
        offset = f / 2;
        backOffset = thickness - f / 2;
    } else {
        offset = 0.0;
        y += f / 2;
        backOffset = thickness - g;
        step = g;
    }
    // 8.
    auto makeLintel = [&](double z) -> CWoxElemPlankDef* {
        CWoxElemPlankArgs args;
        args.source = header.plank;
        args.material = material;
        args.rotation = rotation;
        args.zOffset = z;
        args.mode = 1;
        return set->CreatePlank(start.x, y, end.x, y, "lintel", 0, args);
    };
    std::vector<CWoxElemPlankDef*> fronts, backs;
    for (int32_t i = 0; i < s.front; ++i) {
        if (CWoxElemPlankDef* e = makeLintel(offset))
            fronts.push_back(e);
        offset += step;
    }
    for (int32_t i = 0; i < s.back; ++i) {
        if (CWoxElemPlankDef* e = makeLintel(backOffset))
            backs.push_back(e);
        backOffset -= step;
    }
    CWoxElemPlankDef* c = !fronts.empty() ? fronts.front() : (!backs.empty() ? backs.front() : nullptr);
    // 9. Joints.
    CWoxElemPlankDef* p = nullptr;
    if (s.delorg != 0 && c != nullptr) {
        header.plank->MarkForDelete(false);
        if (!cripples.empty() && s.cutabove == 0)
            LintelJoin(cripples, {c}, 2, true, nullptr);
        p = c;
    } else if (extend) {
        // To the outermost extra studs of the sides that have them.
        const Box2DData hb = header.GetBox();
        const bool loIsLeft = start.x <= end.x;
        const bool outerLo = loIsLeft ? outerLeft : outerRight, outerHi = loIsLeft ? outerRight : outerLeft;
        LintelExtendHeader(layer_, header, outerLo ? std::min(start.x, end.x) : hb.xMin,
                           outerHi ? std::max(start.x, end.x) : hb.xMax);
        p = &header;
    } else {
        p = c;
    }
    // The studs the lintel spans run up to the top plate, grooved for the lintels.
    if (s.cutabove == 0 && topPlate != nullptr)
        p = topPlate;
    if (s.cutabove != 0 && c != nullptr) {
        LintelJoin(cripples, {c}, 2, false, nullptr);
    }
    if (!newStuds.empty() && p != nullptr && LintelEntryAlive(p)) {
        const Vector3D up = outline.yAxis;
        LintelJoin(newStuds, {p}, 1, false, &up);
    }
    // 10. Grooves for the stack of lintels on each side.
    if (s.cutabove != 0)
        return;
    for (int side = 0; side < 2; ++side) {
        const std::vector<CWoxElemPlankDef*>& made = side == 0 ? fronts : backs;
        if (made.empty() || !LintelEntryAlive(made.front()))
            continue;
        // The stack grows from the first lintel towards the others: the margin goes on its
        // side face looking into the wall (along the normal for the front stack, against it
        // for the back one).
        const Vector3D n = side == 0 ? outline.normal : -outline.normal;
        const int32_t k = int32_t(made.size());
        const CWoxPlankBody body(made.front()->plank);
        const CWoxBottomLine3D& bl = body.bottomLine;
        PlankBodyOffsets grow;
        const double across = bl.yDir.Dot(n), up = bl.zDir.Dot(n);
        if (across > 0.999)
            grow.left = (k - 1) * bl.width;
        else if (across < -0.999)
            grow.right = (k - 1) * bl.width;
        else if (up > 0.999)
            grow.top = (k - 1) * bl.height;
        else if (up < -0.999)
            grow.bottom = (k - 1) * bl.height;
        CWoxGroRun run;
        run.settings.extendmaxlen = 50.0;
        // The stack of lintels as one shape: the first lintel grown by the others' size. It
        // is no piece: each stud it crosses is grooved with its section (the studs as targets
        // of the lintel would have the lintel split, the lintel as target of the studs gets
        // nothing, as they only touch it).
        CWoxPlankBody stack;
        if (!stack.SetPlankOffset(made.front()->plank, grow))
            continue;
        stack.handler = nullptr;
        CWoxPlankList list;
        for (CWoxElemPlankDef* e : UsableEntries())
            if (std::fabs(LintelDirX(*e)) < 0.001)
                list.AddOnce(e->plank, 6);
        CWoxGroDoneSet done;
        for (const CWoxPlankList::Entry& stud : list.Entries())
            if (LintelCrossesStack(stack, stud.piece))
                GrooveByOperator(stack, nullptr, 6, run, PlankBodyOffsets(), list, stud.piece, done, 0, 0, false);
    }
}

// --- the request

void LintelsRequest(CWoxElem& layer, lua_State* L)
{
    CWoxLintel job(layer);
    // 1.
    job.ParseLuaSettings(L);
    // 2. The selection as the command's database shows it.
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv()) {
        API_DatabaseInfo saved;
        std::memset(static_cast<void*>(&saved), 0, sizeof saved);
        const bool known = ACAPI_Database(APIDb_GetCurrentDatabaseID, &saved, nullptr, nullptr) == NoError;
        API_DatabaseInfo root = env->GetRoot()->SavedDatabase();
        if (root.typeID != 0)
            ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &root, nullptr, nullptr);
        try {
            job.Selection().AddSelected(API_ObjectID, 0);
        } catch (...) {
            if (known)
                ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &saved, nullptr, nullptr);
            throw;
        }
        if (known)
            ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &saved, nullptr, nullptr);
    } else {
        job.Selection().AddSelected(API_ObjectID, 0);
    }
    // 3.
    if (job.Selection().Count() == 0 || !job.FindSelectedHeaders())
        job.FindHeaders();
    // 4.
    job.Create();
}
