/*
 * Runs Lua scripts for the host and carries C++ exceptions across them. Init makes a state that
 * knows its handler; LoadString or LoadFile compiles a chunk into the registry, and RunScript and
 * CallFunctionV run code through GuardedCall. Functions pushed with LuaPushProtectedFunction enter
 * by Trampoline, which turns a std::exception into a Lua error and keeps the original in the
 * innermost frame of frames_. If that very error reaches the protected call, LuaTraceback marks it
 * and GuardedCall throws the original again; otherwise the caller gets a status and a text.
 */
#include "shell/script/LuaHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "shell/FileUtils.h"
#include "shell/script/LuaCom.h"
#include "shell/script/LuaFiles.h"

namespace {

// The registry key under which a state remembers its handler.
const char kOwnerKey = 0;

// A null or zero-sized buffer means that the caller wants no text, so every error path here can
// call this without a test of its own.
void SetError(char* err, int errSize, const char* format, ...) WOX_PRINTF(3, 4);
void SetError(char* err, int errSize, const char* format, ...)
{
    if (err == nullptr || errSize <= 0)
        return;
    va_list args;
    va_start(args, format);
    VFormatText(err, errSize, format, args);
    va_end(args);
}

// The address of kOwnerKey is the key, not its value, so no other registry entry can collide with
// it. Coroutines share the registry with their main state and find the same handler.
CLuaHandler* OwnerOf(lua_State* L)
{
    if (L == nullptr)
        return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* owner = static_cast<CLuaHandler*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return owner;
}

// Lua calls this for an error raised outside any protected call and ends the process if it
// returns; the throw gives the host a chance to go on.
int LuaPanicHandler(lua_State*) { throw std::runtime_error("LuaPanic"); }

int OpenStandardLibraries(lua_State* L)
{
    static const luaL_Reg kLibs[] = {{"", luaopen_base},          {LUA_LOADLIBNAME, luaopen_package},
                                     {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},
                                     {LUA_OSLIBNAME, luaopen_os},     {LUA_STRLIBNAME, luaopen_string},
                                     {LUA_MATHLIBNAME, luaopen_math}, {LUA_DBLIBNAME, luaopen_debug}};
    for (const auto& lib : kLibs) {
        lua_pushcfunction(L, lib.func);
        lua_pushstring(L, lib.name);
        lua_call(L, 1, 0);
    }
    // Must come after the loop: it looks up the io, os and package tables and keeps some of their
    // original functions for its replacements.
    InstallWindowsFileFunctions(L);
    return 0;
}

int Trampoline(lua_State* L);

// The number of active calls in the thread (the running function is level 0).
int StackDepth(lua_State* L)
{
    lua_Debug ar;
    int depth = 0;
    // lua_getstack fails at the first level that does not exist, and that level's number equals
    // the count: with levels 0, 1 and 2 active it fails at 3.
    while (lua_getstack(L, depth, &ar) != 0)
        ++depth;
    return depth;
}

}  // namespace

// The trampoline and the message handler reach the handler's protected-call frames.
struct LuaHandlerAccess {
    static CLuaHandler::ProtectedFrame* Frame(lua_State* L)
    {
        CLuaHandler* owner = OwnerOf(L);
        // Nested protected calls each push a frame, so the last one belongs to the call now
        // running. There is none while no protected call is active.
        return owner == nullptr || owner->frames_.empty() ? nullptr : owner->frames_.back().get();
    }

    // A registered function is called: an exception kept for an earlier raise was caught by
    // the script meanwhile (nothing else runs while an error is on its way), so it is the
    // script's now.
    static void Drop(lua_State* L)
    {
        if (CLuaHandler::ProtectedFrame* frame = Frame(L))
            frame->pending = nullptr;
    }

    static void Keep(lua_State* L, const std::exception_ptr& exception)
    {
        if (CLuaHandler::ProtectedFrame* frame = Frame(L)) {
            frame->pending = exception;
            frame->raisedIn = L;
            // Measured with the trampoline itself running as level 0. If this gives 3, MarkReached
            // expects to see 4, because the message handler then runs on top of the trampoline.
            frame->raisedAt = StackDepth(L);
        }
    }

    // Called by the message handler while the error that reaches the protected call is
    // still being raised: the kept exception is the error's own only when the function
    // raising it is the trampoline call that kept it. An error the script raises itself
    // (even with the same text, or the very value it caught) comes from elsewhere.
    static void MarkReached(lua_State* L)
    {
        CLuaHandler::ProtectedFrame* frame = Frame(L);
        // The handler runs one level above the function raising the error.
        if (frame == nullptr || !frame->pending || frame->raisedIn != L || StackDepth(L) != frame->raisedAt + 1)
            return;
        lua_Debug ar;
        if (lua_getstack(L, 1, &ar) == 0 || lua_getinfo(L, "f", &ar) == 0)
            return;
        // Thread and depth can match by chance when another function at the same level raises the
        // error, so the function at level 1 is compared as well.
        const bool raisedByTrampoline = lua_tocfunction(L, -1) == Trampoline;
        lua_pop(L, 1);
        if (raisedByTrampoline)
            frame->reached = true;
    }
};

namespace {

// Stands between Lua and every registered function. Only std::exception is caught here; the text
// becomes the Lua error, while the exception object waits in the frame in case no script catches
// that error.
int Trampoline(lua_State* L)
{
    lua_CFunction func = *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaHandlerAccess::Drop(L);
    std::string message;
    try {
        return func(L);
    } catch (const std::exception& e) {
        LuaHandlerAccess::Keep(L, std::current_exception());
        try {
            message = e.what();
        } catch (const std::exception&) {
            // Out of memory while copying the text: the script still gets an error.
            message.clear();
        }
    }
    // The error is raised only after the catch blocks have ended, since a jump out of a handler
    // would skip the release of the caught exception.
    if (message.empty())
        lua_pushliteral(L, "exception without text");
    else
        lua_pushlstring(L, message.data(), message.size());
    return lua_error(L);
}

// Calls the global named by the upvalue with the arguments on the stack; all its results.
int CallGlobal(lua_State* L)
{
    // With arguments 7 and 8 the stack goes from 7, 8, name to 7, 8, f and then f, 7, 8. After the
    // call only the results are left, so the stack height is their number.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Message handler of every protected call made here. A script may have replaced debug or its
// traceback, in which case the message goes on without a call list.
int LuaTraceback(lua_State* L)
{
    LuaHandlerAccess::MarkReached(L);
    lua_settop(L, 1);
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_settop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushvalue(L, 1);
    // Level 0 is traceback itself and level 1 this handler, so the list starts at 2 with the
    // function that raised the error.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

}  // namespace

// --- free support functions ---

void LuaRaiseError(lua_State* L, const char* format, ...)
{
    // A plain array needs no destructor, which the jump out by lua_error could skip.
    char message[4096];
    va_list args;
    va_start(args, format);
    VFormatText(message, sizeof message, format, args);
    va_end(args);
    lua_pushstring(L, message);
    lua_error(L);
    std::abort();  // lua_error does not return
}

// Fractions are cut toward zero before the range test, so 3.9 gives 3. The negated comparison also
// rejects NaN, for which both tests are false. double(INT64_MAX) rounds up to 2^63, which would
// pass as within the limit, hence the separate test for that bound.
int64_t LuaCheckInteger(lua_State* L, int index, const char* what, int64_t lo, int64_t hi)
{
    const double value = luaL_checknumber(L, index);
    const double whole = std::trunc(value);
    // Compared as doubles before any cast: a cast of a number outside the type is undefined.
    if (!(whole >= double(lo) && whole <= double(hi)) || (hi == INT64_MAX && whole >= 9223372036854775808.0))
        LuaRaiseError(L, "%s %.14g is out of range", what, value);
    return int64_t(whole);
}

// A missing or nil argument gives 0 even where lo to hi excludes 0.
int64_t LuaOptInteger(lua_State* L, int index, const char* what, int64_t lo, int64_t hi)
{
    return lua_isnoneornil(L, index) ? 0 : LuaCheckInteger(L, index, what, lo, hi);
}

// The key and the value are pushed before index is used, so a negative index must count them: a
// table on top of the stack is -3 here. The two setters below work the same way.
void LuaSetFieldNum(lua_State* L, const char* name, double value, int index)
{
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_settable(L, index);
}

void LuaSetFieldStr(lua_State* L, const char* name, const char* value, int index)
{
    lua_pushstring(L, name);
    lua_pushstring(L, value);
    lua_settable(L, index);
}

void LuaSetFieldBool(lua_State* L, const char* name, bool value, int index)
{
    lua_pushstring(L, name);
    lua_pushboolean(L, value ? 1 : 0);
    lua_settable(L, index);
}

// The pointer is stored in a userdata block because standard C++ does not promise that a function
// pointer fits into the void* of a light userdata. As an upvalue the block lives as long as the
// closure.
void LuaPushProtectedFunction(lua_State* L, lua_CFunction func)
{
    auto* slot = static_cast<lua_CFunction*>(lua_newuserdata(L, sizeof(lua_CFunction)));
    *slot = func;
    lua_pushcclosure(L, Trampoline, 1);
}

// Takes the error value off the stack and writes its text to the buffer. With status 0 or a nil
// error value the buffer is emptied and the stack left alone.
int LuaFetchError(lua_State* L, int status, char* buffer, int size)
{
    SetError(buffer, size, "%s", "");
    if (status == 0 || lua_gettop(L) == 0 || lua_isnil(L, -1))
        return status;
    // Copied before the pop, after which Lua may free its own string.
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    lua_pop(L, 1);
    // A script shows exactly its own message by wrapping it in the markers.
    size_t open = text.find("###>");
    // "a:1: ###>Stop<### more" becomes "Stop". If the closing marker is missing, the whole text is
    // kept.
    if (open != std::string::npos) {
        size_t close = text.find("<###", open + 4);
        if (close != std::string::npos)
            text = text.substr(open + 4, close - open - 4);
    }
    SetError(buffer, size, "%s", text.c_str());
    return status;
}

// --- CLuaHandler ---

CLuaHandler::CLuaHandler() { chunkName_[0] = 0; }

CLuaHandler::~CLuaHandler() { Close(); }

// Throws for a state that no handler has set up. Called from a registered function, that exception
// reaches the script as a Lua error.
CLuaHandler& CLuaHandler::FromLX(lua_State* L)
{
    CLuaHandler* owner = OwnerOf(L);
    if (owner == nullptr)
        throw std::runtime_error("CLuaHandler::FromLX");
    return *owner;
}

// Any earlier state is closed first, so functions registered in it have to be registered again.
// The state stores the plain address of this object, which therefore must not move while the state
// is open.
bool CLuaHandler::Init()
{
    Close();
    L_ = luaL_newstate();
    if (L_ == nullptr)
        return false;
    lua_atpanic(L_, LuaPanicHandler);
    lua_pushlightuserdata(L_, const_cast<char*>(&kOwnerKey));
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    // The protected call turns an error raised while the libraries open, such as lack of memory,
    // into a status; unprotected it would end in the panic handler.
    if (lua_cpcall(L_, OpenStandardLibraries, nullptr) != 0) {
        Close();
        return false;
    }
    return true;
}

// Also empties the whole stack, so results left there by an earlier run, and string pointers into
// them, must no longer be used.
void CLuaHandler::ReleaseChunk()
{
    if (L_ != nullptr && chunkRef_ != 0) {
        lua_settop(L_, 0);
        luaL_unref(L_, LUA_REGISTRYINDEX, chunkRef_);
    }
    chunkRef_ = 0;
    savedHeight_ = 0;
}

void CLuaHandler::Close()
{
    // Comes before lua_close because releasing the registry reference needs a live state.
    ReleaseChunk();
    if (L_ != nullptr) {
        lua_close(L_);
        L_ = nullptr;
    }
    chunkName_[0] = 0;
    savedHeight_ = 0;
    comOpened_ = false;
}

bool CLuaHandler::RegisterFunc(lua_CFunction func, const char* name)
{
    if (L_ == nullptr)
        return false;
    LuaPushProtectedFunction(L_, func);
    lua_setglobal(L_, name);
    return true;
}

void CLuaHandler::OpenLuaCom()
{
    if (L_ == nullptr || comOpened_)
        return;
    OpenLuaComBinding(L_);
    comOpened_ = true;
}

bool CLuaHandler::StoreCompiled(int status, char* err, int errSize)
{
    if (status != 0) {
        LuaFetchError(L_, status, err, errSize);
        return false;
    }
    // luaL_ref pops the compiled chunk, and its references for non-nil values are positive, which
    // leaves 0 free to mean that no chunk is loaded.
    chunkRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    return true;
}

// The old chunk goes first, so after a failed load RunScript reports an error instead of running
// the previous script. The text must end with a zero, where reading stops.
bool CLuaHandler::LoadString(const char* chunkName, const char* text, char* err, int errSize, bool run)
{
    SetError(err, errSize, "%s", "");
    ReleaseChunk();
    if (L_ == nullptr) {
        SetError(err, errSize, "%s", "LoadString: not inited");
        return false;
    }
    FormatText(chunkName_, sizeof chunkName_, "%s", chunkName != nullptr ? chunkName : "");
    int status = luaL_loadbuffer(L_, text, std::strlen(text), chunkName != nullptr ? chunkName : "");
    if (!StoreCompiled(status, err, errSize))
        return false;
    return run ? RunScript(err, errSize, true) : true;
}

bool CLuaHandler::LoadFile(const char* path, char* err, int errSize, bool run, bool asText)
{
    SetError(err, errSize, "%s", "");
    ReleaseChunk();
    if (L_ == nullptr) {
        SetError(err, errSize, "%s", "LoadFile: not inited");
        return false;
    }
    FormatText(chunkName_, sizeof chunkName_, "%s", path);
    if (asText) {
        std::unique_ptr<char, decltype(&std::free)> text(ReadTextFileAnsi(path, false), &std::free);
        if (text == nullptr) {
            SetError(err, errSize, "Loading file %s failed", path);
            return false;
        }
        // On this way Lua gets the path without a leading '@' and quotes it in messages as [string
        // "..."]; LuaLoadWindowsFile below adds the '@', which makes Lua show it as a file name.
        return LoadString(path, text.get(), err, errSize, run);
    }
    if (!StoreCompiled(LuaLoadWindowsFile(L_, path), err, errSize))
        return false;
    return run ? RunScript(err, errSize, true) : true;
}

int CLuaHandler::LuaPCallTraceback(int nargs, int nresults, std::exception_ptr& kept)
{
    // The index of the function to call: with a height of 3 and two arguments it is 1. The message
    // handler is inserted there, below the function, and removed afterwards, so results or the
    // error value move down to that place.
    int base = lua_gettop(L_) - nargs;
    lua_pushcfunction(L_, LuaTraceback);
    lua_insert(L_, base);
    frames_.push_back(std::make_unique<ProtectedFrame>());
    int status = lua_pcall(L_, nargs, nresults, base);
    lua_remove(L_, base);
    std::unique_ptr<ProtectedFrame> frame = std::move(frames_.back());
    frames_.pop_back();
    // A script may have caught the exception and failed later for another reason; pending is then
    // still set but reached is not, and the caller gets an ordinary status.
    if (status != 0 && frame->reached)
        kept = frame->pending;
    return status;
}

int CLuaHandler::GuardedCall(int nargs, int nresults)
{
    BeforeRun();
    std::exception_ptr kept;
    int status;
    try {
        status = LuaPCallTraceback(nargs, nresults, kept);
    } catch (const std::exception&) {
        AfterRun();
        throw;
    }
    AfterRun();
    if (kept) {
        lua_pop(L_, 1);  // the error raised in the exception's place
        std::rethrow_exception(kept);
    }
    return status;
}

bool CLuaHandler::RunScript(char* err, int errSize, bool clearStack)
{
    SetError(err, errSize, "%s", "");
    if (L_ == nullptr || chunkRef_ == 0) {
        SetError(err, errSize, "%s", "RunScript: not inited");
        return false;
    }
    if (clearStack)
        lua_settop(L_, 0);
    savedHeight_ = lua_gettop(L_);
    // Pushes the chunk again while the registry keeps its reference, so one load can be run many
    // times. The results stay on the stack above savedHeight_.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, chunkRef_);
    int status = GuardedCall(0, LUA_MULTRET);
    if (status != 0) {
        LuaFetchError(L_, status, err, errSize);
        return false;
    }
    return true;
}

bool CLuaHandler::CallFunction(bool restoreStack, char* err, int errSize, const char* func, const char* sig, ...)
{
    va_list args;
    va_start(args, sig);
    bool ok;
    try {
        ok = CallFunctionV(restoreStack, err, errSize, func, sig, args);
    } catch (const std::exception&) {
        // Only to close the argument list; the exception goes on unchanged.
        va_end(args);
        throw;
    }
    va_end(args);
    return ok;
}

// The signature lists argument types, then '>' and result types, and the variable arguments follow
// the same order. For "id>s" the caller passes an int, a double and the address of a const char*.
// Failures give false and a text, except for an exception kept from a registered function, which
// is thrown on.
bool CLuaHandler::CallFunctionV(bool restoreStack, char* err, int errSize, const char* func, const char* sig,
                                va_list args)
{
    if (err != nullptr && errSize > 0) {
        err[errSize - 1] = 0;
        err[0] = 0;
    }
    if (L_ == nullptr) {
        SetError(err, errSize, "%s", "CallFunction: not inited");
        return false;
    }
    if (sig == nullptr)
        sig = "";
    savedHeight_ = lua_gettop(L_);
    // The function is looked up inside the protected call: a global table whose look-up
    // raises gives an error like any other instead of escaping it.
    lua_pushstring(L_, func);
    lua_pushcclosure(L_, CallGlobal, 1);

    // 1. arguments up to '>'
    int nargs = 0;
    const char* p = sig;
    for (; *p != 0 && *p != '>'; ++p) {
        switch (*p) {
        case 'd': lua_pushnumber(L_, va_arg(args, double)); break;
        case 'i': lua_pushnumber(L_, va_arg(args, int)); break;
        // A null pointer arrives in the script as nil.
        case 's': lua_pushstring(L_, va_arg(args, const char*)); break;
        default:
            // Drops the closure and the arguments pushed so far, so a bad signature leaves the
            // stack as it was.
            lua_settop(L_, savedHeight_);
            SetError(err, errSize, "invalid option (%c)", *p);
            return false;
        }
        ++nargs;
        if (!lua_checkstack(L_, 1)) {
            lua_settop(L_, savedHeight_);
            SetError(err, errSize, "%s", "too many arguments");
            return false;
        }
    }

    // 2. results after '>'
    const char* results = *p == '>' ? p + 1 : p;
    // Lua fills up or cuts the results to the number asked for, so "ds" yields exactly two, the
    // second nil if the function returned one. A lone "*" keeps them all, and none is read below.
    int nresults = std::strcmp(results, "*") == 0 ? LUA_MULTRET : int(std::strlen(results));

    int status = GuardedCall(nargs, nresults);
    if (status != 0) {
        char name[101];
        FormatText(name, sizeof name, "%s", func);
        int prefix = FormatText(err, errSize, "%s: ", name);
        if (err != nullptr && errSize > 0)
            LuaFetchError(L_, status, err + prefix, errSize - prefix);
        else
            LuaFetchError(L_, status, nullptr, 0);
        lua_settop(L_, savedHeight_);
        return false;
    }

    // 3. read the results from the first upwards
    bool ok = true;
    if (nresults != LUA_MULTRET) {
        // The first result lies just above the height saved before the call. Results stored before
        // a bad one stay written in the caller's variables.
        int index = savedHeight_ + 1;
        for (const char* r = results; *r != 0 && ok; ++r, ++index) {
            const int position = int(r - results) + 1;
            switch (*r) {
            case 'd':
            case 'i':
                if (!lua_isnumber(L_, index)) {
                    SetError(err, errSize, "Result %d: expected number", position);
                    ok = false;
                } else if (*r == 'd') {
                    *va_arg(args, double*) = lua_tonumber(L_, index);
                } else {
                    // The limits are applied before the cast, which is undefined for a double
                    // outside int: 1e12 becomes INT_MAX.
                    double v = lua_tonumber(L_, index);
                    // Truncated toward zero, held inside the int range.
                    v = std::isnan(v) ? 0 : std::max(double(INT_MIN), std::min(double(INT_MAX), v));
                    *va_arg(args, int*) = int(v);
                }
                break;
            // Numbers pass as strings and are converted in place. The text belongs to Lua and is
            // valid only while the string is still referenced in the state; 'S' differs in turning
            // nil into a null pointer.
            case 's':
            case 'S':
                if (*r == 'S' && lua_isnil(L_, index)) {
                    *va_arg(args, const char**) = nullptr;
                } else if (!lua_isstring(L_, index)) {
                    SetError(err, errSize, "Result %d: expected string", position);
                    ok = false;
                } else {
                    *va_arg(args, const char**) = lua_tostring(L_, index);
                }
                break;
            case 'b': *va_arg(args, bool*) = lua_toboolean(L_, index) != 0; break;
            // Skips a result without using up a variable argument: "d.s" reads the first and third
            // results into two pointers.
            case '*':
            case '.': break;
            default:
                SetError(err, errSize, "Result %d: invalid option (%c)", position, *r);
                ok = false;
                break;
            }
        }
    }
    // Without restoreStack the results remain above savedHeight_, and the caller has to remove
    // them.
    if (restoreStack)
        lua_settop(L_, savedHeight_);
    return ok;
}

// --- globals and fields ---

bool CLuaHandler::GetGlobalNum(const char* name, double& value)
{
    // A string that reads as a number, such as "12", counts as one. Otherwise value stays 0 and
    // the answer is false.
    value = 0;
    lua_getglobal(L_, name);
    bool ok = lua_isnumber(L_, -1) != 0;
    if (ok)
        value = lua_tonumber(L_, -1);
    lua_pop(L_, 1);
    return ok;
}

bool CLuaHandler::GetGlobalBool(const char* name)
{
    lua_getglobal(L_, name);
    // Only a real true counts; a missing global, false and the number 1 all give false.
    bool ok = lua_isboolean(L_, -1) && lua_toboolean(L_, -1);
    lua_pop(L_, 1);
    return ok;
}

bool CLuaHandler::GetGlobalStr(const char* name, std::string& value)
{
    value.clear();
    lua_getglobal(L_, name);
    bool ok = lua_isstring(L_, -1) != 0;
    if (ok) {
        size_t length = 0;
        // The explicit length keeps zero bytes inside the string. A number is converted in the
        // stack copy only, so the global itself remains a number.
        const char* s = lua_tolstring(L_, -1, &length);
        value.assign(s, length);
    }
    lua_pop(L_, 1);
    return ok;
}

bool CLuaHandler::GetFieldNumOrBool(const char* name, double& value, int index)
{
    return LuaGetFieldNumOrBool(L_, name, value, index);
}

double CLuaHandler::GetFieldNumX(const char* name, int index) { return LuaGetFieldNumX(L_, name, index); }

bool CLuaHandler::GetFieldStr(const char* name, std::string& value, int index)
{
    return LuaGetFieldStr(L_, name, value, index);
}

bool LuaGetFieldNumOrBool(lua_State* L, const char* name, double& value, int index)
{
    value = 0;
    // Nothing has been pushed yet when index is used, so -1 means a table on top of the stack,
    // unlike in the LuaSetField functions.
    lua_getfield(L, index, name);
    bool ok = true;
    if (lua_isnumber(L, -1))
        value = lua_tonumber(L, -1);
    else if (lua_isboolean(L, -1))
        value = lua_toboolean(L, -1) ? 1.0 : 0.0;
    else
        ok = false;
    lua_pop(L, 1);
    return ok;
}

// A missing field raises a Lua error instead of returning, so call this from code that runs under
// a protected call; elsewhere the panic handler throws.
double LuaGetFieldNumX(lua_State* L, const char* name, int index)
{
    double value = 0;
    if (!LuaGetFieldNumOrBool(L, name, value, index))
        LuaRaiseError(L, "Lua table field %s missing", name);
    return value;
}

bool LuaGetFieldStr(lua_State* L, const char* name, std::string& value, int index)
{
    value.clear();
    lua_getfield(L, index, name);
    bool ok = lua_isstring(L, -1) != 0;
    if (ok) {
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        value.assign(s, length);
    }
    lua_pop(L, 1);
    return ok;
}

// Returns the caller's own string, so the reference is good as long as that variable is.
const std::string& CLuaHandler::GetFieldStrX(const char* name, std::string& value, int index)
{
    if (!GetFieldStr(name, value, index))
        LuaRaiseError(L_, "Lua table field %s missing", name);
    return value;
}
