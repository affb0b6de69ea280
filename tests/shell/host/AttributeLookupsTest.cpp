// Attribute and material look-ups against the simulated host's default attributes.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "ApiAttributes.h"
#include "Attributes.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/HostLookups.h"

namespace {

int16_t IndexOf(API_AttrTypeID type, const char* name) { return hostapp::Attributes().IndexOfName(type, name); }

// Sets index and flag independently, so rows can pair a valid index with a cleared flag, or a set
// flag with index 0.
API_OverriddenAttribute Override(int16_t index, bool set)
{
    API_OverriddenAttribute o{};
    o.attributeIndex = index;
    o.overridden = set;
    return o;
}

class AttributeLookupsTest : public woxtest::HostFixture {
protected:
    // These initialisers run when the fixture object is built, anew for each test and before
    // SetUp, so the default attributes have to be present by the time the base constructor has
    // finished.
    int16_t brick_ = IndexOf(API_BuildingMaterialID, "Brick");
    int16_t brickSurface_ = IndexOf(API_MaterialID, "Brick - Red");
    int16_t glass_ = IndexOf(API_MaterialID, "Glass");
    int16_t timberFrame_ = IndexOf(API_CompWallID, "Timber Frame Wall");
    // The first skin of the timber frame wall is the cladding.
    int16_t claddingSurface_ = IndexOf(API_MaterialID, "Wood - Spruce");
};

TEST_F(AttributeLookupsTest, WallSides)
{
    struct Row {
        const char* name;
        API_ModelElemStructureType structure;
        API_OverriddenAttribute ref;
        API_OverriddenAttribute opp;
        int side;
        int expected;  // -1 brick's surface, -2 cladding's surface, -3 glass
    };
    // An index of -3 in an override is a placeholder for glass and is swapped for the real index
    // in the loop. The row "index without flag falls back" therefore carries the glass index with
    // a cleared flag, and must still give the brick's surface.
    const Row rows[] = {
        {"override on the reference side", API_BasicStructure, Override(0, false), Override(0, false), 0, -1},
        {"own override wins", API_BasicStructure, Override(-3, true), Override(0, false), 0, -3},
        {"flag set but index 0 falls back", API_BasicStructure, Override(0, true), Override(0, false), 0, -1},
        {"index without flag falls back", API_BasicStructure, Override(-3, false), Override(0, false), 0, -1},
        {"opposite side", API_BasicStructure, Override(0, false), Override(-3, true), 1, -3},
        {"other side numbers ignore overrides", API_BasicStructure, Override(-3, true), Override(-3, true), 3, -1},
        {"composite: first skin", API_CompositeStructure, Override(0, false), Override(0, false), 0, -2},
        {"composite with override", API_CompositeStructure, Override(0, false), Override(-3, true), 1, -3},
        {"profile without override", API_ProfileStructure, Override(0, false), Override(0, false), 0, 0},
    };
    for (const Row& r : rows) {
        API_WallType wall{};
        wall.modelElemStructureType = r.structure;
        wall.buildingMaterial = brick_;
        wall.composite = timberFrame_;
        wall.refMat = r.ref;
        wall.oppMat = r.opp;
        // The swap happens before the call, so WallSideMaterial sees only real indices or 0.
        if (wall.refMat.attributeIndex == -3)
            wall.refMat.attributeIndex = glass_;
        if (wall.oppMat.attributeIndex == -3)
            wall.oppMat.attributeIndex = glass_;
        // Negative markers become the looked-up indices; other values are taken literally, so the
        // profile row expects 0, meaning no material.
        int expected = r.expected == -1 ? brickSurface_ : r.expected == -2 ? claddingSurface_ : r.expected == -3 ? glass_ : r.expected;
        EXPECT_EQ(WallSideMaterial(wall, r.side), expected) << r.name;
    }

    API_WallType broken{};
    // Index 999 names no attribute. Both the plain and the composite path must turn the failed
    // look-up into 0 instead of returning a stale or arbitrary index.
    broken.buildingMaterial = 999;
    EXPECT_EQ(WallSideMaterial(broken, 0), 0);
    broken.modelElemStructureType = API_CompositeStructure;
    broken.composite = 999;
    EXPECT_EQ(WallSideMaterial(broken, 0), 0);
}

TEST_F(AttributeLookupsTest, Columns)
{
    const int16_t concrete = IndexOf(API_BuildingMaterialID, "Concrete");
    const int16_t concreteSurface = IndexOf(API_MaterialID, "Concrete - Grey");
    struct Row {
        const char* name;
        API_OverriddenAttribute own;
        double veneer;
        int16_t expected;
    };
    // Unlike a wall, a column takes a flagged override even when its index is 0. The override is
    // decided before the veneer: the first two rows have a veneer of 0.1 and still return their
    // own index. Without the flag, a veneer of 0.00005 counts as none and gives the brick core,
    // while 0.02 gives the concrete surface.
    const Row rows[] = {
        {"override counts even when 0", Override(0, true), 0.1, 0},
        {"override", Override(glass_, true), 0.1, glass_},
        {"thin veneer uses the core", Override(glass_, false), 0.00005, brickSurface_},
        {"veneer", Override(0, false), 0.02, concreteSurface},
    };
    for (const Row& r : rows) {
        API_ColumnType column{};
        column.buildingMaterial = brick_;
        column.veneerBuildingMaterial = concrete;
        column.veneerThickness = r.veneer;
        column.material = r.own;
        EXPECT_EQ(ColumnMaterial(column), r.expected) << r.name;
    }
}

TEST_F(AttributeLookupsTest, Beams)
{
    API_BeamType beam{};
    beam.buildingMaterial = brick_;
    beam.sideMaterials[4] = Override(glass_, true);
    // A flagged index of 0 falls back to the building material, as on walls and unlike on columns.
    beam.sideMaterials[2] = Override(0, true);
    EXPECT_EQ(BeamSideMaterial(beam, 4), glass_);
    EXPECT_EQ(BeamSideMaterial(beam, 2), brickSurface_);
    EXPECT_EQ(BeamSideMaterial(beam, 0), brickSurface_);
    // A side number without an override of its own, here 7, also gets the surface of the building
    // material.
    EXPECT_EQ(BeamSideMaterial(beam, 7), brickSurface_);
}

TEST_F(AttributeLookupsTest, CompositeItems)
{
    // A wrapper that has loaded nothing has no valid index, so even 0 throws.
    CompositeWrapper none;
    EXPECT_THROW(GetCompItemMaterial(none, 0), std::out_of_range);

    CompositeWrapper comp;
    ASSERT_EQ(comp.Load(timberFrame_), NoError);
    ASSERT_EQ(comp.ItemCount(), 3);
    EXPECT_EQ(GetCompItemMaterial(comp, 0), claddingSurface_);
    EXPECT_EQ(GetCompItemMaterial(comp, 2), IndexOf(API_MaterialID, "Plaster"));
    try {
        // With three items the valid indices are 0 to 2, so the count itself is the first one past
        // the end.
        GetCompItemMaterial(comp, comp.ItemCount());
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // The exception text is checked too, so changing it in the look-up breaks this test.
        EXPECT_STREQ(e.what(), "GetComp");
    }
    EXPECT_THROW(GetCompItemMaterial(comp, -1), std::out_of_range);
    // A failed load also drops the three items loaded before; the wrapper doesn't keep the old
    // composite.
    EXPECT_NE(comp.Load(999), NoError);
    EXPECT_FALSE(comp.HasItems());
}

TEST_F(AttributeLookupsTest, FindByName)
{
    struct Row {
        const char* name;
        API_AttrTypeID type;
        const char* expected;  // null: not found
    };
    // 305 characters that begin with a valid name. The look-up must report not found rather than
    // cut the text and match "Glass".
    const std::string tooLong = std::string("Glass") + std::string(300, ' ');
    // Matching ignores case, and a pattern returns the first hit in index order: "Wood*" stops at
    // the pine, while "wood - s*" passes over it to the spruce. An empty name finds nothing.
    const Row rows[] = {
        {"Glass", API_MaterialID, "Glass"},
        {"glass", API_MaterialID, "Glass"},
        {"Wood*", API_MaterialID, "Wood - Pine"},  // first in index order
        {"wood - s*", API_MaterialID, "Wood - Spruce"},
        {"?lass", API_MaterialID, "Glass"},
        {"*Wall", API_CompWallID, "Timber Frame Wall"},
        {"Marble", API_MaterialID, nullptr},
        {"Mar*", API_MaterialID, nullptr},
        {"", API_MaterialID, nullptr},
        {tooLong.c_str(), API_MaterialID, nullptr},
    };
    for (const Row& r : rows) {
        API_Attribute a{};
        bool found = FindAttrByName(r.type, r.name, &a);
        EXPECT_EQ(found, r.expected != nullptr) << r.name;
        // The name is compared only when a hit was both expected and found; the check above
        // already reports any disagreement.
        if (found && r.expected != nullptr) {
            EXPECT_STREQ(a.header.name, r.expected) << r.name;
        }
    }
}

TEST_F(AttributeLookupsTest, NamesInUtf8)
{
    API_Attribute m{};
    m.header.typeID = API_MaterialID;
    // The host keeps the umlaut as the single byte E4, while callers pass and receive the two
    // bytes C3 A4. The name is thus five bytes in the host and six in UTF-8.
    std::strcpy(m.header.name, "S\xE4ule");  // host code page
    ASSERT_EQ(hostapp::Attributes().Create(m, nullptr), NoError);

    EXPECT_EQ(GetAttrIndexByUniName(API_MaterialID, "S\xC3\xA4ule"), m.header.index);
    EXPECT_EQ(GetAttrIndexByUniName(API_MaterialID, "S\xC3\xA4*"), m.header.index);
    // 0 is the answer for not found. A plain "a" doesn't stand in for the umlaut.
    EXPECT_EQ(GetAttrIndexByUniName(API_MaterialID, "Saule"), 0);

    char buffer[32];
    ASSERT_EQ(GetAttrNameByIndex(API_MaterialID, m.header.index, buffer, sizeof buffer), NoError);
    EXPECT_STREQ(buffer, "S\xC3\xA4ule");
    // Cut at a whole character: three bytes leave room for "S" only.
    ASSERT_EQ(GetAttrNameByIndex(API_MaterialID, m.header.index, buffer, 3), NoError);
    EXPECT_STREQ(buffer, "S");
    // The buffer still holds "S" from the call before, so the empty string below shows that a
    // failed look-up clears it.
    EXPECT_EQ(GetAttrNameByIndex(API_MaterialID, 999, buffer, sizeof buffer), APIERR_BADINDEX);
    EXPECT_STREQ(buffer, "");
}

TEST_F(AttributeLookupsTest, ProjectFilePath)
{
    // Filled beforehand to show that the function empties the buffer when the project has no file.
    char buffer[64] = "junk";
    EXPECT_FALSE(GetProjectFilePath(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");

    hostapp::ProjectFileLocation() = "c:\\projects\\house.pln";
    ASSERT_TRUE(GetProjectFilePath(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "c:\\projects\\house.pln");
    // The size includes the terminator: 8 leaves room for the seven characters "c:\proj". A cut
    // path still counts as success.
    ASSERT_TRUE(GetProjectFilePath(buffer, 8));
    EXPECT_STREQ(buffer, "c:\\proj");

    // A new project has no file location, so the look-up fails again.
    hostapp::Application::Get().NewProject();
    EXPECT_FALSE(GetProjectFilePath(buffer, sizeof buffer));
}

TEST(HostLookupsTest, MatchWildcardNoCase)
{
    struct Row {
        const char* pattern;
        const char* text;
        bool match;
    };
    // The text has no "b", so this can't match. A matcher that retried every split for every star
    // would need an enormous number of steps to find that out, so the row also guards against
    // runaway backtracking.
    const std::string manyStars = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::string manyAs(250, 'a');
    // The pattern has to cover the whole text, so "a?c" fails on "abcd". A question mark needs
    // exactly one character, and a bar is an ordinary character.
    const Row rows[] = {
        {"*.lua", "x.LUA", true},
        {"*.lua", ".lua", true},
        {"*", "a", true},
        {"a**", "a", false},  // a star followed by another never matches an empty rest
        {"*b*", "ABC", true},
        {"?", "", false},
        {"brick*|stone*", "Brick", false},  // no lists here
        {"CNC*.LUA", "Cnc_Fanuc.lua", true},
        {"s\xC4*", "s\xE4ule", true},  // code-page letters fold too
        {"a?c", "abcd", false},
        {"", "", true},
        {manyStars.c_str(), manyAs.c_str(), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchWildcardNoCase(r.pattern, r.text), r.match) << r.pattern << " / " << r.text;
}

}  // namespace
