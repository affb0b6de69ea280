// The Lua script host: chunks and their results or error texts, signatures, exceptions of
// registered functions meeting Lua errors, and the Windows-form file functions.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "HostFixture.h"
#include "HostPaths.h"
#include "ShellServices.h"
#include "shell/script/LuaHandler.h"

namespace {

// Reset in SetUp, so that a test can expect an exact number of destroyed guards.
int g_destroyed = 0;

// A local object of this type shows whether a C++ function was left by proper unwinding. A plain
// jump out of the function would skip the destructor and leave the count unchanged.
struct CountsDestruction {
    ~CountsDestruction() { ++g_destroyed; }
};

// Counts the calls around a run, so that tests can check that AfterRun also comes when a run ends
// in an error or exception, and that BeforeRun is not called for a chunk that does not compile.
class TestHandler : public CLuaHandler {
public:
    void BeforeRun() override { ++before; }
    void AfterRun() override { ++after; }
    int before = 0;
    int after = 0;
};

// Throws a logic_error and not a runtime_error, so that the tests can tell this exception from
// those the handler itself throws.
int ThrowingFunc(lua_State*)
{
    CountsDestruction guard;
    throw std::logic_error("boom from C++");
}

// LuaRaiseError does not return, so no result count follows it. The markers reduce the reported
// text to "raised by C", without position or traceback.
int RaisingFunc(lua_State* L)
{
    CountsDestruction guard;
    LuaRaiseError(L, "###>%s<###", "raised by C");
}

// luaL_checknumber raises a Lua error for an argument that is not a number; the returned 1 tells
// Lua how many pushed values are results.
int AddFunc(lua_State* L)
{
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}

// Calls the script's function "inner" through the handler while a run is going on.
int NestedCallFunc(lua_State* L)
{
    CLuaHandler& h = CLuaHandler::FromLX(L);
    char err[256];
    // There is no try block here on purpose: a C++ exception from "inner" must pass through this
    // function to the outer protected call. Only script errors come back as false with a text.
    bool ok = h.CallFunction(true, err, sizeof err, "inner", "");
    lua_pushboolean(L, ok);
    lua_pushstring(L, err);
    return 2;
}

// Calls the script's function "inner" in its own protected call and raises what it caught
// as a plain Lua error of its own.
int CatchAndRaiseFunc(lua_State* L)
{
    lua_getglobal(L, "inner");
    // A failed lua_pcall leaves its error value on top of the stack. It is passed through "%s", so
    // that percent signs in it are not read as a format, and the raised error is a new one with
    // the same text.
    if (lua_pcall(L, 0, 0, 0) != 0)
        LuaRaiseError(L, "%s", lua_tostring(L, -1));
    return 0;
}

class LuaHandlerTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        g_destroyed = 0;
        // A failed assertion here keeps the test body from running. The functions below are
        // registered in the state that Init opens, so they must come after it.
        ASSERT_TRUE(h_.Init());
        h_.RegisterFunc(ThrowingFunc, "wox_throw");
        h_.RegisterFunc(RaisingFunc, "wox_raise");
        h_.RegisterFunc(AddFunc, "wox_add");
        h_.RegisterFunc(NestedCallFunc, "wox_nested");
        h_.RegisterFunc(CatchAndRaiseFunc, "wox_catch_and_raise");
    }

    // Ignores whether the global was found, so a missing global and an empty one both give "".
    std::string Global(const char* name)
    {
        std::string s;
        h_.GetGlobalStr(name, s);
        return s;
    }

    TestHandler h_;
    char err_[1024] = "";
};

struct ChunkCase {
    const char* name;
    const char* chunk;
    bool ok;
    // An empty string here matches every error text, so rows that give errorExact can leave it
    // empty.
    const char* errorStart;   // the error text begins with this
    const char* errorExact;   // or is exactly this (null: not checked)
    const char* resultGlobal; // global "result" afterwards (null: not checked)
};

TEST_F(LuaHandlerTest, ChunkTable)
{
    // When both markers are present, only the text between them is reported: 'before ###>inner<###
    // after' gives "inner", and adjacent markers give an empty text. With the opening marker alone
    // the message stays whole and a traceback follows. The rows share one Lua state, so functions
    // defined by one chunk are still there for the next.
    const ChunkCase cases[] = {
        {"plain run", "result = tostring(1 + 2)", true, "", "", "3"},
        {"standard libraries", "result = string.format('%s %d', table.concat({'a','b'}), math.floor(2.7))", true, "",
         "", "ab 2"},
        {"registered function", "result = tostring(wox_add(2, 3))", true, "", "", "5"},
        {"markers give the script's own text", "error('###>Nothing selected<###')", false, "",
         "Nothing selected", nullptr},
        {"text around the markers is dropped", "error('before ###>inner<### after')", false, "", "inner", nullptr},
        {"markers next to each other", "error('###><###')", false, "", "", nullptr},
        {"opening marker alone keeps the whole text", "error('###>open only', 0)", false,
         "###>open only\nstack traceback:", nullptr, nullptr},
        {"runtime error with position and traceback", "local x = nil\nx.y = 1", false,
         "[string \"chunk\"]:2: attempt to index local 'x' (a nil value)\nstack traceback:", nullptr, nullptr},
        {"error object that is not a string", "error({})", false, "", "(error object is not a string)", nullptr},
        {"Lua error from C runs destructors", "wox_raise()", false, "", "raised by C", nullptr},
        {"C++ exception caught by the script's pcall", "local ok, e = pcall(wox_throw)\nresult = e", true, "", "",
         "boom from C++"},
        {"caught exception then another error", "pcall(wox_throw)\nerror('###>later<###')", false, "", "later",
         nullptr},
        // What the script caught is its own: raised again, it is a Lua error, not the C++
        // exception it started from.
        {"caught exception raised again", "local ok, e = pcall(wox_throw)\nerror(e, 0)", false, "boom from C++", nullptr,
         nullptr},
        {"caught exception, same text raised", "pcall(wox_throw)\nerror('boom from C++', 0)", false, "boom from C++",
         nullptr, nullptr},
        {"caught by a registered function that raises the text itself",
         "function inner() wox_throw() end\nwox_catch_and_raise()", false, "boom from C++", nullptr, nullptr},
        {"caught exception raised from a coroutine", "local ok, e = coroutine.resume(coroutine.create(function() wox_throw() end))\n"
         "error(e, 0)", false, "boom from C++", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        g_destroyed = 0;
        // Clears the global, so that a chunk that sets no result cannot pass with the value of the
        // row before.
        lua_pushnil(h_.State());
        lua_setglobal(h_.State(), "result");
        // The last argument makes LoadString run the chunk as soon as it is compiled; with false
        // it is only kept for RunScript.
        bool ok = h_.LoadString("chunk", c.chunk, err_, sizeof err_, true);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << err_;
        std::string err(err_);
        // rfind with position 0 looks only at the start of the text, so this is a prefix check.
        EXPECT_EQ(err.rfind(c.errorStart, 0), 0u) << c.name << ": " << err;
        if (c.errorExact != nullptr) {
            EXPECT_EQ(err, c.errorExact) << c.name;
        }
        if (c.resultGlobal != nullptr) {
            EXPECT_EQ(Global("result"), c.resultGlobal) << c.name;
        }
    }
}

TEST_F(LuaHandlerTest, LuaErrorFromCRunsDestructors)
{
    EXPECT_FALSE(h_.LoadString("chunk", "wox_raise()", err_, sizeof err_, true));
    EXPECT_STREQ(err_, "raised by C");
    // Exactly one guard existed, so 0 would mean a skipped destructor and 2 a function entered
    // twice.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(h_.after, 1);
}

TEST_F(LuaHandlerTest, SyntaxErrorRunsNothing)
{
    // The whole chunk is compiled before any of it runs, so the valid first line must not have set
    // the global either.
    EXPECT_FALSE(h_.LoadString("settings", "result = 'ran'\nx = = 1", err_, sizeof err_, true));
    EXPECT_STREQ(err_, "[string \"settings\"]:2: unexpected symbol near '='");
    EXPECT_EQ(Global("result"), "");
    EXPECT_EQ(h_.before, 0);
    EXPECT_FALSE(h_.HasChunk());
    // After a failed compile there is no chunk to run, and RunScript refuses with a text of its
    // own in place of the syntax error.
    EXPECT_FALSE(h_.RunScript(err_, sizeof err_, true));
    EXPECT_STREQ(err_, "RunScript: not inited");
}

TEST_F(LuaHandlerTest, CppExceptionReachesTheCaller)
{
    // Only loaded here, so that the exception comes out of RunScript. It passes from wox_throw
    // through the Lua function f and the main chunk before it reaches the test.
    ASSERT_TRUE(h_.LoadString("chunk", "function f() wox_throw() end\nresult = 'before'\nf()", err_, sizeof err_, false));
    try {
        h_.RunScript(err_, sizeof err_, true);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "boom from C++");
    }
    EXPECT_EQ(g_destroyed, 1);  // the guard inside the throwing function
    EXPECT_EQ(h_.before, 1);
    EXPECT_EQ(h_.after, 1);  // AfterRun also when the exception passes
    // The exception leaves no rest on the Lua stack; otherwise each failing run would make it
    // grow.
    EXPECT_EQ(lua_gettop(h_.State()), 0);
    // The state and the chunk stay usable.
    EXPECT_EQ(Global("result"), "before");
    // f was defined before the first failure and is still callable. A direct call must let the
    // exception through just as RunScript does.
    EXPECT_THROW(h_.CallFunction(true, err_, sizeof err_, "f", ""), std::logic_error);
    EXPECT_EQ(h_.after, 2);
    ASSERT_TRUE(h_.LoadString("again", "result = 'after'", err_, sizeof err_, true)) << err_;
    EXPECT_EQ(Global("result"), "after");
}

TEST_F(LuaHandlerTest, AnExceptionAfterACaughtOneStillReachesTheCaller)
{
    // The first exception ends in the script's pcall, the second is not caught. Having dealt with
    // one must not turn the next into a plain error text.
    ASSERT_TRUE(h_.LoadString("chunk", "local ok, e = pcall(wox_throw)\nwox_throw()", err_, sizeof err_, false));
    EXPECT_THROW(h_.RunScript(err_, sizeof err_, true), std::logic_error);
    ASSERT_TRUE(h_.LoadString("chunk", "function f() local ok, e = pcall(wox_throw) error(e) end", err_, sizeof err_,
                              true));
    // Here the script raises the caught text itself, so the call returns false and does not throw.
    // error(e) also adds the position, which gives "f: [string "chunk"]:1: boom from C++" with the
    // function name in front.
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "f", ""));
    EXPECT_EQ(std::string(err_).rfind("f: [string \"chunk\"]:1: boom from C++", 0), 0u) << err_;
}

TEST_F(LuaHandlerTest, GlobalTableWhoseLookUpRaises)
{
    // The metatable makes every look-up of an undefined global raise an error. CallFunction must
    // therefore fetch the function inside its protected call, or the error would reach the panic
    // function.
    ASSERT_TRUE(h_.LoadString("chunk",
                              "function present() return true end\n"
                              "setmetatable(_G, {__index = function(t, k) error('###>no global ' .. k .. '<###') end})",
                              err_, sizeof err_, true))
        << err_;
    const int top = lua_gettop(h_.State());
    const int after = h_.after;
    // Repeated to show that each failure leaves the stack at the same height and calls AfterRun
    // once, so three calls add exactly 3.
    for (int i = 0; i < 3; ++i) {
        bool result = false;
        EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "missing", ">b", &result));
        EXPECT_STREQ(err_, "missing: no global missing");
        EXPECT_EQ(lua_gettop(h_.State()), top);
    }
    EXPECT_EQ(h_.after, after + 3);
    bool result = false;
    // "present" is stored in the table itself, so __index is not consulted and the call works as
    // usual.
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "present", ">b", &result)) << err_;
    EXPECT_TRUE(result);
}

TEST_F(LuaHandlerTest, KeptExceptionsBelongToTheirProtectedCall)
{
    // The inner call's exception reaches the inner protected call and comes back to the
    // registered function as a C++ exception, which it lets go: the outer call gets it.
    ASSERT_TRUE(h_.LoadString("chunk",
                              "function inner() wox_throw() end\n"
                              "function outer() return wox_nested() end\n"
                              "function guarded() local ok, e = pcall(wox_nested); return tostring(ok) .. ':' .. e end",
                              err_, sizeof err_, true))
        << err_;
    EXPECT_THROW(h_.CallFunction(true, err_, sizeof err_, "outer", ""), std::logic_error);
    const char* text = nullptr;
    // The result is kept on the stack, because text points into a string that Lua owns and may
    // free once nothing refers to it. The stack is cleared only after the comparison. The script's
    // pcall has turned the exception into the text in e.
    ASSERT_TRUE(h_.CallFunction(false, err_, sizeof err_, "guarded", ">s", &text)) << err_;
    EXPECT_STREQ(text, "false:boom from C++");
    lua_settop(h_.State(), 0);

    // An inner script error stays a Lua error text for the function that asked.
    ASSERT_TRUE(h_.LoadString("chunk2",
                              "function inner() error('###>inner failed<###') end\n"
                              "function outer() local ok, e = wox_nested(); return tostring(ok) .. ':' .. e end",
                              err_, sizeof err_, true));
    // The pcall-like answer comes from wox_nested: false, then the text with the name of the
    // called function in front of the marked part.
    ASSERT_TRUE(h_.CallFunction(false, err_, sizeof err_, "outer", ">s", &text)) << err_;
    EXPECT_STREQ(text, "false:inner: inner failed");
}

TEST_F(LuaHandlerTest, SignatureTable)
{
    // In a signature the letters before '>' describe arguments and those after it results: s is a
    // string, S a string or nil, i an integer, d a double and b a boolean. Each result letter
    // needs a pointer to store to, while '.' passes over a result and takes none.
    ASSERT_TRUE(h_.LoadString("sig",
                              "function none() end\n"
                              "function echo(s) return s end\n"
                              "function nothing(s) return nil end\n"
                              "function two() return 'x', true end\n"
                              "function sum(s, i) return #s + i end\n"
                              "function mixed(d) return d * 2, '7', 3.9 end\n",
                              err_, sizeof err_, true))
        << err_;

    // A start value other than null shows that the S option really writes null for a nil result.
    const char* s = "unset";
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "nothing", "s>S", "a", &s));
    EXPECT_EQ(s, nullptr);
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "nothing", "s>s", "a", &s));
    EXPECT_STREQ(err_, "Result 1: expected string");

    bool b = false;
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "two", ">.b", &b)) << err_;
    EXPECT_TRUE(b);
    int i = 0;
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "sum", "si>i", "abc", 4, &i));
    EXPECT_EQ(i, 7);
    double d = 0;
    int j = 0;
    // The script returns 2.5, '7' and 3.9. The '*' in the middle passes over '7' and takes no
    // pointer, so the next pointer, &j, receives the third result.
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "mixed", "d>d*i", 1.25, &d, &j));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(j, 3);  // truncated
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "echo", "s>i", "abc", &i));
    EXPECT_STREQ(err_, "Result 1: expected number");
    // An unknown letter after '>' is reported with the number of its result; the unknown argument
    // letter below is reported without one.
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "echo", "s>x", "abc"));
    EXPECT_STREQ(err_, "Result 1: invalid option (x)");
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "echo", "q", 1));
    EXPECT_STREQ(err_, "invalid option (q)");
    EXPECT_TRUE(h_.CallFunction(true, err_, sizeof err_, "none", ""));
    // Checked after successes and failures alike: with true as first argument a call leaves
    // nothing on the stack, whatever its outcome.
    EXPECT_EQ(lua_gettop(h_.State()), 0);

    // ">*" keeps every result on the stack for the getters.
    EXPECT_TRUE(h_.CallFunction(false, err_, sizeof err_, "two", ">*"));
    EXPECT_EQ(lua_gettop(h_.State()), 2);
    lua_settop(h_.State(), 0);

    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, "undefined_fn", ">b", &b));
    std::string err(err_);
    EXPECT_EQ(err.rfind("undefined_fn: attempt to call a nil value\nstack traceback:", 0), 0u) << err;
    EXPECT_EQ(lua_gettop(h_.State()), 0);

    // The message takes at most 100 characters of the function name, so of these 150 only 100
    // stand before the colon.
    std::string longName(150, 'n');
    EXPECT_FALSE(h_.CallFunction(true, err_, sizeof err_, longName.c_str(), ""));
    EXPECT_EQ(std::string(err_).rfind(std::string(100, 'n') + ": ", 0), 0u);
    // The text is cut to fit the buffer and still terminated: 8 bytes hold the 7 characters
    // "undefin" and the final zero.
    char small[8];
    EXPECT_FALSE(h_.CallFunction(true, small, sizeof small, "undefined_fn", ""));
    EXPECT_STREQ(small, "undefin");
}

TEST_F(LuaHandlerTest, GlobalsAndFields)
{
    // The values include strings that look like numbers and a number that could pass for true, to
    // show which conversions the getters make.
    ASSERT_TRUE(h_.LoadString("g", "n = 4.5\nns = '12'\nflag = true\none = 1\nname = 'x'\n"
                                   "return { t = true, s = '12', w = 'word', f = false }",
                              err_, sizeof err_, true));
    double v = -1;
    EXPECT_TRUE(h_.GetGlobalNum("n", v));
    EXPECT_EQ(v, 4.5);
    EXPECT_TRUE(h_.GetGlobalNum("ns", v));
    EXPECT_EQ(v, 12);
    // 'x' cannot be converted, so the getter returns false and also sets the value to 0; the 12
    // from the call before does not remain.
    EXPECT_FALSE(h_.GetGlobalNum("name", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(h_.GetGlobalBool("flag"));
    // Only a real boolean true counts. The number 1 gives false, although Lua itself would treat
    // it as true in a condition.
    EXPECT_FALSE(h_.GetGlobalBool("one"));
    std::string s;
    EXPECT_TRUE(h_.GetGlobalStr("n", s));
    EXPECT_EQ(s, "4.5");
    EXPECT_FALSE(h_.GetGlobalStr("missing", s));

    // The table that the chunk returned is the only stack entry, so the indexes -1 and 1 used
    // below both mean this table.
    ASSERT_EQ(lua_gettop(h_.State()), 1);  // the chunk's result stays
    EXPECT_TRUE(h_.GetFieldNumOrBool("t", v, -1));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(h_.GetFieldNumOrBool("f", v, -1));
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(h_.GetFieldNumOrBool("s", v, -1));
    EXPECT_EQ(v, 12.0);
    EXPECT_FALSE(h_.GetFieldNumOrBool("w", v, -1));
    EXPECT_TRUE(h_.GetFieldStr("w", s, 1));
    EXPECT_EQ(s, "word");
    // The getters ending in X return the value itself and have no flag for failure; they raise a
    // Lua error, as the last call of this test shows.
    EXPECT_EQ(h_.GetFieldNumX("s", -1), 12.0);
    EXPECT_EQ(lua_gettop(h_.State()), 1);

    // The setters address the table as it lies below the key and value they push.
    lua_newtable(h_.State());
    // With the value at -1 and the key at -2, the new table lies at -3. An index of -1 would
    // address the pushed value instead.
    LuaSetFieldNum(h_.State(), "num", 2.5, -3);
    LuaSetFieldStr(h_.State(), "str", "text", -3);
    LuaSetFieldBool(h_.State(), "flag", true, -3);
    EXPECT_TRUE(h_.GetFieldNumOrBool("num", v, -1));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(h_.GetFieldStrX("str", s, -1), "text");
    EXPECT_TRUE(h_.GetFieldNumOrBool("flag", v, -1));
    EXPECT_EQ(v, 1.0);
    // Removes the new table, so that -1 means the chunk's table again, where "w" is a word and not
    // a number.
    lua_pop(h_.State(), 1);
    // Outside a protected call a Lua error reaches the panic function.
    try {
        h_.GetFieldNumX("w", -1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "LuaPanic");
    }
}

TEST_F(LuaHandlerTest, ChunkNameIsCutInTheHandlerOnly)
{
    std::string name(300, 'c');
    EXPECT_FALSE(h_.LoadString(name.c_str(), "error('x')", err_, sizeof err_, true));
    // The handler keeps 263 of the 300 characters for its own ChunkName.
    EXPECT_EQ(std::string(h_.ChunkName()), name.substr(0, 263));
    // Lua shortens long names in its own messages; what it got was the whole name.
    EXPECT_NE(std::string(err_).find("[string \"ccc"), std::string::npos) << err_;
}

TEST_F(LuaHandlerTest, OwnerOfAState)
{
    EXPECT_EQ(&CLuaHandler::FromLX(h_.State()), &h_);
    // A state created directly in Lua has no handler attached, so FromLX has no owner to return
    // and throws, as it does for a null state.
    lua_State* bare = luaL_newstate();
    EXPECT_THROW(CLuaHandler::FromLX(bare), std::runtime_error);
    lua_close(bare);
    EXPECT_THROW(CLuaHandler::FromLX(nullptr), std::runtime_error);
    h_.Close();
    EXPECT_EQ(h_.State(), nullptr);
    h_.Close();  // again: nothing happens
}

TEST_F(LuaHandlerTest, ComBindingRefusesObjects)
{
    EXPECT_FALSE(h_.ComOpened());
    // The binding must be opened before a script can load it with require. Loading then succeeds,
    // and the error comes only from CreateObject.
    h_.OpenLuaCom();
    EXPECT_TRUE(h_.ComOpened());
    EXPECT_FALSE(h_.LoadString("com", "local com = require('luacom')\nlocal xl = com.CreateObject('Excel.Application')",
                               err_, sizeof err_, true));
    std::string err(err_);
    // Searched for anywhere in the text, because position and traceback may surround the message.
    EXPECT_NE(err.find("luacom.CreateObject(\"Excel.Application\"): COM automation is not available on this platform"),
              std::string::npos)
        << err;
}

class LuaFilesTest : public LuaHandlerTest {
protected:
    std::string Win(const std::string& name) const { return std::string(hostapp::kDataFolderWin) + name; }
    bool Run(const std::string& chunk) { return h_.LoadString("files", chunk.c_str(), err_, sizeof err_, true); }
};

TEST_F(LuaFilesTest, WindowsPathsThroughTheHost)
{
    // The real folder is "Out" while the script writes "out" and "OUT", so the Windows paths must
    // be matched to it without regard to case.
    std::filesystem::create_directories(dataDir_ + "/Out");
    // In this raw string Lua receives both backslashes and reads them as one. The script sets the
    // default output and input back to stdout and stdin after closing its files, so that neither
    // stays on a closed file, and second.txt is closed before it is removed.
    const std::string script = R"(
        local f = assert(io.open(DATA .. "out\\List.txt", "w"))
        f:write("a\nb\n")
        f:close()
        local lines = {}
        for l in io.lines(DATA .. "OUT\\list.TXT") do lines[#lines + 1] = l end
        assert(os.rename(DATA .. "out\\list.txt", DATA .. "out\\moved.txt"))
        io.output(DATA .. "out\\second.txt")
        io.write("x")
        io.close()
        io.output(io.stdout)
        io.input(DATA .. "out\\second.txt")
        local second = io.read("*a")
        io.input():close()
        io.input(io.stdin)
        local ok, msg = io.open("q:\\elsewhere\\x.txt")
        local removed = os.remove(DATA .. "out\\second.txt")
        result = table.concat(lines, ",") .. "|" .. second .. "|" .. tostring(ok) .. "|" .. msg .. "|" .. tostring(removed)
    )";
    // The folder is handed over as a Lua value, not pasted into the script text, where its
    // backslashes would be read as escapes.
    lua_pushstring(h_.State(), hostapp::kDataFolderWin);
    lua_setglobal(h_.State(), "DATA");
    ASSERT_TRUE(Run(script)) << err_;
    // The five parts are the lines read back, the content of second.txt, the nil and message of
    // the failed open, and the result of os.remove.
    EXPECT_EQ(Global("result"), "a,b|x|nil|q:\\elsewhere\\x.txt: No such file or directory|true");
    EXPECT_EQ(woxtest::ReadRealFile(dataDir_ + "/Out/moved.txt"), "a\nb\n");
    EXPECT_FALSE(std::filesystem::exists(dataDir_ + "/Out/second.txt"));
}

TEST_F(LuaFilesTest, DofileLoadfileAndMessages)
{
    // loadfile and dofile skip a first line that starts with '#', so each gives 42 and the sum is
    // 84.
    woxtest::WriteRealFile(dataDir_ + "/lib.lua", "#!shebang line\nreturn 40 + 2\n");
    woxtest::WriteRealFile(dataDir_ + "/bad.lua", "\nx = = 2\n");
    lua_pushstring(h_.State(), hostapp::kDataFolderWin);
    lua_setglobal(h_.State(), "DATA");
    ASSERT_TRUE(Run("local f = loadfile(DATA .. 'LIB.lua')\n"
                    "local _, msg = loadfile(DATA .. 'bad.lua')\n"
                    "local _, missing = loadfile(DATA .. 'none.lua')\n"
                    "result = tostring(dofile(DATA .. 'lib.lua') + f()) .. '|' .. msg .. '|' .. missing"))
        << err_;
    const std::string data = hostapp::kDataFolderWin;
    EXPECT_EQ(Global("result"), "84|" + data + "bad.lua:2: unexpected symbol near '='|cannot open " + data + "none.lua");

    // A failing open names the Windows-form path, never the real one.
    EXPECT_FALSE(Run("for l in io.lines(DATA .. 'none.txt') do end"));
    std::string err(err_);
    EXPECT_NE(err.find(data + "none.txt: No such file or directory"), std::string::npos) << err;
    // The real folder must not appear in a message, since the script and its user know only the
    // Windows form.
    EXPECT_EQ(err.find(dataDir_), std::string::npos) << err;
}

TEST_F(LuaFilesTest, LoadFileAsTextOrAsLua)
{
    // UTF-16 with a byte-order mark: only the text reader takes it.
    woxtest::WriteRealFile(dataDir_ + "/u16.lua", std::string("\xFF\xFEr\0=\0'\0\xE4\0'\0", 12));
    const std::string path = std::string(hostapp::kDataFolderWin) + "u16.lua";
    // The fourth argument runs the chunk and the fifth selects the text reader. The file holds a
    // 2-byte mark and five 2-byte characters, which is why its length of 12 is given explicitly:
    // the zero bytes would end a C string. The character E4 00 arrives in Lua as the single byte
    // E4.
    ASSERT_TRUE(h_.LoadFile(path.c_str(), err_, sizeof err_, true, true)) << err_;
    EXPECT_EQ(Global("r"), "\xE4");
    EXPECT_EQ(std::string(h_.ChunkName()), path);

    woxtest::WriteRealFile(dataDir_ + "/plain.lua", "r = 'plain'\nerror('###>stop<###')");
    const std::string plain = std::string(hostapp::kDataFolderWin) + "plain.lua";
    EXPECT_FALSE(h_.LoadFile(plain.c_str(), err_, sizeof err_, true, false));
    EXPECT_STREQ(err_, "stop");
    // The statement before the error took effect; a failing chunk is not rolled back.
    EXPECT_EQ(Global("r"), "plain");

    const std::string missing = std::string(hostapp::kDataFolderWin) + "missing.lua";
    EXPECT_FALSE(h_.LoadFile(missing.c_str(), err_, sizeof err_, true, true));
    // The two ways of loading report a missing file differently: this text comes with the text
    // reader, the "cannot open" one without it.
    EXPECT_EQ(std::string(err_), "Loading file " + missing + " failed");
    EXPECT_FALSE(h_.LoadFile(missing.c_str(), err_, sizeof err_, true, false));
    EXPECT_EQ(std::string(err_), "cannot open " + missing);
}

TEST_F(LuaFilesTest, ProgramsAreStartedThroughTheHostOnly)
{
    // Clears the recorded program starts, so that the count of three below holds only what this
    // script asked for.
    hostapp::ResetShellServices();
    // The backslashes are halved twice, by C++ and by Lua, so the host sees "dir c:\" with one.
    // The popen calls stand in an earlier statement than os.execute and are therefore recorded
    // first.
    ASSERT_TRUE(Run("local f, msg, code = io.popen('dir c:\\\\', 'r')\n"
                    "local w = io.popen('sort')\n"
                    "result = os.execute('del /q c:\\\\*') .. '|' .. os.execute() .. '|' .. tostring(f) .. '|' .. msg"
                    " .. '|' .. tostring(w)"))
        << err_;
    EXPECT_EQ(Global("result"), "-1|0|nil|dir c:\\: the program was not started (APIERR_NOTSUPPORTED)|nil");
    const auto& started = hostapp::ProgramStarts();
    // Four calls give three records: os.execute without a command only asks whether a shell
    // exists, gets 0 and starts nothing.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].commandLine, "dir c:\\");
    EXPECT_EQ(started[0].pipe, 'r');
    EXPECT_EQ(started[1].commandLine, "sort");
    // popen was called without a mode here, and reading is the default. A start by os.execute has
    // no pipe and is recorded with 0.
    EXPECT_EQ(started[1].pipe, 'r');
    EXPECT_EQ(started[2].commandLine, "del /q c:\\*");
    EXPECT_EQ(started[2].pipe, 0);
}

TEST_F(LuaFilesTest, OsExitRaisesAnErrorNamingIt)
{
    EXPECT_FALSE(Run("result = 'before'\nos.exit(7)\nresult = 'after'"));
    EXPECT_NE(std::string(err_).find("os.exit: a script cannot end the host program"), std::string::npos) << err_;
    // The error stops the chunk at os.exit: the assignment before it holds and the one after it is
    // not reached.
    EXPECT_EQ(Global("result"), "before");
}

TEST_F(LuaFilesTest, TemporaryFilesLiveInTheHostsTemporaryFolder)
{
    // The file must be moved back to its start before reading, as the position stands at the end
    // after the write.
    ASSERT_TRUE(Run("local a, b = os.tmpname(), os.tmpname()\n"
                    "local t = assert(io.tmpfile())\n"
                    "t:write('kept while open') t:seek('set') local back = t:read('*a') t:close()\n"
                    "result = a .. '|' .. b .. '|' .. back"))
        << err_;
    const std::string temp = hostapp::kTempFolderWin;
    const std::string result = Global("result");
    EXPECT_EQ(result.rfind(temp, 0), 0u) << result;
    EXPECT_NE(result.find("|" + temp), std::string::npos) << result;
    // The result has the form a|b|back. The first piece ends at the first bar and the second lies
    // between the first and the last, and two calls in a row must not give the same name.
    EXPECT_NE(result.substr(0, result.find('|')), result.substr(result.find('|') + 1, result.rfind('|') - result.find('|') - 1));
    EXPECT_EQ(result.substr(result.rfind('|') + 1), "kept while open");
    // The two names are reserved as empty files there; the temporary file is gone.
    size_t files = 0;
    // An entry with content would be the temporary file left behind, as only that one was written
    // to.
    for (const auto& e : std::filesystem::directory_iterator(tempDir_)) {
        EXPECT_EQ(std::filesystem::file_size(e.path()), 0u) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(LuaFilesTest, ModulesAreSearchedBelowTheHostsProgramFolder)
{
    // One module lies directly in the program folder and one as init.lua in a folder below "lua",
    // so that two different patterns of the search path are needed. tempRoot_ is the real folder
    // behind the program folder.
    woxtest::WriteRealFile(tempRoot_ + "/tools.lua", "return {answer = 42}");
    std::filesystem::create_directories(tempRoot_ + "/lua/deep");
    woxtest::WriteRealFile(tempRoot_ + "/lua/deep/init.lua", "return 'deep'");
    // The content does not matter beyond the file being there: the search has to find it so that
    // loading can be refused.
    woxtest::WriteRealFile(tempRoot_ + "/native.dll", "MZ");
    ASSERT_TRUE(Run("result = require('tools').answer .. '|' .. require('deep') .. '|' .. package.path"))
        << err_;
    const std::string program = "c:\\program files\\host\\";
    EXPECT_EQ(Global("result"), "42|deep|.\\?.lua;" + program + "lua\\?.lua;" + program + "lua\\?\\init.lua;" +
                                    program + "?.lua;" + program + "?\\init.lua");

    // The dot in a module name becomes a folder separator, so part.lua is looked for in "missing".
    // For libraries the part before the dot is tried as well, which explains "missing.dll".
    EXPECT_FALSE(Run("require('missing.part')"));
    std::string err(err_);
    EXPECT_NE(err.find("no file '" + program + "lua\\missing\\part.lua'"), std::string::npos) << err;
    EXPECT_NE(err.find("no file '" + program + "missing.dll'"), std::string::npos) << err;
    EXPECT_EQ(err.find(tempRoot_), std::string::npos) << "no real path: " << err;
    EXPECT_EQ(err.find("/usr/"), std::string::npos) << "no search of the real machine: " << err;

    // The file exists, so the message must give the reason why it cannot be loaded and not claim
    // that no file was found.
    EXPECT_FALSE(Run("require('native')"));
    EXPECT_NE(std::string(err_).find("error loading module 'native' from file '" + program +
                                     "native.dll':\n\tprogram libraries (DLL) cannot be loaded on this platform"),
              std::string::npos)
        << err_;
    // Even a full path to a library of the real machine is not opened. The third result, "absent",
    // is Lua's word for a system without dynamic loading, and scripts can test for it.
    ASSERT_TRUE(Run("local f, msg, why = package.loadlib('/usr/lib/x86_64-linux-gnu/libc.so.6', 'puts')\n"
                    "result = tostring(f) .. '|' .. why"))
        << err_;
    EXPECT_EQ(Global("result"), "nil|absent");
}

}  // namespace
