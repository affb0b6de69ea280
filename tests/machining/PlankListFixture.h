#pragma once
// A join fixture that places planks of the shipped plank part between two points and lists
// them as a joint tool does, with their list flags. The fixture is given the section a plank
// takes when its own is left at 0, so that each test's oracle keeps its own section.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "geometry/BottomLine3D.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"

namespace woxtest {

// A plank from (x0, y0, z0) to (x1, y1, z1) with its list flags; a width or height of 0 takes
// the fixture's.
struct PlankLine {
    double x0, y0, z0, x1, y1, z1;
    uint32_t flags;
    double width = 0.0;
    double height = 0.0;
};

class PlankListFixture : public PlankJoinFixture {
protected:
    PlankListFixture(double width, double height) : width_(width), height_(height) {}

    void TearDown() override
    {
        list_.reset();
        PlankJoinFixture::TearDown();
    }

    // A new list of the planks, every length scaled by s; its entries in the given order.
    void Place(const std::vector<PlankLine>& planks, double s = 1.0)
    {
        list_ = std::make_unique<CWoxPlankList>();
        for (const PlankLine& d : planks) {
            const double dx = (d.x1 - d.x0) * s, dy = (d.y1 - d.y0) * s;
            const double plan = std::hypot(dx, dy);
            const double angle = plan > 1e-9 ? std::atan2(dy, dx) : 0.0;
            const double width = d.width != 0.0 ? d.width : width_, height = d.height != 0.0 ? d.height : height_;
            const API_Elem_Head head = PlacePlankObject(
                part_, {d.x0 * s, d.y0 * s, d.z0 * s, angle},
                {{"iEndX", {plan}}, {"iEndZ", {(d.z1 - d.z0) * s}}, {"iWidth", {width * s}}, {"iHeight", {height * s}}});
            API_Element rec = PieceFixture::Fetch(head.guid);
            ASSERT_NE(list_->AddByGuid(rec, 0x76000 | d.flags), nullptr);
        }
    }
    IWoxPlankHandler* Piece(size_t i) { return list_->Entries().at(i).piece; }
    CWoxBottomLine3D Line(size_t i)
    {
        CWoxBottomLine3D bl;
        Piece(i)->GetBottomLine3D(bl, 0);
        return bl;
    }

    std::unique_ptr<CWoxPlankList> list_;

private:
    double width_, height_;
};

}  // namespace woxtest
