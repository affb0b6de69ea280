// The board sizes of a boarding node.

#include "boards/BoardSizes.h"

#include <cmath>
#include <string>

bool BoardSpecList::Read(const XmlNode& boarding)
{
    items.clear();
    XmlChildIter it(boarding);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::string(child.Name()) != "board")
            continue;
        BoardSpec size;
        size.node = child;
        size.width = XmlGetAttrNum(child, "width");
        size.height = XmlGetAttrNum(child, "height");
        // A board without size would never cover anything: the search would not end. One
        // narrower or lower than the least piece the layout lays (0.01) would cut a column
        // into so many boards that the search would not end in any useful time, and one
        // without bound gives no board at all.
        if (!(size.width >= 0.01) || !(size.height >= 0.01) || !std::isfinite(size.width) ||
            !std::isfinite(size.height))
            ThrowXmlException(child, "Board width and height must be at least 0.01.");
        size.cost = XmlFindAttr(child, "cost").empty() ? size.width * size.height : XmlFindAttrNum(child, "cost", 0.0);
        items.push_back(size);
    }
    return !items.empty();
}

const BoardSpec& BoardSpecList::Choose(double w, double h) const
{
    const BoardSpec* best = &items.front();
    double bestCost = best->EffectiveCost();
    for (size_t i = 1; i < items.size(); ++i) {
        const BoardSpec& s = items[i];
        if (w > s.width + 0.0001 || h > s.height + 0.0001)
            continue;
        const double c = s.EffectiveCost();
        if (c < bestCost - 0.00001) {
            best = &s;
            bestCost = c;
        }
    }
    return *best;
}

