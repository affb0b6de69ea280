#include "shell/host/HostSeams.h"

#include <stdexcept>

void GetReferenceLevels(char*, char*, size_t, double*, double*)
{
    throw std::runtime_error("GetReferenceLevels: the host's working-level preferences are not available");
}

bool EnsureLayer(int16_t&, const char*, int32_t, bool, GSErrCode*, int32_t)
{
    throw std::runtime_error("EnsureLayer: making layers usable is not available");
}
