#pragma once
// Raising host errors as exceptions.

#include "ApiTypes.h"
#include "shell/AcadException.h"

// Raises vx::CAcadException with the code, the element's GUID and the formatted text (up
// to 478 bytes) followed by "\n\n" and the error's name; without a format the message is
// the error's name alone.
[[noreturn]] void ThrowAcadErrorElem(GSErrCode code, const API_Guid& guid, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
