// What the corners command relies on against the simulated host: the connections a corner
// script reports in gtblConn, the shape-change test of two outlines, and the outline register
// that keeps each layer's outline from its first opening in a command.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ElemScriptFixture.h"
#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemOutlineSnapshot.h"
#include "elements/ElemParentLua.h"
#include "pieces/OpEnv.h"

namespace woxtest {

namespace {

// Sets only the polygon and the origin and leaves every other field at its default, so two
// outlines made here can differ in nothing but their area and their place.
CWoxElemOutline RectOutline(double width, double height, const Vector3D& origin)
{
    CWoxElemOutline o;
    PolyShape p;
    p.SetRect(0, 0, width, height);
    o.polys.items.push_back(p);
    o.origin = origin;
    return o;
}

}  // namespace

class ElemCornerSupportTest : public ElemScriptFixture {
protected:
    void SetUp() override
    {
        ElemScriptFixture::SetUp();
        WriteElemDoc("");
    }
};

// Each case puts a single entry into the Lua table gtblConn, has ReadCornerConnections read it,
// and expects either one connection or none. An entry with a missing or unusable field is skipped
// as a whole, never reported in part.
TEST_F(ElemCornerSupportTest, ReadCornerConnectionsTakesOnlyWholeEntries)
{
    const std::string g = "11111111-2222-3333-4444-555555555555";
    struct Case {
        const char* name;
        std::string entry;  // one value of gtblConn
        int32_t corner;     // 0: skipped
        const char* id;
    };
    const std::string longId(40, 'X');
    // The corner must be a Lua number that is still 1 or more after truncation: 4.9 gives 4, while
    // 0.5 gives 0 and is skipped. Values such as 1e300, NaN and infinity have to be refused before
    // the conversion, since turning them into an int32_t is undefined in C++. An empty id is a
    // valid entry, unlike a missing one. Fields count only when they are in the table itself, so
    // an __index is neither followed nor able to raise an error.
    const Case cases[] = {
        {"whole", "{guidother='" + g + "', idother='LAP', cornerother=2}", 2, "LAP"},
        {"truncated toward zero", "{guidother='" + g + "', idother='A', cornerother=4.9}", 4, "A"},
        {"braces and lower case", "{guidother='{" + std::string("11111111-2222-3333-4444-555555555555") +
                                      "}', idother='B', cornerother=1}", 1, "B"},
        {"id cut to 31", "{guidother='" + g + "', idother='" + longId + "', cornerother=3}", 3,
         "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
        {"empty id removes", "{guidother='" + g + "', idother='', cornerother=1}", 1, ""},
        {"corner 7", "{guidother='" + g + "', idother='A', cornerother=7}", 0, ""},
        {"corner 0.5", "{guidother='" + g + "', idother='A', cornerother=0.5}", 0, ""},
        {"corner -1", "{guidother='" + g + "', idother='A', cornerother=-1}", 0, ""},
        {"corner 1e300", "{guidother='" + g + "', idother='A', cornerother=1e300}", 0, ""},
        {"corner NaN", "{guidother='" + g + "', idother='A', cornerother=0/0}", 0, ""},
        {"corner infinite", "{guidother='" + g + "', idother='A', cornerother=1/0}", 0, ""},
        {"corner as text", "{guidother='" + g + "', idother='A', cornerother='2'}", 0, ""},
        {"no GUID", "{guidother='not a guid', idother='A', cornerother=2}", 0, ""},
        {"no id", "{guidother='" + g + "', cornerother=2}", 0, ""},
        {"not a table", "'" + g + "'", 0, ""},
        {"fields only through __index",
         "setmetatable({}, {__index = {guidother='" + g + "', idother='A', cornerother=2}})", 0, ""},
        {"a raising __index beside whole fields",
         "setmetatable({guidother='" + g + "', idother='R', cornerother=3}, {__index = function() error('no') end})",
         3, "R"},
        {"a raising __index for a missing field",
         "setmetatable({guidother='" + g + "', cornerother=3}, {__index = function() error('no') end})", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Lua object for each case, because the metatable set on the globals below would
        // make the next case's assignment to gtblConn raise.
        CWoxElemParentLua lua;
        char err[256] = "";
        // The list has to be assigned before the globals get their metatable: a global that does
        // not exist yet is written through __newindex, which raises from then on.
        ASSERT_TRUE(lua.LoadString("t", ("gtblConn = {" + c.entry + "}").c_str(), err, sizeof err, true)) << err;
        // Globals whose reads and writes raise: the list is still found and cleared.
        ASSERT_TRUE(lua.LoadString("t", "setmetatable(_G, {__index = function() error('read') end, "
                                        "__newindex = function() error('write') end})",
                                   err, sizeof err, true))
            << err;
        std::vector<CornerConnection> out;
        lua.ReadCornerConnections(out);
        if (c.corner == 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(GS::GuidToString(out[0].layer), g);
            EXPECT_EQ(out[0].typeId, c.id);
            EXPECT_EQ(out[0].corner, c.corner);
        }
        // Uses rawget because a plain read of the cleared global would go to the raising __index
        // and fail for the wrong reason.
        EXPECT_TRUE(lua.LoadString("t", "assert(rawget(_G, 'gtblConn') == nil)", err, sizeof err, true))
            << "cleared: " << err;
    }
}

TEST_F(ElemCornerSupportTest, ShapeChangeOfTwoOutlines)
{
    struct Case {
        const char* name;
        CWoxElemOutline before, now;
        bool changed;
    };
    const Vector3D o{1, 2, 0};
    // The two origin cases enclose the tolerance: a shift of 0.00009 is no change and one of
    // 0.00011 is. An outline without polygons, on either side, gives no change even when the
    // origins are far apart, as there is no earlier or present shape to compare.
    const Case cases[] = {
        {"the same", RectOutline(4, 2.5, o), RectOutline(4, 2.5, o), false},
        {"origins 0.00009 apart", RectOutline(4, 2.5, o), RectOutline(4, 2.5, {1.00009, 2, 0}), false},
        {"origins 0.00011 apart", RectOutline(4, 2.5, o), RectOutline(4, 2.5, {1, 2, 0.00011}), true},
        {"another area", RectOutline(4, 2.5, o), RectOutline(4.1, 2.5, o), true},
        {"no polygons before", CWoxElemOutline(), RectOutline(4, 2.5, {9, 9, 9}), false},
        {"no polygons now", RectOutline(4, 2.5, o), CWoxElemOutline(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElemOutlineChanged(c.before, c.now), c.changed) << c.name;
}

TEST_F(ElemCornerSupportTest, RegisterKeepsTheFirstOutlineOfTheCommand)
{
    LayerPlacement p;
    p.typeId = "W1";
    const API_Guid g = PlaceLayer(p);
    // Without a register nothing is recorded.
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, false, nullptr, 0));
        // The register is absent unless a command puts one into its data, so opening a layer has
        // to cope with a null pointer here.
        EXPECT_EQ(env.GetElemOpEnvData().outlineSnapshot, nullptr);
    }
    CWoxOpEnv env;
    const auto snapshot = std::make_shared<ElemOutlineSnapshot>();
    // Set before the first Open, as it is the opening that records the outline. The test holds its
    // own share of the register so that it can look into it afterwards.
    env.GetElemOpEnvData().outlineSnapshot = snapshot;
    {
        CWoxElemParent first;
        ASSERT_TRUE(first.Open(g, false, nullptr, 0));
    }
    ASSERT_NE(snapshot->Find(g), nullptr);
    // A copy and not a reference, so that the last check can tell if the second opening replaced
    // the registered outline.
    const CWoxElemOutline kept = *snapshot->Find(g);
    // The host's edit widens the layer; opened again, the register keeps the first outline
    // and the change is seen.
    SetPolygon(g, RectRows(0, 0, 4.5, 2.5));
    CWoxElemParent again;
    ASSERT_TRUE(again.Open(g, false, nullptr, 0));
    const CWoxElemOutline& now = again.Layers().front()->GetRotatedOutline();
    // The second opening of the same layer has neither added an entry nor, as the next checks
    // show, overwritten the first.
    ASSERT_EQ(snapshot->outlines.size(), 1u);
    EXPECT_TRUE(snapshot->Find(g)->polys.items.front().IsSameArea(kept.polys.items.front()));
    EXPECT_TRUE(ElemOutlineChanged(*snapshot->Find(g), now));
    EXPECT_FALSE(ElemOutlineChanged(kept, *snapshot->Find(g)));
}

}  // namespace woxtest
