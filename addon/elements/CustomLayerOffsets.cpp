// Custom layer offsets: the groups, their files, the preference blocks of the last paths and
// the page popup.

#include "elements/CustomLayerOffsets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "IOFiles.h"
#include "UC.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/DataBlockStore.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"

namespace {

constexpr char kOpeningPathTag[4] = {'W', 'E', 'O', 'O'};
constexpr char kEdgePathTag[4] = {'W', 'E', 'O', 'E'};
// The size of a stored path block, terminator included.
constexpr size_t kOffsetsPathBlock = 260;

// Builds a group with a single "core" item. The four flags go to sides[0] to sides[3] in argument
// order, so true, true, false, false activates the first two sides only.
CWoxCustomLayerOffsets::COffsetGroupPtr MakeBuiltInGroup(int32_t stringIndex, bool l, bool r, bool b, bool t)
{
    auto group = boost::shared_ptr<CWoxCustomLayerOffsets::COffsetGroup>(new CWoxCustomLayerOffsets::COffsetGroup());
    group->id = WoxSettings().GetResStdString(stringIndex);
    group->builtIn = true;
    CWoxCustomLayerOffsets::COffsetItem item;
    item.layerType = "core";
    const bool active[4] = {l, r, b, t};
    for (int s = 0; s < 4; ++s)
        item.sides[s].active = active[s];
    group->items.push_back(item);
    return group;
}

}  // namespace

// Writes beside the target and puts the new file in its place only when all was written
// and closed: a full disk or a locked file leaves the old file as it was.
bool WriteOffsetsFile(const std::string& target, const std::string& bytes)
{
    // Lies in the target's own folder, so the final step is a rename and not a copy between
    // drives.
    const std::string temp = target + ".tmp";
    bool ok = false;
    {
        IO::File file;
        if (file.Open(temp, IO::OpenMode::WriteTruncate) == NoError) {
            ok = file.Write(bytes.data(), int64_t(bytes.size())) == NoError;
            // Close stands before "&& ok" so that it also runs after a failed write; its own
            // failure counts too, as buffered bytes may only reach the disk then.
            ok = file.Close() == NoError && ok;
        }
    }
    ok = ok && IO::RenameFile(temp, target) == NoError;
    // A failed attempt leaves no partial file behind.
    if (!ok && IO::FileExists(temp))
        IO::DeleteFile(temp);
    return ok;
}

// On failure the string is left untouched, which lets Load tell an absent file from one with
// unusable text.
bool ReadOffsetsFile(const char* path, std::string& utf8)
{
    size_t length = 0;
    char* bytes = ReadFileBytes(path, &length);
    if (bytes == nullptr)
        return false;
    utf8.assign(bytes, length);
    // The buffer belongs to this function once ReadFileBytes has returned it.
    std::free(bytes);
    return true;
}

// --- the list

void CWoxCustomLayerOffsets::AddBuiltInGroups()
{
    if (opening_) {
        groups_.push_back(MakeBuiltInGroup(76, true, true, true, true));
    } else {
        groups_.push_back(MakeBuiltInGroup(184, true, true, false, false));
        groups_.push_back(MakeBuiltInGroup(185, false, false, true, true));
    }
}

std::string CWoxCustomLayerOffsets::UserFilePath() const
{
    // The same path the folder change copies the files from and to.
    char path[260];
    GetUserOffsetsFilePath(WoxSettings().Prefs(), path, opening_, sizeof path);
    return path;
}

void CWoxCustomLayerOffsets::Load()
{
    // 1.
    const std::string path = UserFilePath();
    // Tells the next Save whether the file on disk must be preserved. It becomes true when a
    // non-empty text yields no root, or when loading throws while the file exists. A missing or
    // empty file leaves it false.
    keepAside_ = false;
    try {
        // 2., 3.
        groups_.clear();
        std::string utf8;
        if (ReadOffsetsFile(path.c_str(), utf8)) {
            const XmlNode root = ParseOffsetsText(utf8);
            if (!root.IsEmpty())
                ReadGroups(root, nullptr);
            else if (!utf8.empty())
                keepAside_ = true;
        }
        // 4.
        Sort();
    } catch (const std::exception& e) {
        // 5.
        keepAside_ = IO::FileExists(path);
        // The error is logged and not passed on: groups read before it stay in the list, and the
        // built-in ones are still added below.
        WoxSettings().LogException(e, "Loading offsets failed: %s", path.c_str());
    }
    // 6.
    AddBuiltInGroups();
}

void CWoxCustomLayerOffsets::Save()
{
    Sort();
    std::string text;
    // The whole text is built before any file is touched, so an exception here leaves the disk as
    // it was.
    WriteXml(text);
    const std::string path = UserFilePath();
    // A user file that could not be read holds the user's groups in a form we do not know:
    // it is kept beside the new one rather than written over.
    if (keepAside_ && IO::FileExists(path)) {
        const std::string aside = path + ".damaged";
        // One copy is kept under this name; an earlier one gives way to the newer.
        if (IO::FileExists(aside))
            IO::DeleteFile(aside);
        if (IO::RenameFile(path, aside) != NoError) {
            WoxSettings().LogElemResPrintf(nullptr, 14, path.c_str());
            // Nothing is written when the old file cannot be moved. keepAside_ stays true, so the
            // next Save tries again.
            return;
        }
        WoxSettings().LogElemPrintf(nullptr, "The unreadable offsets file %s was kept as %s.", path.c_str(),
                                    aside.c_str());
    }
    // From here on the path no longer holds the unreadable file, so later saves may replace it
    // directly.
    keepAside_ = false;
    if (!WriteOffsetsFile(path, text))
        WoxSettings().LogElemResPrintf(nullptr, 14, path.c_str());
}

// With clear the text replaces the list, and the built-in groups, cleared with the rest, are added
// again. Without it the groups are read into the present list, which already holds them.
void CWoxCustomLayerOffsets::LoadFromText(const std::string& utf8, bool clear)
{
    if (clear)
        groups_.clear();
    const XmlNode root = ParseOffsetsText(utf8);
    if (!root.IsEmpty())
        ReadGroups(root, nullptr);
    if (clear)
        AddBuiltInGroups();
}

// False means that the path was null or the file could not be read, and message is then unchanged.
// Text without a usable root still returns true and reports the counts as they started.
bool CWoxCustomLayerOffsets::ImportFile(const char* path, std::string& message)
{
    std::string utf8;
    if (path == nullptr || !ReadOffsetsFile(path, utf8))
        return false;
    ImportText(utf8, message);
    return true;
}

void CWoxCustomLayerOffsets::ImportText(const std::string& utf8, std::string& message)
{
    CImportCounts counts;
    const XmlNode root = ParseOffsetsText(utf8);
    if (!root.IsEmpty())
        ReadGroups(root, &counts);
    message = WoxSettings().FormatResStdString(173, int(counts.added), int(counts.replaced), int(counts.skipped));
}

// Copies the items and gives the copy a new id. The builtIn mark is not carried over from the
// source, and the copy goes to the end of the list without sorting.
CWoxCustomLayerOffsets::COffsetGroupPtr CWoxCustomLayerOffsets::DuplicateGroup(const COffsetGroup& source)
{
    COffsetGroupPtr copy(new COffsetGroup());
    copy->items = source.items;
    auto taken = [this](const std::string& id) { return static_cast<bool>(FindGroup(id)); };
    // Candidates live in 256 bytes: only their first 255 count.
    auto cut = [](std::string s) {
        if (s.size() > 255)
            s.resize(255);
        return s;
    };
    const std::string base = source.id + WoxSettings().GetResStdString(167);
    std::string id = cut(base);
    // For a base X the candidates are X, X2, X3 and so on, up to X9999, where the search ends.
    for (int n = 2; taken(id) && n <= 9999; ++n)
        id = cut(base + std::to_string(n));
    copy->id = id;
    groups_.push_back(copy);
    return copy;
}

// Looks for the same group object, not for an equal id. The position is the index before removal
// and is written only on success. selected_ is not changed and may still hold the removed group.
bool CWoxCustomLayerOffsets::RemoveGroup(const COffsetGroupPtr& group, size_t* position)
{
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end())
        return false;
    if (position != nullptr)
        *position = size_t(it - groups_.begin());
    groups_.erase(it);
    return true;
}

// --- what the readers report

void LogOffsetGroupReplaced(const std::string& id)
{
    LogPrintf("NOTE: Replaced offset group \"%s\" with newer one\n", id.c_str());
}

void LogOffsetGroupSkipped(const std::exception& e, const std::string& xml)
{
    WoxSettings().LogException(e, "Skipped offset group:\n%s", xml.c_str());
}

// --- the last paths

std::string CWoxCustomLayerOffsets::ReadLastPath() const
{
    const DataBlockHeader* header = nullptr;
    const char* payload = WoxSettings().ReadPref(opening_ ? kOpeningPathTag : kEdgePathTag, &header, 1);
    // Without a header the size is passed as 0.
    return OffsetsPathFromBlock(payload, header != nullptr ? header->size : 0);
}

void CWoxCustomLayerOffsets::WriteLastPath(const char* path) const
{
    // The full 260 bytes are written each time: a null path stores only zeros, and a longer path
    // is cut to 259 bytes with its terminator.
    char buffer[kOffsetsPathBlock] = {};
    if (path != nullptr)
        std::snprintf(buffer, sizeof buffer, "%s", path);
    WoxSettings().WritePref(opening_ ? kOpeningPathTag : kEdgePathTag, int32_t(sizeof buffer), 0, buffer, 1);
}

// --- the page popup

void CWoxCustomLayerOffsets::FillPopup(UC::UC257& popup, const char* id) const
{
    // Item 1 is a fixed text, the groups follow, and another fixed text closes the list. List
    // indexes count from 0 and popup items from 1, so group k sits at index k + 1 and is item k +
    // 2. With 3 groups, these are items 2 to 4 and the closing text is item 5.
    const int32_t n = int32_t(groups_.size());
    UC257ItemList list;
    list.Resize(n + 2);
    list.SetItem(0, WoxSettings().GetResStdString(181).c_str(), 0, 0);
    // A null or unknown id shows the closing item.
    int32_t shown = n + 2;
    for (int32_t k = 0; k < n; ++k) {
        list.SetItem(k + 1, groups_[size_t(k)]->id.c_str(), 0, 0);
        if (id != nullptr && groups_[size_t(k)]->id == id)
            shown = k + 2;
    }
    list.SetItem(n + 1, WoxSettings().GetResStdString(169).c_str(), 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, shown, n + 2);
}

// Brings selected_ into line with the popup. The result is 1 when the popup was set back, 0 when
// no group is chosen and 2 when a group was taken over.
int CWoxCustomLayerOffsets::SyncPopup(UC::UC257& popup)
{
    const int32_t n = int32_t(groups_.size());
    const int32_t v = popup.GetValue();
    // 1.
    if (v == 1) {
        // Item 1 is not a lasting choice: the popup returns to the selected group, or to the
        // closing item if there is none, and selected_ stays. The group is sought by id because a
        // reload replaces the group objects.
        int32_t item = n + 2;
        if (selected_)
            for (int32_t k = 0; k < n; ++k)
                if (groups_[size_t(k)]->id == selected_->id) {
                    item = k + 2;
                    break;
                }
        UC257SelectOrFirst(popup, item, n + 2);
        return 1;
    }
    // 2.
    selected_.reset();
    // With 3 groups, only values 2 to 4 pass; the closing item 5 and anything outside the list
    // leave the selection empty.
    if (v > n + 1 || v < 2)
        return 0;
    // 3.
    selected_ = groups_[size_t(v - 2)];
    // Shares ownership, so the group outlives its removal from the list for as long as it is
    // selected.
    return 2;
}
