// The handler factory: which element and kind mask reach which kind, and what the kinds and
// the read-only wrappers answer.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "PieceTestSupport.h"
#include "pieces/PieceKinds.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/handlers/PlankHandlerAcElem.h"

namespace {

class PieceKindsTest : public woxtest::PieceFixture {};

TEST_F(PieceKindsTest, FactoryByElementAndMask)
{
    const API_Guid column = PlaceElement(API_ColumnID);
    Model(column).rec.column.isSlanted = true;
    Model(column).rec.column.slantAngle = 1.2;
    struct Row {
        const char* name;
        API_Guid elem;
        int32_t mask;
        const char* error;  // null: no handler, or a plank handler when plank is set
        bool plank = false;
    } rows[] = {
        {"a plank asked for logs only", PlacePlank(0, 0, 0, 1), 2, nullptr},
        {"a plank among the editable pieces", PlacePlank(0, 0, 0, 1), 7, nullptr, true},
        {"a plank with the read-only wrappers", PlacePlank(0, 0, 0, 1), 15, nullptr, true},
        {"a log asked for planks only", PlaceObject(woxtest::kPartLog), 1, nullptr},
        {"a roof among the editable pieces", PlaceElement(API_RoofID), 7, nullptr},
        {"a roof with the read-only wrappers", PlaceElement(API_RoofID), 15, "CWoxPlankHandlerRoof"},
        {"a wall with the read-only wrappers", PlaceElement(API_WallID), 15, "CWoxPlankHandlerAcElem"},
        {"a slanted column with the read-only wrappers", column, 15, "CWoxPlankHandlerAcElem"},
        {"an object of no piece kind, editable", PlaceObject(woxtest::kPartBox), 7, nullptr},
        {"an object of no piece kind, read-only", PlaceObject(woxtest::kPartBox), 15, "CWoxPlankHandlerAcElem"},
        {"a drawing element", PlaceElement(API_LineID), 15, nullptr},
        {"a drawing element, every kind", PlaceElement(API_LineID), kPieceMaskAll, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Element elem = Fetch(r.elem);
        try {
            std::unique_ptr<CWoxElemBase> made(CreateHandlerForElem(elem, r.mask));
            EXPECT_EQ(r.error, nullptr) << "no handler was expected to be made";
            auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(made.get());
            EXPECT_EQ(made != nullptr, r.plank);
            EXPECT_EQ(plank != nullptr, r.plank);
            if (plank != nullptr) {
                EXPECT_EQ(plank->Guid(), r.elem);
            }
        } catch (const std::runtime_error& e) {
            ASSERT_NE(r.error, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(r.error, 0), 0u) << e.what();
        }
    }
}

TEST_F(PieceKindsTest, PieceFactoryMasks)
{
    const API_Element roof = Fetch(PlaceElement(API_RoofID));
    EXPECT_EQ(CreatePlankHandlerForElem(roof, true), nullptr);
    EXPECT_THROW(CreatePlankHandlerForElem(roof, false), std::runtime_error);
    const API_Element line = Fetch(PlaceElement(API_LineID));
    EXPECT_EQ(CreatePlankHandlerForElem(line, false), nullptr);
}

TEST_F(PieceKindsTest, WhatCanBeReadAsAPiece)
{
    struct Row {
        const char* name;
        API_Guid elem;
        bool candidate;  // false: never read as a piece
    } rows[] = {
        {"a line", PlaceElement(API_LineID), false},
        {"a roof", PlaceElement(API_RoofID), false},
        {"a plank", PlacePlank(0, 0, 0, 1), false},
        {"a log", PlaceObject(woxtest::kPartLog), false},
        {"a wall", PlaceElement(API_WallID), true},
        {"a beam", PlaceElement(API_BeamID), true},
        {"a slab", PlaceElement(API_SlabID), true},
        {"another object", PlaceObject(woxtest::kPartBox), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Element elem = Fetch(r.elem);
        if (r.candidate)
            EXPECT_THROW(CWoxPlankHandlerAcElem::CanWrap(elem), std::runtime_error);
        else
            EXPECT_FALSE(CWoxPlankHandlerAcElem::CanWrap(elem));
    }
}

}  // namespace
