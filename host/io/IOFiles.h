#pragma once
// Windows-form paths and file access for the add-on. Paths are 8-bit (Windows-1252),
// with a drive letter and backslashes; a table of prefixes maps them to real folders
// (longest prefix first, compared without regard to case). Names below a prefix are
// matched without regard to case. A path under no prefix does not exist.

#include <cstdint>
#include <string>
#include <vector>

#include "ApiTypes.h"

namespace IO {

// --- the prefix table (set by the driver and by test fixtures) ---
void SetPathMapping(const std::string& winPrefix, const std::string& folder);
void RemovePathMapping(const std::string& winPrefix);
void ClearPathMappings();

// The real path of a Windows-form path, or false when it lies under no prefix. Existing
// names are found without regard to case; the rest is taken as written (UTF-8).
bool ResolvePath(const std::string& winPath, std::string& realPath);
// The Windows-form path of a real path below a mapped folder, or false.
bool UnresolvePath(const std::string& realPath, std::string& winPath);

// --- tests of existence ---
bool FileExists(const std::string& winPath);   // a file (not a folder)
bool FolderExists(const std::string& winPath);

// --- files ---
enum class OpenMode { Read, WriteTruncate, Append, ReadWrite };

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // A folder cannot be opened as a file.
    GSErrCode Open(const std::string& winPath, OpenMode mode);
    // Reads up to size bytes; *read tells how many came.
    GSErrCode Read(void* buffer, int64_t size, int64_t* read);
    GSErrCode Write(const void* buffer, int64_t size);
    GSErrCode Seek(int64_t position);
    int64_t Size() const;
    GSErrCode Close();  // reports a failed flush
    bool IsOpen() const { return fp_ != nullptr; }

private:
    void* fp_ = nullptr;
    std::string real_;
};

GSErrCode ReadWholeFile(const std::string& winPath, std::string& bytes);
GSErrCode WriteWholeFile(const std::string& winPath, const std::string& bytes);
GSErrCode DeleteFile(const std::string& winPath);
// Renames a file, replacing the target when it exists.
GSErrCode RenameFile(const std::string& fromWinPath, const std::string& toWinPath);
GSErrCode CopyFile(const std::string& fromWinPath, const std::string& toWinPath);
GSErrCode CreateFolder(const std::string& winPath);

// Modification time in seconds since the epoch; 0 when it cannot be read.
int64_t GetModificationTime(const std::string& winPath);
// The same in nanoseconds, as fine as the file system keeps it, so that a file rewritten
// within the same second still shows a change; 0 when it cannot be read.
int64_t GetModificationTimeNs(const std::string& winPath);

struct FolderEntry {
    std::string name;  // Windows-1252
    bool isFolder;
};
// The entries of a folder (sorted by name, so that listings are repeatable).
GSErrCode ListFolder(const std::string& winPath, std::vector<FolderEntry>& entries);

// The text of the last failure, naming the path.
std::string LastErrorText();

// --- text of names ---
std::string Cp1252ToUtf8(const std::string& text);
// Characters Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(const std::string& text);

// --- test hooks ---
// Makes the next writes fail once this many more bytes have been written (-1: off).
void InjectWriteFailure(int64_t afterBytes);
// Opening or copying this file fails from now on, as while another program holds it locked
// (an empty path: no file is locked).
void InjectLockedFile(const std::string& winPath);

}  // namespace IO
