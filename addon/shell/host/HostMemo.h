#pragma once
// Element memos from the host.

#include <cstdint>

#include "ApiElemGeometry.h"

// Reads the memo of an element. Not available from the host yet: throws
// std::runtime_error naming the operation.
GSErrCode HostGetElementMemo(const API_Guid& guid, API_ElementMemo* memo, uint64_t mask);

// Releases every handle of a memo and zeroes the record.
void HostDisposeElemMemo(API_ElementMemo* memo);
