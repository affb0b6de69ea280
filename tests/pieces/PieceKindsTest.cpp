// The handler factory: which element and kind mask reach which kind, and what the kinds and
// the read-only wrappers answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "ElemRecords.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "pieces/PieceKinds.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/handlers/PlankHandlerAcElem.h"
#include "pieces/handlers/PlankHandlerRoof.h"
#include "shell/WoxSettings.h"

namespace {

// Places elements in the simulated host, fetches them back as API_Element records and checks which
// handler, if any, the factories make of them. The result is judged by its dynamic type, its guid
// and its flags, so a wrong kind fails as surely as a missing one. The test of what can be wrapped
// is also asked directly, without a factory. Changes to a placed model or to the library are made
// before the element is fetched.
class PieceKindsTest : public woxtest::PieceFixture {};

TEST_F(PieceKindsTest, FactoryByElementAndMask)
{
    // The slant alone must decide here: an upright column in the table below is wrapped under the
    // same mask 15, this one is refused.
    const API_Guid slanted = PlaceElement(API_ColumnID);
    Model(slanted).rec.column.isSlanted = true;
    Model(slanted).rec.column.slantAngle = 1.2;
    const API_Guid slab = PlaceElement(API_SlabID);
    // A slab needs an outline to be readable, and one without is refused in WhatCanBeReadAsAPiece.
    // The record is made from the geometry, so the points have to be set first.
    Model(slab).geometry.points = {{0, 0}, {4, 0}, {4, 3}};
    hostapp::RecordFromGeometry(Model(slab));
    enum Made { kNone, kPlank, kRoof, kAcElem };
    struct Row {
        const char* name;
        API_Guid elem;
        // Bits of the kinds asked for. 7 is 1 + 2 + 4, the editable kinds, and 15 adds 8 for the
        // read-only wrappers: a wall gives nothing under 7, as 7 & 8 is 0, and a wrapper under 15.
        int32_t mask;
        Made made;
    } rows[] = {
        {"a plank asked for logs only", PlacePlank(0, 0, 0, 1), 2, kNone},
        {"a plank among the editable pieces", PlacePlank(0, 0, 0, 1), 7, kPlank},
        {"a plank with the read-only wrappers", PlacePlank(0, 0, 0, 1), 15, kPlank},
        {"a log asked for planks only", PlaceObject(woxtest::kPartLog), 1, kNone},
        {"a roof among the editable pieces", PlaceElement(API_RoofID), 7, kNone},
        {"a roof with the read-only wrappers", PlaceElement(API_RoofID), 15, kRoof},
        {"a wall among the editable pieces", PlaceElement(API_WallID), 7, kNone},
        {"a wall with the read-only wrappers", PlaceElement(API_WallID), 15, kAcElem},
        {"a slab among the editable pieces", slab, 7, kNone},
        {"a slab with the read-only wrappers", slab, 15, kAcElem},
        {"a slanted column among the editable pieces", slanted, 7, kNone},
        {"a slanted column with the read-only wrappers", slanted, 15, kNone},
        {"an upright column with the read-only wrappers", PlaceElement(API_ColumnID), 15, kAcElem},
        {"an object of no piece kind, read-only", PlaceObject(woxtest::kPartBox), 15, kNone},
        {"a drawing element", PlaceElement(API_LineID), 15, kNone},
        {"a drawing element, every kind", PlaceElement(API_LineID), kPieceMaskAll, kNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The caller owns what the factory returns, so it is held here and freed after each row.
        std::unique_ptr<CWoxElemBase> made(CreateHandlerForElem(Fetch(r.elem), r.mask));
        EXPECT_EQ(made != nullptr, r.made != kNone);
        // A dynamic_cast of null gives null, so these three checks also hold for rows that expect
        // no handler.
        EXPECT_EQ(dynamic_cast<CWoxPlankHandlerPlank*>(made.get()) != nullptr, r.made == kPlank);
        EXPECT_EQ(dynamic_cast<CWoxPlankHandlerRoof*>(made.get()) != nullptr, r.made == kRoof);
        EXPECT_EQ(dynamic_cast<CWoxPlankHandlerAcElem*>(made.get()) != nullptr, r.made == kAcElem);
        if (made != nullptr) {
            EXPECT_EQ(made->Guid(), r.elem);
            const bool readOnly = r.made == kRoof || r.made == kAcElem;
            // A wrapper has to report the read-only kind and no other bit beside it.
            EXPECT_EQ(made->KindFlags(), readOnly ? uint32_t(kElemKindReadOnly) : made->KindFlags());
            // Tested both ways: wrappers carry the flag, and an editable plank must not, even when
            // the mask allowed wrappers.
            EXPECT_EQ((made->Flags() & kElemFlagReadOnly) != 0, readOnly);
        }
    }
}

TEST_F(PieceKindsTest, PieceFactoryMasks)
{
    const API_Element roof = Fetch(PlaceElement(API_RoofID));
    // With true only editable pieces are wanted, so the roof is refused; with false the same
    // record gets its wrapper.
    EXPECT_EQ(CreatePlankHandlerForElem(roof, true), nullptr);
    std::unique_ptr<IWoxPlankHandler> wrapped(CreatePlankHandlerForElem(roof, false));
    EXPECT_NE(dynamic_cast<CWoxPlankHandlerRoof*>(wrapped.get()), nullptr);
    const API_Element line = Fetch(PlaceElement(API_LineID));
    EXPECT_EQ(CreatePlankHandlerForElem(line, false), nullptr);
}

// An element-layer object is read through its element parent: a factory call that may wrap
// (kind 8 in the mask) makes a read-only piece of it, one for editable pieces only makes
// nothing.
TEST_F(PieceKindsTest, ElementLayerObjects)
{
    hostapp::LibraryPart layerPart;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(
        woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/05-element.json"), layerPart, error))
        << error;
    // The part must be in the library before the kinds are updated, and the kinds updated before
    // the factory meets an object of it.
    hostapp::Library::Get().Add(layerPart);
    WoxSettings().UpdateLibraryKinds();
    // Count() is read after Add, so it is the index of the part just added.
    const API_Element layer = Fetch(PlaceObject(hostapp::Library::Get().Count()));
    // The cast gives the braced list a single element type, which the loop needs to deduce it.
    for (const int32_t mask : {int32_t(kElemKindReadOnly), kPieceMaskWithReadOnly, kPieceMaskAll}) {
        SCOPED_TRACE(mask);
        std::unique_ptr<CWoxElemBase> made(CreateHandlerForElem(layer, mask));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->KindFlags() & kElemKindReadOnly, 0u);
        EXPECT_EQ(made->Guid(), layer.header.guid);
    }
    EXPECT_EQ(std::unique_ptr<CWoxElemBase>(CreateHandlerForElem(layer, kPieceMaskEditable)), nullptr);
}

// The test the factory makes reads the element's axis; an element layer goes to the
// element parent, which refuses until wall elements exist.
TEST_F(PieceKindsTest, WhatCanBeReadAsAPiece)
{
    struct Row {
        const char* name;
        API_Guid elem;
        // False does not mean that the factory makes nothing: a roof and a plank are false here
        // yet get handlers of their own.
        bool readable;
    } rows[] = {
        {"a line", PlaceElement(API_LineID), false},
        {"a roof (its own wrapper)", PlaceElement(API_RoofID), false},
        {"a plank", PlacePlank(0, 0, 0, 1), false},
        {"a log", PlaceObject(woxtest::kPartLog), false},
        {"a wall", PlaceElement(API_WallID), true},
        {"a beam", PlaceElement(API_BeamID), true},
        {"a slab without outline", PlaceElement(API_SlabID), false},
        {"another object", PlaceObject(woxtest::kPartBox), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CWoxPlankHandlerAcElem::CanWrap(Fetch(r.elem)), r.readable);
    }
}

}  // namespace
