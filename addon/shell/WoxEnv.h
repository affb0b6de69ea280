#pragma once
// The add-on's environment object: its configuration record (interface language, resource
// bases, palette identities, default data folder, temporary layer name), the notification
// dispatcher and the factory of log piece handlers.

#include <cstddef>
#include <cstdint>

#include "ApiStories.h"
#include "ApiTypes.h"

namespace vx {
class CAcadElemNotify;
}
class CWoxElemBase;

// Defaults filled at registration (InitConfigRecord).
struct CWoxConfigRecord {
    int32_t resBase;        // string-list base of the interface language
    int32_t selTextBlock;   // menu block + 40: the element-selection texts
    char langCode[4];       // "fin", "swe", "nor", "ger", "eng", or the preference override
    double levelRef;
    double defPlankValue;
    // 1 offers the two further tenon types in the tenon ending's raw dialog; 0 from
    // InitConfigRecord, and nothing of the add-on sets it.
    int32_t tenonVariant;
    API_Guid mainPaletteGuid;
    API_Guid plankPaletteGuid;
    API_Guid elemPaletteGuid;
    API_Guid trussPaletteGuid;
    API_Guid coverPaletteGuid;
    const char* defaultDataFolder;
    const char* tempLayerName;
};

// Host records the environment keeps for the add-on's life; all zero at start, the story
// list and the further handle freed when the environment is destroyed.
struct CWoxAuxRecord {
    int32_t counter;
    API_StoryInfo story;
    GSHandle further;
    int32_t value;
};

class CWoxEnv {
public:
    virtual ~CWoxEnv() = default;
    // Recomputes the language fields of the configuration record and returns it.
    virtual CWoxConfigRecord& GetLangRecord() = 0;
    virtual vx::CAcadElemNotify* GetNotifier() = 0;
    virtual CWoxAuxRecord& GetAuxRecord() = 0;
    // A new log piece handler bound to the element the context points to (an API_Element),
    // or to nothing without one.
    virtual CWoxElemBase* CreateLogHandler(void* elemContext) = 0;
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual void Reserved9() {}
};

class CWoxEnvOwn : public CWoxEnv {
public:
    CWoxEnvOwn();
    ~CWoxEnvOwn() override;
    CWoxEnvOwn(const CWoxEnvOwn&) = delete;
    CWoxEnvOwn& operator=(const CWoxEnvOwn&) = delete;

    CWoxConfigRecord& GetLangRecord() override;
    vx::CAcadElemNotify* GetNotifier() override;
    CWoxAuxRecord& GetAuxRecord() override { return aux_; }
    CWoxElemBase* CreateLogHandler(void* elemContext) override;

    CWoxConfigRecord& ConfigRecord() { return config_; }

private:
    CWoxConfigRecord config_;
    CWoxAuxRecord aux_;
};

// The one environment object (alive from module load to unload) and the global pointer
// to it, null until Initialize sets it.
CWoxEnvOwn& WoxEnvOwn();
CWoxEnv* GetWoxEnv();
void SetWoxEnv(CWoxEnv* env);

// The English string lists' base: the language every other one falls back to, and the base
// in use while no language has been chosen yet.
constexpr int32_t kEnglishResBase = 31200;
// The resource base of the interface language: the environment's record, else the
// module's own record; English while neither has one.
int32_t CurrentLangResBase();

// The host's interface language from the version information of its companion file:
// "swe", "fin", "nor", "ger" or "eng".
const char* GetHostLanguageCode();
// Applies the preference record's language override to the record's language code and
// chooses the resource base.
void LanguageResBase(CWoxConfigRecord& record);
// The menu block of the interface language (32500, 32550, 32600 or 32700); recomputes the
// global configuration record's language fields.
int32_t GetMenuResBase();
void InitConfigRecord(CWoxConfigRecord& record);
// The per-user special folder followed by the file name, cut to the buffer.
char* GetCfgFilePath(char* buffer, size_t bufferLength, const char* fileName);
