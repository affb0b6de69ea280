#pragma once
// Codes of the Windows services the host offers under their Windows names.

#include <cstdint>

// Special folders (SHGetSpecialFolderPathA); 5 is the per-user documents folder.
constexpr int32_t CSIDL_PERSONAL = 5;
constexpr int32_t kWinMaxPath = 260;

// Virtual keys (GetKeyState); a held key has the high bit of the answer set.
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;

// Message boxes (MessageBoxA): the low four bits of the type choose the buttons.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;
