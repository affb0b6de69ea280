/*
 * Loads the add-on's preferences at start, registers the settings for element notifications, and
 * detaches them at unload. LoadPrefsFile reads the block store and takes the preferences record
 * out of it. Damage found there leaves a message for LogConfigFileDamage and decides what
 * ConfigFileMayBeWritten answers.
 */
#include "AddOnData.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IOFiles.h"
#include "shell/AddOnMain.h"
#include "shell/Messages.h"
#include "shell/ModuleState.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/AcadElemNotify.h"

namespace {

std::string g_damageNote;
// True when the damaged file could not be copied: it is then the only one left, and writing it
// would lose what could not be read.
bool g_damagedNotKept = false;

// Keeps a copy of the damaged file beside it; the file itself stays until the unload step
// writes what could be read of it.
void KeepDamagedFile(const std::string& path, bool anythingRead)
{
    std::string bad = path + ".bad";
    if (IO::CopyFile(path, bad) == NoError) {
        g_damagedNotKept = false;
        g_damageNote = "The configuration file " + path + " is damaged; it is kept as " + bad + " and " +
                       (anythingRead ? "the records that could be read are used.\n" : "the default settings apply.\n");
    } else {
        g_damagedNotKept = true;
        g_damageNote = "The configuration file " + path + " is damaged and could not be kept as " + bad + " (" +
                       IO::LastErrorText() + "); it will not be written.\n";
    }
}

}  // namespace

void LoadPrefsFile(const char* path)
{
    CWoxSettings& settings = WoxSettings();
    settings.CfgFilePath() = path != nullptr ? path : "";
    bool damaged = false;
    settings.PrefStore().ReadFile(settings.CfgFilePath().c_str(), &damaged);
    // The block count tells a partly readable file from one that yielded nothing, which changes
    // the wording of the message.
    if (damaged)
        KeepDamagedFile(settings.CfgFilePath(), settings.PrefStore().BlockCount() != 0);

    CWoxPrefsRecord& prefs = settings.Prefs();
    // Zeroing first covers a missing or shorter record, and the copy is capped at the struct's
    // size. If the struct had 64 bytes, a stored 40 would leave the last 24 zero, and a stored 80
    // would be cut to 64.
    std::memset(&prefs, 0, sizeof prefs);
    const DataBlockHeader* header = nullptr;
    const char* data = settings.PrefStore().Find(kPrefsTag, &header);
    if (data != nullptr && header != nullptr && header->size > 0)
        std::memcpy(&prefs, data, std::min<size_t>(size_t(header->size), sizeof prefs));
}

void InitAddOnData(const char* path)
{
    XmlKitOptions xml;
    xml.guessUnicode = true;
    xml.validateUtf8 = false;
    xml.dropWhiteSpace = true;
    XmlSetKitOptions(xml);
    LoadPrefsFile(path);
    CWoxEnv* env = GetWoxEnv();
    vx::CAcadElemNotify* notifier = env != nullptr ? env->GetNotifier() : vx::CAcadElemNotify::GetGlobal();
    if (notifier != nullptr)
        notifier->AddListener(&WoxSettings(), vx::kNotifyFloorPlanOnly);
    WoxSettings().BlocksXml().Load(true, nullptr);
}

void FreeAddOnData()
{
    // The unload step runs first, while the settings are still registered and the observer still
    // exists.
    OnAddOnUnload();
    if (vx::CAcadElemNotify* notifier = vx::CAcadElemNotify::GetGlobal())
        notifier->RemoveListener(&WoxSettings());
    // The observer's script host owns a dialog of the host's dialog library, which must not
    // outlive the add-on's time in the host.
    WoxSettings().BlocksXml().ReleaseObserver();
}

void LogConfigFileDamage()
{
    if (g_damageNote.empty())
        return;
    AppendLog(g_damageNote.c_str());
    // Clearing the note makes each damage report appear in the log once, however often this is
    // called.
    g_damageNote.clear();
}

bool ConfigFileMayBeWritten() { return !g_damagedNotKept; }

void ResetAddOnDataState()
{
    g_damageNote.clear();
    g_damagedNotKept = false;
}
