#pragma once
// GUIDs and their text form: upper-case hex with dashes, optionally in braces.

#include <string>

#include "ApiTypes.h"

namespace GS {

std::string GuidToString(const API_Guid& guid, bool braces = false);
// Accepts the text with or without braces, in either case; false on anything else.
bool StringToGuid(const std::string& text, API_Guid& out);
// A fresh random (version 4) GUID from the host's generator.
API_Guid NewGuid();
// Seeds the generator, so that scenarios and tests make the same GUIDs every run.
void SeedGuidGenerator(uint64_t seed);

}  // namespace GS
