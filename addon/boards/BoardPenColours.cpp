// The board colours of the settings and the host pens most alike them.

#include <cstdlib>
#include <string>
#include <strings.h>

#include "boards/BoardPens.h"
#include "pieces/OpEnv.h"

double PenColorScore(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2)
{
    const double m1 = (double(r1) + g1 + b1) / 3.0;
    const double m2 = (double(r2) + g2 + b2) / 3.0;
    const int32_t c1[3] = {r1, g1, b1};
    const int32_t c2[3] = {r2, g2, b2};
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = double(c1[k]) - c2[k];
        const double e = (c1[k] - m1) - (c2[k] - m2);
        s += d * d + e * e;
    }
    s *= 0.01;
    return s > 100.0 ? 0.0 : 100.0 - s;
}

int16_t FindBestPen(const std::vector<WoxPenColor>& table, double r, double g, double b)
{
    // Settings may give any number: the wanted channels stay within what a colour score can
    // tell apart from every pen (and what an integer holds).
    auto scaled = [](double f) {
        const double v = f * 200;
        return v >= -100000.0 && v <= 100000.0 ? int32_t(v) : v > 0 ? 100000 : -100000;
    };
    const int32_t wr = scaled(r), wg = scaled(g), wb = scaled(b);
    int16_t best = 1;
    double bestScore = 0.0;
    for (const WoxPenColor& c : table) {
        const double score = PenColorScore(wr, wg, wb, c.red, c.green, c.blue);
        if (score > bestScore) {
            bestScore = score;
            best = c.index;
        }
    }
    return best;
}

namespace {

// Whether the pen node has the attribute (names compared ignoring case), an empty one included.
bool PenNodeHasAttr(const XmlNode& node, const char* name)
{
    for (pugi::xml_attribute a : node.Raw().attributes())
        if (strcasecmp(a.name(), name) == 0)
            return true;
    return false;
}

}  // namespace

std::vector<BoardColour> ReadBoardColours(const XmlNode& boardpens, const std::vector<WoxPenColor>& table)
{
    std::vector<BoardColour> colours;
    XmlChildIter it(boardpens);
    for (XmlNode node; it.Get(node); it.Next()) {
        if (std::string(node.Name()) != "pen")
            continue;
        double channel[3] = {0.0, 0.0, 0.0};  // r, g, b
        const char* letters[3] = {"r", "g", "b"};
        for (int k = 2; k >= 0; --k) {
            const std::string name = std::string(letters[k]) + "pen";
            // An attribute given empty counts 0, as its text reads; only an absent one is
            // taken from colChar.
            channel[k] = !PenNodeHasAttr(node, name.c_str()) ? XmlFindAttrNum(node, "colChar", 0.0)
                                                             : XmlFindAttrNum(node, name.c_str(), 0.0);
        }
        BoardColour c;
        c.node = node;
        c.pen = FindBestPen(table, channel[0], channel[1], channel[2]);
        const char* text = XmlGetText(node, nullptr, false);
        if (text != nullptr && *text != '\0') {
            const long value = std::strtol(text, nullptr, 10);
            c.pen = int32_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
        }
        colours.push_back(c);
    }
    return colours;
}
