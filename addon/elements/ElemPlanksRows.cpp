// Plank rows of a planks node along the outline of an element layer: plates along the edges
// that run with the reference line, rows through the corners of sloping parts, rows along
// the edges of openings, and planks along every free edge of a contour with their corners
// joined.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "elements/Elem.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemUtils.h"
#include "machining/CutPlankEnd.h"
#include "machining/JoinEnds.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"

namespace {

struct RowPositionLess {
    bool operator()(double a, double b) const { return LessBeyondTol(a, b); }
};

// The line clipped to the polygon with both ends extended to its outermost crossings.
void RowClipExtended(const PolyShape& polygon, const Point2D& p, const Point2D& q, std::vector<Segment2D>& pieces)
{
    pieces.clear();
    polygon.ClipSegment(p, q, pieces, true, true, true, 0.0001);
}

Line2D RowLineOf(const Segment2D& s)
{
    Line2D line;
    line.SetXY(s.x1, s.y1, s.x2, s.y2);
    return line;
}

// The size that lengthens an opening's row: the material record's thickness (its height
// with rotangle "90"), each replaced by the node's attribute where the record gives 0. Zero
// without a record.
double RowLengtheningSize(const XmlNode& materialNode)
{
    const std::string id = XmlFindAttr(materialNode, "id");
    const CWoxMaterialPtr record = WoxSettings().BlocksXml().FindMaterial(id.c_str());
    if (record == nullptr)
        return 0.0;
    double thickness = record->Thickness(), height = record->Height();
    if (thickness == 0.0)
        thickness = XmlFindAttrNum(materialNode, "thickness", 0.0);
    if (height == 0.0)
        height = XmlFindAttrNum(materialNode, "height", 0.0);
    return XmlFindAttr(materialNode, "rotangle") == "90" ? height : thickness;
}

// The point of the plank's bottom line at its begin (false) or end (true).
Vector3D RowPlankEndPoint(IWoxPlankHandler* plank, bool end)
{
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    return end ? line.p1 : line.p0;
}

// The side of the material for a contour whose edges the caller gives with the material on
// the side asked for (-1 left for the outer contour, 1 right for openings): a contour turning
// the other way (the polygon engine keeps holes clockwise) has its material on the other side.
int32_t RowMaterialSide(const CWoxElemEdgeTable& edges, int32_t side)
{
    double twiceArea = 0.0;
    for (const CWoxElemEdge& e : edges)
        twiceArea += e.x1 * e.y2 - e.x2 * e.y1;
    return twiceArea < 0.0 ? -side : side;
}

}  // namespace

void CWoxElemPlanks::CreateEdgeRows(CWoxElemEdgeTable& edges, const PolyShape* extensionPolygon,
                                    const Line2D& referenceLine, int32_t side, const XmlNode& planksNode,
                                    double zOffset, const char* suffix, bool vertexRows, const PolyShape* clipPolygon,
                                    bool lengthenBySize, bool bottomTopMaterial)
{
    // 1.
    const XmlNode material = XmlGetPath(planksNode, "material");
    const double spacing = XmlFindAttrNum(planksNode, "spacing", 0.0);
    if (XmlFindAttr(planksNode, "extend") == "0")
        extensionPolygon = nullptr;
    const int split = std::atoi(XmlFindAttr(planksNode, "gablehipsplit").c_str());
    const std::string groupText = XmlFindAttr(planksNode, "group") + (suffix != nullptr ? suffix : "");
    const double ux = referenceLine.UnitX(), uy = referenceLine.UnitY();
    const bool acrossIsX = std::fabs(uy) > std::fabs(ux);
    auto positionOf = [acrossIsX](double x, double y) { return acrossIsX ? x : y; };
    // An edge running in +x is an opening's bottom edge when the material lies right of it.
    const int32_t materialSide = RowMaterialSide(edges, side);
    const double bottomSign = materialSide == side ? 1.0 : -1.0;
    side = materialSide;
    std::set<double, RowPositionLess> rowPositions;
    std::vector<Segment2D> pieces;

    // 2. Edge rows.
    for (CWoxElemEdge& edge : edges) {
        // 2.1
        double ex = 0, ey = 0;
        if (Normalize2D(edge.x2 - edge.x1, edge.y2 - edge.y1, ex, ey) <= 0.0 || CompareDir2D(ex, ey, ux, uy, 0.001) == 0)
            continue;
        // An edge along the line that already has its plank (one kept from an earlier run, a
        // locked plate) is a row as well: its vertices get no vertex rows. Without it a kept
        // plate left its corners to vertex rows, and without the extension those are the
        // edges themselves, centred planks along the outline's other edges.
        if (edge.used != 0) {
            rowPositions.insert(positionOf(edge.x1, edge.y1));
            continue;
        }
        // 2.2
        XmlNode rowMaterial = material;
        if (bottomTopMaterial && std::fabs(ex) > 0.001) {
            const XmlNode other =
                XmlFindPath(planksNode, ex * bottomSign > 0.0 ? "opening_bot/material" : "opening_top/material");
            if (!other.IsEmpty())
                rowMaterial = other;
        }
        // 2.3
        Line2D line;
        line.SetXY(edge.x1, edge.y1, edge.x2, edge.y2);
        if (extensionPolygon != nullptr) {
            RowClipExtended(*extensionPolygon, {edge.x1, edge.y1}, {edge.x2, edge.y2}, pieces);
            if (pieces.size() == 1) {
                line = RowLineOf(pieces.front());
            } else {
                for (const Segment2D& s : pieces) {
                    const Line2D piece = RowLineOf(s);
                    double footStart = 0, footEnd = 0;
                    piece.Project({edge.x1, edge.y1}, false, &footStart);
                    piece.Project({edge.x2, edge.y2}, false, &footEnd);
                    if (footStart >= -0.001 && footEnd <= piece.length + 0.001) {
                        line = piece;
                        break;
                    }
                }
            }
        } else if (lengthenBySize) {
            // 2.4
            const double size = RowLengtheningSize(rowMaterial);
            if (size != 0.0)
                line.ExtendEnds(-size, size);
        }
        // 2.5
        CWoxElemPlankArgs args;
        args.materialNode = rowMaterial;
        args.zOffset = zOffset;
        args.clipPolygon = clipPolygon;
        CWoxElemPlankDef* made = CreatePlank(line.P1.x, line.P1.y, line.P2.x, line.P2.y, groupText, side, args);
        // 2.6
        edge.used = 1;
        edge.plank = made;
        rowPositions.insert(positionOf(edge.x1, edge.y1));
    }

    // 3. Vertex rows.
    if (!vertexRows)
        return;
    const bool splitRows = split != 0 && spacing > 0.001;
    for (size_t i = 0; i < edges.size(); ++i) {
        const CWoxElemEdge& edge = edges[i];
        // 3.1
        if (rowPositions.count(positionOf(edge.x1, edge.y1)) != 0)
            continue;
        // 3.2
        pieces.clear();
        if (extensionPolygon != nullptr)
            RowClipExtended(*extensionPolygon, {edge.x1, edge.y1}, {edge.x1 + ux, edge.y1 + uy}, pieces);
        else
            pieces.push_back({edge.x1, edge.y1, edge.x2, edge.y2});
        // 3.3 A single piece of the extended line may stand as two rows half the spacing to
        // either side of it.
        // A row moved beyond the polygon's box meets nothing of it: a spacing wider than the box
        // splits no row, and no row far beyond the outline reaches the polygon code.
        const Box2DData* splitBox = extensionPolygon != nullptr ? &extensionPolygon->Box() : nullptr;
        if (splitRows && splitBox != nullptr && pieces.size() == 1 &&
            spacing / 2 <= std::max(splitBox->xMax - splitBox->xMin, splitBox->yMax - splitBox->yMin)) {
            std::vector<Segment2D> sides[2];
            bool each = true;
            for (int s = 0; s < 2 && each; ++s) {
                // The left of the direction (ux, uy) is (-uy, ux).
                const double d = (s == 0 ? 0.5 : -0.5) * spacing;
                const Segment2D& p = pieces.front();
                RowClipExtended(*extensionPolygon, {p.x1 - uy * d, p.y1 + ux * d}, {p.x2 - uy * d, p.y2 + ux * d},
                                sides[s]);
                each = sides[s].size() == 1;
            }
            if (each)
                pieces = {sides[0].front(), sides[1].front()};
        }
        // 3.4
        for (const Segment2D& p : pieces)
            CreateGroupPlank(RowLineOf(p), material, planksNode, zOffset, suffix, 0, 0, nullptr, nullptr);
    }
}

void CWoxElemPlanks::CreateContourPlanks(CWoxElemEdgeTable& edges, int32_t side, const XmlNode& planksNode,
                                         double zOffset, const char* suffix, bool outerContour)
{
    // 1.
    const XmlNode material = XmlGetPath(planksNode, "material");
    side = RowMaterialSide(edges, side);
    // 2.
    for (CWoxElemEdge& edge : edges) {
        if (edge.used != 0)
            continue;
        for (const auto& e : entries_) {
            if ((e->linkFlags & kPlankLinkNotOwn) != 0)
                continue;
            if (e->CoversEdge({edge.x1, edge.y1}, {edge.x2, edge.y2}, side, nullptr)) {
                edge.used = 1;
                edge.plank = e.get();
                break;
            }
        }
        if (edge.used != 0)
            continue;
        Line2D line;
        line.SetXY(edge.x1, edge.y1, edge.x2, edge.y2);
        if (CWoxElemPlankDef* made =
                CreateGroupPlank(line, material, planksNode, zOffset, suffix, side, 0, nullptr, nullptr)) {
            edge.used = 2;
            edge.plank = made;
        }
    }
    // 3. Corners.
    const size_t n = edges.size();
    for (size_t j = 0; j < n; ++j) {
        if (edges[j].used != 2)
            continue;
        for (int corner = 0; corner < 2; ++corner) {
            const bool atStart = corner == 0;
            CWoxElemEdge& edge = edges[j];
            if (atStart ? edge.startJoined != 0 : edge.endJoined != 0)
                continue;
            CWoxElemEdge& other = edges[atStart ? (j == 0 ? n - 1 : j - 1) : (j + 1 == n ? 0 : j + 1)];
            if (other.plank == nullptr || edge.plank == nullptr || &other == &edge)
                continue;
            (atStart ? edge.startJoined : edge.endJoined) = 1;
            (atStart ? other.endJoined : other.startJoined) = 1;
            IWoxPlankHandler* mine = edge.plank->plank;
            IWoxPlankHandler* theirs = other.plank->plank;
            if (mine == nullptr || theirs == nullptr)
                continue;
            // The end of a plank at this corner: its line's start for the edge's start,
            // unless the line was turned.
            const bool mineAtBegin = atStart != edge.plank->turned;
            if (other.used == 2) {
                const bool theirsAtBegin = !atStart != other.plank->turned;
                CWoxPlankList list;
                list.AddOnce(mine, 5);
                list.AddOnce(theirs, 5);
                CWoxJoinEndsParams params;
                params.kind = 1;
                params.extendmaxlen = 99.0;
                params.jointgap = 0.0;
                // The ends away from the corner stay.
                params.fixedpoints.push_back(RowPlankEndPoint(mine, mineAtBegin));
                params.fixedpoints.push_back(RowPlankEndPoint(theirs, theirsAtBegin));
                JoinPlankEnds(list, params);
            } else {
                // A kept plank: this plank's end is cut at its outer face on the outer
                // contour, at its inner face in an opening.
                const CWoxPlankBody kept(theirs);
                CWoxBottomLine3D line;
                mine->GetBottomLine3D(line, 0);
                const Vector3D far = mineAtBegin ? line.p1 : line.p0;
                const Vector3D towards = mineAtBegin ? line.p0 - line.p1 : line.p1 - line.p0;
                bool found = false;
                double best = 0.0;
                PlaneEq plane{0, 0, 0, 0};
                for (int f = 0; f < 4; ++f) {
                    const PlaneEq& pl = kept.faces[f].plane;
                    const double denom = pl.a * towards.x + pl.b * towards.y + pl.c * towards.z;
                    if (std::fabs(denom) < 1e-9)
                        continue;
                    const double t = -(pl.a * far.x + pl.b * far.y + pl.c * far.z + pl.d) / denom;
                    if (!found || (outerContour ? t > best : t < best)) {
                        found = true;
                        best = t;
                        plane = pl;
                    }
                }
                if (found)
                    CutPlankEndByPlane(mine, 0, mineAtBegin, 0.0, plane, 2, 0, false, nullptr);
            }
            edge.plank->Measure(*owner_);
            other.plank->Measure(*owner_);
        }
    }
}
