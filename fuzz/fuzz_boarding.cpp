// The boarding settings on arbitrary text: the board sizes of a boarding node and the colours
// of a board pens node, read from the same document. A size list that reads holds finite
// sizes of at least 0.01, and the size chosen for any piece is one of its entries: the first,
// or a later one that fits the piece. A colour's pen is its node's integer text, or a pen of
// the table, or 1; colour scores stay within 0 and 100.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boards/BoardPens.h"
#include "boards/BoardSizes.h"
#include "pieces/OpEnv.h"
#include "shell/XmlAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlParseError error;
    const XmlNode root = XmlParseText(text, nullptr, &error);
    if (root.IsEmpty())
        return 0;
    BoardSpecList sizes;
    bool read = false;
    try {
        read = sizes.Read(root);
    } catch (const XMLException&) {
        read = false;
    }
    if (read) {
        const double pieces[][2] = {{0, 0}, {0.5, 0.5}, {1.2, 2.7}, {3, 3}, {1e9, 1e-9}, {-1, 2}};
        for (const auto& p : pieces) {
            const BoardSpec& s = sizes.Choose(p[0], p[1]);
            if (!(s.width >= 0.01) || !(s.height >= 0.01) || !std::isfinite(s.width) || !std::isfinite(s.height))
                std::abort();
            if (&s != &sizes.items.front() && (p[0] > s.width + 0.0001 || p[1] > s.height + 0.0001))
                std::abort();
        }
    }
    const std::vector<WoxPenColor> table = {{0, 0, 0, 1}, {200, 0, 0, 4}, {0, 200, 0, 5}, {255, 255, 255, 9}};
    XmlNode pens = XmlFindPath(root, "boardpens");
    if (pens.IsEmpty())
        pens = root;
    for (const BoardColour& c : ReadBoardColours(pens, table)) {
        const char* t = XmlGetText(c.node, nullptr, false);
        const bool fromText = t != nullptr && *t != '\0';
        if (!fromText && c.pen != 1 && c.pen != 4 && c.pen != 5 && c.pen != 9)
            std::abort();
    }
    if (size >= 6) {
        const double s = PenColorScore(data[0], data[1], data[2], data[3], data[4], data[5]);
        if (!(s >= 0.0 && s <= 100.0))
            std::abort();
    }
    return 0;
}
