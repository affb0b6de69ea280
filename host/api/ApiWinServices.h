#pragma once
// Codes of the Windows services the host offers under their Windows names: version
// information, key state, special folders and module paths.

#include <cstdint>

// Special folders (SHGetSpecialFolderPathA); 5 is the per-user documents folder.
constexpr int32_t CSIDL_PERSONAL = 5;
constexpr int32_t kWinMaxPath = 260;

// Virtual keys (GetKeyState); a held key has the high bit of the answer set.
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;
