#pragma once
// What the joint operations ask of the rest of the add-on: the piece of an element, the texts
// of the main string list in the user's language, and the log window.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "ApiTypes.h"

class CWoxElemBase;
class IWoxPlankHandler;

// The piece of an element GUID in the current command, or null when it cannot be had.
IWoxPlankHandler* FindOpPiece(const API_Guid& guid);
// An entry of the main string list, cut to the buffer.
void GetOpText(char* buffer, size_t size, int32_t index);
// A log line naming the piece (which may be null).
void LogOpMessage(const CWoxElemBase* piece, const char* text);
// The log line of an exception, with the detail below it.
void LogOpException(const std::exception& e, const char* detail);
