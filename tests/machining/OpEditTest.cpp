// Edit records of the operation dialogs: which fields a mark carries over into the stored
// settings. A real field is marked by a non-zero value (so -0.0 marks nothing), any other
// field by any non-zero byte; a plane, a point or a text is carried as a whole.

#include <gtest/gtest.h>

#include <cstring>

#include "OpTestSupport.h"
#include "machining/OpBase.h"

namespace {

using woxtest::Patterned;
using woxtest::Zeroed;

TEST(OpEdit, SideCutMarks)
{
    CWoxOpSideCut::CEditData edit;
    edit.values = Patterned<WoxSideCutRecord>(7);
    edit.marks.plane1[2] = 1.0;        // one value marks the whole plane
    edit.marks.gap = -0.0;             // no mark
    edit.marks.oversize[3] = 0.5;      // the right oversize alone
    edit.marks.targetSurface = 1;
    edit.marks.kind = 1;               // the kind is never taken from an edit
    edit.marks.searchExpanding = 1;    // nor the search switch
    WoxSideCutRecord stored = Zeroed<WoxSideCutRecord>();
    edit.CopyMarked(stored);
    EXPECT_EQ(std::memcmp(stored.plane1, edit.values.plane1, sizeof stored.plane1), 0);
    EXPECT_EQ(stored.plane2[0], 0.0);
    EXPECT_EQ(stored.gap, 0.0);
    EXPECT_EQ(stored.oversize[2], 0.0);
    EXPECT_EQ(stored.oversize[3], edit.values.oversize[3]);
    EXPECT_EQ(stored.targetSurface, edit.values.targetSurface);
    EXPECT_EQ(stored.kind, 0);
    EXPECT_EQ(stored.searchExpanding, 0);
}

// Every field of R that an edit record marking all of its bytes carries over: the record
// with only those fields taken from the edit's values.
template <class Edit, class R> R CarriedWhenAllMarked(uint8_t seed)
{
    Edit e;
    e.values = Patterned<R>(seed);
    std::memset(static_cast<void*>(&e.marks), 0x11, sizeof e.marks);
    R s = Zeroed<R>();
    e.CopyMarked(s);
    return s;
}

template <class R> bool SameBytes(const R& a, const R& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Marking every byte of a record carries over exactly the fields the class's dialog edits.
TEST(OpEdit, EachClassCarriesItsFields)
{
    WoxCutJoinSettings cut = Patterned<WoxCutJoinSettings>(3);
    cut.cutType = 0;
    std::memset(cut.zero17, 0, sizeof cut.zero17);
    std::memset(cut.kept, 0, sizeof cut.kept);
    EXPECT_TRUE(SameBytes(CarriedWhenAllMarked<CWoxOpCut::CEditData, WoxCutJoinSettings>(3), cut))
        << "cut: all but the cut type and the kept bytes";
    WoxLapSettings lap = Patterned<WoxLapSettings>(5);
    std::memset(lap.zero6, 0, sizeof lap.zero6);
    std::memset(lap.carried, 0, sizeof lap.carried);
    EXPECT_TRUE(SameBytes(CarriedWhenAllMarked<CWoxOpLap::CEditData, WoxLapSettings>(5), lap))
        << "lap: all but the carried bytes";
    WoxGroToolValues groove = Patterned<WoxGroToolValues>(9);
    groove.zero7 = 0;
    std::memset(groove.carried, 0, sizeof groove.carried);
    EXPECT_TRUE(SameBytes(CarriedWhenAllMarked<CWoxOpGro::CEditData, WoxGroToolValues>(9), groove))
        << "groove: all but the carried bytes";
    CWoxJointSettings tenon = Patterned<CWoxJointSettings>(11);
    tenon.pad183 = 0;
    std::memset(tenon.pad217, 0, sizeof tenon.pad217);
    EXPECT_TRUE(SameBytes(CarriedWhenAllMarked<CWoxOpTenon::CEditData, CWoxJointSettings>(11), tenon))
        << "tenon: every field of the joint settings";
}

}  // namespace
