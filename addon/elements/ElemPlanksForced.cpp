// Forced planks of a planks node: planks at given distances from the outer edges of an
// outline piece that replace the unlocked planks in their way, with the strips beside them
// kept free of the node's spacing and filled with their own.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "elements/Elem.h"
#include "elements/ElemPlanks.h"
#include "elements/EvalSymHookHandler.h"
#include "pieces/ElemToPlank.h"
#include "shell/script/Eval.h"

namespace {

bool ForcedHasAttr(const XmlNode& node, const char* name) { return static_cast<bool>(node.Raw().attribute(name)); }

double ForcedEval(vx::CEval& eval, const XmlNode& node, const char* name)
{
    return eval.EvaluateX(XmlFindAttr(node, name).c_str());
}

// The quadrilateral between the segment a-b and the same segment moved by (mx, my).
bool ForcedStrip(PolyShape& out, const Point2D& a, const Point2D& b, double mx, double my)
{
    out.Clear();
    out.AddVertex(a.x, a.y);
    out.AddVertex(b.x, b.y);
    out.AddVertex(b.x + mx, b.y + my);
    out.AddVertex(a.x + mx, a.y + my);
    out.CloseContour();
    return out.Finish();
}

}  // namespace

void CWoxElemPlanks::CreateForcedPlanks(const PolyShape& piece, const Line2D& referenceLine, const XmlNode& forceNode,
                                        const XmlNode& planksNode, double zOffset, const char* suffix,
                                        PolyShapeList& forcedAreas, const PolyShape& clipPolygon)
{
    // 1.
    if (forceNode.IsEmpty())
        return;
    // 2.
    XmlNode material = XmlFindPath(forceNode, "material");
    if (material.IsEmpty())
        material = XmlGetPath(planksNode, "material");
    std::vector<Segment2D> edges;
    piece.GetEdgeSegments(edges, false, true);
    const Box2DData& box = piece.Box();
    const double reach = 2.0 * std::max(box.xMax - box.xMin, box.yMax - box.yMin);
    vx::CEval eval;
    CWoxMatEvalSymHandler symbols(material);
    vx::CEvalSymHookHandler hook(eval, &symbols);
    const double ux = referenceLine.UnitX(), uy = referenceLine.UnitY();
    // 3.
    XmlChildIter it(forceNode);
    for (XmlNode rule; it.Get(rule); it.Next()) {
        const char* name = rule.Name();
        const bool parallel = std::strcmp(name, "parallel") == 0;
        if (!parallel && std::strcmp(name, "normal") != 0)
            continue;
        // 3.1 zoff is evaluated, so that a bad formula fails the run, but not applied.
        const bool hasX1 = ForcedHasAttr(rule, "x1off"), hasX2 = ForcedHasAttr(rule, "x2off");
        const bool extend = XmlFindAttr(rule, "extend") == "1";
        if (ForcedHasAttr(rule, "zoff"))
            ForcedEval(eval, rule, "zoff");
        const double rx = parallel ? ux : uy, ry = parallel ? uy : -ux;
        // 3.2
        for (const Segment2D& s : edges) {
            // 3.2.1
            Point2D a{s.x1, s.y1}, b{s.x2, s.y2};
            double ex = 0, ey = 0;
            if (Normalize2D(b.x - a.x, b.y - a.y, ex, ey) < 0.0001)
                continue;
            const int dir = CompareDir2D(ex, ey, rx, ry, 0.00002);
            if (dir == 0)
                continue;
            if (dir < 0) {
                std::swap(a, b);
                ex = -ex, ey = -ey;
            }
            // 3.2.2
            double offset = 0.0, side = 0.0;
            if (hasX1) {
                offset = ForcedEval(eval, rule, "x1off");
                side = 1.0;
            } else if (hasX2) {
                offset = ForcedEval(eval, rule, "x2off");
                side = -1.0;
            } else {
                ThrowXmlException(rule, "Missing x1off or x2off attribute");
            }
            // 3.2.3 The side the offset counts from must lie outside the piece. The left
            // normal of (ex, ey) is (-ey, ex).
            PolyShape outside;
            if (!ForcedStrip(outside, a, b, -ey * side * reach, ex * side * reach) || outside.Overlaps(piece))
                continue;
            // An offset that is no number, or one beyond the reach of the piece, puts the plank
            // wholly outside the piece, where it would not be kept: the edge gives nothing, and
            // no line far beyond the outline reaches the polygon code.
            if (!(std::fabs(offset) <= reach))
                continue;
            // 3.2.4 Towards the right normal (ey, -ex).
            Line2D line;
            line.SetXY(a.x + ey * offset, a.y - ex * offset, b.x + ey * offset, b.y - ex * offset);
            // 3.2.5
            if (extend) {
                std::vector<Segment2D> pieces;
                piece.ClipSegment(line.P1, line.P2, pieces, true, true, true, 0.0001);
                if (pieces.size() == 1)
                    line.SetXY(pieces[0].x1, pieces[0].y1, pieces[0].x2, pieces[0].y2);
            }
            // 3.2.6 The strips.
            for (int i = 1; i < 999; ++i) {
                char attr[32], child[32];
                std::snprintf(attr, sizeof attr, "handleto%d", i);
                if (!ForcedHasAttr(rule, attr))
                    break;
                // A strip wider than twice the reach ends beyond the piece either way: it is cut
                // there, which leaves its part in the piece as it is. One that is no number is
                // no strip.
                double w = ForcedEval(eval, rule, attr);
                if (std::isnan(w))
                    continue;
                w = std::max(-2.0 * reach, std::min(2.0 * reach, w));
                PolyShape strip;
                if (!ForcedStrip(strip, line.P1, line.P2, line.UnitY() * w, -line.UnitX() * w))
                    continue;
                forcedAreas.AddMerged(strip);
                std::snprintf(child, sizeof child, "planks%d", i);
                const XmlNode spacingNode = XmlFindPath(rule, child);
                if (spacingNode.IsEmpty())
                    continue;
                PolyShapePtrList common;
                uint16_t status = 0;
                PolyIntersect(strip, piece, common, status, nullptr, true);
                if (common.Size() != 1)
                    continue;
                const double spacing = eval.EvaluateX(XmlGetAttr(spacingNode, "spacing").c_str());
                const Point2D start = w < 0.0 ? line.P1 : line.P2;
                double dx = 0.0, dy = 1.0;
                if (XmlFindAttr(spacingNode, "axis") != "y") {
                    dx = std::fabs(w) < 0.00001 ? 0.0 : (w < 0.0 ? -1.0 : 1.0);
                    dy = 0.0;
                }
                Line2D stripLine;
                // A strip without width has no direction to lay its spacing along.
                if (!stripLine.SetXY(start.x, start.y, start.x + dx, start.y + dy))
                    continue;
                CreateSpacingPlanks(*common.Front(), stripLine, spacing, spacingNode, zOffset, "_spacing", nullptr);
            }
            // 3.2.7 A line on the boundary of a strip does not run inside it.
            CreateGroupPlank(line, material, planksNode, zOffset, suffix, 0, 1, &forcedAreas, &clipPolygon);
        }
    }
}
