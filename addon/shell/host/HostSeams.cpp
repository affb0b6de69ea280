#include "shell/host/HostSeams.h"

#include <stdexcept>

void GetReferenceLevels(char*, char*, size_t, double*, double*)
{
    throw std::runtime_error("GetReferenceLevels: the host's working-level preferences are not available");
}
