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

double GetCurrentStoryLevel()
{
    throw std::runtime_error("GetStoryTypeX: the host's stories are not available");
}

bool FindLayerByName(const char*, API_Attribute*, GSErrCode*)
{
    throw std::runtime_error("FindLayerByName: the host's layers are not available");
}

int32_t FindLibPart(const char*, int32_t*, API_LibPart*, int32_t)
{
    throw std::runtime_error("FindLibPart: the library part search is not available");
}
