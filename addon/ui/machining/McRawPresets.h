#pragma once
// The reinforcement presets of the main settings document (the children of
// settings/reinforcements), as the reinforcement's raw dialog offers them.

#include <string>
#include <vector>

#include <pugixml.hpp>

struct McReinforcePreset {
    // The number attributes, in the order a chosen preset sets them.
    enum : int { kYMid, kWidth, kHeight, kThickness, kInside, kBothSides, kNumbers };
    static const char* const kNumberNames[kNumbers];

    std::string name;  // the text of its entry in the type popup
    std::string id;    // written into the machining's text
    bool has[kNumbers] = {};
    double value[kNumbers] = {};
    bool hasMat = false;
    std::string mat;   // an attribute index, a wildcard pattern or a material name
};

// The presets of the node's child elements in document order, whatever their element
// names. Attribute names compare without regard to case (the first of a name counts); a
// child without "name" or "id" is skipped; numbers are decimal texts read as far as they form
// a finite number (0 when none does).
std::vector<McReinforcePreset> ReadReinforcePresets(const pugi::xml_node& node);

// A decimal text read as far as it forms a number: that number, or 0 when it forms none or
// a number that is not finite.
double LeadingNumber(const char* text);
