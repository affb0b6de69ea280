#pragma once
// Small lookups of the host: resource strings, special folders.

#include <cstddef>
#include <cstdint>

// The string at a 1-based index of a string list of the add-on's resources, cut to the
// buffer; null with an empty buffer when the string does not exist.
char* GetIndString(char* buffer, size_t bufferLength, int32_t listId, int32_t index);

// The host file system's special folder as a Windows-form path, with a backslash appended
// when it lacks one and there is room. 0, or the host's error with the buffer empty.
int32_t GetSpecialFolder(int32_t folderId, char* buffer, size_t bufferLength);
