// The reinforcement presets of a settings document: the input is the document; the presets
// of its top element's children are read. Every child with both a "name" and an "id"
// attribute (in any letter case) gives exactly one preset in document order and no other
// child gives one; the preset's texts are those attributes' values; every number is finite,
// and a second reading gives the same presets.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "shell/TextUtils.h"
#include "ui/machining/McRawPresets.h"

namespace {

// The first attribute of that name without regard to case, or an empty one.
pugi::xml_attribute FirstNamed(const pugi::xml_node& n, const char* name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (StrCmpNoCase(a.name(), name) == 0)
            return a;
    return pugi::xml_attribute();
}

bool Same(const McReinforcePreset& a, const McReinforcePreset& b)
{
    if (a.name != b.name || a.id != b.id || a.hasMat != b.hasMat || a.mat != b.mat)
        return false;
    for (int i = 0; i < McReinforcePreset::kNumbers; ++i)
        if (a.has[i] != b.has[i] || a.value[i] != b.value[i])
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size))
        return 0;
    const pugi::xml_node top = doc.document_element();
    const std::vector<McReinforcePreset> presets = ReadReinforcePresets(top);
    size_t k = 0;
    for (pugi::xml_node child = top.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute name = FirstNamed(child, "name"), id = FirstNamed(child, "id");
        if (!name || !id)
            continue;
        if (k >= presets.size())
            std::abort();
        const McReinforcePreset& p = presets[k++];
        if (p.name != name.value() || p.id != id.value())
            std::abort();
        for (int i = 0; i < McReinforcePreset::kNumbers; ++i) {
            if (!std::isfinite(p.value[i]))
                std::abort();
            const pugi::xml_attribute a = FirstNamed(child, McReinforcePreset::kNumberNames[i]);
            if (p.has[i] != bool(a) || (a && p.value[i] != LeadingNumber(a.value())))
                std::abort();
        }
        const pugi::xml_attribute mat = FirstNamed(child, "mat");
        if (p.hasMat != bool(mat) || (mat && p.mat != mat.value()))
            std::abort();
    }
    if (k != presets.size())
        std::abort();
    const std::vector<McReinforcePreset> again = ReadReinforcePresets(top);
    if (again.size() != presets.size())
        std::abort();
    for (size_t i = 0; i < again.size(); ++i)
        if (!Same(again[i], presets[i]))
            std::abort();
    return 0;
}
