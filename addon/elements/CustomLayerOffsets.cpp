// Custom layer offsets: the groups, their files, the preference blocks of the last paths and
// the page popup.

#include "elements/CustomLayerOffsets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <pugixml.hpp>

#include "IOFiles.h"
#include "UC.h"
#include "shell/DataBlockStore.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"

namespace {

constexpr char kOpeningPathTag[4] = {'W', 'E', 'O', 'O'};
constexpr char kEdgePathTag[4] = {'W', 'E', 'O', 'E'};
constexpr size_t kOffsetsPathBlock = 260;
constexpr size_t kOffsetsAttrMax = 255;
const char* const kOffsetsSideNames[4] = {"left", "right", "bottom", "top"};

std::string OffsetsFromUtf8(const std::string& utf8) { return U16ToAnsi(Utf8ToU16(utf8)); }
std::string OffsetsToUtf8(const std::string& text) { return U16ToUtf8(AnsiToU16(text)); }

const char* OffsetsEntity(char c)
{
    switch (c) {
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '\'': return "&apos;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return nullptr;
    }
}

// A required integer attribute; leading decimal text as the file's reader takes it.
int32_t OffsetsIntAttr(const XmlNode& node, const char* name)
{
    const std::string text = XmlGetAttr(node, name);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int32_t(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, value)));
}

double OffsetsRealAttr(const XmlNode& node, const char* name)
{
    const double value = XmlGetAttrNum(node, name);
    // An offset that is no number would carry every layer out of reach.
    if (!std::isfinite(value))
        ThrowXmlException(node, "XML-Attribute %s is not a number.", name);
    return value;
}

CWoxCustomLayerOffsets::COffsetGroup ReadOffsetGroup(const XmlNode& node)
{
    CWoxCustomLayerOffsets::COffsetGroup group;
    group.id = XmlGetAttr(node, "id");
    XmlChildIter it(node);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "offitem") != 0)
            continue;
        CWoxCustomLayerOffsets::COffsetItem item;
        item.layerType = XmlGetAttr(child, "layertype");
        item.layerIndex = OffsetsIntAttr(child, "layerind");
        for (int s = 0; s < 4; ++s) {
            const XmlNode side = XmlGetPath(child, kOffsetsSideNames[s]);
            item.sides[s].active = OffsetsIntAttr(side, "is") != 0;
            item.sides[s].offset = OffsetsRealAttr(side, "off");
        }
        group.items.push_back(item);
    }
    return group;
}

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
    const std::string temp = target + ".tmp";
    bool ok = false;
    {
        IO::File file;
        if (file.Open(temp, IO::OpenMode::WriteTruncate) == NoError) {
            ok = file.Write(bytes.data(), int64_t(bytes.size())) == NoError;
            ok = file.Close() == NoError && ok;
        }
    }
    ok = ok && IO::RenameFile(temp, target) == NoError;
    if (!ok && IO::FileExists(temp))
        IO::DeleteFile(temp);
    return ok;
}

bool ReadOffsetsFile(const char* path, std::string& utf8)
{
    size_t length = 0;
    char* bytes = ReadFileBytes(path, &length);
    if (bytes == nullptr)
        return false;
    utf8.assign(bytes, length);
    std::free(bytes);
    return true;
}

std::string OffsetsAttrText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        const char* entity = OffsetsEntity(c);
        const size_t add = entity != nullptr ? std::strlen(entity) : 1;
        if (escaped.size() + add > kOffsetsAttrMax)
            break;
        if (entity != nullptr)
            escaped += entity;
        else
            escaped += c;
    }
    return OffsetsToUtf8(escaped);
}

XmlNode ParseOffsetsText(const std::string& utf8)
{
    const std::string text = OffsetsFromUtf8(utf8);
    XmlNode root = XmlParseText(text, nullptr, nullptr);
    if (!root.IsEmpty())
        return root;
    // A text that ends before its end tags (a file cut short) is read as far as it goes:
    // the elements still open are closed, innermost first. Any other fault stays one, since
    // the text with the end tags added must parse whole.
    pugi::xml_document probe;
    const pugi::xml_parse_result r = probe.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (r.status != pugi::status_end_element_mismatch)
        return {};
    std::vector<std::string> chain;
    for (pugi::xml_node n = probe.last_child(); n; n = n.last_child()) {
        while (n && n.type() != pugi::node_element)
            n = n.previous_sibling();
        if (!n)
            break;
        chain.push_back(n.name());
    }
    for (size_t open = chain.size(); open > 0; --open) {
        std::string closed = text;
        for (size_t k = open; k-- > 0;)
            closed += "</" + chain[k] + ">";
        root = XmlParseText(closed, nullptr, nullptr);
        if (!root.IsEmpty())
            return root;
    }
    return {};
}

int CompareNameStems(const char* a, const char* b)
{
    auto stem = [](const char* s) {
        size_t n = std::strlen(s);
        while (n > 0 && s[n - 1] >= '0' && s[n - 1] <= '9')
            --n;
        return std::string(s, n);
    };
    return stem(a != nullptr ? a : "") == stem(b != nullptr ? b : "") ? 0 : 1;
}

// --- groups

bool CWoxCustomLayerOffsets::COffsetItem::IsSameOffsets(const COffsetItem& other) const
{
    for (int s = 0; s < 4; ++s)
        if ((sides[s].active || other.sides[s].active) && std::fabs(sides[s].offset - other.sides[s].offset) > 0.0001)
            return false;
    return true;
}

bool CWoxCustomLayerOffsets::COffsetGroup::IsSameOffsets(const COffsetGroup& other) const
{
    if (items.size() != other.items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].IsSameOffsets(other.items[i]))
            return false;
    return true;
}

// --- the list

void CWoxCustomLayerOffsets::Sort()
{
    std::stable_sort(groups_.begin(), groups_.end(), [](const COffsetGroupPtr& a, const COffsetGroupPtr& b) {
        if (a->builtIn != b->builtIn)
            return !a->builtIn;
        return StrCmpNoCase(a->id.c_str(), b->id.c_str()) < 0;
    });
}

void CWoxCustomLayerOffsets::AddBuiltInGroups()
{
    if (opening_) {
        groups_.push_back(MakeBuiltInGroup(76, true, true, true, true));
    } else {
        groups_.push_back(MakeBuiltInGroup(184, true, true, false, false));
        groups_.push_back(MakeBuiltInGroup(185, false, false, true, true));
    }
}

void CWoxCustomLayerOffsets::ReadGroups(const XmlNode& root, CImportCounts* counts)
{
    XmlChildIter it(root);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "offsetgroup") != 0)
            continue;
        try {
            COffsetGroup read = ReadOffsetGroup(child);
            COffsetGroupPtr existing = FindGroup(read.id);
            if (existing) {
                // Every holder of the group sees the newer content.
                existing->id = read.id;
                existing->items = read.items;
                existing->builtIn = false;
                if (counts != nullptr)
                    ++counts->replaced;
                else
                    LogPrintf("NOTE: Replaced offset group \"%s\" with newer one\n", read.id.c_str());
                continue;
            }
            groups_.push_back(COffsetGroupPtr(new COffsetGroup(read)));
            if (counts != nullptr)
                ++counts->added;
        } catch (const std::exception& e) {
            const std::string xml = child.ToXml();
            WoxSettings().LogException(e, "Skipped offset group:\n%s", xml.empty() ? "?" : xml.c_str());
            if (counts != nullptr)
                ++counts->skipped;
        }
    }
}

void CWoxCustomLayerOffsets::WriteXml(std::string& text) const
{
    char line[128];
    text += "<offitems>\n";
    for (const COffsetGroupPtr& g : groups_) {
        if (g->id.empty() || g->builtIn)
            continue;
        text += "<offsetgroup id=\"" + OffsetsAttrText(g->id) + "\">\n";
        for (const COffsetItem& item : g->items) {
            std::snprintf(line, sizeof line, "\" layerind=\"%d\">\n", int(item.layerIndex));
            text += "<offitem layertype=\"" + OffsetsAttrText(item.layerType) + line;
            for (int s = 0; s < 4; ++s) {
                std::snprintf(line, sizeof line, "<%s is=\"%d\" off=\"%.04f\"/>\n", kOffsetsSideNames[s],
                              item.sides[s].active ? 1 : 0, item.sides[s].offset);
                text += line;
            }
            text += "</offitem>\n";
        }
        text += "</offsetgroup>\n";
    }
    text += "</offitems>\n";
}

std::string CWoxCustomLayerOffsets::UserFilePath() const
{
    char path[260];
    WoxSettings().Prefs().GetUserFilePath(path, sizeof path,
                                          opening_ ? "WoxbuilderOffsetsOpening.xml" : "WoxbuilderOffsetsEdge.xml");
    return path;
}

void CWoxCustomLayerOffsets::Load()
{
    // 1.
    const std::string path = UserFilePath();
    try {
        // 2., 3.
        groups_.clear();
        std::string utf8;
        if (ReadOffsetsFile(path.c_str(), utf8)) {
            const XmlNode root = ParseOffsetsText(utf8);
            if (!root.IsEmpty())
                ReadGroups(root, nullptr);
        }
        // 4.
        Sort();
    } catch (const std::exception& e) {
        // 5.
        WoxSettings().LogException(e, "Loading offsets failed: %s", path.c_str());
    }
    // 6.
    AddBuiltInGroups();
}

void CWoxCustomLayerOffsets::Save()
{
    Sort();
    std::string text;
    WriteXml(text);
    const std::string path = UserFilePath();
    if (!WriteOffsetsFile(path, text))
        WoxSettings().LogElemResPrintf(nullptr, 14, path.c_str());
}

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

CWoxCustomLayerOffsets::COffsetGroupPtr CWoxCustomLayerOffsets::FindGroup(const std::string& id) const
{
    for (const COffsetGroupPtr& g : groups_)
        if (g->id == id)
            return g;
    return COffsetGroupPtr();
}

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
    for (int n = 2; taken(id) && n <= 9999; ++n)
        id = cut(base + std::to_string(n));
    copy->id = id;
    groups_.push_back(copy);
    return copy;
}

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

// --- the last paths

std::string CWoxCustomLayerOffsets::ReadLastPath() const
{
    char buffer[kOffsetsPathBlock] = {};
    const DataBlockHeader* header = nullptr;
    const char* payload = WoxSettings().ReadPref(opening_ ? kOpeningPathTag : kEdgePathTag, &header, 1);
    if (payload != nullptr && header != nullptr && header->size > 0)
        std::memcpy(buffer, payload, std::min<size_t>(size_t(header->size), sizeof buffer));
    // A damaged block may hold no terminating zero.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

void CWoxCustomLayerOffsets::WriteLastPath(const char* path) const
{
    char buffer[kOffsetsPathBlock] = {};
    if (path != nullptr)
        std::snprintf(buffer, sizeof buffer, "%s", path);
    WoxSettings().WritePref(opening_ ? kOpeningPathTag : kEdgePathTag, int32_t(sizeof buffer), 0, buffer, 1);
}

// --- the page popup

void CWoxCustomLayerOffsets::FillPopup(UC::UC257& popup, const char* id) const
{
    const int32_t n = int32_t(groups_.size());
    UC257ItemList list;
    list.Resize(n + 2);
    list.SetItem(0, WoxSettings().GetResStdString(181).c_str(), 0, 0);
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

int CWoxCustomLayerOffsets::SyncPopup(UC::UC257& popup)
{
    const int32_t n = int32_t(groups_.size());
    const int32_t v = popup.GetValue();
    // 1.
    if (v == 1) {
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
    if (v > n + 1 || v < 2)
        return 0;
    // 3.
    selected_ = groups_[size_t(v - 2)];
    return 2;
}
