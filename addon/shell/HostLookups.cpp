/*
 * Asks the host for strings, paths, file times and attributes and returns them through
 * caller-supplied buffers or plain return values. Text results are put together in a local buffer
 * or string first and then copied with snprintf, so they are cut to the caller's size and end with
 * a NUL. Null buffers and zero lengths are turned away before anything is written.
 */
#include "HostLookups.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ApiWinServices.h"
#include "GSResources.h"
#include "IOFiles.h"
#include "shell/ApiForward.h"
#include "shell/Resources.h"


char* GetIndString(char* buffer, size_t bufferLength, int32_t listId, int32_t index)
{
    if (buffer == nullptr || bufferLength == 0)
        return nullptr;
    buffer[0] = '\0';
    std::string s;
    if (!GS::GetResourceString(listId, index, s) || !wox::IsCompiledStringPresent(listId, index))
        return nullptr;
    std::snprintf(buffer, bufferLength, "%s", s.c_str());
    return buffer;
}

// The resource text decides how the variable arguments are read, so its conversions must match in
// type and order what the callers pass.
char* FormatIndString(char* buffer, size_t bufferLength, int32_t listId, int32_t index, ...)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    char format[1024];
    if (GetIndString(format, sizeof format, listId, index) == nullptr) {
        std::snprintf(buffer, bufferLength, "string #%d/%d not found", int(listId), int(index));
        return buffer;
    }
    va_list ap;
    va_start(ap, index);
    std::vsnprintf(buffer, bufferLength, format, ap);
    va_end(ap);
    return buffer;
}

char* GetAddOnPath(char* buffer, size_t bufferLength, bool withFileName)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    buffer[0] = '\0';
    char path[kWinMaxPath + 1] = "";
    uint32_t length = 0;
    // An address inside the module names the module (a null handle would name the host's
    // executable).
    static char moduleAnchor;
    if (GetModuleFileNameA(&moduleAnchor, path, sizeof path, &length) != NoError)
        return buffer;
    if (!withFileName) {
        // The cut falls behind the last backslash: "C:\AddOns\x.apx" gives "C:\AddOns\".
        char* slash = std::strrchr(path, '\\');
        if (slash == nullptr)
            return buffer;
        slash[1] = '\0';
    }
    std::snprintf(buffer, bufferLength, "%s", path);
    return buffer;
}

int32_t GetSpecialFolder(int32_t folderId, char* buffer, size_t bufferLength)
{
    if (buffer == nullptr || bufferLength == 0)
        return APIERR_BADPARS;
    char path[kWinMaxPath + 1] = "";
    GSErrCode err = SHGetSpecialFolderPathA(path, folderId, false);
    if (err != NoError) {
        buffer[0] = '\0';
        return err;
    }
    std::snprintf(buffer, bufferLength, "%s", path);
    size_t n = std::strlen(buffer);
    // The backslash and the new NUL take positions n and n + 1, so both must fit: in 8 bytes
    // "C:\Tmp" (n = 6) gets one, "C:\Temp" (n = 7) does not.
    if (n > 0 && buffer[n - 1] != '\\' && n + 1 < bufferLength) {
        buffer[n] = '\\';
        buffer[n + 1] = '\0';
    }
    return NoError;
}

int64_t GetFileModTime(const char* path)
{
    if (path == nullptr || !IO::FileExists(path))
        return 0;
    return IO::GetModificationTime(path);
}

// Attribute indices start at 1 here, which leaves 0 free to mean none.
int16_t FirstSetAttributeOfKind12()
{
    const auto kind = static_cast<API_AttrTypeID>(12);
    int32_t count = 0;
    if (ACAPI_Attribute_GetNum(kind, &count) != NoError)
        return 0;
    for (int32_t i = 1; i <= count; ++i) {
        API_Attribute a{};
        a.header.typeID = kind;
        a.header.index = int16_t(i);
        // An index the host cannot read is passed over, so a gap does not end the search.
        if (ACAPI_Attribute_Get(&a) != NoError)
            continue;
        uint8_t first = 0;
        // Only the single byte right behind the header decides.
        std::memcpy(&first, reinterpret_cast<const uint8_t*>(&a) + sizeof(API_Attr_Head), 1);
        if (first != 0)
            return int16_t(i);
    }
    return 0;
}
