#pragma once
// Error codes the host answers (0 is success) and the table of their names.

#include <cstddef>
#include <cstdint>

using GSErrCode = int32_t;

constexpr GSErrCode NoError = 0;

#define WOX_API_ERROR(name, code) constexpr GSErrCode name = static_cast<GSErrCode>(code##u);
#include "ApiErrors.def"
#undef WOX_API_ERROR

struct API_ErrorName {
    GSErrCode code;
    const char* name;
};

// The name table in search order; plain data shared by both sides of the boundary.
inline constexpr API_ErrorName kApiErrorNames[] = {
#define WOX_API_ERROR(name, code) {static_cast<GSErrCode>(code##u), #name},
#include "ApiErrors.def"
#undef WOX_API_ERROR
};

inline constexpr std::size_t kApiErrorNameCount = sizeof(kApiErrorNames) / sizeof(kApiErrorNames[0]);
