/*
 * Shows, logs and raises messages. The message boxes end in ShowBox, which uses the shared title;
 * log lines end in AppendLog, which writes to the host's report and then to the log window. Host
 * errors are raised as vx::CAcadException with the code, an element GUID and a text that ends with
 * the error's name, and ShowExceptionAndSelect later uses that GUID to lead the user to the
 * element. The title, the text for unknown codes and the shutdown flag are shared by these
 * functions until ResetMessagesState sets them back.
 */
#include "Messages.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "ApiElemInfo.h"
#include "ApiErrors.h"
#include "ApiMemo.h"
#include "ApiWindows.h"
#include "DG.h"
#include "GSRoot.h"
#include "UniString.h"
#include "shell/AcadLogWnd.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/host/AcadElemSelect.h"
#include "shell/ModuleState.h"

namespace {

char g_messageBoxTitle[32] = "";

// A standard exception that keeps its text (std::exception itself cannot).
class KeptException : public std::exception {
public:
    explicit KeptException(const char* what) : what_(what) {}
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};
char g_unknownErrName[16] = "";
// Set at unload: the module is about to go, so no palette of it may be left open.
bool g_logWindowShutDown = false;

// The size includes the NUL and must be at least 1. vsnprintf returns the length the whole text
// would need, so that is limited to size - 1: 600 characters into size 512 leave 511. The call
// uses up ap, so the caller may only end it afterwards.
std::string VFormat(const char* format, va_list ap, size_t size)
{
    std::string buf(size, '\0');
    int n = std::vsnprintf(&buf[0], size, format, ap);
    buf.resize(n < 0 ? 0 : std::min(size_t(n), size - 1));
    return buf;
}

// Takes finished text, never a format. A box the host could not show counts as cancelled, so
// callers cannot tell the two apart.
int32_t ShowBox(uint32_t type, const char* text)
{
    int32_t pressed = IDCANCEL;
    if (MessageBoxA(text, g_messageBoxTitle, type, &pressed) != NoError)
        return IDCANCEL;
    return pressed;
}

// The formatted text (size bytes at most), "\n\n" when there was one, then the error name.
std::string ErrorText(int32_t errCode, const char* format, va_list ap, size_t size)
{
    std::string text;
    if (format != nullptr)
        text = VFormat(format, ap, size) + "\n\n";
    return text + ApiErrName(errCode);
}

}  // namespace

char* LoadIndString(char* buffer, size_t size, int32_t listId, int32_t index)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    // The local buffer limits the string to 1023 bytes, even when the caller's buffer is larger.
    char s[1024];
    if (GetIndString(s, sizeof s, listId, index) == nullptr)
        std::snprintf(buffer, size, "string #%d/%d not found", int(listId), int(index));
    else
        std::snprintf(buffer, size, "%s", s);
    return buffer;
}

// The argument list comes by pointer so that null can mean "no format": a text such as "100%" is
// then shown untouched.
int32_t ShowMessageBoxV(uint32_t type, const char* text, va_list* args)
{
    if (text == nullptr)
        text = "";
    if (args == nullptr)
        return ShowBox(type, text);
    return ShowBox(type, VFormat(text, *args, 16384).c_str());
}

// An argument list is handed on even when there are no further arguments, so a literal percent
// sign must be written as %%. ErrorBox and InfoBox work the same way.
int32_t MessageBoxF(uint32_t type, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int32_t r = ShowMessageBoxV(type, format, &ap);
    va_end(ap);
    return r;
}

int32_t ErrorBox(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int32_t r = ShowMessageBoxV(MB_OK | MB_ICONERROR, format, &ap);
    va_end(ap);
    return r;
}

int32_t InfoBox(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int32_t r = ShowMessageBoxV(MB_OK | MB_ICONINFORMATION, format, &ap);
    va_end(ap);
    return r;
}

int32_t ShowApiError(int32_t errCode, const char* format, ...)
{
    std::string text;
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        text = VFormat(format, ap, 512) + "\n\n";
        va_end(ap);
    }
    text += "ArchiCad error [";
    text += ApiErrName(errCode);
    text += "]";
    // The finished text goes straight to ShowBox and is not expanded again, so percent signs in it
    // stay as they are.
    return ShowBox(MB_OK, text.c_str());
}

const char* ApiErrName(int32_t errCode)
{
    for (const API_ErrorName& e : kApiErrorNames)
        if (e.code == errCode)
            return e.name;
    // The code is printed as unsigned, so -1 becomes "FFFFFFFF"; 8 digits and the NUL fit the 16
    // bytes. Callers that keep the name must copy it, as ErrorText does.
    std::snprintf(g_unknownErrName, sizeof g_unknownErrName, "%08X", unsigned(errCode));
    return g_unknownErrName;
}

void SetMessageBoxTitle(const char* title) { std::snprintf(g_messageBoxTitle, sizeof g_messageBoxTitle, "%s", title); }

const char* GetMessageBoxTitle() { return g_messageBoxTitle; }

void OpenLogWindow(const char* title)
{
    // This test must come before Get, which would create the window.
    if (g_logWindowShutDown)
        return;
    vx::CAcadLogWnd& wnd = vx::CAcadLogWnd::Get();
    if (title != nullptr)
        wnd.SetTitle(GS::UniString::FromCP1252(title));
}

void AppendLog(const char* text)
{
    if (text == nullptr)
        return;
    // The host's report window keeps every line too, so that a run can be read afterwards.
    ACAPI_WriteReport(text, false);
    if (g_logWindowShutDown)
        return;
    vx::CAcadLogWnd& wnd = vx::CAcadLogWnd::Get();
    wnd.Append(GS::UniString::FromCP1252(text));
}

void LogPrintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = VFormat(format, ap, 4096);
    va_end(ap);
    // The expanded line is passed on as plain text, cut to 4095 bytes.
    AppendLog(text.c_str());
}

void LogUndoableCommandError(int32_t errCode)
{
    LogPrintf("ERROR: ACAPI_CallUndoableCommand() returned %d, operation aborted\n", int(errCode));
}

void CloseLogWindow(bool forGood)
{
    // The flag is set before the window closes, so a line logged during closing cannot open a new
    // one.
    if (forGood)
        g_logWindowShutDown = true;
    // Current is used instead of Get so that no window is created just to be closed.
    if (vx::CAcadLogWnd* wnd = vx::CAcadLogWnd::Current())
        wnd->Close();
}

// Lifts the ban set by CloseLogWindow(true) and empties the title, so SetMessageBoxTitle has to be
// called again before boxes show one.
void ResetMessagesState()
{
    g_logWindowShutDown = false;
    g_unknownErrName[0] = '\0';
    g_messageBoxTitle[0] = '\0';
}

void ThrowAcadError(int32_t errCode, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = ErrorText(errCode, format, ap, 479);
    // The argument list must be ended before the throw, which leaves the function at once.
    va_end(ap);
    throw vx::CAcadException(errCode, APINULLGuid, text);
}

void ThrowAcadErrorElem(int32_t errCode, const API_Guid& guid, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = ErrorText(errCode, format, ap, 479);
    va_end(ap);
    throw vx::CAcadException(errCode, guid, text);
}

void GetElemOfTypeX(API_ElemTypeID type, const API_Guid& guid, API_Element* element)
{
    // The record is cleared so that the host finds nothing but the GUID and the type in it.
    std::memset(element, 0, sizeof *element);
    element->header.guid = guid;
    element->header.typeID = type;
    GSErrCode err = ACAPI_Element_Get(element);
    // After the read the header holds the type the host reported. A mismatch is treated like a
    // host error, although the record is then filled with the other element.
    if (err == NoError && type != 0 && element->header.typeID != type)
        err = APIERR_BADINDEX;
    if (err != NoError)
        ThrowAcadErrorElem(err, guid);
}

// A plain throw of e would copy only the std::exception part and lose the text and the error code.
// The types are therefore tested from the most specific down, and each is copied as itself. A
// std::length_error matches neither test and goes on as a KeptException with its text.
void RethrowException(const std::exception& e)
{
    if (const auto* acad = dynamic_cast<const vx::CAcadException*>(&e))
        throw vx::CAcadException(*acad);
    if (const auto* rt = dynamic_cast<const std::runtime_error*>(&e))
        throw std::runtime_error(*rt);
    throw KeptException(e.what());
}

std::string ExceptionTypeName(const std::exception& e) { return TypeNameOf(typeid(e)); }

std::string TypeNameOf(const std::type_info& type)
{
    int status = 0;
    // The demangled name is malloc'd, so it is copied into r and then freed; free accepts the null
    // of a failed call. In that case the raw type name is returned.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string r = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return r;
}

void ShowExceptionAndSelect(int32_t selTextList, const std::exception& e, const char* format, ...)
{
    char text[4080];
    // This first part is cut to 4079 bytes; the detail is limited separately, so a long exception
    // text cannot crowd it out.
    std::snprintf(text, sizeof text, "Exception %s: %s", ExceptionTypeName(e).c_str(), e.what());
    std::string all = text;
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        all += "\n\n" + VFormat(format, ap, 4096);
        va_end(ap);
    }
    ShowBox(MB_OK, all.c_str());
    const auto* acad = dynamic_cast<const vx::CAcadException*>(&e);
    // Other exceptions, and host errors raised without an element, end with the box.
    if (acad == nullptr || acad->ElemGuid() == APINULLGuid)
        return;
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = acad->ElemGuid();
    // The element is read first, so one that the host can no longer find is not selected.
    if (ACAPI_Element_Get(&elem) == NoError)
        vx::SelectAndShowElem(elem.header.guid, selTextList, selTextList != 0 ? 139 : 395);
}

std::string& GetElemIdByGuid(const API_Element& element, std::string& id)
{
    id.clear();
    GSHandle h = nullptr;
    API_Guid guid = element.header.guid;
    if (ACAPI_Database(APIDb_GetElementInfoStringID, &guid, &h, nullptr) == NoError && h != nullptr) {
        std::u16string text(reinterpret_cast<const char16_t*>(*h), size_t(BMGetHandleSize(h)) / sizeof(char16_t));
        // The handle's size may count a terminator: 10 bytes make 5 units, and cutting at the
        // first NUL leaves an ID of 4 characters.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        id = GS::UniString(text).ToCP1252();
    }
    // The handle is released even when the call failed but still returned one.
    if (h != nullptr)
        BMKillHandle(&h);
    return id;
}

std::string& GetMemoElemId(const API_ElementMemo& memo, std::string& id)
{
    // The text stays the memo's own; only a converted copy goes into id.
    id = memo.elemInfoString != nullptr ? memo.elemInfoString->ToCP1252() : std::string();
    return id;
}

char* GetItemTextA(const DG::Item& item, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    std::snprintf(buffer, size, "%s", item.GetText().ToCP1252().c_str());
    return buffer;
}

void SetItemTextA(DG::Item& item, const char* text)
{
    // Null clears the item's text.
    item.SetText(GS::UniString::FromCP1252(text != nullptr ? text : ""));
}
