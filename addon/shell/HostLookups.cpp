#include "HostLookups.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiWinServices.h"
#include "GSResources.h"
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
    if (n > 0 && buffer[n - 1] != '\\' && n + 1 < bufferLength) {
        buffer[n] = '\\';
        buffer[n + 1] = '\0';
    }
    return NoError;
}
