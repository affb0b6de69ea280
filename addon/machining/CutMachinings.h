#pragma once
// The machinings the cut operations leave on pieces: the text of a marking.

#include <string>

class CWoxPlankBody;

// The template with every "<l>" and "<L>" replaced by the piece's length in the working
// units, then every "<id>" and "<ID>" by its element ID text.
void ExpandMarkingText(const CWoxPlankBody& body, const std::string& templ, std::string& out);
