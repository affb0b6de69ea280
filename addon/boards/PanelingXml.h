#pragma once
// The paneling XML and the board's compact form of it, the one-column table "iPanelProf" of
// triples: for each panel its header triples (-101 height and thickness, -102 y1 and y2,
// -103 x1 and x2), the profile's points (x, y, m) and the end triple (0, 0, -100).
// Numbers are read and written with a decimal point whatever the user's locale.

#include <string>
#include <vector>

#include "shell/XmlAccess.h"

// One real from the text with a decimal point, after blanks and a plus sign; the text after
// it in rest. False when no number starts there.
bool ReadPanelingReal(const char* text, double& value, const char** rest);
// A required attribute as a real: XMLException "XML-Attribute %s missing." without it; its
// leading number, else 0.
double PanelingAttrNum(const XmlNode& node, const char* name);

// The triples of the panels of a "paneling" node appended to rows. XMLException for a
// missing attribute of a panel, for y1 above y2 and for a depth (largest y1 or y2) below
// 1 mm; what was appended before stays.
void ReadPanelingRows(const XmlNode& node, std::vector<double>& rows);

// The head of a written paneling.
struct WoxPanelingHead {
    double thickness = 0.0;
    double repeat = 0.0;  // iPanelProfDX
    double rotDegrees = 0.0;
    std::string id;       // iMatId, unescaped
};

// The paneling's XML text from the table; source, when not empty, is the elements file's
// paneling of that id, whose panels give their ids. False (with the line in log) when a
// profile has fewer than three points; unknown header codes are logged and skipped.
bool WritePanelingText(const WoxPanelingHead& head, const std::vector<double>& table, const XmlNode& source,
                       std::string& text, std::vector<std::string>& log);
