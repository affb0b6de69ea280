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
// Brings the given elements to the front of the drawing order: their drawing order becomes
// API_DrawingOrderFront. par is not read.
constexpr uint32_t APITool_BringToFront = WoxFourCC("OFR0");
// The highest drawing order the host gives; an element there is drawn above all others.
constexpr int32_t API_DrawingOrderFront = 14;
