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

// Every field a class's dialog can mark is carried over, and nothing else: marking all bytes
// of the record changes exactly the listed fields.
TEST(OpEdit, EachClassCarriesItsFields)
{
    {
        CWoxOpCut::CEditData e;
        e.values = Patterned<WoxCutJoinSettings>(3);
        std::memset(static_cast<void*>(&e.marks), 0x11, sizeof e.marks);
        WoxCutJoinSettings s = Zeroed<WoxCutJoinSettings>();
        e.CopyMarked(s);
        WoxCutJoinSettings want = e.values;
        want.cutType = 0;
        std::memset(want.zero17, 0, sizeof want.zero17);
        std::memset(want.kept, 0, sizeof want.kept);
        EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0) << "cut: all but the cut type and the kept bytes";
    }
    {
        CWoxOpLap::CEditData e;
        e.values = Patterned<WoxLapSettings>(5);
        std::memset(static_cast<void*>(&e.marks), 0x11, sizeof e.marks);
        WoxLapSettings s = Zeroed<WoxLapSettings>();
        e.CopyMarked(s);
        WoxLapSettings want = e.values;
        std::memset(want.zero6, 0, sizeof want.zero6);
        std::memset(want.carried, 0, sizeof want.carried);
        EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0) << "lap: all but the carried bytes";
    }
    {
        CWoxOpGro::CEditData e;
        e.values = Patterned<WoxGroToolValues>(9);
        std::memset(static_cast<void*>(&e.marks), 0x11, sizeof e.marks);
        WoxGroToolValues s = Zeroed<WoxGroToolValues>();
        e.CopyMarked(s);
        WoxGroToolValues want = e.values;
        want.zero7 = 0;
        std::memset(want.carried, 0, sizeof want.carried);
        EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0) << "groove: all but the carried bytes";
    }
    {
        CWoxOpTenon::CEditData e;
        e.values = Patterned<CWoxJointSettings>(11);
        std::memset(static_cast<void*>(&e.marks), 0x11, sizeof e.marks);
        CWoxJointSettings s = Zeroed<CWoxJointSettings>();
        e.CopyMarked(s);
        CWoxJointSettings want = e.values;
        want.pad183 = 0;
        std::memset(want.pad217, 0, sizeof want.pad217);
        EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0) << "tenon: every field of the joint settings";
    }
}

}  // namespace
