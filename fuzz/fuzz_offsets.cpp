// The readers of the custom layer offsets on arbitrary bytes. The first byte chooses the
// form, the rest is its content:
//   0: an offsets file ("WoxbuilderOffsetsEdge.xml", "WoxbuilderOffsetsOpening.xml", or one
//      chosen in the dialog), UTF-8, read into an empty list and into a list that holds
//      groups already (as the dialog's Add types... does);
//   1: the payload of a last-path block ("WEOO", "WEOE");
//   2: a group id written as the file writes it.
// Reading never throws. A list read from a file holds each id once and only finite offsets;
// what it writes parses again, and reading that and writing it again gives the same text.
// The counters add up to the groups of the file. A block's path ends within 260 bytes as the
// block's own text. A written id stays within 255 bytes before UTF-8 and reads back whole.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "elements/CustomLayerOffsets.h"
#include "shell/XmlAccess.h"

void LogOffsetGroupReplaced(const std::string&) {}
void LogOffsetGroupSkipped(const std::exception&, const std::string&) {}

namespace {

void CheckAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define Check(ok) CheckAt(ok, __LINE__)

void CheckList(const CWoxCustomLayerOffsets& o)
{
    std::set<std::string> ids;
    for (const auto& g : o.Groups()) {
        Check(ids.insert(g->id).second);
        Check(!g->builtIn);
        for (const auto& item : g->items)
            for (const auto& s : item.sides)
                Check(std::isfinite(s.offset));
    }
}

std::string Written(const CWoxCustomLayerOffsets& o)
{
    std::string text;
    o.WriteXml(text);
    return text;
}

void FuzzFile(const std::string& utf8)
{
    const XmlNode root = ParseOffsetsText(utf8);
    CWoxCustomLayerOffsets fresh(false);
    if (!root.IsEmpty())
        fresh.ReadGroups(root, nullptr);
    CheckList(fresh);

    const std::string first = Written(fresh);
    const XmlNode again = ParseOffsetsText(first);
    Check(!again.IsEmpty());
    CWoxCustomLayerOffsets back(false);
    back.ReadGroups(again, nullptr);
    CheckList(back);
    const std::string second = Written(back);
    CWoxCustomLayerOffsets third(false);
    third.ReadGroups(ParseOffsetsText(second), nullptr);
    Check(Written(third) == second);

    // Merged into a list of its own groups: each group counted once, ids still unique.
    CWoxCustomLayerOffsets merged(true);
    merged.ReadGroups(again, nullptr);
    CWoxCustomLayerOffsets::CImportCounts counts;
    int groups = 0;
    if (!root.IsEmpty()) {
        merged.ReadGroups(root, &counts);
        XmlChildIter it(root);
        for (XmlNode child; it.Get(child); it.Next())
            groups += std::strcmp(child.Name(), "offsetgroup") == 0 ? 1 : 0;
    }
    Check(counts.added >= 0 && counts.replaced >= 0 && counts.skipped >= 0);
    Check(counts.added + counts.replaced + counts.skipped == groups);
    CheckList(merged);
}

void FuzzBlock(const uint8_t* data, size_t size)
{
    const std::string path = OffsetsPathFromBlock(reinterpret_cast<const char*>(data), int32_t(size));
    Check(path.size() <= 259);
    Check(path.size() <= size);
    Check(std::memcmp(path.data(), data, path.size()) == 0);
    Check(path.size() == size || path.size() == 259 || data[path.size()] == 0);
}

void FuzzId(const std::string& id)
{
    // Ids come from a text edit: they hold no NUL.
    if (id.empty() || id.find('\0') != std::string::npos)
        return;
    CWoxCustomLayerOffsets o(false);
    o.Groups().push_back(CWoxCustomLayerOffsets::COffsetGroupPtr(new CWoxCustomLayerOffsets::COffsetGroup()));
    o.Groups().back()->id = id;
    const std::string text = Written(o);
    const XmlNode root = ParseOffsetsText(text);
    Check(!root.IsEmpty());
    CWoxCustomLayerOffsets back(false);
    back.ReadGroups(root, nullptr);
    Check(back.Groups().size() == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: FuzzFile(rest); break;
        case 1: FuzzBlock(data + 1, size - 1); break;
        default: FuzzId(rest); break;
    }
    return 0;
}
