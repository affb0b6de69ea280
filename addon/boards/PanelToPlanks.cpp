// A paneled board turned into the planks its panels stand for: one plank per panel strip and
// piece of the board's outline, cut to the outline, with the panel's section as its profile.
// The board is not changed.

#include "boards/PanelToPlanks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include "boards/BoardPanel.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "geometry/Line2D.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/SnapToStep.h"

namespace {

constexpr double kPanelMinPeriod = 0.0001;
constexpr double kPanelSnapTol = 0.0001;
constexpr double kPanelMinPiece = 0.01;
// A link to an element layer that came through another layer is not followed.
constexpr uint8_t kPanelRefLeftOut = 0x02;
// The element parent of a layer: linked layers one deep, with its planks and boards.
constexpr int32_t kPanelParentMask = 5;
// Set on every plank the conversion attached to an element layer.
constexpr uint32_t kPanelPlankAttached = 0x10;

// The extent of the polygon's vertices across the line (signed distance, positive to its
// right) and along it (from its first point).
void PanelExtent(const PolyShape& poly, const Line2D& line, double& a0, double& a1, double& s0, double& s1)
{
    // The bounds start inverted, so a polygon without vertices gets a hugely negative size, which
    // PanelPieceMakesPlank rejects as too small.
    a0 = s0 = 1e300;
    a1 = s1 = -1e300;
    for (const PolyVertex& v : poly.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        double along = 0.0;
        const double across = line.Project({v.x, v.y}, false, &along);
        a0 = std::min(a0, across);
        a1 = std::max(a1, across);
        s0 = std::min(s0, along);
        s1 = std::max(s1, along);
    }
}

// The point at the given distances along and across the line.
Point2D PanelPointOn(const Line2D& line, double along, double across)
{
    // The right-hand side of the direction (ux, uy) is (uy, -ux), so on a line along +x an across
    // of 2 lands at y - 2. This must agree with the sign Project returns in PanelExtent.
    const double ux = line.UnitX(), uy = line.UnitY();
    return {line.P1.x + ux * along + uy * across, line.P1.y + uy * along - ux * across};
}

// The line moved across by d, from along s0 to along s1.
Line2D PanelLineAt(const Line2D& line, double across, double s0, double s1)
{
    Line2D out;
    out.Set(PanelPointOn(line, s0, across), PanelPointOn(line, s1, across));
    return out;
}

// One panel of the paneling, with x running across the strips and y along the board's normal.
// Without a usable profile the plank is a plain rectangle of height x2 - x1 and offset 0.
struct PanelRecord {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    std::string id;
    bool hasId = false;
    bool hasProfile = false;
    PolyShape profile;  // (depth from the panel's middle, across from x1)
    double c = 0.0;     // the plank's height
    double b = 0.0;     // the profile's offset
    double H = 0.0;     // the panel's nominal width
};

double PanelAttr(const XmlNode& node, const char* name)
{
    const std::string text = XmlFindAttr(node, name);
    double value = 0.0;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1)
        return 0.0;
    return value;
}

PanelRecord ReadPanelRecord(const XmlNode& panel)
{
    PanelRecord r;
    r.x1 = PanelAttr(panel, "x1");
    r.x2 = PanelAttr(panel, "x2");
    r.y1 = PanelAttr(panel, "y1");
    r.y2 = PanelAttr(panel, "y2");
    if (panel.Raw().attribute("id")) {
        r.hasId = true;
        r.id = XmlFindAttr(panel, "id");
    }
    // Depths are taken from the panel's middle because PanelPieceToPlank puts the plank's axis at
    // that same depth.
    const double mid = (r.y1 + r.y2) / 2.0;
    const XmlNode profile = XmlFindPath(panel, "profile");
    int taken = 0;
    if (!profile.IsEmpty()) {
        for (int i = 0; i < profile.ChildCount(); ++i) {
            const XmlNode point = profile.Child(i);
            if (std::string(point.Name()) != "point")
                continue;
            double x = 0.0, y = 0.0, m = 0.0;
            if (std::sscanf(XmlFindAttr(point, "xym").c_str(), "%lf %lf %lf", &x, &y, &m) != 3)
                continue;
            // Depth becomes the profile's first axis and the position across its second. With x1 =
            // 0.1, y1 = 0 and y2 = 0.02, the point x = 0.15, y = 0.02 becomes (0.01, 0.05).
            r.profile.AddVertex(y - mid, x - r.x1);
            ++taken;
            if (m < 0.0)
                break;
        }
    }
    if (taken > 0) {
        r.profile.CloseContour();
        // A contour that Finish rejects counts as no profile, and the rectangle below is used.
        r.hasProfile = r.profile.Finish();
    }
    if (r.hasProfile) {
        double lo = 1e300, hi = -1e300;
        for (const PolyVertex& v : r.profile.vertices) {
            if ((v.flags & PV_ENDMARK) != 0)
                break;
            lo = std::min(lo, v.y);
            hi = std::max(hi, v.y);
        }
        // The profile can reach past x1. Vertices from -0.01 to 0.2 across give c = 0.21 and b =
        // 0.01, so the strip line lies 0.01 before x1.
        r.c = hi - lo;
        r.b = -lo;
    } else {
        r.profile.Clear();
        r.c = r.x2 - r.x1;
        r.b = 0.0;
    }
    r.H = r.x2 - r.x1;
    return r;
}

// The piece's extent across and along the strip line; false when no plank is made of it.
bool PanelPieceMakesPlank(const Line2D& strip, const PolyShape& piece, double b, double H, double& q0, double& q1)
{
    double p0 = 0.0, p1 = 0.0;
    PanelExtent(piece, strip, p0, p1, q0, q1);
    if (p1 - p0 < kPanelMinPiece || q1 - q0 < kPanelMinPiece)
        return false;
    // The nominal range runs from b to b + H across the strip. With b = 0.01 and H = 0.2, a piece
    // covering 0 to 0.015 reaches only 0.005 into it and is dropped, while one covering 0 to 0.03
    // stays.
    return !(p1 < b + kPanelMinPiece || p0 > b + H - kPanelMinPiece);
}

// The piece in the plank's own axes (along from its begin, across from the strip line).
bool PanelPieceInPlankAxes(const Line2D& strip, const PolyShape& piece, double q0, double q1, Line2D& L,
                           PolyShape& local)
{
    // L lies on the strip line and not on the piece's edge, so the piece keeps its distance across
    // within the full height c.
    L = PanelLineAt(strip, 0.0, q0, q1);
    local = piece;
    local.ToLineAxes(L, true);
    return local.Finish();
}

// The plank is cut to the piece on its right side, whose local coordinates are the piece's
// own (along from the begin, across from the strip line, 0..length by 0..c). A piece the cut
// cannot follow stops the conversion, before any plank is made.
void RequirePlankOutlineCut(const PolyShape& local, double length, double c)
{
    PolyShape side;
    side.SetRect(0.0, 0.0, length, c);
    std::string why;
    if (!CWoxPlankBody::CheckOutlineCut(local, side, &why))
        throw std::runtime_error("CWoxPlankBody::CutToOutline: " + why);
}

// The profile turned a half turn about its box's centre after it moved by b across.
bool TurnProfileHalf(const PolyShape& profile, double b, PolyShape& out)
{
    PolyShape moved = profile;
    moved.Move(0.0, b);
    if (!moved.Finish())
        return false;
    const Box2DData box = moved.Box();
    // The turn sends (x, y) to (cx - x, cy - y), which leaves the box where it was. In a box from
    // 0 to 0.21 across, a vertex at 0.01 goes to 0.2.
    const double cx = box.xMin + box.xMax, cy = box.yMin + box.yMax;
    out.Clear();
    for (const PolyVertex& v : moved.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        out.AddVertex(cx - v.x, cy - v.y);
        if ((v.flags & PV_CONTOUREND) != 0)
            break;
    }
    out.CloseContour();
    return out.Finish();
}

// The panel is an index into the panel list. The piece is a copy, because the lists it comes from
// are gone when the planks are made.
struct PanelPieceJob {
    size_t panel = 0;
    Line2D strip;
    PolyShape piece;
};

}  // namespace

// Both checks on the piece come before NewPlank, so neither a null return nor a piece that cannot
// be cut leaves a plank behind in the container.
IWoxPlankHandler* PanelPieceToPlank(CWoxBoardPanel& master, const PlanePolygon& plane, const Line2D& strip,
                                    const PolyShape& piece, double c, double y1, double y2, const PolyShape* profile,
                                    double b, double H)
{
    // 1.
    double q0 = 0.0, q1 = 0.0;
    if (!PanelPieceMakesPlank(strip, piece, b, H, q0, q1))
        return nullptr;
    // 2.
    Line2D L;
    PolyShape local;
    PanelPieceInPlankAxes(strip, piece, q0, q1, L, local);
    RequirePlankOutlineCut(local, q1 - q0, c);
    // 3.
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr)
        throw std::runtime_error("PanelPieceToPlank: no operation environment");
    IWoxPlankHandler* made = env->Container().NewPlank(true);
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(made);
    if (plank == nullptr)
        throw std::runtime_error("PanelPieceToPlank: a new plank is no plank");
    plank->InitNewElem(master.Elem().header.floorInd, master.Elem().header.layer, nullptr);
    plank->SetWidth(y2 - y1);
    plank->SetHeight(c);
    // 4.
    const Vector3D normal = PlaneNormal(plane.plane);
    // The ends are moved from the board's plane to the middle of the panel's depth, for example by
    // 0.01 for y1 = 0 and y2 = 0.02.
    const double mid = (y1 + y2) / 2.0;
    Vector3D begin, end;
    plane.ToWorld(L.P1.x, L.P1.y, begin);
    plane.ToWorld(L.P2.x, L.P2.y, end);
    begin = begin + normal * mid;
    end = end + normal * mid;
    // Up is the strip line's right-hand side, the direction in which across grows, so the plank
    // covers the same 0 to c as the strip.
    Vector3D up(strip.UnitY(), -strip.UnitX(), 0.0);
    plane.DirToWorld(up);
    // 5.
    PolyShape shownProfile;
    const PolyShape* usedProfile = profile;
    // A plank whose up points straight down is turned upright in place: the ends go to the far
    // edge and up is reversed. The outline is mirrored about c / 2, so with c = 0.21 an edge at
    // 0.05 across goes to 0.16. The run from begin to end stays as it was, so the profile needs a
    // half turn, in depth as well as across.
    if (up.z < -0.999) {
        begin = begin + up * c;
        end = end + up * c;
        up = up * -1.0;
        Line2D middle;
        middle.SetXY(0.0, c / 2.0, 1.0, c / 2.0);
        local.MirrorAcrossLine(middle);
        local.Finish();
        if (profile != nullptr && TurnProfileHalf(*profile, b, shownProfile))
            usedProfile = &shownProfile;
        // The turned profile has the offset worked in already; passing b again would shift it
        // twice.
        b = 0.0;
    }
    // 6.
    plank->SetGeometry(begin, end, up, env->GetRoot()->Stories(), false);
    if (usedProfile != nullptr)
        plank->SetProfilePoly(*usedProfile, b);
    double block = 0.0;
    master.GetParams().GetNum("iPanelBlock", block);
    plank->SetProfBlock(double(int32_t(block)), b, b + H);
    // 7.
    CWoxPlankBody body(plank);
    body.CutToOutline(local, 1);
    plank->SetElemId("");
    return plank;
}

// Works in two passes, first collecting and checking the pieces and then making the planks. False
// means no paneling, too small a period or no master board. True can come without a single plank,
// and new planks are appended to out. With keepUnsaved they are not saved, grouped or attached to
// layers here.
bool CWoxBoardPanel::PanelToPlanks(CWoxBoardPanel& board, bool keepUnsaved, std::vector<IWoxPlankHandler*>& out)
{
    // 1.
    XmlNode paneling;
    if (!board.WritePaneling(paneling))
        return false;
    const double P = board.NumParam("iPanelProfDX");
    if (P < kPanelMinPeriod)
        return false;
    CWoxBoardPanel* master = board.GetMasterBoard();
    if (master == nullptr) {
        LogPrintf("Cannot convert orphan projection panel into planks");
        return false;
    }
    std::vector<PanelRecord> panels;
    for (int i = 0; i < paneling.ChildCount(); ++i) {
        const XmlNode child = paneling.Child(i);
        if (std::string(child.Name()) == "panel")
            panels.push_back(ReadPanelRecord(child));
    }
    // 2.
    const double rot = board.NumParam("iPanelRot");
    const double ox = board.NumParam("iPanelX"), oy = board.NumParam("iPanelY");
    Line2D L0;
    // The strips run parallel to this line, which starts at the panel origin; the angle is in
    // radians.
    L0.SetXY(ox, oy, ox + std::cos(rot), oy + std::sin(rot));
    // 3.
    const PlanePolygon& face = board.Face();
    double a0 = 0.0, a1 = 0.0, s0 = 0.0, s1 = 0.0;
    PanelExtent(face, L0, a0, a1, s0, s1);
    // The start is put on the period's grid as counted from the panel origin, so the repeats keep
    // their place wherever the face's edge lies.
    a0 = SnapToStep(a0, P, -1.0, kPanelSnapTol);
    const double W = SnapToStep(a1 - a0, P, 1.0, kPanelSnapTol);
    const Line2D L1 = PanelLineAt(L0, a0, s0, s1);
    // 4. The pieces first: a piece the planks cannot be cut to stops the run before any
    // plank is made.
    std::vector<PanelPieceJob> jobs;
    if (W - kPanelMinPiece > 0.0) {
        // With P = 0.2 and W = 0.8 the repeats are k = 0 to 3, since 4 * 0.2 is not below 0.79.
        for (int k = 0; k * P < W - kPanelMinPiece; ++k) {
            for (size_t n = 0; n < panels.size(); ++n) {
                const PanelRecord& panel = panels[n];
                // The strip starts b before x1 to hold the whole profile. For k = 2, P = 0.2, x1 =
                // 0, b = 0.01 and c = 0.21 it covers 0.39 to 0.6 and overlaps the next one, which
                // starts at 0.59.
                const Line2D h = PanelLineAt(L1, k * P + panel.x1 - panel.b, 0.0, L1.length);
                PolyShape strip, next;
                strip.SetLineStrip(h, panel.c);
                // The same panel's strip in the next repeat, 0.001 wider on both sides. A piece
                // wholly inside it lies in the overlap and is skipped in this repeat.
                next.SetLineStrip(PanelLineAt(h, P - 0.001, 0.0, h.length), panel.c + 0.002);
                PolyShapePtrList parts;
                uint16_t status = 0;
                PolyIntersect(face, strip, parts, status, nullptr, true);
                for (PolyShape* part : parts.items) {
                    PolyShapePtrList pieces;
                    std::vector<const PolyShape*> kept;
                    if (part->RemoveNarrowParts(pieces, kPanelMinPiece))
                        for (PolyShape* p : pieces.items)
                            kept.push_back(p);
                    else
                        kept.push_back(part);
                    for (const PolyShape* piece : kept) {
                        if (next.Contains(*piece))
                            continue;
                        double q0 = 0.0, q1 = 0.0;
                        // PanelPieceToPlank makes the same test. Done here as well, it keeps a
                        // piece that would give no plank from stopping the run in the cut check.
                        if (!PanelPieceMakesPlank(h, *piece, panel.b, panel.H, q0, q1))
                            continue;
                        Line2D L;
                        PolyShape local;
                        PanelPieceInPlankAxes(h, *piece, q0, q1, L, local);
                        RequirePlankOutlineCut(local, q1 - q0, panel.c);
                        jobs.push_back({n, h, *piece});
                    }
                }
            }
        }
    }
    // The caller's list may already hold other planks, so this run's own are kept apart for
    // saving, grouping and attaching.
    std::vector<IWoxPlankHandler*> made;
    for (const PanelPieceJob& job : jobs) {
        const PanelRecord& panel = panels[job.panel];
        IWoxPlankHandler* plank =
            PanelPieceToPlank(*master, face, job.strip, job.piece, panel.c, panel.y1, panel.y2,
                              panel.hasProfile ? &panel.profile : nullptr, panel.b, panel.H);
        if (plank == nullptr)
            continue;
        vx::CParamHandler& pp = plank->GetParams();
        pp.SetStrIfChanged("iMatIdBase", "block");
        if (panel.hasId)
            pp.SetStrIfChanged("iMatId", panel.id.c_str());
        pp.SetNumIfChanged("iUseCutPlane2D", board.NumParam("iUseCutPlane2D"));
        pp.SetNumIfChanged("iShowID", 0.0);
        pp.SetNumIfChanged("iShowID3D", 0.0);
        made.push_back(plank);
        out.push_back(plank);
    }
    if (keepUnsaved || made.empty())
        return true;
    // 5.1
    ElemGroup group;
    for (IWoxPlankHandler* plank : made) {
        // Planks without a guid are saved before grouping; one that still has none afterwards
        // stays out of the group.
        if (plank->Guid() == APINULLGuid) {
            const int32_t saved = plank->SaveElem(true, false);
            plank->HighestSaveResult() = std::max(plank->HighestSaveResult(), saved);
        }
        if (plank->Guid() != APINULLGuid)
            group.AddElem(plank->Elem().header);
    }
    group.CreateGroup(false);
    // 5.2, 5.3
    std::set<API_Guid> seen;
    // A copy, so the loop does not depend on the master's list staying unchanged while planks are
    // attached.
    const std::vector<CWoxElemRef> masterRefs = master->GetElemRefs().Refs();
    for (const CWoxElemRef& ref : masterRefs) {
        if (ref.kind != kRefElemLayer || (ref.flags & kPanelRefLeftOut) != 0 || seen.count(ref.guid) != 0)
            continue;
        seen.insert(ref.guid);
        CWoxElemParent parent;
        parent.Open(ref.guid, true, nullptr, kPanelParentMask);
        CWoxElem* layer = parent.FindElem(ref.guid);
        CWoxElem* masterLayer = parent.GetMasterElem();
        if (masterLayer == layer)
            masterLayer = nullptr;
        // The master of a linked layer is marked as done too, so a later reference straight to it
        // does not attach the planks again.
        if (masterLayer != nullptr)
            seen.insert(masterLayer->Guid());
        CWoxElem* target = layer != nullptr ? layer : masterLayer;
        if (target == nullptr)
            continue;
        for (IWoxPlankHandler* plank : made) {
            std::vector<CWoxElemRef> refs(1);
            refs[0].kind = kRefElemLayer;
            refs[0].guid = target->Guid();
            parent.AttachPlank(plank, refs, master, nullptr, nullptr, false);
            plank->Flags() |= kPanelPlankAttached;
        }
        // Saved once per layer, after all planks are attached and before parent goes out of scope.
        parent.SaveAll();
    }
    return true;
}
