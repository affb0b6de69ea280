/*
 * Turns the child elements of an XML node into reinforcement presets, in document order.
 * Attributes are matched by name through StrCmpNoCase, and numeric ones pass through
 * LeadingNumber, which yields 0 for unusable text instead of failing.
 */
#include "ui/machining/McRawPresets.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "shell/TextUtils.h"

// A name's position here is its index in has and value, so reordering moves numbers to other
// slots.
const char* const McReinforcePreset::kNumberNames[kNumbers] = {"ymid",      "width",  "height",
                                                                "thickness", "inside", "bothsides"};

double LeadingNumber(const char* text)
{
    if (text == nullptr)
        return 0.0;
    // The C library would read "0x10" as sixteen; as a decimal text it is 0.
    const char* digits = text;
    while (std::isspace(static_cast<unsigned char>(*digits)))
        ++digits;
    if (*digits == '+' || *digits == '-')
        ++digits;
    // Tested after blanks and sign, which strtod skips too, so " -0x10" also gives 0.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return 0.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // "12.5mm" gives 12.5; "abc" leaves end at text and gives 0, as do "inf" and "1e999", which
    // are not finite.
    return end == text || !std::isfinite(v) ? 0.0 : v;
}

std::vector<McReinforcePreset> ReadReinforcePresets(const pugi::xml_node& node)
{
    std::vector<McReinforcePreset> presets;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        McReinforcePreset p;
        bool hasName = false, hasId = false;
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            if (StrCmpNoCase(name, "name") == 0) {
                // The first spelling wins: after "name", a later "NAME" is ignored.
                if (!hasName)
                    p.name = a.value();
                hasName = true;
            } else if (StrCmpNoCase(name, "id") == 0) {
                if (!hasId)
                    p.id = a.value();
                hasId = true;
            } else if (StrCmpNoCase(name, "mat") == 0) {
                if (!p.hasMat)
                    p.mat = a.value();
                p.hasMat = true;
            } else {
                for (int i = 0; i < McReinforcePreset::kNumbers; ++i)
                    if (StrCmpNoCase(name, McReinforcePreset::kNumberNames[i]) == 0 && !p.has[i]) {
                        // Marks the number as given, so a stored 0 differs from a missing
                        // attribute.
                        p.has[i] = true;
                        p.value[i] = LeadingNumber(a.value());
                    }
            }
        }
        // Presence counts, not content: an empty name or id still passes.
        if (hasName && hasId)
            presets.push_back(std::move(p));
    }
    return presets;
}
