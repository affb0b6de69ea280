#pragma once
// Element memos from the host.

#include <cstdint>

#include "ApiElemGeometry.h"

// Reads the parts of mask of an element's memo; release it with HostDisposeElemMemo.
GSErrCode HostGetElementMemo(const API_Guid& guid, API_ElementMemo* memo, uint64_t mask);

// Releases every handle of a memo and zeroes the record.
void HostDisposeElemMemo(API_ElementMemo* memo);
