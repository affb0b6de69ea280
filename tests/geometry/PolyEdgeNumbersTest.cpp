// How the host numbers the edges of a polygon with holes for an edge offset: by the point
// each edge begins at, every contour's first point counted again after its last.

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/PolyShape.h"

namespace {

TEST(PolyEdgeNumbers, HoleEdgesFollowTheRepeatedFirstPoint)
{
    auto make = [] {
        PolyShape p;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}})
            p.AddVertex(x, y);
        p.CloseContour();
        for (auto [x, y] : {std::pair{1.0, 1.0}, {1.0, 3.0}, {3.0, 3.0}, {3.0, 1.0}})
            p.AddVertex(x, y);
        p.CloseContour();
        EXPECT_TRUE(p.Finish());
        return p;
    };
    // The outer contour's four points are 0..3 and its repeated first point 4: no edge.
    PolyShape p = make();
    PolyShapePtrList list;
    EXPECT_FALSE(p.OffsetEdge(4, 0.1, list));
    EXPECT_EQ(p.status, uint16_t(PGErr_BadIndex));
    // 5 is the hole's first point: the edge from it moves, the outer contour stays.
    for (int edge : {5, 6, 7, 8}) {
        SCOPED_TRACE(edge);
        PolyShape q = make();
        const PolyVertex from = q.vertices[size_t(edge - 1)];
        ASSERT_TRUE(q.OffsetEdge(edge, 0.25, list));
        ASSERT_EQ(list.Size(), 1u);
        double area = 0, second = 0;
        ASSERT_TRUE(list.Front()->GetArea(area, second));
        EXPECT_NEAR(std::abs(area - 12.0), 0.5, 1e-9);
        // The point the edge began at has moved off the hole's old outline.
        bool stayed = false;
        for (const PolyVertex& v : list.Front()->vertices)
            stayed |= (v.flags & PV_ENDMARK) == 0 && std::abs(v.x - from.x) < 1e-9 && std::abs(v.y - from.y) < 1e-9;
        EXPECT_FALSE(stayed);
    }
    EXPECT_FALSE(make().OffsetEdge(9, 0.1, list));
}

}  // namespace
