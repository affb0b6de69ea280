// Vector images: drawing data out and back in, its items in drawing order, damaged data
// refused whole, and the scaling transform.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "GSRoot.h"
#include "VectorImage.h"

namespace {

// Checks that a vector image survives export and import unchanged, takes in only well-formed
// items, refuses damaged data and scales its coordinates. Sample builds the four-item image that
// the round trip, damage and scaling tests start from, so its item order, its first item and that
// item's pen are relied on further down. The damage test patches the exported bytes at fixed
// offsets, which hold only while the first item is a line.
vi::VectorImage Sample()
{
    vi::VectorImage img;
    EXPECT_TRUE(img.AddLine({0, 0}, {1, 1}, 3));
    EXPECT_TRUE(img.AddPolygon({{-1, 0}, {1, 0}, {1, 2}, {-1, 2}}));
    vi::ImageItem pl;
    pl.kind = vi::ItemPolyLine;
    pl.coords = {{0, 0}, {2, 0}, {2, 1}};
    EXPECT_TRUE(img.Add(pl));
    EXPECT_TRUE(img.AddPolygon({{5, 5}}, 7));  // a polygon of one point: an item, if no shape
    return img;
}

TEST(VectorImage, ExportedDataImportsToTheSameItemsInDrawingOrder)
{
    const vi::VectorImage img = Sample();
    const std::string data = img.Export();
    vi::VectorImage back;
    ASSERT_TRUE(back.Import(data.data(), data.size()));
    EXPECT_TRUE(back == img);
    const int32_t kinds[] = {vi::ItemLine, vi::ItemPolygon, vi::ItemPolyLine, vi::ItemPolygon};
    size_t i = 0;
    for (const vi::ImageItem& item : back)
        EXPECT_EQ(item.kind, kinds[i++]);
    EXPECT_EQ(i, 4u);
    EXPECT_EQ(back.CountOf(vi::ItemPolygon), 2u);
    EXPECT_EQ(back.begin()->pen, 3);
    // Through a host handle, as attributes and memos carry it.
    GSHandle h = img.ExportHandle();
    // Fatal, because the handle is read and then released below.
    ASSERT_NE(h, nullptr);
    vi::VectorImage viaHandle;
    EXPECT_TRUE(viaHandle.ImportHandle(h));
    EXPECT_TRUE(viaHandle == img);
    // The handle from ExportHandle is the caller's to release, and the import above has to be done
    // with it first.
    BMKillHandle(&h);
    // viaHandle still holds the four items here, so the refusal must also clear them.
    EXPECT_FALSE(viaHandle.ImportHandle(nullptr));
    EXPECT_TRUE(viaHandle.IsEmpty());
    // An empty image is drawing data too.
    const std::string none = vi::VectorImage().Export();
    // The image still holds its earlier items, so a successful import has to replace them; only
    // the return value tells an empty drawing from refused data.
    EXPECT_TRUE(back.Import(none.data(), none.size()));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(VectorImage, AnItemMustSuitItsKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        int32_t kind;
        std::vector<API_Coord> coords;
        bool ok;
    } rows[] = {
        {"a line of two points", vi::ItemLine, {{0, 0}, {1, 0}}, true},
        {"a line of three points", vi::ItemLine, {{0, 0}, {1, 0}, {2, 0}}, false},
        {"a polyline of one point", vi::ItemPolyLine, {{0, 0}}, false},
        {"a polygon without points", vi::ItemPolygon, {}, false},
        {"a kind the library lacks", 5, {{0, 0}, {1, 0}}, false},
        {"a coordinate that is not a number", vi::ItemPolygon, {{0, 0}, {nan, 1}, {1, 1}}, false},
        {"an infinite coordinate", vi::ItemLine, {{0, 0}, {HUGE_VAL, 1}}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        vi::VectorImage img;
        vi::ImageItem item;
        item.kind = r.kind;
        item.coords = r.coords;
        EXPECT_EQ(img.Add(item), r.ok);
        // A refused item must leave nothing behind in the image.
        EXPECT_EQ(img.Count(), r.ok ? 1u : 0u);
    }
}

TEST(VectorImage, DamagedDataIsNoDrawingAndLeavesTheImageEmpty)
{
    const std::string good = Sample().Export();
    // Overwrites bytes in a fresh copy of the good data, so the length stays the same and each row
    // carries a single fault.
    auto poke = [&good](size_t at, const void* bytes, size_t n) {
        std::string d = good;
        std::memcpy(&d[at], bytes, n);
        return d;
    };
    // A point takes 16 bytes, so the huge count times 16 does not fit in 32 bits; a size check
    // done in 32 bits would wrap.
    const int32_t two = 2, five = 5, minus = -1, huge = 0x7FFFFFFF;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offsets: header 12 bytes; the first item (a line) {kind, pen, 0, count} at 12, its
    // coordinates from 24.
    const struct {
        const char* name;
        std::string data;
    } rows[] = {
        {"no bytes", ""},
        {"another format", poke(0, "JUNK", 4)},
        {"a newer version", poke(4, &two, 4)},
        {"a negative item count", poke(8, &minus, 4)},
        {"more items than the data holds", poke(8, &huge, 4)},
        {"an unknown item kind", poke(12, &five, 4)},
        {"an item of more points than the data holds", poke(20, &huge, 4)},
        {"a coordinate that is not a number", poke(24, &nan, 8)},
        {"a byte after the last item", good + "x"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts filled, so that the emptiness check proves the failed import dropped the old
        // items.
        vi::VectorImage img = Sample();
        EXPECT_FALSE(img.Import(r.data.data(), r.data.size()));
        EXPECT_TRUE(img.IsEmpty());
    }
    // Cut short anywhere.
    for (size_t n = 0; n < good.size(); ++n) {
        vi::VectorImage img = Sample();
        EXPECT_FALSE(img.Import(good.data(), n)) << "cut at " << n;
        EXPECT_TRUE(img.IsEmpty());
    }
    vi::VectorImage img;
    EXPECT_FALSE(img.Import(nullptr, 0));
}

TEST(VectorImage, TransformMovesEveryCoordinate)
{
    for (const double s : {0.001, 0.5, 1.0, 40.0}) {
        SCOPED_TRACE(s);
        vi::VectorImage img = Sample();
        const vi::VectorImage before = img;
        // The factors differ, so swapped axes would show.
        img.Transform(vi::Transform2D::Scaling(s, 3 * s));
        auto b = before.begin();
        for (const vi::ImageItem& item : img) {
            // Fatal, since the loop below indexes both lists by the same k.
            ASSERT_EQ(item.coords.size(), b->coords.size());
            for (size_t k = 0; k < item.coords.size(); ++k) {
                EXPECT_DOUBLE_EQ(item.coords[k].x, s * b->coords[k].x);
                EXPECT_DOUBLE_EQ(item.coords[k].y, 3 * s * b->coords[k].y);
            }
            ++b;
        }
    }
    // A general map: a quarter turn and a shift.
    vi::Transform2D t;
    t.xx = 0, t.xy = -1, t.dx = 10;
    t.yx = 1, t.yy = 0, t.dy = -2;
    // x = 0*3 - 1*4 + 10 = 6 and y = 1*3 + 0*4 - 2 = 1.
    const API_Coord p = t.Apply({3, 4});
    EXPECT_DOUBLE_EQ(p.x, 6);
    EXPECT_DOUBLE_EQ(p.y, 1);
}

}  // namespace
