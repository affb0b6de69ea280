#include "Messages.h"

#include <cstdarg>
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

void ShowExceptionAndSelect(int32_t, const std::exception& e, const char* format, ...)
{
    char text[4080];
    std::snprintf(text, sizeof text, "Exception %s: %s", typeid(e).name(), e.what());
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
