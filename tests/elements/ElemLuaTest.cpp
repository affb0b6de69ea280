// Element scripts assembled from the elements document and run, and the layer made current
// for them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ElemScriptFixture.h"
#include "GSGuid.h"
#include "elements/ElemLua.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

XmlNode Node(const std::string& xml) { return XmlParseText(xml, nullptr, nullptr); }

std::string Global(CWoxElemLua& lua, const char* name)
{
    lua_State* L = lua.State();
    lua_getglobal(L, name);
    std::string out = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
}

}  // namespace

class ElemLuaTest : public ElemScriptFixture {};

// The scripts named by ref, ref1, ... each followed by a line feed, then the node's own
// text; the numbering stops at the first gap; an id of 120 characters is found whole.
TEST_F(ElemLuaTest, RunFromXmlAssemblesTheScripts)
{
    const std::string longId(120, 'L');
    const std::string longId2 = std::string(119, 'L') + "X";
    WriteElemDoc("<script id='A'>s = (s or '') .. 'A'</script>"
                 "<script id='B'><![CDATA[s = (s or '') .. 'B' -- a comment ends at the line feed]]></script>"
                 "<script id='" + longId2 + "'>s = (s or '') .. 'wrong'</script>"
                 "<script id='" + longId + "'>s = (s or '') .. 'long'</script>");
    struct Row {
        const char* name;
        std::string node;
        const char* result;
    };
    const Row rows[] = {
        {"by id, by path, own text", "<t ref='A' ref1=\"elem/settings/scripts/script[@id='B']\">s = s .. '!'</t>",
         "AB!"},
        {"own text alone", "<t>s = 'own'</t>", "own"},
        {"references alone", "<t ref='B' ref1='A'/>", "BA"},
        {"the numbering stops at a gap", "<t ref='A' ref2='B'/>", "A"},
        {"an id of 120 characters", "<t ref='" + longId + "'/>", "long"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemLua lua;
        lua.RunFromXml(Node(r.node));
        EXPECT_EQ(Global(lua, "s"), r.result);
        EXPECT_FALSE(lua.ScriptNode().IsEmpty());
    }
}

// A missing reference, an id the path grammar cannot carry and a failing script are
// XMLExceptions on the node; a failing script runs nothing after its error.
TEST_F(ElemLuaTest, RunFromXmlFailures)
{
    WriteElemDoc("<script id='A'>s = 'A'</script>");
    struct Row {
        const char* name;
        const char* node;
        const char* error;
    };
    const Row rows[] = {
        {"missing id", "<t ref='NOPE'/>", "Path elem/settings/scripts/script[@id='NOPE'] is missing."},
        {"missing path", "<t ref='elem/settings/nothing'/>", "Path elem/settings/nothing is missing."},
        {"an id with a quote", "<t ref=\"A' or @id='B\"/>", "cannot be looked up"},
        {"a run error", "<t ref='A'>error('given up')</t>", "CWoxElemLua::RunFromXml failed:\n"},
        {"a compile error", "<t>s = = 1</t>", "CWoxElemLua::RunFromXml failed:\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemLua lua;
        try {
            lua.RunFromXml(Node(r.node));
            ADD_FAILURE() << "ran";
        } catch (const XMLException& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(r.error));
            EXPECT_FALSE(e.Node().IsEmpty()) << "names the node";
        }
    }
    CWoxElemLua lua;
    try {
        lua.RunFromXml(Node("<t>s = 'before' error('given up') s = 'after'</t>"));
    } catch (const XMLException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("given up"));
    }
    EXPECT_EQ(Global(lua, "s"), "before");
}

// The current layer: its GUID, the type's idstamp, else its id; none clears both.
TEST_F(ElemLuaTest, SetCurElem)
{
    struct Row {
        const char* type;
        const char* stamp;
    };
    for (const Row& r : {Row{"W1", "W1"}, Row{"ST", "Stamp-ST"}}) {
        SCOPED_TRACE(r.type);
        CWoxElem& layer = ScriptLayer(r.type);
        CWoxElemLua lua(&layer);
        EXPECT_EQ(lua.CurElem(), &layer);
        EXPECT_EQ(Global(lua, "gGuidElem"), GS::GuidToString(layer.Guid()));
        EXPECT_EQ(Global(lua, "gElemIdStamp"), r.stamp);
        EXPECT_EQ(Global(lua, "gnPlanks"), "nil") << "no plank set open";
        EXPECT_EQ(Global(lua, "gtblEdges"), "nil");
        lua.SetCurElem(nullptr);
        EXPECT_EQ(lua.CurElem(), nullptr);
        EXPECT_EQ(Global(lua, "gGuidElem"), "nil");
        EXPECT_EQ(Global(lua, "gElemIdStamp"), "nil");
    }
    // A layer without a known type.
    CWoxElem& layer = ScriptLayer("UNKNOWN");
    CWoxElemLua lua(&layer);
    EXPECT_EQ(Global(lua, "gElemIdStamp"), "?");
}

// With a current layer the layer requests answer; without one they go to the piece
// requests, which answer nothing.
TEST_F(ElemLuaTest, LayerRequestsWithAndWithoutALayer)
{
    CWoxElem& layer = ScriptLayer("W1");
    {
        CWoxElemLua lua(&layer);
        lua.RunFromXml(Node("<t>s = qp_request('elem_getpolyscount') .. ' ' .. type(qp_request('elem_getinfo'))</t>"));
        EXPECT_EQ(Global(lua, "s"), "1 table");
    }
    CWoxElemLua lua;
    lua.RunFromXml(Node("<t>s = select('#', qp_request('elem_getinfo'))</t>"));
    EXPECT_EQ(Global(lua, "s"), "0") << "no current layer";
}

}  // namespace woxtest
