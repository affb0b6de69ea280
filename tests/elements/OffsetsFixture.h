#pragma once
// Three-layer wall and floor elements for the custom layer offsets tests, made from an element
// type and saved through the host. The wall runs along x, 6 long and 2.5 high: a door notch
// 1 wide and 2 high from x = 0.5, windows 1 x 1 at x 2.5 and 4.5, sill 1. Its outer layer
// ("ext") reaches 0.05 further left than the core. Every length is multiplied by the scale.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ElemLayerFixture.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"

namespace woxtest {

inline const char* const kOffsetTypes =
    "<woxbuilder><elem><elemtypes>\n"
    "<elemtype id='EXT'><layers><layer type='ext' thickness='0.05'/></layers></elemtype>\n"
    "<elemtype id='CORE'><layers><layer type='core' thickness='0.15'/></layers></elemtype>\n"
    "<elemtype id='INT'><layers><layer type='int' thickness='0.02'/></layers></elemtype>\n"
    "<elemtype id='T3'><layers><layer ref='EXT' type='ext'/><layer ref='CORE' type='core'/>"
    "<layer ref='INT' type='int'/></layers></elemtype>\n"
    "<elemtype id='T7'><layers><layer ref='EXT' type='ext2'/><layer ref='EXT' type='ext'/>"
    "<layer ref='CORE' type='core'/><layer ref='INT' type='int'/><layer ref='INT' type='int2'/>"
    "<layer ref='INT' type='int3'/><layer ref='INT' type='int4'/></layers></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

struct HoleRect {
    double x1, y1, x2, y2;
};

// A polygon: the outer contour, then the holes.
inline PolyShape Shape(const std::vector<Point2D>& outer, const std::vector<HoleRect>& holes, double s)
{
    PolyShape p;
    for (const Point2D& q : outer)
        p.AddVertex(q.x * s, q.y * s);
    p.CloseContour();
    for (const HoleRect& h : holes) {
        for (Point2D q : {Point2D{h.x1, h.y1}, {h.x1, h.y2}, {h.x2, h.y2}, {h.x2, h.y1}})
            p.AddVertex(q.x * s, q.y * s);
        p.CloseContour();
    }
    EXPECT_TRUE(p.Finish());
    return p;
}

// The wall outline from x0 to x1 with the door notch from d1 to d2 (none when d2 <= d1).
inline std::vector<Point2D> WallContour(double x0, double x1, double d1, double d2, double doorTop = 2)
{
    if (d2 <= d1)
        return {{x0, 0}, {x1, 0}, {x1, 2.5}, {x0, 2.5}};
    return {{x0, 0}, {d1, 0}, {d1, doorTop}, {d2, doorTop}, {d2, 0}, {x1, 0}, {x1, 2.5}, {x0, 2.5}};
}

inline const std::vector<HoleRect> kWindows = {{2.5, 1, 3.5, 2}, {4.5, 1, 5.5, 2}};

class OffsetsElemFixture : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kOffsetTypes);
        GetElemDoc().Reset();
        record_.normalOffset = 0.0;
    }

    double S() const { return scale_; }

    // A new element of the type whose layers get the shapes (T3: ext, core, int; T7: seven
    // layers, the core third), standing along x (wall) or lying level (floor), saved and
    // opened again from the host.
    std::unique_ptr<CWoxElemParent> Make(const std::vector<PolyShape>& shapes, bool wall, const char* type = "T3")
    {
        auto made = std::make_unique<CWoxElemParent>();
        made->CreateFromType(type, record_);
        EXPECT_EQ(made->Layers().size(), shapes.size());
        for (size_t i = 0; i < made->Layers().size(); ++i) {
            CWoxElem& layer = *made->Layers()[i];
            CWoxElemOutline& o = layer.Outline();
            // Each layer 0.1 further along the normal, as the element keeps them.
            o.xAxis = {1, 0, 0};
            o.yAxis = wall ? Vector3D(0, 0, 1) : Vector3D(0, 1, 0);
            o.normal = wall ? Vector3D(0, 1, 0) : Vector3D(0, 0, -1);
            o.origin = o.normal * (0.1 * double(i) * S());
            o.plane = MakePlane(o.origin, o.normal);
            layer.SetOutlinePolygon(shapes[i]);
        }
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            made->SaveAll();
            EXPECT_TRUE(env.Close());
        });
        const API_Guid master = made->GetMasterElemX().Guid();
        auto opened = std::make_unique<CWoxElemParent>();
        EXPECT_TRUE(opened->Open(master, true, nullptr, 0));
        EXPECT_EQ(opened->Layers().size(), shapes.size());
        EXPECT_STREQ(opened->GetMasterElemX().Settings().layerType, "core");
        return opened;
    }

    // The standard wall: ext 0.05 wider on the left, every layer with the door and windows;
    // the inner layer may have other windows.
    std::unique_ptr<CWoxElemParent> Wall(const std::vector<HoleRect>& innerWindows = kWindows, bool coreOpenings = true)
    {
        const std::vector<PolyShape> shapes = {
            Shape(WallContour(-0.05, 6, 0.5, 1.5), kWindows, S()),
            coreOpenings ? Shape(WallContour(0, 6, 0.5, 1.5), kWindows, S()) : Shape(WallContour(0, 6, 0, 0), {}, S()),
            Shape(WallContour(0, 6, 0.5, 1.5), innerWindows, S()),
        };
        return Make(shapes, true);
    }

    // The layers' types in the order of the element.
    static CWoxElem& Layer(CWoxElemParent& e, size_t i) { return *e.Layers()[i]; }

    CWoxElemSettings record_;
    double scale_ = 1.0;
};

}  // namespace woxtest
