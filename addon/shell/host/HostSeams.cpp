#include "shell/host/HostSeams.h"

#include <stdexcept>

const char* FormatValueInUnits(double, int32_t, char*, size_t, int32_t, int32_t*)
{
    throw std::runtime_error("FormatValueInUnits: the host's unit preferences are not available");
}

void GetReferenceLevels(char*, char*, size_t, double*, double*)
{
    throw std::runtime_error("GetReferenceLevels: the host's working-level preferences are not available");
}
