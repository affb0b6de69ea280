/*
 * Keeps the module's own environment object with its configuration record, and the pointer through
 * which the environment is looked up; that pointer is null until SetWoxEnv is called. The record's
 * language starts as a code read from the host's version data, which an override in the settings
 * replaces. The code selects the resource base, and the base selects the menu block.
 * InitConfigRecord runs this chain once and fills in the defaults; later lookups through
 * GetLangRecord or GetMenuResBase run the last steps again.
 */
#include "WoxEnv.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <strings.h>
#include <vector>

#include "ApiWinServices.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "pieces/handlers/PlankHandlerLog.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/HostUtils.h"

namespace {

CWoxEnvOwn g_envOwn;
CWoxEnv* g_env = nullptr;

API_Guid ParseGuid(const char* text)
{
    API_Guid g = APINULLGuid;
    GS::StringToGuid(text, g);
    return g;
}

// The menu block of a resource base: English and Swedish share the English block.
int32_t MenuBlockOf(int32_t resBase)
{
    switch (resBase) {
    case 31000:
        return 32500;
    case 31400:
        return 32600;
    case 32300:
        return 32700;
    default:
        return 32550;
    }
}

void UpdateLanguageFields(CWoxConfigRecord& record)
{
    // The order matters: the menu block is picked from the resBase set here. The code "fin" gives
    // 31000, then block 32500 and selTextBlock 32540.
    LanguageResBase(record);
    record.selTextBlock = MenuBlockOf(record.resBase) + 40;
}

}  // namespace

CWoxEnvOwn::CWoxEnvOwn()
{
    // resBase stays 0 until the language fields are worked out; CurrentLangResBase answers that 0
    // with the English base.
    std::memset(&config_, 0, sizeof config_);
    std::memset(&aux_, 0, sizeof aux_);
}

CWoxEnvOwn::~CWoxEnvOwn()
{
    DisposeStoryInfo(aux_.story);
    DisposeHandle(aux_.further);
    std::memset(&aux_, 0, sizeof aux_);
}

CWoxConfigRecord& CWoxEnvOwn::GetLangRecord()
{
    // Worked out anew at each call, so a changed language override in the settings takes effect
    // without a restart.
    UpdateLanguageFields(config_);
    return config_;
}

vx::CAcadElemNotify* CWoxEnvOwn::GetNotifier() { return vx::CAcadElemNotify::GetGlobal(); }

CWoxElemBase* CWoxEnvOwn::CreateLogHandler(void* elemContext)
{
    return new CWoxPlankHandlerLog(static_cast<const API_Element*>(elemContext));
}

CWoxEnvOwn& WoxEnvOwn() { return g_envOwn; }
CWoxEnv* GetWoxEnv() { return g_env; }
void SetWoxEnv(CWoxEnv* env) { g_env = env; }

const char* GetHostLanguageCode()
{
    char exe[kWinMaxPath] = "";
    uint32_t length = 0;
    if (GetModuleFileNameA(nullptr, exe, sizeof exe, &length) != NoError)
        return "eng";
    std::string path = exe;
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('\\');
    // A dot before the last backslash belongs to a folder name and must not be cut at. Host.exe
    // becomes Host.dll in the same folder.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    path += ".dll";

    uint32_t size = 0;
    if (GetFileVersionInfoSizeA(path.c_str(), &size) != NoError || size == 0)
        return "eng";
    std::vector<char> block(size);
    if (GetFileVersionInfoA(path.c_str(), size, block.data()) != NoError)
        return "eng";
    void* value = nullptr;
    uint32_t valueLength = 0;
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &valueLength) != NoError ||
        value == nullptr || valueLength < 4)
        return "eng";
    uint16_t language;
    std::memcpy(&language, value, sizeof language);
    switch (language) {
    case 1053:
    case 2077:
        return "swe";
    case 1035:
        return "fin";
    case 1044:
    case 2068:
        return "nor";
    case 1031:
    case 2055:
    case 3079:
    case 4103:
    case 5127:
        return "ger";
    default:
        return "eng";
    }
}

void LanguageResBase(CWoxConfigRecord& record)
{
    const CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    if (prefs.langOverride[0] != '\0') {
        // Cleared first, so that no character of a longer old code stays behind a shorter
        // override.
        std::memset(record.langCode, 0, sizeof record.langCode);
        std::memcpy(record.langCode, prefs.langOverride, strnlen(prefs.langOverride, 3));
    }
    const char* code = record.langCode;
    if (strcasecmp(code, "fin") == 0)
        record.resBase = 31000;
    else if (strcasecmp(code, "nor") == 0)
        record.resBase = 31400;
    else if (strcasecmp(code, "swe") == 0)
        record.resBase = 31600;
    else if (strcasecmp(code, "ger") == 0)
        record.resBase = 32300;
    else
        record.resBase = kEnglishResBase;
}

int32_t CurrentLangResBase()
{
    CWoxEnv* env = GetWoxEnv();
    // Without a registered environment the module's own record is read as it stands, with no
    // refresh.
    const int32_t base = env != nullptr ? env->GetLangRecord().resBase : WoxEnvOwn().ConfigRecord().resBase;
    return base != 0 ? base : kEnglishResBase;
}

int32_t GetMenuResBase()
{
    CWoxConfigRecord& record = WoxEnvOwn().ConfigRecord();
    UpdateLanguageFields(record);
    // Takes off the 40 that UpdateLanguageFields added, which leads back to the start of the menu
    // block.
    return record.selTextBlock - 40;
}

void InitConfigRecord(CWoxConfigRecord& record)
{
    std::memset(&record, 0, sizeof record);
    // The code must be in place before UpdateLanguageFields, which picks the resource base from
    // it.
    std::snprintf(record.langCode, sizeof record.langCode, "%s", GetHostLanguageCode());
    UpdateLanguageFields(record);
    record.levelRef = 0.0;
    record.defPlankValue = 15.0;
    record.mainPaletteGuid = ParseGuid("{0A2BF3C3-2DC0-453a-9C6B-4731F065F10F}");
    record.plankPaletteGuid = ParseGuid("{1E932B26-D519-4d9b-A565-D43387BEACB7}");
    record.elemPaletteGuid = ParseGuid("{4BE3DDF6-1ECD-4731-9912-EBF7CC74EDD2}");
    record.trussPaletteGuid = ParseGuid("{4A374E1E-A75E-4684-A7F1-214FC027E3AA}");
    record.coverPaletteGuid = ParseGuid("{6664B394-A7DF-469c-A73C-8CA0C61705B0}");
    record.defaultDataFolder = "c:\\woxbuilder\\data\\";
    record.tempLayerName = "ZZWoxbuilderTemp";
}

char* GetCfgFilePath(char* buffer, size_t bufferLength, const char* fileName)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    char folder[kWinMaxPath + 2];
    // If the folder lookup fails, the result is the bare file name, a path relative to the current
    // directory.
    if (GetSpecialFolder(CSIDL_PERSONAL, folder, sizeof folder) != NoError)
        folder[0] = '\0';
    std::snprintf(buffer, bufferLength, "%s%s", folder, fileName);
    return buffer;
}
