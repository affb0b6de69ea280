// The values of the ending shapes dialog as a table: each shape type from a changed A, B or
// C for planks of given vertical size and slope; and the settings record read back from the
// configuration over its defaults; the values set in the dialog cut the plank it was opened
// for, whichever way its section is turned.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../UiTestSupport.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/WoxSettings.h"
#include "ui/machining/EndingShapes.h"

namespace {

constexpr double kEndingDeg = 3.14159265358979323846 / 180.0;

struct EndingCase {
    const char* name;
    int type;
    int changed;
    double h, slope;
    double a, b, c;                       // the record before
    double wantA, wantB, wantC;           // after
};

const EndingCase kEndingCases[] = {
    {"type 0: B from A and C", 0, kEndingChangedA, 0.2, 0.0, 0.05, 0.05, 30 * kEndingDeg, 0.05, 0.259808, 30 * kEndingDeg},
    {"type 0: A is limited to h", 0, kEndingChangedA, 0.2, 0.0, 0.3, 0.05, 30 * kEndingDeg, 0.2, 0.0, 30 * kEndingDeg},
    {"type 0: C from B", 0, kEndingChangedB, 0.2, 0.0, 0.05, 0.15, 0.0, 0.05, 0.15, 45 * kEndingDeg},
    {"type 0: a flat C gives B 99", 0, kEndingChangedC, 0.2, 0.0, 0.05, 0.1, 0.0, 0.05, 99.0, 0.0},
    {"type 0: B near 0 gives C 90", 0, kEndingChangedB, 0.2, 0.0, 0.05, 0.00001, 0.0, 0.05, 0.00001, 90 * kEndingDeg},
    {"type 1 at 45: B from A", 1, kEndingChangedA, 0.2, 45 * kEndingDeg, 0.1, 0.0, 0.0, 0.1, 0.182843, 0.0},
    {"type 1 at 45: A from B", 1, kEndingChangedB, 0.2, 45 * kEndingDeg, 0.0, 0.1, 0.0, 0.182843, 0.1, 0.0},
    {"type 1 falling at 45: the slope's size counts", 1, kEndingChangedA, 0.2, -45 * kEndingDeg, 0.1, 0.0, 0.0, 0.1,
     0.182843, 0.0},
    {"type 1 at 0.5 degrees: nothing computed", 1, kEndingChangedA, 0.2, 0.5 * kEndingDeg, 0.1, 0.07, 0.0, 0.1, 0.07, 0.0},
    {"type 1 at 89.5 degrees: nothing computed", 1, kEndingChangedA, 0.2, 89.5 * kEndingDeg, 0.1, 0.07, 0.0, 0.1, 0.07,
     0.0},
    {"type 2 at 30: B from A and C", 2, kEndingChangedA, 0.2, 30 * kEndingDeg, 0.1, 0.0, 45 * kEndingDeg, 0.1, 0.113397,
     45 * kEndingDeg},
    {"type 2 at 30: C from B", 2, kEndingChangedB, 0.2, 30 * kEndingDeg, 0.1, 0.2 - 0.05 * std::sqrt(3.0), 0.0, 0.1,
     0.113397, 45 * kEndingDeg},
    {"type 2: A is limited to h / cos s", 2, kEndingChangedA, 0.2, 60 * kEndingDeg, 0.5, 0.0, 45 * kEndingDeg, 0.4, 0.0,
     45 * kEndingDeg},
};

TEST(EndingShapes, ValuesTable)
{
    for (const EndingCase& row : kEndingCases) {
        SCOPED_TRACE(row.name);
        EndingShapeSettings r;
        r.type = row.type;
        r.a = row.a;
        r.b = row.b;
        r.c = row.c;
        ComputeEndingValues(r, row.changed, row.h, row.slope, nullptr);
        EXPECT_NEAR(r.a, row.wantA, 1e-6);
        EXPECT_NEAR(r.b, row.wantB, 1e-6);
        EXPECT_NEAR(r.c, row.wantC, 1e-9);
    }
}

TEST(EndingShapes, RecordDefaults)
{
    const EndingShapeSettings r;
    EXPECT_EQ(r.addBegin, 1);
    EXPECT_EQ(r.addEnd, 0);
    EXPECT_EQ(r.type, 0);
    EXPECT_DOUBLE_EQ(r.a, 0.05);
    EXPECT_DOUBLE_EQ(r.b, 0.05);
    EXPECT_NEAR(r.c, 30 * kEndingDeg, 1e-15);
    EXPECT_EQ(r.plankSize, 0.0);
    EXPECT_EQ(r.d, 0.0);
}

class EndingShapesRecord : public uitest::UiFixture {};

TEST_F(EndingShapesRecord, ShortAndForeignBlocks)
{
    // A block of 24 bytes fills the switches, the type and A; the rest keeps its defaults.
    unsigned char bytes[24] = {};
    bytes[0] = 1;
    bytes[2] = 1;
    bytes[8] = 2;
    const double a = 0.12;
    std::memcpy(bytes + 16, &a, 8);
    ASSERT_TRUE(WoxSettings().WritePref(EndingShapeSettings::kTag, 24, 0, bytes, 1));
    EndingShapeSettings r;
    r.Read();
    EXPECT_EQ(r.removeExisting, 1);
    EXPECT_EQ(r.addBegin, 0);
    EXPECT_EQ(r.addEnd, 1);
    EXPECT_EQ(r.type, 2);
    EXPECT_DOUBLE_EQ(r.a, 0.12);
    EXPECT_DOUBLE_EQ(r.b, 0.05);
    EXPECT_NEAR(r.c, 30 * kEndingDeg, 1e-15);
    // Another version is not this record: the defaults.
    ASSERT_TRUE(WoxSettings().WritePref(EndingShapeSettings::kTag, 24, 1, bytes, 1));
    r.Read();
    EXPECT_EQ(r.type, 0);
    EXPECT_DOUBLE_EQ(r.a, 0.05);
    // A whole record written is read back byte for byte.
    EndingShapeSettings w;
    w.type = 1;
    w.plankSize = 0.2;
    w.e = 45 * kEndingDeg;
    w.Write();
    EndingShapeSettings back;
    back.Read();
    EXPECT_EQ(std::memcmp(&back, &w, sizeof w), 0);
}

class EndingShapesCommand : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
    }
    int32_t part_ = 0;
};

TEST_F(EndingShapesCommand, ValuesSetForThePlankCutIt)
{
    // A 0.1 x 0.2 section turned about the length: near 45 degrees the two sides look down
    // almost alike, and the size the values are stored for must be the one the command reads.
    const double rotations[] = {0.0, 45 * kEndingDeg - 0.00005, 45 * kEndingDeg, 45 * kEndingDeg + 0.00005,
                                90 * kEndingDeg};
    double y = 0.0;
    for (double rotation : rotations) {
        SCOPED_TRACE(rotation);
        const API_Guid g = woxtest::PlacePlankObject(part_, {0.0, y, 0.0, 0.0},
                                                     {{"iEndX", {3.0}}, {"iWidth", {0.1}}, {"iHeight", {0.2}},
                                                      {"iRotAngle", {rotation}}})
                               .guid;
        y += 1.0;
        hostapp::HostEdits::Get().ClearSelection();
        hostapp::HostEdits::Get().Select({g}, true);
        const size_t logged = hostapp::HostUi::Get().ReportLines().size();
        hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return true; }, "ending shapes", "31280");
        RunEndingShapes();
        EXPECT_EQ(hostapp::HostUi::Get().ReportLines().size(), logged) << "no plank skipped";
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        ASSERT_NE(piece, nullptr);
        EXPECT_GT(piece->GetMcList().Size(), 0u) << "the plank is cut";
    }
}

}  // namespace
