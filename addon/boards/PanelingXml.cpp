/*
 * Converts paneling XML into a flat list of number triples and back. ReadPanelingRows goes through
 * the panel nodes, taking attributes with PanelingAttrNum and points with ReadPanelingReal, and
 * WritePanelingText rebuilds the text with FixedC and EscapeXmlAttr. Both directions depend on the
 * third number of a triple: negative codes introduce a panel, and -100 closes its profile. A panel
 * with four points therefore takes 3 + 4 + 1 = 8 triples, or 24 numbers.
 */
#include "boards/PanelingXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

std::string FixedC(double value, int precision)
{
    // The longest finite double has 309 digits before the point, so with a sign, the point and six
    // decimals it needs 317 characters and fits.
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

std::string EscapeXmlAttr(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The code of a triple as an integer; a value no integer holds counts as unknown.
int32_t TripleCode(double code)
{
    // The range is checked first because converting a double outside int32_t is undefined. The
    // fraction is cut off, so -101.5 gives -101; NaN, infinities and huge values give -999, which
    // matches no header code.
    return std::isfinite(code) && code > -2e9 && code < 2e9 ? int32_t(code) : -999;
}

}  // namespace

bool ReadPanelingReal(const char* text, double& value, const char** rest)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here.
    // From " +0.5 2" it then reads 0.5 and leaves rest at " 2".
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    const char* end = text + std::strlen(text);
    const std::from_chars_result r = std::from_chars(text, end, value);
    // On failure, which includes a number outside double's range, value and rest keep what they
    // held.
    if (r.ec != std::errc())
        return false;
    if (rest != nullptr)
        *rest = r.ptr;
    return true;
}

double PanelingAttrNum(const XmlNode& node, const char* name)
{
    const std::string text = XmlGetAttr(node, name);
    double v = 0.0;
    return ReadPanelingReal(text.c_str(), v, nullptr) ? v : 0.0;
}

void ReadPanelingRows(const XmlNode& node, std::vector<double>& rows)
{
    // Starts far below the 1 mm limit, so a node without panel children also ends in the thickness
    // exception.
    double largest = -1e10;
    XmlChildIter it(node);
    for (XmlNode panel; it.Get(panel); it.Next()) {
        if (std::strcmp(panel.Name(), "panel") != 0)
            continue;
        const double height = PanelingAttrNum(panel, "height"), thickness = PanelingAttrNum(panel, "thickness");
        rows.insert(rows.end(), {height, thickness, -101.0});
        const double y1 = PanelingAttrNum(panel, "y1"), y2 = PanelingAttrNum(panel, "y2");
        rows.insert(rows.end(), {y1, y2, -102.0});
        if (y1 > y2)
            ThrowXmlException(node, "Attribute y1 must be smaller than y2");
        const double x1 = PanelingAttrNum(panel, "x1"), x2 = PanelingAttrNum(panel, "x2");
        rows.insert(rows.end(), {x1, x2, -103.0});
        largest = std::max(largest, std::max(y1, y2));
        XmlChildIter points(XmlFindPath(panel, "profile"));
        for (XmlNode point; points.Get(point); points.Next()) {
            if (std::strcmp(point.Name(), "point") != 0)
                continue;
            const std::string xym = XmlFindAttr(point, "xym");
            double x = 0.0, y = 0.0, m = 0.0;
            const char* p = xym.c_str();
            // Each call moves p past the number it read, so "0.1 0.02 0" yields three values in
            // turn; a point with fewer than three numbers adds no triple.
            if (ReadPanelingReal(p, x, &p) && ReadPanelingReal(p, y, &p) && ReadPanelingReal(p, m, &p))
                rows.insert(rows.end(), {x, y, m});
        }
        rows.insert(rows.end(), {0.0, 0.0, -100.0});
    }
    if (largest < 0.001)
        ThrowXmlException(node, "Thickness must be > 1 mm, is %f", largest);
}

bool WritePanelingText(const WoxPanelingHead& head, const std::vector<double>& table, const XmlNode& source,
                       std::string& text, std::vector<std::string>& log)
{
    text = "<paneling thickness=\"" + FixedC(head.thickness, 4) + "\" height=\"" + FixedC(head.repeat, 4) +
           "\" rot=\"" + FixedC(head.rotDegrees, 1) + "\" id=\"" + EscapeXmlAttr(head.id) + "\" name=\"\">\n";
    const size_t triples = table.size() / 3;
    auto code = [&](size_t t) { return table[t * 3 + 2]; };
    size_t t = 0;
    for (int32_t k = 1; table.size() >= 3 && t < triples; ++k) {
        // Header triples: any order and number, the last of a kind wins, missing ones 0.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, height = 0, thickness = 0;
        // The header ends at the first code that is zero or positive, or at -100; from there on,
        // other negative codes count as point values.
        while (t < triples && code(t) < 0.0 && code(t) != -100.0) {
            const double a = table[t * 3], b = table[t * 3 + 1];
            const int32_t c = TripleCode(code(t));
            if (c == -103) {
                x1 = a;
                x2 = b;
            } else if (c == -102) {
                y1 = a;
                y2 = b;
            } else if (c == -101) {
                height = a;
                thickness = b;
            } else {
                char line[64];
                std::snprintf(line, sizeof line, "Unknown profile code %d skipped\n", int(c));
                log.push_back(line);
            }
            ++t;
        }
        std::string id;
        // XPath positions start at 1, hence k. Ids are matched by panel position alone, and a
        // panel without one is written without the attribute.
        const XmlNode panel =
            source.IsEmpty() ? XmlNode() : XmlFindPath(source, ("panel[" + std::to_string(k) + "]").c_str());
        const std::string panelId = XmlFindAttr(panel, "id");
        if (!panelId.empty())
            id = "id=\"" + EscapeXmlAttr(panelId) + "\" ";
        text += "<panel " + id + "thickness=\"" + FixedC(thickness, 4) + "\" height=\"" + FixedC(height, 4) +
                "\" x1=\"" + FixedC(x1, 4) + "\" x2=\"" + FixedC(x2, 4) + "\" y1=\"" + FixedC(y1, 4) + "\" y2=\"" +
                FixedC(y2, 4) + "\">\n<profile>\n";
        size_t end = t;
        while (end < triples && code(end) != -100.0)
            ++end;
        // On this return text keeps the unfinished paneling, so a caller must not use it after
        // false.
        if (t >= triples || end - t < 3) {
            log.push_back("Error: Profile has less than three points\n");
            return false;
        }
        for (size_t i = t; i < end; ++i)
            text += "<point xym=\"" + FixedC(table[i * 3], 6) + " " + FixedC(table[i * 3 + 1], 6) + " " +
                    std::to_string(TripleCode(code(i))) + "\"></point>\n";
        text += "</profile>\n</panel>\n";
        t = end + 1;
    }
    text += "</paneling>\n";
    return true;
}
