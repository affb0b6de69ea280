/*
 * Loads whole files into malloc'd buffers, tests and normalises paths, copies files and walks the
 * files of a folder that match a wildcard. Disk access goes through the IO layer, while path
 * normalisation works on the text alone. Failures come back as null, false, -1 or a copy result
 * code. The folder list is a snapshot: List fills it and stands on the first match, Current reads
 * the name there and Next moves on, so List has to come first.
 */
#include "shell/FileUtils.h"

#include <cstdlib>
#include <cstring>

#include "IOFiles.h"
#include "shell/TextUtils.h"

// The caller owns the result and releases it with std::free. An empty file gives a non-null buffer
// with length 0, which tells it from a failed read.
char* ReadFileBytes(const char* path, size_t* length)
{
    if (length != nullptr)
        *length = 0;
    std::string bytes;
    if (path == nullptr || IO::ReadWholeFile(path, bytes) != NoError)
        return nullptr;
    // The extra byte holds a terminating zero that *length does not count; it also keeps the
    // request above zero bytes for an empty file.
    char* buffer = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    if (length != nullptr)
        *length = bytes.size();
    return buffer;
}

char* ReadTextFileAnsi(const char* path, bool lookForDeclaration)
{
    size_t length = 0;
    char* bytes = ReadFileBytes(path, &length);
    if (bytes == nullptr)
        return nullptr;
    char* text = TextToAnsi(bytes, length, lookForDeclaration);
    std::free(bytes);
    return text;
}

// The host's files carry no permissions the add-on could be refused, so every mode is
// granted to whatever exists.
int FileAccess(const char* path, int /*mode*/)
{
    if (path == nullptr)
        return -1;
    return IO::FileExists(path) || IO::FolderExists(path) ? 0 : -1;
}

bool IsDirectory(const char* path)
{
    if (path == nullptr)
        return false;
    std::string p(path);
    // The length test keeps the backslash of a drive root: "C:\" stays whole, while "C:\Temp\"
    // becomes "C:\Temp".
    if (p.size() > 3 && p.back() == '\\')
        p.pop_back();
    return IO::FolderExists(p);
}

// Rewrites path in place as its folder, ending in a backslash: "C:/a/./b/../f.txt" becomes
// "C:\a\", which needs a size of 6. On failure the buffer is left as it was.
bool GetAbsFolder(char* path, size_t size)
{
    if (path == nullptr || size == 0)
        return false;
    std::string p(path);
    for (auto& c : p)
        if (c == '/')
            c = '\\';
    // Only a drive-rooted path is absolute; the host keeps no current folder to resolve
    // others against.
    bool rooted = p.size() >= 3 && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) && p[1] == ':' &&
                  p[2] == '\\';
    if (!rooted)
        return false;
    std::vector<std::string> parts;
    std::string cur;
    // Running one step past the end flushes a last part that no backslash closes. Empty parts and
    // "." vanish, and ".." at the root is ignored.
    for (size_t i = 3; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '\\') {
            if (cur == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += p[i];
        }
    }
    // The last name is a file name unless the path ended with a backslash.
    if (p.back() != '\\' && !parts.empty())
        parts.pop_back();
    std::string folder = p.substr(0, 3);
    for (const auto& part : parts)
        folder += part + "\\";
    if (folder.size() + 1 > size)
        return false;
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return true;
}

int CopyFileBytes(const char* source, const char* target)
{
    IO::File in;
    if (source == nullptr || in.Open(source, IO::OpenMode::Read) != NoError)
        return kCopySourceFailed;
    // Copying a file onto itself would truncate it before reading.
    std::string realSource, realTarget;
    if (target != nullptr && IO::ResolvePath(source, realSource) && IO::ResolvePath(target, realTarget) &&
        realSource == realTarget)
        return kCopyTargetFailed;
    IO::File out;
    if (target == nullptr || out.Open(target, IO::OpenMode::WriteTruncate) != NoError)
        return kCopyTargetFailed;
    // Any failure from here on deletes the target, so no partial copy stays behind.
    std::vector<char> block(16384);
    for (;;) {
        int64_t got = 0;
        if (in.Read(block.data(), int64_t(block.size()), &got) != NoError) {
            out.Close();
            IO::DeleteFile(target);
            return kCopySourceFailed;
        }
        if (got <= 0)
            break;
        if (out.Write(block.data(), got) != NoError) {
            out.Close();
            IO::DeleteFile(target);
            return kCopyTargetFailed;
        }
    }
    // An error reported only at closing still fails the copy.
    if (out.Close() != NoError) {
        IO::DeleteFile(target);
        return kCopyTargetFailed;
    }
    return kCopyDone;
}

bool FolderFileList::List(const char* folder, const char* pattern)
{
    Clear();
    folder_ = folder != nullptr ? folder : "";
    if (folder_.size() > 255)
        folder_.resize(255);
    std::string lowPattern = pattern != nullptr ? pattern : "";
    if (lowPattern.size() > 512)
        lowPattern.resize(512);
    // Pattern and names are both lowered for a match regardless of case; the list keeps each
    // name's original spelling.
    AnsiLowerInPlace(lowPattern.data());
    std::vector<IO::FolderEntry> entries;
    if (IO::ListFolder(folder_, entries) == NoError) {
        for (const auto& e : entries) {
            if (e.isFolder)
                continue;
            std::string lowName = e.name;
            AnsiLowerInPlace(lowName.data());
            if (WildcardMatch(lowPattern.c_str(), lowName.c_str()))
                names_.push_back(e.name);
        }
    }
    position_ = 0;
    return !names_.empty();
}

bool FolderFileList::Next()
{
    // At the last name the position stays put, so Current still returns that name after a false
    // result.
    if (position_ + 1 >= int32_t(names_.size()))
        return false;
    ++position_;
    return true;
}

const char* FolderFileList::Current() const
{
    if (position_ < 0 || position_ >= int32_t(names_.size()))
        return "";
    return names_[size_t(position_)].c_str();
}

void FolderFileList::Clear()
{
    names_.clear();
    position_ = -1;
}
