#pragma once
// File and folder operations on Windows-form paths, all through the host's file access
// (host/io). Buffers handed out are malloc'd; free them with free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole file with one NUL appended; null (length 0) when it cannot be read.
char* ReadFileBytes(const char* path, size_t* length);
// The file as text in the host code page with LF line ends (see TextToAnsi); null when
// it cannot be read.
char* ReadTextFileAnsi(const char* path, bool lookForDeclaration);

// 0 when the file or folder can be accessed in the mode (0: exists), else -1.
int FileAccess(const char* path, int mode);
// True for an existing folder; a trailing backslash is ignored past "c:\".
bool IsDirectory(const char* path);
// Replaces the path by the drive and folder of its absolute form, ending with a backslash;
// false when the path is not absolute or the result does not fit.
bool GetAbsFolder(char* path, size_t size);

enum CopyFileResult { kCopyDone = 0, kCopySourceFailed = 1, kCopyTargetFailed = 2 };
// Copies in 16384-byte blocks; a target that fails half-way is deleted.
int CopyFileBytes(const char* source, const char* target);

// The files of a folder matching a pattern, stepped through by position.
class FolderFileList {
public:
    FolderFileList() = default;

    // Forgets earlier names and keeps every file (not folder) whose lower-cased name
    // matches the lower-cased pattern; true when any did. The names keep their case.
    bool List(const char* folder, const char* pattern);
    // Advances to the next name; false (position unchanged) when there is none.
    bool Next();
    // The name at the position, or "" outside the list.
    const char* Current() const;
    void Clear();

    int32_t Position() const { return position_; }
    size_t Count() const { return names_.size(); }
    const std::string& Folder() const { return folder_; }

private:
    std::vector<std::string> names_;
    int32_t position_ = -1;
    std::string folder_;
};
