// What the plank palette's record readers reach beyond their records: the configuration
// store of the add-on's settings (here a store of the target's own, which the readers read
// and write as they do the settings' one), the add and edit page's defaults (which come from
// the settings document), the joint settings' defaults, and the host error of the joint's
// reference point, which reading and writing a record never reach.

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "machining/JointSettings.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "ui/plank/PlankDef.h"

DataBlockStore& FuzzPrefStore()
{
    static DataBlockStore store;
    return store;
}

// The readers call only the two members below, which keep no state of the object.
CWoxSettings& WoxSettings()
{
    alignas(CWoxSettings) static unsigned char storage[sizeof(CWoxSettings)];
    return *std::launder(reinterpret_cast<CWoxSettings*>(storage));
}

bool CWoxSettings::WritePref(const char tag[4], int32_t size, int32_t version, const void* data, int32_t flags)
{
    try {
        FuzzPrefStore().SetBlock(tag, size, version, (flags & 1) != 0 ? data : nullptr);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

const char* CWoxSettings::ReadPref(const char tag[4], const DataBlockHeader** header, int32_t flags) const
{
    if (header != nullptr)
        *header = nullptr;
    if ((flags & 1) == 0)
        return nullptr;
    return FuzzPrefStore().Find(tag, header);
}

// The page's defaults with no settings document (no default layer) and a maximum length of 6.
void AddEditSettings::SetDefaults()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    width = 0.1;
    height = 0.05;
    levelRef = 1;
    length = 1.0;
    maxLen = 6.0;
    anchor = 8;
    levelPoint = 3;
}

void ThrowAcadError(int32_t, const char*, ...) { std::abort(); }

// As the joint settings make themselves (JointSettings.cpp, whose XML reading needs pieces).
CWoxJointSettings::CWoxJointSettings()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    extendmaxlen = 50.0;
}
