#include "Messages.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "shell/ApiForward.h"

namespace {
char g_messageBoxTitle[32] = "";
}

void AppendLog(const char* text)
{
    if (text != nullptr)
        ACAPI_WriteReport(text, false);
}

void LogPrintf(const char* format, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    AppendLog(buf);
}

std::string ExceptionTypeName(const std::exception& e)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string r = status == 0 && name != nullptr ? name : typeid(e).name();
    std::free(name);
    return r;
}

void ShowExceptionAndSelect(int32_t, const std::exception& e, const char* format, ...)
{
    char text[4080];
    std::snprintf(text, sizeof text, "Exception %s: %s", ExceptionTypeName(e).c_str(), e.what());
    std::string all = text;
    if (format != nullptr) {
        char detail[4096];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(detail, sizeof detail, format, ap);
        va_end(ap);
        all += "\n\n";
        all += detail;
    }
    AppendLog(all.c_str());
}

void SetMessageBoxTitle(const char* title) { std::snprintf(g_messageBoxTitle, sizeof g_messageBoxTitle, "%s", title); }

const char* GetMessageBoxTitle() { return g_messageBoxTitle; }
