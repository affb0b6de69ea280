#pragma once
// User texts and error reporting: resource strings, message boxes on the host's window,
// the log window, the host-error exception and the functions that raise and report it,
// and the 8-bit texts of dialog items and element IDs.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <typeinfo>

#include "ApiTypes.h"
#include "shell/AcadException.h"

struct API_ElementMemo;

namespace DG {
class Item;
}

// --- strings
// The string at a 1-based index of a list, cut to size - 1 bytes; "string #%d/%d not
// found" with the list and index when there is none.
char* LoadIndString(char* buffer, size_t size, int32_t listId, int32_t index);

// --- message boxes: modal, titled with the message-box title; they return the button
// pressed (IDOK, IDCANCEL, IDYES, IDNO). type: MB_ buttons and icon.
// With args the text is a printf format expanded into 16 KB first; without, it is shown as
// it stands.
int32_t ShowMessageBoxV(uint32_t type, const char* text, va_list* args);
int32_t MessageBoxF(uint32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int32_t InfoBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The optional text (up to 511 bytes) and a blank line, then "ArchiCad error [%s]" with
// the error's name; OK box.
int32_t ShowApiError(int32_t errCode, const char* format = nullptr, ...) __attribute__((format(printf, 2, 3)));
// The host's name of an error code, or the code as "%08X" when the table lacks it (that
// text is overwritten by the next such code).
const char* ApiErrName(int32_t errCode);

// The title of the add-on's message boxes (at most 31 bytes); empty until initialisation.
void SetMessageBoxTitle(const char* title);
const char* GetMessageBoxTitle();

// --- the log window. Log lines also go to the host's report window.
// Creates the window when there is none, then sets its title when one is given; nothing
// once the unload step has closed the window for good.
void OpenLogWindow(const char* title = nullptr);
// Creates the window when there is none, appends the text (host code page) and brings the
// window to the front.
void AppendLog(const char* text);
// printf into 4096 bytes, then AppendLog.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogUndoableCommandError(int32_t errCode);
// Asks an open log window to close. At unload (forGood) no new window is made afterwards:
// later lines go to the host's report window only.
void CloseLogWindow(bool forGood = false);

// --- exceptions
// Raises vx::CAcadException with the code, the null GUID and the formatted text (up to 478
// bytes), a blank line and the error's name; without a format the name alone.
[[noreturn]] void ThrowAcadError(int32_t errCode, const char* format = nullptr, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void ThrowAcadErrorElem(int32_t errCode, const API_Guid& guid, const char* format = nullptr, ...)
    __attribute__((format(printf, 3, 4)));
// Reads the element by GUID (with a type other than 0 it must be of that type); a host
// error raises ThrowAcadErrorElem with the code and the GUID.
void GetElemOfTypeX(API_ElemTypeID type, const API_Guid& guid, API_Element* element);
// Raises a copy of a caught exception as its most derived known type: vx::CAcadException,
// std::runtime_error, else std::exception (its text kept).
[[noreturn]] void RethrowException(const std::exception& e);
// OK box with "Exception %s: %s" (the class name, the text) and, with a format, a blank
// line and the detail; then the element a vx::CAcadException names is selected and shown.
void ShowExceptionAndSelect(int32_t selTextList, const std::exception& e, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The class name of an exception as a reader knows it ("std::runtime_error").
std::string ExceptionTypeName(const std::exception& e);
// The class name of a type as its source spells it ("CWoxPlankHandlerLog").
std::string TypeNameOf(const std::type_info& type);

// --- element IDs and item texts
// The element's ID text (host code page), "" when the host gives none.
std::string& GetElemIdByGuid(const API_Element& element, std::string& id);
// The ID text an element memo holds (host code page), "" when it holds none.
std::string& GetMemoElemId(const API_ElementMemo& memo, std::string& id);
// The item's text in the host code page, cut to the buffer.
char* GetItemTextA(const DG::Item& item, char* buffer, size_t size);
void SetItemTextA(DG::Item& item, const char* text);
