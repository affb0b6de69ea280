// The written and read forms of the custom layer offsets files and of the last-path blocks;
// nothing here reaches the host: what the readers report goes through the two log functions
// of CustomLayerOffsets.cpp.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <pugixml.hpp>

#include "elements/CustomLayerOffsets.h"
#include "shell/TextUtils.h"

namespace {

constexpr size_t kOffsetsAttrMax = 255;
constexpr size_t kOffsetsMaxDepth = 16;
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

}  // namespace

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
    for (pugi::xml_node n = probe.last_child(); n && chain.size() <= kOffsetsMaxDepth; n = n.last_child()) {
        while (n && n.type() != pugi::node_element)
            n = n.previous_sibling();
        if (!n)
            break;
        chain.push_back(n.name());
    }
    // A file of groups is four levels deep; a deeper text is no such file cut short, and
    // trying every depth of it would take time by the square of its length.
    if (chain.size() > kOffsetsMaxDepth)
        return {};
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

void CWoxCustomLayerOffsets::Sort()
{
    std::stable_sort(groups_.begin(), groups_.end(), [](const COffsetGroupPtr& a, const COffsetGroupPtr& b) {
        if (a->builtIn != b->builtIn)
            return !a->builtIn;
        return StrCmpNoCase(a->id.c_str(), b->id.c_str()) < 0;
    });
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
                    LogOffsetGroupReplaced(read.id);
                continue;
            }
            groups_.push_back(COffsetGroupPtr(new COffsetGroup(read)));
            if (counts != nullptr)
                ++counts->added;
        } catch (const std::exception& e) {
            const std::string xml = child.ToXml();
            LogOffsetGroupSkipped(e, xml.empty() ? "?" : xml);
            if (counts != nullptr)
                ++counts->skipped;
        }
    }
}

void CWoxCustomLayerOffsets::WriteXml(std::string& text) const
{
    // Room for any finite offset in "%.04f" (up to 309 digits before the point).
    char line[512];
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

CWoxCustomLayerOffsets::COffsetGroupPtr CWoxCustomLayerOffsets::FindGroup(const std::string& id) const
{
    for (const COffsetGroupPtr& g : groups_)
        if (g->id == id)
            return g;
    return COffsetGroupPtr();
}

std::string OffsetsPathFromBlock(const char* payload, int32_t size)
{
    char buffer[260] = {};
    if (payload != nullptr && size > 0)
        std::memcpy(buffer, payload, std::min<size_t>(size_t(size), sizeof buffer));
    // A damaged block may hold no terminating zero.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}
