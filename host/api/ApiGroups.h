#pragma once
// Element groups and the element tool: selector codes.

#include <cstdint>

#include "ApiTypes.h"

// ACAPI_Environment: par1 bool* out, whether group suspension is on (grouped elements
// then take edits one by one).
constexpr uint32_t APIEnv_IsSuspendGroupOnID = WoxFourCC("ISSG");

// ACAPI_Element_Tool codes.
// Switches group suspension: par const int32_t* (1 on, 0 off); no elements needed.
constexpr uint32_t APITool_SuspendGroups = WoxFourCC("SUSP");
// Dissolves the groups the given elements are in (their members join the parent group).
constexpr uint32_t APITool_Ungroup = WoxFourCC("UGRP");
