// The reinforcement presets as the reinforcement's raw dialog reads them from the children
// of settings/reinforcements: which children count, attribute names without regard to case,
// numbers read as far as they go.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ui/machining/McRawPresets.h"

namespace {

using Preset = McReinforcePreset;

// A preset as expected: name, id, the numbers it has (index, value) and its material.
struct Want {
    std::string name, id;
    // A pair's first part is an index such as P::kWidth. A number left out of the list must be
    // absent from the preset, which is not the same as present with the value 0.
    std::vector<std::pair<int, double>> numbers;
    // Null means that the preset must have no material at all.
    const char* mat = nullptr;
};

struct ReadCase {
    const char* what;
    const char* xml;  // the children of <reinforcements>
    std::vector<Want> want;
};

// Goes through all number indices instead of only the wanted ones, so an attribute taken by
// mistake fails just as a lost one does.
void ExpectPreset(const Preset& got, const Want& want)
{
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.id, want.id);
    for (int i = 0; i < Preset::kNumbers; ++i) {
        auto at = std::find_if(want.numbers.begin(), want.numbers.end(), [&](const auto& n) { return n.first == i; });
        const bool has = at != want.numbers.end();
        EXPECT_EQ(got.has[i], has) << Preset::kNumberNames[i];
        // The comparison is exact, so the text must give the same double as the literal:
        // "-1.5e-3mm" has to read as -0.0015. The value of an absent number is left open.
        if (has) {
            EXPECT_EQ(got.value[i], at->second) << Preset::kNumberNames[i];
        }
    }
    EXPECT_EQ(got.hasMat, want.mat != nullptr);
    if (want.mat != nullptr) {
        EXPECT_EQ(got.mat, want.mat);
    }
}

TEST(McRawPresets, ReadsThePresetsOfTheNode)
{
    using P = Preset;
    // An attribute that is present but unreadable still counts, with the value 0: width='x' gives
    // {P::kWidth, 0}, not a missing entry. "0x10" stops at the x and gives 0, "1e999" overflows
    // and gives 0 instead of infinity, and "010" is decimal 10, not octal 8.
    const ReadCase cases[] = {
        {"a child without a name is skipped",
         "<p id='A' height='0.2'/><p name='B' id='B'/>",
         {{"B", "B", {}}}},
        {"a child without an id is skipped",
         "<p name='A' height='0.2'/><p name='B' id='B' width='0.1'/>",
         {{"B", "B", {{P::kWidth, 0.1}}}}},
        {"an empty name or id still counts",
         "<p name='' id=''/>",
         {{"", "", {}}}},
        {"any element name, in document order, other nodes passed over",
         "<plate name='1' id='a'/><!-- note --><x name='2' id='b'/>text<reinforcement name='3' id='c'/>",
         {{"1", "a", {}}, {"2", "b", {}}, {"3", "c", {}}}},
        {"attribute names without regard to case",
         "<p NAME='Plate' Id='PL' YMid='0.01' WIDTH='0.1' Height='0.2' thickNESS='0.008' INSIDE='1' "
         "BothSides='0' MAT='Metal*'/>",
         {{"Plate", "PL",
           {{P::kYMid, 0.01}, {P::kWidth, 0.1}, {P::kHeight, 0.2}, {P::kThickness, 0.008}, {P::kInside, 1},
            {P::kBothSides, 0}},
           "Metal*"}}},
        {"the first of an attribute named twice counts",
         "<p name='first' Name='second' id='A' id='B' height='0.1' HEIGHT='0.3' mat='2' Mat='3'/>",
         {{"first", "A", {{P::kHeight, 0.1}}, "2"}}},
        {"numbers read as far as they form one",
         "<p name='n' id='n' ymid='0.3m' width='x' height='' thickness='-1.5e-3mm' inside='2abc' bothsides='.5'/>",
         {{"n", "n",
           {{P::kYMid, 0.3}, {P::kWidth, 0}, {P::kHeight, 0}, {P::kThickness, -0.0015}, {P::kInside, 2},
            {P::kBothSides, 0.5}}}}},
        {"decimal numbers only, finite ones only",
         "<p name='n' id='n' ymid='0x10' width='1e999' height='nan' thickness='inf' inside='-0X1p3' bothsides='010'/>",
         {{"n", "n",
           {{P::kYMid, 0}, {P::kWidth, 0}, {P::kHeight, 0}, {P::kThickness, 0}, {P::kInside, 0},
            {P::kBothSides, 10}}}}},
        {"other attributes are passed over",
         "<p name='o' id='o' depth='0.2' material='3'/>",
         {{"o", "o", {}}}},
        {"no children", "", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        const std::string xml = std::string("<reinforcements>") + c.xml + "</reinforcements>";
        // parse_comments is not among pugixml's default flags. Without it the comment in the
        // document order case would be dropped at parsing and the reader would never meet that
        // node.
        ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_comments));
        const std::vector<Preset> got = ReadReinforcePresets(doc.child("reinforcements"));
        // A wrong count ends the test here, because the loop below uses one index for both
        // vectors.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ExpectPreset(got[i], c.want[i]);
    }
}

}  // namespace
