/*
 * Runs file operations on Windows-style paths in the host code page against real folders. Each
 * path first goes through ResolvePath, which picks a registered prefix and then matches the
 * remaining names on disk without regard to case; so a mapping must be set before any path can be
 * reached. Operations that fail return an error code, and most also leave a text for
 * LastErrorText. The mappings, that text, the write budget and the locked file are shared by the
 * whole process.
 */
#include "IOFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace IO {

namespace {

struct Mapping {
    std::string prefix;  // Windows-form, lower-cased, backslash-terminated
    // The real folder, used as given, with no code page conversion.
    std::string folder;
};

std::vector<Mapping>& Mappings()
{
    static std::vector<Mapping> m;
    return m;
}

std::string& LastError()
{
    static std::string e;
    return e;
}

// Bytes that File::Write may still write, counted over all files together; a negative value means
// no limit.
int64_t g_writeBudget = -1;
std::string g_lockedReal;  // the real path of the file held by "another program"

// Windows-1252 code points of 0x80..0x9F (0 where the code page has none).
const char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Lower-cases one Windows-1252 byte, accented letters included. Bytes map one to one, so folding
// never changes a text's length.
unsigned char FoldCp1252(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return c + 16;
    if (c == 0x9F)
        return 0xFF;
    return c;
}

std::string Fold(const std::string& s)
{
    std::string r(s);
    for (auto& c : r)
        c = char(FoldCp1252(static_cast<unsigned char>(c)));
    return r;
}

// "C:/Data" becomes "c:\data\". The closing backslash keeps the prefix from matching "C:\Data2".
std::string NormalisePrefix(const std::string& p)
{
    std::string r = p;
    std::replace(r.begin(), r.end(), '/', '\\');
    if (r.empty() || r.back() != '\\')
        r += '\\';
    return Fold(r);
}

// The text stays until the next failure replaces it; a successful call does not clear it, so it
// means something only after an error.
void SetError(const std::string& what, const std::string& path)
{
    LastError() = what + ": " + path;
}

// True (with the error set) when the file is the one held by "another program".
bool IsLocked(const std::string& real, const std::string& winPath, const char* what)
{
    if (g_lockedReal.empty() || real != g_lockedReal)
        return false;
    SetError(std::string("cannot ") + what + " (used by another program)", winPath);
    return true;
}

// Accepts both separators and drops empty parts, so doubled or trailing separators do no harm:
// "a\\b/c\" gives a, b and c.
std::vector<std::string> SplitComponents(const std::string& rest)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

// The common first step of operations that return an error code: a path that does not resolve
// becomes APIERR_BADNAME with an error text.
GSErrCode ResolveOrFail(const std::string& winPath, std::string& real)
{
    if (!ResolvePath(winPath, real)) {
        SetError("path is under no known folder", winPath);
        return APIERR_BADNAME;
    }
    return NoError;
}

}  // namespace

void SetPathMapping(const std::string& winPrefix, const std::string& folder)
{
    // Removing the old entry first keeps each prefix unique, so setting a mapping again replaces
    // its folder.
    RemovePathMapping(winPrefix);
    Mappings().push_back({NormalisePrefix(winPrefix), folder});
    // Longest prefix first, because ResolvePath takes the first match: a mapping for "C:\Data\Lib"
    // must be tried before the one for "C:\Data".
    std::stable_sort(Mappings().begin(), Mappings().end(),
                     [](const Mapping& a, const Mapping& b) { return a.prefix.size() > b.prefix.size(); });
}

void RemovePathMapping(const std::string& winPrefix)
{
    // Normalised like the stored prefixes, so case, slash direction and a missing final backslash
    // make no difference.
    std::string p = NormalisePrefix(winPrefix);
    auto& m = Mappings();
    m.erase(std::remove_if(m.begin(), m.end(), [&](const Mapping& x) { return x.prefix == p; }), m.end());
}

void ClearPathMappings() { Mappings().clear(); }

// Gives the real path for a Windows path. True means that a mapping applies, not that the file
// exists; names not found on disk are appended as the caller wrote them, which lets new files be
// created.
bool ResolvePath(const std::string& winPath, std::string& realPath)
{
    std::string folded = Fold(winPath);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    for (const auto& m : Mappings()) {
        // The prefix matches the whole path too when the path names the folder itself.
        bool whole = folded + "\\" == m.prefix;
        if (!whole && folded.compare(0, m.prefix.size(), m.prefix) != 0)
            continue;
        // The match was made on the folded copy, but the rest is cut from the original to keep its
        // case. This works because both have the same length: with "c:\data\" 8 characters are
        // dropped, and "C:\Data\Plans\a.txt" leaves "Plans\a.txt".
        std::string rest = whole ? std::string() : winPath.substr(m.prefix.size());
        fs::path cur(m.folder);
        bool exists = true;
        for (const auto& comp : SplitComponents(rest)) {
            if (comp == "." )
                continue;
            // Refused wherever it stands, even in "a\..\b", which would end inside the folder.
            if (comp == "..") {
                // Never climb above the mapped folder.
                LastError() = "path leaves its folder: " + winPath;
                return false;
            }
            std::string want = Fold(comp);
            std::string found;
            std::error_code ec;
            // Once a component is missing, nothing below it can exist, so the later ones skip the
            // search.
            if (exists && fs::is_directory(cur, ec)) {
                for (const auto& e : fs::directory_iterator(cur, ec)) {
                    // Names on disk are UTF-8; they are converted before folding so that accented
                    // letters compare equal too.
                    std::string name = Utf8ToCp1252(e.path().filename().string());
                    if (Fold(name) == want) {
                        // Takes the spelling found on disk, since a case-sensitive file system
                        // would not find the caller's.
                        found = e.path().filename().string();
                        break;
                    }
                }
            }
            if (found.empty()) {
                exists = false;
                found = Cp1252ToUtf8(comp);
            }
            cur /= found;
        }
        realPath = cur.string();
        return true;
    }
    // No error text is set here; ResolveOrFail adds one for the callers that report errors.
    return false;
}

bool UnresolvePath(const std::string& realPath, std::string& winPath)
{
    std::error_code ec;
    // The weak form also accepts a path whose last parts do not exist yet, and resolves links, so
    // both sides are compared in the same form.
    fs::path target = fs::weakly_canonical(realPath, ec);
    for (const auto& m : Mappings()) {
        fs::path base = fs::weakly_canonical(m.folder, ec);
        auto rel = target.lexically_relative(base);
        // A relative path that begins with ".." leads out of this mapping's folder, and an empty
        // one means the two cannot be related.
        if (rel.empty() || rel.native().rfind("..", 0) == 0)
            continue;
        std::string r = rel.string();
        // The target is the mapped folder itself, so the result is just the prefix.
        if (r == ".")
            r.clear();
        std::replace(r.begin(), r.end(), '/', '\\');
        // The prefix comes back in its stored lower-case form, while the rest keeps the case of
        // the real path.
        winPath = m.prefix + Utf8ToCp1252(r);
        return true;
    }
    return false;
}

bool FileExists(const std::string& winPath)
{
    std::string real;
    std::error_code ec;
    // A path under no mapping counts as not existing. The error code overload keeps file system
    // errors from throwing.
    return ResolvePath(winPath, real) && fs::is_regular_file(real, ec);
}

bool FolderExists(const std::string& winPath)
{
    std::string real;
    std::error_code ec;
    return ResolvePath(winPath, real) && fs::is_directory(real, ec);
}

// The result of Close is lost here, so code that writes should call Close itself to learn of a
// failure.
File::~File() { Close(); }

GSErrCode File::Open(const std::string& winPath, OpenMode mode)
{
    // Done before anything can fail, so after an unsuccessful Open the object is closed and no
    // longer refers to the earlier file.
    Close();
    std::string real;
    if (GSErrCode err = ResolveOrFail(winPath, real))
        return err;
    if (IsLocked(real, winPath, "open"))
        return APIERR_GENERAL;
    // A folder is no file, as on Windows (the C library would open it and read nothing).
    std::error_code ec;
    if (fs::is_directory(real, ec)) {
        SetError("cannot open a folder as a file", winPath);
        return APIERR_GENERAL;
    }
    // The last case, "r+b", reads and writes without truncating, but the file must already exist.
    const char* m = mode == OpenMode::Read ? "rb" : mode == OpenMode::WriteTruncate ? "wb" : mode == OpenMode::Append ? "ab" : "r+b";
    FILE* f = std::fopen(real.c_str(), m);
    if (f == nullptr) {
        SetError(std::string("cannot open (") + std::strerror(errno) + ")", winPath);
        return APIERR_GENERAL;
    }
    fp_ = f;
    real_ = real;
    return NoError;
}

GSErrCode File::Read(void* buffer, int64_t size, int64_t* read)
{
    if (fp_ == nullptr || size < 0)
        return APIERR_BADPARS;
    size_t n = std::fread(buffer, 1, size_t(size), static_cast<FILE*>(fp_));
    if (read != nullptr)
        *read = int64_t(n);
    // Fewer bytes than asked for is an error only if the stream reports one. At the end of the
    // file the call succeeds, so the caller must look at the count.
    if (n != size_t(size) && std::ferror(static_cast<FILE*>(fp_))) {
        SetError("read failed", real_);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode File::Write(const void* buffer, int64_t size)
{
    if (fp_ == nullptr || size < 0)
        return APIERR_BADPARS;
    if (g_writeBudget >= 0) {
        // Imitates a disk that fills up in the middle of a write: with 10 bytes left and 16 to
        // write, 10 are written and the call fails. The budget is then 0, so later writes of one
        // byte or more fail too.
        if (size > g_writeBudget) {
            std::fwrite(buffer, 1, size_t(g_writeBudget), static_cast<FILE*>(fp_));
            g_writeBudget = 0;
            SetError("write failed (disk full)", real_);
            return APIERR_GENERAL;
        }
        g_writeBudget -= size;
    }
    if (std::fwrite(buffer, 1, size_t(size), static_cast<FILE*>(fp_)) != size_t(size)) {
        SetError("write failed", real_);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode File::Seek(int64_t position)
{
    if (fp_ == nullptr)
        return APIERR_BADPARS;
    return std::fseek(static_cast<FILE*>(fp_), long(position), SEEK_SET) == 0 ? NoError : APIERR_GENERAL;
}

int64_t File::Size() const
{
    if (fp_ == nullptr)
        return 0;
    std::error_code ec;
    // Asks the file system by path, which leaves the read position alone; bytes still buffered in
    // the stream are not counted yet.
    auto s = fs::file_size(real_, ec);
    return ec ? 0 : int64_t(s);
}

GSErrCode File::Close()
{
    if (fp_ == nullptr)
        return NoError;
    // fclose writes out buffered data, so a full disk may show up here although every Write
    // succeeded.
    int rc = std::fclose(static_cast<FILE*>(fp_));
    // Cleared even when fclose fails, because the stream may not be used or closed again after
    // that call.
    fp_ = nullptr;
    if (rc != 0) {
        SetError("close failed", real_);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode ReadWholeFile(const std::string& winPath, std::string& bytes)
{
    File f;
    if (GSErrCode err = f.Open(winPath, OpenMode::Read))
        return err;
    bytes.assign(size_t(f.Size()), '\0');
    int64_t got = 0;
    if (GSErrCode err = f.Read(bytes.data(), int64_t(bytes.size()), &got))
        return err;
    // Cuts the buffer to what was really read, in case the file became shorter after its size was
    // taken.
    bytes.resize(size_t(got));
    return f.Close();
}

GSErrCode WriteWholeFile(const std::string& winPath, const std::string& bytes)
{
    File f;
    if (GSErrCode err = f.Open(winPath, OpenMode::WriteTruncate))
        return err;
    // Opening has already emptied the file, so after a failed write the old content is gone and
    // the part written remains.
    if (GSErrCode err = f.Write(bytes.data(), int64_t(bytes.size())))
        return err;
    // Returns the result of Close, so that an error in the final flush reaches the caller.
    return f.Close();
}

GSErrCode DeleteFile(const std::string& winPath)
{
    std::string real;
    if (GSErrCode err = ResolveOrFail(winPath, real))
        return err;
    if (IsLocked(real, winPath, "delete"))
        return APIERR_GENERAL;
    std::error_code ec;
    // remove also returns false, without an error code, when nothing was there; the two cases get
    // different texts.
    if (!fs::remove(real, ec)) {
        SetError(ec ? "cannot delete (" + ec.message() + ")" : std::string("no such file"), winPath);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode RenameFile(const std::string& fromWinPath, const std::string& toWinPath)
{
    std::string from, to;
    if (GSErrCode err = ResolveOrFail(fromWinPath, from))
        return err;
    if (GSErrCode err = ResolveOrFail(toWinPath, to))
        return err;
    // Both ends are checked before anything changes, since an existing target would be replaced.
    if (IsLocked(from, fromWinPath, "rename") || IsLocked(to, toWinPath, "replace"))
        return APIERR_GENERAL;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        SetError("cannot rename (" + ec.message() + ")", fromWinPath);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode CopyFile(const std::string& fromWinPath, const std::string& toWinPath)
{
    std::string from, to;
    if (GSErrCode err = ResolveOrFail(fromWinPath, from))
        return err;
    if (GSErrCode err = ResolveOrFail(toWinPath, to))
        return err;
    if (IsLocked(from, fromWinPath, "copy") || IsLocked(to, toWinPath, "copy"))
        return APIERR_GENERAL;
    std::error_code ec;
    // Without this option an existing target would make the copy fail.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        SetError("cannot copy (" + ec.message() + ")", fromWinPath);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode CreateFolder(const std::string& winPath)
{
    std::string real;
    if (GSErrCode err = ResolveOrFail(winPath, real))
        return err;
    std::error_code ec;
    // Creates missing parent folders as well; a folder that already exists is no error.
    fs::create_directories(real, ec);
    if (ec) {
        SetError("cannot create folder (" + ec.message() + ")", winPath);
        return APIERR_GENERAL;
    }
    return NoError;
}

int64_t GetModificationTime(const std::string& winPath)
{
    std::string real;
    if (!ResolvePath(winPath, real))
        return 0;
    std::error_code ec;
    auto t = fs::last_write_time(real, ec);
    if (ec)
        return 0;
    // Seconds from the file clock's own epoch, which need not be 1970, so use the values to
    // compare files with each other. 0 stands for a path that cannot be resolved or read.
    return int64_t(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

int64_t GetModificationTimeNs(const std::string& winPath)
{
    std::string real;
    if (!ResolvePath(winPath, real))
        return 0;
    std::error_code ec;
    auto t = fs::last_write_time(real, ec);
    if (ec)
        return 0;
    // The same time in nanoseconds, which can tell apart two changes made within one second.
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

GSErrCode ListFolder(const std::string& winPath, std::vector<FolderEntry>& entries)
{
    // Emptied first, so a failed call does not leave the entries of an earlier folder behind.
    entries.clear();
    std::string real;
    if (GSErrCode err = ResolveOrFail(winPath, real))
        return err;
    std::error_code ec;
    if (!fs::is_directory(real, ec)) {
        SetError("no such folder", winPath);
        return APIERR_GENERAL;
    }
    for (const auto& e : fs::directory_iterator(real, ec))
        entries.push_back({Utf8ToCp1252(e.path().filename().string()), e.is_directory(ec)});
    // Directory iteration has no fixed order; sorting makes the result repeatable. Names compare
    // by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return NoError;
}

std::string LastErrorText() { return LastError(); }

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        char32_t cp = c;
        // A byte the code page leaves undefined keeps its own value: 0x81 becomes U+0081.
        if (c >= 0x80 && c <= 0x9F)
            cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are enough, as every value in the table lies below 0x10000.
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text becomes a single question mark.
        if (i + size_t(len) > text.size()) {
            out += '?';
            break;
        }
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        i += size_t(len);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        // Stays a question mark unless the table holds the character. The table's zero entries
        // cannot match, because values below 0x80 were handled above.
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == cp)
                mapped = char(0x80 + k);
        out += mapped;
    }
    return out;
}

// The count starts afresh with each call, and a negative value lifts the limit.
void InjectWriteFailure(int64_t afterBytes) { g_writeBudget = afterBytes; }

void InjectLockedFile(const std::string& winPath)
{
    // Cleared first, so an empty path, or one that does not resolve, leaves no file locked.
    g_lockedReal.clear();
    if (!winPath.empty())
        ResolvePath(winPath, g_lockedReal);
}

}  // namespace IO
