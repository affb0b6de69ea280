// What the parameter handler reaches beyond a list opened from a memo: error texts and
// thrown host errors, which it raises for a missing parameter, and the library-part look-up
// of an element, which only opening an element needs. A thrown error is a real exception
// here (a target that lets one escape has found a fault); the look-up stops the run.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "shell/Messages.h"
#include "shell/host/ElemList.h"

namespace {

[[noreturn]] void Throw(int32_t errCode, const char* format, va_list args)
{
    char text[512] = "";
    if (format != nullptr)
        std::vsnprintf(text, sizeof text, format, args);
    throw std::runtime_error(std::string(text) + " (" + std::to_string(errCode) + ")");
}

}  // namespace

const char* ApiErrName(int32_t) { return "error"; }

void ThrowAcadError(int32_t errCode, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Throw(errCode, format, args);
}

void ThrowAcadErrorElem(int32_t errCode, const API_Guid&, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Throw(errCode, format, args);
}

int32_t vx::ElemLibPartIndex(const API_Element&) { std::abort(); }
