// The joint settings and the groove and balk cut settings, read from the nodes of the data
// folder's settings file and from tool values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "HostFixture.h"
#include "PlankObjects.h"
#include "pieces/body/PlankBody.h"
#include "machining/JointSettings.h"
#include "pieces/body/PlankBody.h"
#include "shell/Material.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {
namespace {

// Checks that joint settings and groove settings are filled correctly from XML nodes and tool
// values, and that the groove settings yield the right body offsets. The fixture prepares a host
// with the plank library and a loaded copy of the settings file before each test. A test then
// takes a node from that file through Node, or builds one from inline text through Parse, hands it
// to ReadXml and compares the resulting fields. Expected angles are held in radians, so degrees
// from the XML are multiplied by this constant.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class JointSettings : public HostFixture {
protected:
    // The order matters: the base fixture comes first, then the library, then the settings that
    // depend on them. The XML file has to be in the data folder before it is loaded.
    void SetUp() override
    {
        HostFixture::SetUp();
        plankPart_ = LoadDataLibrary();
        // A fatal failure here makes the framework skip the test body, so tests can rely on a
        // positive part id.
        ASSERT_GT(plankPart_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // Copies the settings file from the source tree, so the expected numbers in the tables
        // below must follow any change to that file.
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderBlocks.xml"));
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
    // The settings node of that name, the material's own when the material has one.
    static XmlNode Node(const char* name, const char* material = nullptr)
    {
        // The pointer is held in a local so that the material outlives the lookup below; with no
        // name a null material is passed and the general settings apply.
        CWoxMaterialPtr m = material != nullptr ? WoxSettings().BlocksXml().FindMaterial(material) : nullptr;
        XmlNode node = WoxSettings().BlocksXml().GetMaterialSettings(name, true, m.get());
        // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that
        // returns a value; an empty node is still returned to the caller.
        EXPECT_FALSE(node.IsEmpty()) << name;
        return node;
    }
    static XmlNode Parse(const std::string& text)
    {
        XmlNode node = XmlParseText(text, nullptr, nullptr);
        EXPECT_FALSE(node.IsEmpty()) << text;
        return node;
    }
    int32_t plankPart_ = 0;
};

TEST_F(JointSettings, ReadFromTheDataFolder)
{
    // The first two rows read the same node name with and without a material. Their lengths (0.05
    // and 0.06) and borders differ, so falling back to the general node would show in the second
    // row.
    struct Row {
        const char* name;
        const char* node;
        const char* material;
        int32_t kind;
        double len, bordertop, borderbot, borderside, endgap, angle, bottomwidth;
    } rows[] = {
        {"tenon", "mortisetenon", nullptr, 1, 0.05, 0.05, 0.05, 0.01, 0.003, 0, 0},
        {"a material's own tenon", "mortisetenon", "HL200", 1, 0.06, 0.06, 0.06, 0.05, 0.003, 0, 0},
        {"dovetail, angle 10", "dovetail", nullptr, 2, 0.05, 0.04, 0.04, 0.01, 0.002, 10 * kDeg, 0.06},
        {"balk wedge", "balkwedge", nullptr, 4, 0.04, 0.03, 0.03, 0.01, 0.002, 0, 0.05},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxJointSettings s;
        s.ReadXml(Node(r.node, r.material), nullptr);
        // Plain numbers are compared exactly because they should parse to the same double as the
        // literal. Only the angle gets a tolerance, since converting degrees involves rounding.
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_EQ(s.len, r.len);
        EXPECT_EQ(s.bordertop, r.bordertop);
        EXPECT_EQ(s.borderbot, r.borderbot);
        EXPECT_EQ(s.borderside, r.borderside);
        EXPECT_EQ(s.endgap, r.endgap);
        EXPECT_NEAR(s.angle, r.angle, 1e-15);
        EXPECT_EQ(s.bottomwidth, r.bottomwidth);
        // These values are the same for every row, so they are kept out of the table.
        EXPECT_EQ(s.roundingr, 0.0225);
        EXPECT_EQ(s.sidegap, 0.001);
        EXPECT_EQ(s.extendmaxlen, 50.0);
        EXPECT_EQ(s.recordFlag, 1);
    }
}

TEST_F(JointSettings, KindsAndDefaultsByNode)
{
    // Unparsable text and non-finite numbers are treated differently: len='abc' gives 0, while
    // len='nan' gives the default 0.05. The default bottomwidth of 0.05 appears only for kinds 2
    // and 4; other kinds keep 0 even when the attribute is present. The angle 1.7e308 is itself a
    // finite double, but multiplied by pi it exceeds the double range, and 0 is expected.
    // toend='2' is stored as 1.
    struct Row {
        const char* name;
        const char* xml;
        int32_t kind;
        double angle, bottomwidth, len, toend;
    } rows[] = {
        {"a dovetail without bottomwidth", "<dovetail/>", 2, 0, 0.05, 0.05, 0},
        {"a tenon ignores bottomwidth and angle", "<mortisetenon bottomwidth='0.2' angle='15'/>", 1, 0, 0, 0.05, 0},
        {"angle 15 on a dovetail", "<dovetail angle='15'/>", 2, 15 * kDeg, 0.05, 0.05, 0},
        {"a balk wedge reads bottomwidth", "<balkwedge bottomwidth='0.07'/>", 4, 0, 0.07, 0.05, 0},
        {"a hidden shoe's tag is a tenon", "<shoe bottomwidth='0.07'/>", 1, 0, 0, 0.05, 0},
        {"a plain cut", "<cut toend='2'/>", 1000, 0, 0, 0.05, 1},
        {"a number that does not parse reads 0", "<mortisetenon len='abc' toend='x'/>", 1, 0, 0, 0, 0},
        {"values that are not finite read their defaults", "<dovetail len='nan' bottomwidth='-inf' toend='nan'/>", 2,
         0, 0.05, 0.05, 0},
        {"an angle too large for radians reads 0", "<dovetail angle='1.7e308' bottomwidth='1e999'/>", 2, 0, 0.05,
         0.05, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxJointSettings s;
        s.ReadXml(Parse(r.xml), nullptr);
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_NEAR(s.angle, r.angle, 1e-15);
        EXPECT_EQ(s.bottomwidth, r.bottomwidth);
        EXPECT_EQ(s.len, r.len);
        EXPECT_EQ(s.toend, r.toend);
    }
}

// "endshape" and "removepart": each known text sets its value; any other text, and a
// missing attribute, leaves the field as it was.
TEST_F(JointSettings, EndShapeAndRemovePart)
{
    // The mixed-case entries check that case is ignored when the text is matched.
    struct Row {
        const char* text;
        int32_t endshape;
        uint8_t deletefirst;
    } shapes[] = {
        {"anglednoext", 1, 0}, {"AngledDel", 2, 0}, {"angleddelfirst", 2, 1}, {"straightshort", 3, 0},
        {"STRAIGHTLONG", 4, 0}, {"round", 7, 0},    {nullptr, 7, 0},
    };
    for (const Row& r : shapes) {
        SCOPED_TRACE(r.text != nullptr ? r.text : "(none)");
        CWoxJointSettings s;
        // 7 is not the value of a known text, so finding it afterwards proves the field was left
        // alone. deletefirst behaves differently: it starts at 1 and is expected to be 0 for an
        // unknown text or a missing attribute too.
        s.endshape = 7;
        s.deletefirst = 1;
        s.ReadXml(Parse(r.text != nullptr ? std::string("<cut endshape='") + r.text + "'/>" : "<cut/>"), nullptr);
        EXPECT_EQ(s.endshape, r.endshape);
        EXPECT_EQ(s.deletefirst, r.deletefirst);
    }
    struct Part {
        const char* text;
        int32_t removepart;
    } parts[] = {{"up", 1}, {"Down", 2}, {"left", 3}, {nullptr, 3}};
    for (const Part& p : parts) {
        CWoxJointSettings s;
        // 3 lies outside the two values that "up" and "down" set, so it survives only if nothing
        // was written.
        s.removepart = 3;
        s.ReadXml(Parse(p.text != nullptr ? std::string("<cut removepart='") + p.text + "'/>" : "<cut/>"), nullptr);
        EXPECT_EQ(s.removepart, p.removepart) << (p.text != nullptr ? p.text : "(none)");
    }
}

// "lenrelative" times the width of the plank the GUID names; without a GUID, or with one
// no piece answers to, "len" stays.
TEST_F(JointSettings, LengthRelativeToAPlank)
{
    // With a width of 0.12 the relative length is 0.5 * 0.12 = 0.06, which differs from the plain
    // len of 0.07, so the result tells which attribute was used.
    const API_Guid plank = PlacePlankObject(plankPart_, {}, {{"iWidth", {0.12}}}).guid;
    const XmlNode node = Parse("<mortisetenon len='0.07' lenrelative='0.5'/>");
    CWoxJointSettings s;
    s.ReadXml(node, &plank);
    EXPECT_NEAR(s.len, 0.06, 1e-12);
    // The same record is read again on purpose: len must go back from 0.06 to 0.07, with nothing
    // kept from the earlier read.
    s.ReadXml(node, nullptr);
    EXPECT_EQ(s.len, 0.07);
    const API_Guid nobody = {0x12345678, 1, 2, 3, 4, {5, 6, 7, 8, 9, 10}};
    s.ReadXml(node, &nobody);
    EXPECT_EQ(s.len, 0.07);
    // A relative length whose product is not finite keeps "len".
    for (const char* relative : {"nan", "inf", "-1e999"}) {
        s.ReadXml(Parse(std::string("<mortisetenon len='0.07' lenrelative='") + relative + "'/>"), &plank);
        EXPECT_EQ(s.len, 0.07) << relative;
    }
}

// The stored layout: a record written by one side reads the same on the other, byte for
// byte, the bytes without names included.
TEST_F(JointSettings, StoredLayout)
{
    // The array length is also the number of bytes copied into the record, so the record must
    // never be smaller than this. The pattern gives neighbouring bytes different values; byte 120,
    // for example, starts as 843 mod 256 = 75, so the 1 found there later must have been written.
    unsigned char bytes[264];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    CWoxJointSettings s;
    // The cast to void* keeps compilers from warning about raw copies over a class object.
    std::memcpy(static_cast<void*>(&s), bytes, sizeof bytes);
    // With no attributes in the node, each field that is read takes its default, which overwrites
    // the pattern in those bytes.
    s.ReadXml(Parse("<mortisetenon/>"), nullptr);
    unsigned char after[264];
    std::memcpy(after, static_cast<const void*>(&s), sizeof after);
    // The shoe id (128..151), the tool page's fields and the padding are not read from XML.
    for (size_t i : {121u, 122u, 124u, 125u, 127u, 128u, 151u, 164u, 176u, 183u, 200u, 217u, 263u})
        EXPECT_EQ(after[i], bytes[i]) << "byte " << i;
    EXPECT_EQ(after[120], 1);
    double len = 0;
    // Copying the bytes out reads the double at offset 48 directly, independent of the field's
    // name, so moving the field would fail here.
    std::memcpy(&len, after + 48, sizeof len);
    EXPECT_EQ(len, 0.05);
    const CWoxJointSettings fresh;
    EXPECT_EQ(fresh.extendmaxlen, 50.0);
    EXPECT_EQ(fresh.kind, 0);
}

TEST_F(JointSettings, GrooveAndBalkCutSettings)
{
    // overside sets both side overhangs and overright replaces the right one, giving 0.01 and 0.03
    // in the groove row. In the last row the non-finite overleft and overright fall back to the
    // overside of 0.01, not to 0. The default border of 0.01 appears only in the kind 1 rows.
    struct Row {
        const char* name;
        XmlNode node;
        int32_t kind;
        double border, overleft, overright, overlen, force90;
    } rows[] = {
        {"balk cut", Node("balkcut"), 2, 0, 0, 0, 0, 0},
        {"a material's own balk cut", Node("balkcut", "C24-50x225"), 2, 0, 0.002, 0.002, 0.002, 1},
        {"balk border", Node("balkborder"), 1, 0.01, 0, 0, 0, 0},
        {"groove with its own right", Parse("<groove overside='0.01' overright='0.03'/>"), 2, 0, 0.01, 0.03, 0, 0},
        {"other tag, borders default", Parse("<other/>"), 1, 0.01, 0, 0, 0, 0},
        {"values that are not finite read their defaults",
         Parse("<balkborder bordertop='nan' borderside='inf' overside='0.01' overleft='-inf' overright='nan' "
               "overlen='1e999'/>"),
         1, 0.01, 0.01, 0.01, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxGroCutSettings s;
        s.ReadXml(r.node);
        EXPECT_EQ(s.kind, r.kind);
        // One expected border serves both top and side, and one overlen serves both ends.
        EXPECT_EQ(s.bordertop, r.border);
        EXPECT_EQ(s.borderside, r.border);
        EXPECT_EQ(s.overleft, r.overleft);
        EXPECT_EQ(s.overright, r.overright);
        EXPECT_EQ(s.overlen[0], r.overlen);
        EXPECT_EQ(s.overlen[1], r.overlen);
        EXPECT_EQ(s.force90, r.force90 != 0);
    }
}

TEST_F(JointSettings, FromToolValuesAndExpansion)
{
    // Each size gets its own value, so a mix-up between two fields changes a result.
    WoxGroToolValues v{};
    v.overtop = 0.01;
    v.overbot = 0.02;
    v.overleft = 0.03;
    v.overright = 0.04;
    v.width = 0.2;
    v.height = 0.3;
    v.heightShift = 0.05;
    v.widthShift = 0.06;
    v.forcedepth = 0.07;
    v.overlen = 0.08;
    v.forcetargetside = 2;
    v.forceoperatorside = 3;
    struct Row {
        const char* name;
        uint8_t usemargins, separateright;
        PlankBodyOffsets expected;
    } rows[] = {
        {"margins, one side margin", 1, 0, {0.01, 0.02, 0.03, 0.03, 0.05, 0.06, 0, 0, 0, 0, 0, 0, 0.08, 0.08}},
        {"margins, its own right", 1, 1, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0, 0, 0, 0, 0, 0, 0.08, 0.08}},
        {"no margins: the explicit sizes", 0, 1, {0, 0, 0, 0, 0.05, 0.06, 0, 0, 0, 0, 0.2, 0.3, 0.08, 0.08}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The tool values are shared between rows, so both flags have to be set again each time.
        v.usemargins = r.usemargins;
        v.separateright = r.separateright;
        CWoxGroCutSettings s;
        PlankBodyOffsets o;
        o.refX = 9;  // the whole record is set
        s.FromToolValues(v, o);
        EXPECT_EQ(s.kind, 2);
        // Without a separate right margin the left one, 0.03, is used for both sides. The last row
        // still expects 0.04 here although its offsets have no margins: the settings keep the
        // overhangs even when explicit sizes are used.
        EXPECT_EQ(s.overright, r.separateright ? 0.04 : 0.03);
        EXPECT_EQ(s.forcedepth, 0.07);
        EXPECT_EQ(s.forcetargetside, 2);
        EXPECT_EQ(s.forceoperatorside, 3);
        // Both arrays must list the fields in the same order, since a failure reports only the
        // index; 7, for example, is the width override.
        const double got[] = {o.top, o.bottom, o.left, o.right, o.lift, o.sideShift, o.refX, o.widthOverride,
                              o.heightOverride, o.begExt, o.endExt};
        const PlankBodyOffsets& e = r.expected;
        const double want[] = {e.top, e.bottom, e.left, e.right, e.lift, e.sideShift, e.refX, e.widthOverride,
                               e.heightOverride, e.begExt, e.endExt};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_EQ(got[i], want[i]) << i;
    }

    // The expansion: with margins the overhangs less the borders, without only the borders;
    // a kind 2 record has no borders.
    CWoxGroCutSettings border;
    border.ReadXml(Parse("<balkborder bordertop='0.01' borderbot='0.02' borderside='0.03' overtop='0.1' "
                         "overbot='0.2' overside='0.3' overlen='0.4'/>"));
    PlankBodyOffsets o;
    border.GetExpansion(o, true);
    // Overhang less border: 0.1 - 0.01 = 0.09 at the top, 0.2 - 0.02 = 0.18 at the bottom and 0.3
    // - 0.03 = 0.27 at each side.
    EXPECT_NEAR(o.top, 0.09, 1e-15);
    EXPECT_NEAR(o.bottom, 0.18, 1e-15);
    EXPECT_NEAR(o.left, 0.27, 1e-15);
    EXPECT_NEAR(o.right, 0.27, 1e-15);
    EXPECT_EQ(o.begExt, 0.4);
    EXPECT_EQ(o.endExt, 0.4);
    // The same offsets are reused, so the zero end extensions below show that the earlier 0.4 is
    // overwritten. Negative values shrink the body by the border.
    border.GetExpansion(o, false);
    EXPECT_EQ(o.top, -0.01);
    EXPECT_EQ(o.bottom, -0.02);
    EXPECT_EQ(o.left, -0.03);
    EXPECT_EQ(o.right, -0.03);
    EXPECT_EQ(o.begExt, 0.0);
    EXPECT_EQ(o.endExt, 0.0);
    CWoxGroCutSettings cut;
    cut.ReadXml(Parse("<balkcut bordertop='0.01' overtop='0.1'/>"));
    cut.GetExpansion(o, true);
    // The bordertop of 0.01 in the node is ignored for this kind: the top is the full 0.1 with
    // margins, and 0 rather than -0.01 without.
    EXPECT_EQ(o.top, 0.1);
    cut.GetExpansion(o, false);
    EXPECT_EQ(o.top, 0.0);
}

}  // namespace
}  // namespace woxtest
