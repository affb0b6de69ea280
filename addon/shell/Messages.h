#pragma once
// Messages and log lines. Until the log window and message boxes are built on the host's
// dialog library, every text goes to the host's report window.

#include <cstdint>
#include <exception>
#include <string>

// Appends a text to the log.
void AppendLog(const char* text);
// printf into 4096 bytes, then AppendLog.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a caught exception: "Exception %s: %s" (its class name, its text) and, with a
// format, a blank line and the detail. The selection-text list names the texts of
// selecting the element a host-error exception names.
void ShowExceptionAndSelect(int32_t selTextList, const std::exception& e, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The class name of an exception as a reader knows it ("std::runtime_error").
std::string ExceptionTypeName(const std::exception& e);

// The title of the add-on's message boxes (at most 31 bytes); empty until initialisation.
void SetMessageBoxTitle(const char* title);
const char* GetMessageBoxTitle();
