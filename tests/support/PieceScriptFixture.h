#pragma once
// A fresh host for the tests of script requests on pieces: the shipped library parts, the
// add-on's environment, one operation environment open and a piece script host, so that a
// Lua chunk runs as the add-on's commands run scripts.

#include <memory>
#include <string>

#include "ApiTypes.h"
#include "HostFixture.h"

class CWoxLuaHandler;
class CWoxOpEnv;

namespace woxtest {

class PieceScriptFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the script's global to the GUID text.
    void Name(const char* global, const API_Guid& g);
    // Runs the text inside one undoable command; the global r as text, or "error: " and the
    // error text without its traceback.
    std::string RunScript(const std::string& text);

    int32_t part_ = 0;  // the plank part
    std::unique_ptr<CWoxOpEnv> env_;
    std::unique_ptr<CWoxLuaHandler> lua_;
};

}  // namespace woxtest
