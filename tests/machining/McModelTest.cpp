// The machining record: the factory and its classes, type codes read from damaged values,
// the constructors from values, copies, resets, value comparison and edits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "McTestUtils.h"
#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McNails.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"

namespace {

using woxtest::MakeMc;
using woxtest::McPtr;
using woxtest::kNaN;
const double kInf = std::numeric_limits<double>::infinity();
// Degrees in one radian. The angle constructors take radians and the parameters hold degrees, so
// expected values are built with this factor.
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// The dynamic class of a machining, asked of a plain reference.
std::type_index McModelClassOf(const CWoxMcBase& mc) { return std::type_index(typeid(mc)); }

// Codes 1xx and 2xx come in pairs that share a class, so the class alone does not tell which of
// the two a machining is; par0 does. The last three, 102, 999 and -5, have no class of their own
// and fall to CWoxMcUnknown, the class of the named code 300. The clone test walks the same table,
// so a new row is covered by both tests.
const struct {
    int32_t code;
    std::type_index type;
} kFactory[] = {
    {100, typeid(CWoxMcAngledEndingOld)},      {200, typeid(CWoxMcAngledEndingOld)},
    {101, typeid(CWoxMcAngledEnding)},         {201, typeid(CWoxMcAngledEnding)},
    {110, typeid(CWoxMcAngledEndingTenonOld)}, {210, typeid(CWoxMcAngledEndingTenonOld)},
    {111, typeid(CWoxMcHiddenShoeEnding)},     {211, typeid(CWoxMcHiddenShoeEnding)},
    {112, typeid(CWoxMcEndingTenonMort)},      {212, typeid(CWoxMcEndingTenonMort)},
    {113, typeid(CWoxMcJointEnd)},             {213, typeid(CWoxMcJointEnd)},
    {114, typeid(CWoxMcVCutEnd)},              {214, typeid(CWoxMcVCutEnd)},
    {300, typeid(CWoxMcUnknown)},              {301, typeid(CWoxMcGroove)},
    {302, typeid(CWoxMcDrill)},                {303, typeid(CWoxMcMarking)},
    {304, typeid(CWoxMcReinforce)},            {305, typeid(CWoxMcSaw)},
    {306, typeid(CWoxMcNailGroup)},            {307, typeid(CWoxMcNailLine)},
    {400, typeid(CWoxMcTenonSide)},            {401, typeid(CWoxMcBalkJoint)},
    {102, typeid(CWoxMcUnknown)},              {999, typeid(CWoxMcUnknown)},
    {-5, typeid(CWoxMcUnknown)},
};

TEST(McModel, EveryCodeMakesItsClassWithItsCodeKept)
{
    for (const auto& row : kFactory) {
        SCOPED_TRACE(row.code);
        McPtr mc(McCreate(row.code));
        // An assertion that stops the test, since the lines below dereference the pointer.
        ASSERT_TRUE(mc);
        EXPECT_EQ(McModelClassOf(*mc), row.type);
        EXPECT_EQ(mc->par[0], row.code) << "200 stays 200, an unknown code stays as it came";
        EXPECT_EQ(mc->GetCode(), row.code);
        // A fresh record is all zeros past its code, with one exception: a side tenon (400) starts
        // with par12 = 1, which marks the current form of its parameters.
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(mc->par[i], row.code == 400 && i == 12 ? 1.0 : 0.0) << "par" << i;
        EXPECT_TRUE(mc->text.IsEmpty());
        EXPECT_EQ(mc->state, 0);
        EXPECT_EQ(mc->removeMark, 0);
    }
    // Code 0 is the one value that makes no machining. Callers must check for null whenever the
    // code comes from stored data.
    EXPECT_EQ(McCreate(0), nullptr);
}

// Stored rows are values users can edit: whatever a row's first column holds, it gives a
// code without undefined behaviour, and one that cannot be a code never reads as 0.
TEST(McModel, TypeCodesFromAnyValue)
{
    // The fraction is cut off towards zero, so 301.9 gives 301, -5.5 gives -5 and 0.4 gives 0. The
    // range is judged after the cut: 2147483647.9 still fits as INT32_MAX, while 2147483648.0 is
    // one too large and gives kMcNoIntValue, as do NaN and the infinities.
    const struct {
        double value;
        int32_t code;
    } rows[] = {
        {301.0, 301},          {301.9, 301},          {-5.5, -5},
        {0.4, 0},              {2147483647.9, INT32_MAX}, {-2147483648.9, INT32_MIN},
        {kNaN, kMcNoIntValue}, {kInf, kMcNoIntValue}, {-kInf, kMcNoIntValue},
        {1e300, kMcNoIntValue}, {-1e300, kMcNoIntValue}, {2147483648.0, kMcNoIntValue},
    };
    for (const auto& r : rows)
        EXPECT_EQ(McValueToInt(r.value), r.code) << r.value;

    for (double value : {kNaN, -kInf, 1e300}) {
        SCOPED_TRACE(value);
        const int32_t code = McValueToInt(value);
        EXPECT_NE(code, 0) << "the row is not taken for the terminating row";
        McPtr mc(McCreate(code));
        ASSERT_TRUE(mc);
        EXPECT_EQ(McModelClassOf(*mc), std::type_index(typeid(CWoxMcUnknown)));
        // The row's own value is kept, and the machining still answers as an unknown one.
        mc->par[0] = value;
        mc->par[3] = 1.5;
        // par0 now holds the raw value and no longer the code the factory wrote, so GetCode has to
        // answer by the same rule as McValueToInt.
        EXPECT_EQ(mc->GetCode(), kMcNoIntValue);
        // An unknown machining answers a fixed position of 1000; its parameters have no known
        // meaning, so none of them is read as a place.
        EXPECT_EQ(mc->GetPos(), 1000.0);
        McPtr other = MakeMc(302);
        // Compare gives 0 here in both directions although the codes differ. CompareMcValues is
        // the stricter one that looks at the numbers themselves.
        EXPECT_EQ(mc->Compare(*other), 0);
        EXPECT_EQ(other->Compare(*mc), 0);
        EXPECT_EQ(mc->Compare(*mc), 0);
        EXPECT_EQ(CompareMcValues(*mc, *mc), 0);
        // Swapping the arguments must flip the sign, also with NaN in par0, where plain < and >
        // are both false. NaN against 302 gives 1 one way and -1 the other; minus infinity gives
        // the reverse.
        EXPECT_EQ(-CompareMcValues(*mc, *other), CompareMcValues(*other, *mc));
    }
}

// An unknown row, and the named code 300, keep their numbers and text through every slot.
TEST(McModel, UnknownRowsStayAsTheyCame)
{
    const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(4, 0.1, 0.2));
    for (int32_t code : {300, 999}) {
        SCOPED_TRACE(code);
        McPtr mc(McCreate(code));
        // The numbers run from -5.75 in par1 to 11.75 in par15, all different and none 0, so a
        // shift, a mirroring or a swap of any of them would show in the comparison at the end.
        for (int i = 1; i < 16; ++i)
            mc->par[i] = i * 1.25 - 7;
        mc->text = GS::UniString(u"row text");
        const McPtr before = woxtest::CloneMc(*mc);
        McClipData clip;
        PlaneEq plane{1, 2, 3, 4};
        EXPECT_TRUE(mc->ClipToPlank(body, clip));
        // Even an identical twin is refused: unknown machinings are not merged, because nothing
        // tells whether two of them overlap.
        EXPECT_FALSE(mc->Merge(*before));
        EXPECT_EQ(mc->Compare(*before), 0);
        mc->Move(0.3, 0.2);
        mc->ExtendEnd(0.4);
        mc->MirrorLength(body);
        mc->MirrorAcross(body);
        EXPECT_FALSE(mc->IsSymmetricAcross());
        // A return of 0 means the machining supplies no plane, and the caller's plane then has to
        // keep its values.
        EXPECT_EQ(mc->GetEndPlane(body, plane, true), 0);
        EXPECT_EQ(mc->GetEndFacePlane(body, plane), 0);
        EXPECT_EQ(mc->Realize(body, body), 0);
        EXPECT_EQ(plane.a, 1.0) << "the plane is left as it was";
        EXPECT_EQ(mc->GetSide(), 0);
        EXPECT_EQ(mc->GetPos(), 1000.0);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(mc->par[i], before->par[i]) << "par" << i;
        EXPECT_TRUE(mc->text == before->text);
    }
}

TEST(McModel, ConstructorsFromValuesStoreDegrees)
{
    // Angles in radians: 0.5 is stored as about 28.648 degrees. The three values differ so that
    // swapped angles are noticed.
    const double a = 0.5, b = -0.25, c = 0.125;
    // Argument order and parameter order are not the same: the groove takes its two angles and
    // then the side, but stores them as par7, par9 and par8. Angles beyond 270 degrees are brought
    // back by a full turn: 5.0 radians are 286.479 degrees and are stored as -73.521, and -5.0 as
    // 73.521. A null id gives an empty text.
    const struct {
        const char* name;
        McPtr mc;
        std::vector<double> expected;  // par0 .. par15
        const char16_t* text;
    } rows[] = {
        {"groove", McPtr(new CWoxMcGroove(1, 2, 3, 4, 0.02, 0.05, a, b, 3)),
         {301, 1, 2, 3, 4, 0.02, 0.05, a * kDeg, 3, b * kDeg, 0, 0, 0, 0, 0, 0}, u""},
        {"groove with angles beyond 270 degrees", McPtr(new CWoxMcGroove(0, 0, 1, 0, 0.1, 0.2, 5.0, -5.0, 1)),
         {301, 0, 0, 1, 0, 0.1, 0.2, 5.0 * kDeg - 360, 1, -5.0 * kDeg + 360, 0, 0, 0, 0, 0, 0}, u""},
        {"angled ending", McPtr(new CWoxMcAngledEnding(201, a, b, 0.1, 0.2, 0.3)),
         {201, a * kDeg, b * kDeg, 0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, u""},
        {"old tenon ending", McPtr(new CWoxMcAngledEndingTenonOld(110, 2, a, b, 0.06, 0.01, 0.02, 0.03, 0.004, c)),
         {110, 0.06, 0.01, 0.02, 0.03, 0.004, a * kDeg, b * kDeg, 2, 0, 0, c * kDeg, 0, 0, 0, 0}, u""},
        {"hidden shoe",
         McPtr(new CWoxMcHiddenShoeEnding(211, "BSH100", 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 2, 0.07)),
         {211, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 2, 0.07, 0, 0, 0}, u"BSH100"},
        {"hidden shoe without id", McPtr(new CWoxMcHiddenShoeEnding(111, nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 2, 0)),
         {111, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 2, 0, 0, 0, 0}, u""},
        {"side tenon", McPtr(new CWoxMcTenonSide(2, 3, 1.5, 0.02, 0.05, 0.04, 0.1, 0.005, c, a)),
         {400, 1.5, 0.02, 0.05, 0.04, 0.1, a * kDeg, 0, 0.005, 4, 2, c * kDeg, 1, 0, 0, 0}, u""},
        {"balk narrowing", McPtr(new CWoxMcBalkJoint(2, 0.3, 0.01, 0.02, 0.03)),
         {401, 2, 0.3, 0.01, 0.02, 0.03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, u""},
        {"marking", McPtr(new CWoxMcMarking(u"A1", 0.1, 0.2, 0.3, 0.4, 2, 3, 0.05, 4, 17)),
         {303, 0.1, 0.2, 0.3, 0.4, 2, 3, 0.05, 4, 17, 0, 0, 0, 0, 0, 0}, u"A1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // All sixteen parameters are compared, so a value written to a wrong place is found too.
        // The small tolerance covers the rounding of the degree conversion.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(r.mc->par[i], r.expected[i], 1e-12) << "par" << i;
        EXPECT_TRUE(r.mc->text == GS::UniString(r.text));
    }
}

TEST(McModel, DefaultConstructorsGiveTheClassCode)
{
    EXPECT_EQ(CWoxMcGroove().par[0], 301);
    EXPECT_EQ(CWoxMcDrill().par[0], 302);
    EXPECT_EQ(CWoxMcMarking().par[0], 303);
    EXPECT_EQ(CWoxMcReinforce().par[0], 304);
    EXPECT_EQ(CWoxMcSaw().par[0], 305);
    EXPECT_EQ(CWoxMcNailGroup().par[0], 306);
    EXPECT_EQ(CWoxMcNailLine().par[0], 307);
    // Unlike the classes above, this one sets par12 but no code. One that is made without the
    // factory needs its par0 set before use, since a code of 0 stands for no machining.
    const CWoxMcTenonSide tenon;
    EXPECT_EQ(tenon.par[0], 0) << "the factory gives it its code";
    EXPECT_EQ(tenon.par[12], 1);
}

// Every class's clone is of its own class with the same record and a clear removal mark.
TEST(McModel, CloneCopyResetAndAssignment)
{
    for (const auto& row : kFactory) {
        SCOPED_TRACE(row.code);
        McPtr mc(McCreate(row.code));
        for (int i = 1; i < 16; ++i)
            mc->par[i] = 0.5 * i;
        mc->par[12] = 0;  // a side tenon in the old form keeps its form through the copy
        // These fields lie outside the parameters and are ignored by the byte comparison below, so
        // each gets its own non-zero value and its own check.
        mc->state = 3;
        mc->legacy = 1;
        mc->legacyRow = 7;
        mc->text = GS::UniString(u"t");
        mc->removeMark = 1;
        const McPtr copy = woxtest::CloneMc(*mc);
        EXPECT_EQ(McModelClassOf(*copy), row.type);
        EXPECT_EQ(CompareMcValues(*copy, *mc), 0);
        // CompareMcValues lets small differences pass, so only the bytes prove that the copy is
        // exact.
        EXPECT_EQ(std::memcmp(copy->par, mc->par, sizeof mc->par), 0);
        EXPECT_EQ(copy->state, 3);
        EXPECT_EQ(copy->legacy, 1);
        EXPECT_EQ(copy->legacyRow, 7);
        EXPECT_EQ(copy->removeMark, 0);

        // Assignment copies the record and keeps the target's removal mark.
        McPtr target(McCreate(row.code));
        target->removeMark = 1;
        *target = *mc;
        EXPECT_EQ(CompareMcValues(*target, *mc), 0);
        EXPECT_EQ(target->legacyRow, 7);
        EXPECT_EQ(target->removeMark, 1);
        // In the first assignment both marks were 1. Here the source has 1 and the target 0, so a
        // mark that was copied along would show.
        mc->removeMark = 0;
        *mc = *target;
        EXPECT_EQ(mc->removeMark, 0);

        mc->removeMark = 1;
        // Reset clears par0 and a tenon's par12 as well, so the object keeps its class but no
        // longer carries the code or the form that the factory gave it.
        mc->Reset();
        EXPECT_EQ(McModelClassOf(*mc), row.type) << "the class stays";
        for (double p : mc->par)
            EXPECT_EQ(p, 0.0);
        EXPECT_TRUE(mc->text.IsEmpty());
        EXPECT_EQ(mc->state + mc->legacy + mc->legacyRow + mc->removeMark, 0);
    }
}

TEST(McModel, CompareMcValues)
{
    // MakeMc writes the code to par0 and the listed values from par1 on; whatever is not listed,
    // such as par15 here, stays 0.
    McPtr a = MakeMc(302, {1, 2, 0.01, 0, 1});
    McPtr b = woxtest::CloneMc(*a);
    EXPECT_EQ(CompareMcValues(*a, *b), 0);
    b->par[15] = 0.00009;
    EXPECT_EQ(CompareMcValues(*a, *b), 0) << "within 1e-4";
    b->par[15] = 0.0002;
    EXPECT_EQ(CompareMcValues(*a, *b), -1);
    EXPECT_EQ(CompareMcValues(*b, *a), 1);
    b->par[15] = 0;
    b->par[0] = 303;
    EXPECT_EQ(CompareMcValues(*a, *b), -1) << "the first differing value decides";
    b->par[0] = 302;
    b->text = GS::UniString(u"b");
    EXPECT_EQ(CompareMcValues(*a, *b), -1) << "then the text";
    EXPECT_EQ(CompareMcValues(*b, *a), 1);
    // The texts still differ and alone would give -1. The NaN in par4 comes first and turns the
    // result to 1, which shows that numbers are decided before the text.
    a->par[4] = kNaN;
    EXPECT_EQ(CompareMcValues(*a, *b), 1) << "NaN after every number";
    EXPECT_EQ(CompareMcValues(*b, *a), -1);
    // Two NaNs in the same place count as equal. Without that, a record holding one would differ
    // from its own copy.
    b->par[4] = kNaN;
    b->text = a->text;
    EXPECT_EQ(CompareMcValues(*a, *b), 0);
}

TEST(McModel, ApplyEditWithMasks)
{
    struct Row {
        const char* name;
        int32_t code;
        // Index of the parameter that holds the class's bit flags, or -1 for a class whose
        // parameters are all taken whole.
        int flagIndex;
    } rows[] = {{"groove", 301, 11},         {"marking", 303, 10},   {"nail group", 306, 9},
                {"nail line", 307, 6},       {"reinforcement", 304, 11}, {"drill, no bit mask", 302, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = MakeMc(r.code, {1, 2, 3, 4});
        McPtr edited = MakeMc(r.code, {10, 20, 30, 40});
        edited->text = GS::UniString(u"new");
        double mask[kMcEditMaskSize] = {};
        // Entries 0 to 15 of the mask belong to the parameters of the same index, and entry 16
        // belongs to the text.
        mask[16] = 1;
        // The return value tells whether a parameter was touched. A text is taken over even though
        // the call answers false.
        EXPECT_FALSE(mc->ApplyEdit(*edited, mask)) << "the text alone does not count";
        EXPECT_TRUE(mc->text == GS::UniString(u"new"));
        EXPECT_EQ(mc->par[1], 1);
        mask[2] = 1;
        EXPECT_TRUE(mc->ApplyEdit(*edited, mask));
        EXPECT_EQ(mc->par[1], 1);
        EXPECT_EQ(mc->par[2], 20);
        if (r.flagIndex < 0)
            continue;
        // Only the flag bits inside the mask entry's bits come from the edit.
        std::fill(mask, mask + kMcEditMaskSize, 0.0);
        // Traced: the mask 0b011 clears the two low bits of 0b101, leaving 0b100, and takes them
        // from the edit's 0b010, which gives 0b110. Bit 2 is outside the mask and survives.
        mc->par[r.flagIndex] = 0b101;
        edited->par[r.flagIndex] = 0b010;
        mask[r.flagIndex] = 0b011;
        EXPECT_TRUE(mc->ApplyEdit(*edited, mask));
        EXPECT_EQ(mc->par[r.flagIndex], 0b110);
        mask[r.flagIndex] = 0;
        // Another parameter is masked so that the edit really runs; the flags must stay untouched
        // beside it.
        mask[1] = 1;
        mc->ApplyEdit(*edited, mask);
        EXPECT_EQ(mc->par[r.flagIndex], 0b110) << "a zero entry keeps every bit";
    }
}

// An untouched flags parameter is left as it is, even a value that is no bit word.
TEST(McModel, ApplyEditLeavesAnUntouchedFlagsParameter)
{
    for (const auto& [code, flags] : {std::pair{301, 11}, {303, 10}, {306, 9}, {307, 6}, {304, 11}, {400, 12}}) {
        SCOPED_TRACE(code);
        McPtr mc = MakeMc(code, {1, 2, 3, 4});
        McPtr edited = MakeMc(code, {10, 20, 30, 40});
        // A detour through an integer would turn 2.5 into 2, even with no bit selected. The
        // parameter must therefore be skipped, not rewritten, when its mask entry is 0.
        mc->par[flags] = 2.5;
        double mask[kMcEditMaskSize] = {};
        mask[1] = 1;
        EXPECT_TRUE(mc->ApplyEdit(*edited, mask));
        EXPECT_EQ(mc->par[flags], 2.5);
        EXPECT_EQ(mc->par[1], 10);
    }
}

// An edit that sets the current form of a tenon to a side brings an older-form one into
// it first: its length, width and turn stay what they were but for the masked fields.
TEST(McModel, TenonSideEditTakesAnOlderFormIntoTheCurrentOne)
{
    struct Row {
        const char* name;
        double par12;
        // Pairs of parameter index and value expected after the edit.
        std::vector<std::pair<int, double>> want;
    } rows[] = {
        {"older form", 0, {{3, 0.06}, {4, 0.1}, {6, 0}, {7, 0}, {12, 1}}},
        {"current form", 1, {{3, 0.06}, {4, 0.08}, {6, 0.01}, {7, 0.02}, {12, 1}}},
        {"current form with a further bit", 3, {{3, 0.06}, {4, 0.08}, {6, 0.01}, {7, 0.02}, {12, 3}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // In the older form par4 goes from 0.08 to 0.1 and par6 and par7 go to 0 by the
        // conversion, while par3 ends at the edit's 0.06. In the current form only par3 changes
        // and 0.08, 0.01 and 0.02 stay.
        McPtr mc = MakeMc(400, {1, 0.05, 0.04, 0.08, 0.1, 0.01, 0.02, 0.0225, 2, 1});
        mc->par[12] = r.par12;
        // The nines stand in fields outside the mask, so one that slips through is easy to see.
        McPtr edited = MakeMc(400, {9, 9, 0.06, 9, 9, 9, 9, 9, 9, 9});
        edited->par[12] = 1;
        double mask[kMcEditMaskSize] = {};
        mask[3] = 1;
        // Only bit 0 is taken from the edit, which is why a tenon with par12 = 3 keeps its second
        // bit and stays at 3.
        mask[12] = 1;
        EXPECT_TRUE(mc->ApplyEdit(*edited, mask));
        for (const auto& [k, v] : r.want)
            EXPECT_DOUBLE_EQ(mc->par[k], v) << "par" << k;
        EXPECT_EQ(mc->par[1], 1) << "unmasked fields stay";
    }
}

// The joint ending takes a touched parameter whole: its upper bits are carried by nothing.
TEST(McModel, JointEndingTakesTheJointTypeWhole)
{
    // par7 starts as 10. Merging bits under the mask 7 would keep the 8 and take nothing from 16,
    // giving 8; taking the value whole gives 16.
    McPtr mc = MakeMc(113, {1, 0, 0.5, 0.05, 0.012, 2, 8 + 2});
    McPtr edited = MakeMc(113, {1, 0, 0.5, 0.05, 0.012, 2, 16});
    double mask[kMcEditMaskSize] = {};
    mask[7] = 7;
    EXPECT_TRUE(mc->ApplyEdit(*edited, mask));
    EXPECT_EQ(mc->par[7], 16);
}

TEST(McModel, InfoIsPositionAndSide)
{
    McPtr drill = MakeMc(302, {1.25, 0.1, 0.01, 0, 3});
    McInfo info;
    // The record is filled with a non-zero pattern first, so a field that GetInfo leaves
    // unwritten, the name's terminator included, fails the checks below.
    std::memset(&info, 0x55, sizeof info);
    drill->GetInfo(info);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(info.pos, 1.25);
    EXPECT_EQ(info.side, 3);
    EXPECT_EQ(info.extra, 0);
}

}  // namespace
