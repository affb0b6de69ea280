#pragma once
// CLuaHandler: the add-on's host for one Lua 5.1 state. It compiles and stores one chunk,
// runs it, calls the script's global functions with a signature string ("si>i": a text
// and an int in, an int out), reads globals and table fields back and turns every Lua
// failure into a text for the user.
//
// Exceptions and Lua errors: every Lua C function the add-on registers runs through one
// trampoline that catches std::exception and raises a Lua error in its place, keeping the
// exception with the protected call that is running. When that error reaches the
// protected call, the kept exception is rethrown to the caller (after AfterRun); when the
// script catches the error itself (pcall), the exception is dropped at the end of the run.
//
// Paths given to the state's file functions (io.open, io.lines, io.input, io.output,
// dofile, loadfile, os.remove, os.rename) are Windows-form and go through host/io.

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "shell/TextUtils.h"

class CLuaHandler;
class PolyShape;
struct Line2D;

// May add fields to the vertex table on top of the stack: vertex index and its edge to the
// next vertex.
using LuaPolyCallback = void (*)(CLuaHandler& handler, int vertex, const Line2D& edge, void* data);

class CLuaHandler {
public:
    CLuaHandler();
    virtual ~CLuaHandler();
    CLuaHandler(const CLuaHandler&) = delete;
    CLuaHandler& operator=(const CLuaHandler&) = delete;

    // Called right before and after every protected call into the script (a run of the
    // chunk or a function call); AfterRun also when an exception passes through.
    virtual void BeforeRun() {}
    virtual void AfterRun() {}

    // A new state with the standard libraries (the old one is closed first).
    bool Init();
    void Close();
    // Sets the global name to the function (through the trampoline); false without a state.
    bool RegisterFunc(lua_CFunction func, const char* name);
    // The COM automation binding, as far as this platform has one: the module `luacom`
    // exists and creating any object fails with a Lua error saying so.
    void OpenLuaCom();

    bool LoadString(const char* chunkName, const char* text, char* err, int errSize, bool run);
    bool LoadFile(const char* path, char* err, int errSize, bool run, bool asText);
    bool RunScript(char* err, int errSize, bool clearStack);
    // Calls the global function with arguments and results described by the signature:
    // 'd' double, 'i' int, 's' text before '>'; after it one letter per result: 'd' double*,
    // 'i' int*, 's' const char** (string or number), 'S' the same or null for nil, 'b'
    // bool*, '*' or '.' skip; a result part of exactly "*" keeps all results on the stack.
    // Text results point into the state and stay valid until the next call into it.
    bool CallFunction(bool restoreStack, char* err, int errSize, const char* func, const char* sig, ...);
    bool CallFunctionV(bool restoreStack, char* err, int errSize, const char* func, const char* sig, va_list args);

    // Globals: the stack is unchanged afterwards.
    bool GetGlobalNum(const char* name, double& value);
    bool GetGlobalBool(const char* name);
    bool GetGlobalStr(const char* name, std::string& value);

    // Fields of the table at a stack index of the handler's state (the free forms below for
    // any state or thread): the stack is unchanged afterwards. The X forms raise the Lua
    // error "Lua table field %s missing".
    bool GetFieldNumOrBool(const char* name, double& value, int index);
    double GetFieldNumX(const char* name, int index);
    bool GetFieldStr(const char* name, std::string& value, int index);
    const std::string& GetFieldStrX(const char* name, std::string& value, int index);

    // Pushes the polygon as an array of vertex tables (x, y, isbeghole, isendcontour,
    // isendpolygon, overbegin, overendin: how much of the edge prolonged by distance
    // beyond the vertex lies inside). With a key the array is stored under it in the
    // table on top; without one it is left on top. False, pushing nothing, for a polygon
    // without size.
    bool LuaPushPoly(const PolyShape& poly, const char* key, double distance, LuaPolyCallback callback = nullptr,
                     void* data = nullptr);

    // The handler that owns a state; std::runtime_error "CLuaHandler::FromLX" when none.
    static CLuaHandler& FromLX(lua_State* L);

    lua_State* State() const { return L_; }
    const char* ChunkName() const { return chunkName_; }
    int32_t SavedHeight() const { return savedHeight_; }
    bool HasChunk() const { return chunkRef_ != 0; }
    bool ComOpened() const { return comOpened_; }

protected:
    // The protected call with traceback: the function and its arguments are on the stack.
    // Returns Lua's status; when the error that ended the call was raised for an exception
    // of a registered function, that exception is handed back in kept.
    int LuaPCallTraceback(int nargs, int nresults, std::exception_ptr& kept);

private:
    friend struct LuaHandlerAccess;

    // The exception of a registered function, kept per protected call (calls nest) while
    // the Lua error raised in its place is on its way. It belongs to that one raise: an error
    // the script caught and raised again, or any later error with the same text, is the
    // script's own.
    struct ProtectedFrame {
        std::exception_ptr pending;
        lua_State* raisedIn = nullptr;  // the thread and call depth of the trampoline that
        int raisedAt = 0;               // kept it
        bool reached = false;  // the pending exception's own error reached the protected call
    };

    void ReleaseChunk();
    bool StoreCompiled(int status, char* err, int errSize);
    // The protected call with BeforeRun and AfterRun around it; rethrows a kept exception.
    int GuardedCall(int nargs, int nresults);

    char chunkName_[264];
    int32_t savedHeight_ = 0;
    int32_t chunkRef_ = 0;
    bool comOpened_ = false;
    lua_State* L_ = nullptr;
    std::vector<std::unique_ptr<ProtectedFrame>> frames_;
};

// Raises a Lua error with the printf text (cut to 4096 bytes); does not return.
[[noreturn]] void LuaRaiseError(lua_State* L, const char* format, ...) WOX_PRINTF(2, 3);

// The number argument at the index truncated toward zero (a numeric text counts; anything
// else raises Lua's bad-argument error). It must be finite and, truncated, lie in [lo, hi]:
// otherwise the Lua error "<what> <number> is out of range", where what names the function
// and the argument ("ac_getobjparam: row").
int64_t LuaCheckInteger(lua_State* L, int index, const char* what, int64_t lo, int64_t hi);
// The same for an optional argument: none or nil gives 0.
int64_t LuaOptInteger(lua_State* L, int index, const char* what, int64_t lo, int64_t hi);

// Fields of the table at a stack index, as every script setting is read: a number or a
// numeric text is a number, a boolean 0 or 1; a text or a number is a text. False (value
// 0 or empty) when the field is absent or of another kind; the stack is unchanged. The X
// form raises the Lua error "Lua table field %s missing".
bool LuaGetFieldNumOrBool(lua_State* L, const char* name, double& value, int index);
double LuaGetFieldNumX(lua_State* L, const char* name, int index);
bool LuaGetFieldStr(lua_State* L, const char* name, std::string& value, int index);

// Store key and value into the table at index (counted after the two pushes: -3 for the
// table that was on top).
void LuaSetFieldNum(lua_State* L, const char* name, double value, int index);
void LuaSetFieldStr(lua_State* L, const char* name, const char* value, int index);
void LuaSetFieldBool(lua_State* L, const char* name, bool value, int index);

// Pushes func wrapped in the trampoline that turns std::exception into a Lua error.
void LuaPushProtectedFunction(lua_State* L, lua_CFunction func);

// Writes the error text of a failed call (the value on top, then popped) into the buffer;
// a text holding "###>" and later "<###" becomes exactly the part between them. Returns
// the status.
int LuaFetchError(lua_State* L, int status, char* buffer, int size);
