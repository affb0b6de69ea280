#pragma once
// The exception that carries a host error code and the element it concerns.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ApiTypes.h"

namespace vx {

class CAcadException : public std::runtime_error {
public:
    CAcadException(int32_t errCode, const API_Guid& guid, const std::string& message)
        : std::runtime_error(message), errCode_(errCode), guid_(guid)
    {
    }

    int32_t ErrCode() const { return errCode_; }
    // The null GUID when the error concerns no element.
    const API_Guid& ElemGuid() const { return guid_; }

private:
    int32_t errCode_;
    API_Guid guid_;
};

}  // namespace vx
