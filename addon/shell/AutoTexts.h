#pragma once
// The project's autotexts and their expansion in texts that scripts and drawings show.

#include <string>
#include <vector>

struct TextBuffer;

struct AutoTextEntry {
    std::u16string description;
    std::u16string key;
    std::u16string value;
};
using AutoTextList = std::vector<AutoTextEntry>;

// Clears the list and fills it from the host; false when the host refuses.
bool GetAutoTexts(AutoTextList& list);
// Appends text to out with every <KEY> of the list replaced by its value; <ARCHITECT> and
// <CLIENT> stand for ARCHITECTNAME and CLIENTCOMPANY. False when out cannot grow.
bool ExpandAutoTexts(const AutoTextList& list, const char* text, TextBuffer& out);
