/*
 * Turns a host error code into a thrown exception whose text ends with the name found in
 * kApiErrorNames, or with the code's hex digits.
 */
#include "shell/AcadErrors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string ErrorName(GSErrCode code)
{
    for (const auto& e : kApiErrorNames)
        if (e.code == code)
            return e.name;
    char hex[16];
    // The cast keeps negative codes at eight digits: -1 gives FFFFFFFF.
    std::snprintf(hex, sizeof hex, "%08X", unsigned(code));
    return hex;
}

}  // namespace

void ThrowAcadErrorElem(GSErrCode code, const API_Guid& guid, const char* format, ...)
{
    std::string message;
    if (format != nullptr) {
        char text[479];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
        message = std::string(text) + "\n\n";
    }
    message += ErrorName(code);
    throw vx::CAcadException(code, guid, message);
}
