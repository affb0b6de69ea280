#pragma once
// Selectors of the utility operation (ACAPI_Goodies) and the records they exchange.

#include <cstdint>

#include "ApiTypes.h"

// The project's autotexts. par1: API_AutoTextList* out. The host fills texts with a new
// handle (free it with BMKillHandle) holding count entries, each three NUL-terminated
// UTF-16 texts in the order description, key, value.
constexpr uint32_t APIAny_GetAutoTextsID = WoxFourCC("GATS");

struct API_AutoTextList {
    int32_t count;
    int32_t filler;
    GSHandle texts;
};

// Parameter lists of the calls of other add-ons' commands (ACAPI_Command_Call).
// 'ICLP': par1 GSHandle* out: a new empty list; free it with 'FCLP'.
constexpr uint32_t APIAny_InitMDCLParameterListID = WoxFourCC("ICLP");
// 'ACLP': par1 GSHandle list, par2 const API_MDCLParameter*: adds the named parameter as the
// parameter of its index (from 1; at most one past the last). APIERR_BADPARS for a list the
// host did not make, an index out of that range, an empty name or one the list has, or a
// type other than a string.
constexpr uint32_t APIAny_AddMDCLParameterID = WoxFourCC("ACLP");
// 'FCLP': par1 GSHandle* list: the list is freed and the handle set to null.
constexpr uint32_t APIAny_FreeMDCLParameterListID = WoxFourCC("FCLP");

enum API_MDCLParameterType : int32_t { MDCLPar_int = 1, MDCLPar_bool, MDCLPar_float, MDCLPar_string };

struct API_MDCLParameter {
    int32_t index;
    int32_t type;
    const char* name;        // NUL-terminated, host code page
    const char* string_par;  // MDCLPar_string: the text, host code page (at most 1023 bytes)
};
