// The record mask of an element change: a byte of the record takes the given value when its
// mask byte is not zero, whatever its bits, and keeps its own otherwise.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;

class ElementChangeMask : public woxtest::HostFixture {};

// Changes one double of an object under different masks and checks the stored record, the caller's
// record and the untouched rest.
TEST_F(ElementChangeMask, EachByteWhoseMaskByteIsNotZeroTakesTheGivenByte)
{
    const int32_t part = woxtest::LoadDataLibrary();
    const API_Guid plank = woxtest::PlacePlankObject(part, {1, 2, 0, 0}, {{"iEndX", {2.0}}}).guid;
    struct Row {
        const char* name;
        // One mask byte for each byte of the double, in memory order.
        unsigned char mask[8];
    };
    const Row rows[] = {
        {"every byte, all bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"every byte, one low bit", {1, 1, 1, 1, 1, 1, 1, 1}},
        {"every byte, the top bit alone", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"every byte, the low seven bits", {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
        {"every other byte, mixed values", {0x01, 0, 0x80, 0, 0x7F, 0, 0x40, 0}},
        {"the others, mixed values", {0, 0xFE, 0, 0x02, 0, 0x81, 0, 0x10}},
        {"one byte in the middle", {0, 0, 0, 0x20, 0, 0, 0, 0}},
        {"the top byte", {0, 0, 0, 0, 0, 0, 0, 0x08}},
        {"none", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The digits run to the end of a double's precision, so that the low bytes carry bits as well.
    const double given = 1.2345678901234567;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        API_Element before{};
        before.header.guid = plank;
        ASSERT_EQ(ACAPI_Element_Get(&before), NoError);
        // Starts as a full copy with an empty mask, so that the level's bytes are the only ones
        // that can be marked.
        API_Element e = before, mask{};
        e.object.level = given;
        std::memcpy(&mask.object.level, r.mask, sizeof r.mask);
        ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), NoError);
        unsigned char expected[8], old[8], in[8];
        std::memcpy(old, &before.object.level, 8);
        std::memcpy(in, &given, 8);
        // For "one byte in the middle" this takes byte 3 from the given value and the other seven
        // from the old one. The result need not be a sensible number, so bytes are compared and
        // not doubles.
        for (int i = 0; i < 8; ++i)
            expected[i] = r.mask[i] != 0 ? in[i] : old[i];
        const API_Element& now = Application::View().FindElement(plank)->rec;
        EXPECT_EQ(std::memcmp(&now.object.level, expected, 8), 0);
        // The host writes back into e: with the mask "none" the level goes in as the given value
        // and must come out as the old one.
        EXPECT_EQ(std::memcmp(&e.object.level, expected, 8), 0) << "the caller's record is the element's";
        // Nothing else of the record moved.
        API_Element rest = now;
        // The level and the modification stamp are the two fields allowed to differ; with both put
        // back, the records must match byte for byte.
        rest.object.level = before.object.level;
        rest.header.modiStamp = before.header.modiStamp;
        EXPECT_EQ(std::memcmp(&rest, &before, sizeof rest), 0);
        // Puts the old level back before the next mask is tried.
        ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
    }
}

}  // namespace
