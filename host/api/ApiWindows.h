#pragma once
// Records and codes of the Windows services the host offers under their Windows names:
// message boxes and the file and folder dialogs. Texts and paths are 8-bit (Windows-1252),
// paths in Windows form.

#include <cstdint>

// Message boxes (MessageBoxA): the low four bits of the type choose the buttons.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// Open and save dialogs (GetOpenFileNameA, GetSaveFileNameA).
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
// CommDlgExtendedError: the chosen path did not fit the buffer.
constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

struct WIN_OpenFileName {
    const char* filter = nullptr;  // description and pattern pairs, each NUL-ended, then one more NUL
    int32_t filterIndex = 1;       // from 1
    char* file = nullptr;          // in: the initial name or path; out: the chosen path
    uint32_t maxFile = 0;          // size of file, with its terminating NUL
    const char* initialDir = nullptr;
    const char* title = nullptr;
    const char* defExt = nullptr;
    uint32_t flags = 0;
};

// The folder browser (SHBrowseForFolderA with the path of the chosen folder).
constexpr uint32_t BIF_EDITBOX = 0x10;
constexpr uint32_t BIF_NEWDIALOGSTYLE = 0x40;

struct WIN_BrowseInfo {
    const char* title = nullptr;
    char* path = nullptr;  // out: the chosen folder
    uint32_t maxPath = 0;
    uint32_t flags = 0;    // BIF_...
};

// ShellExecuteA: the show command of a normal window; an answer above 32 is success.
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;
