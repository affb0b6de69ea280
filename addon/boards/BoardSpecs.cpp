// The board sizes of a boarding node.

#include "boards/BoardSpecs.h"

#include <cmath>
#include <string>

bool BoardSpecList::Read(const XmlNode& boarding)
{
    items.clear();
    XmlChildIter it(boarding);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::string(child.Name()) != "board")
            continue;
        BoardSpec spec;
        spec.node = child;
        spec.width = XmlGetAttrNum(child, "width");
        spec.height = XmlGetAttrNum(child, "height");
        // A board without size would never cover anything: the search would not end. One
        // narrower or lower than the least piece the layout lays (0.01) would cut a column
        // into so many boards that the search would not end in any useful time, and one
        // without bound gives no board at all.
        if (!(spec.width >= 0.01) || !(spec.height >= 0.01) || !std::isfinite(spec.width) ||
            !std::isfinite(spec.height))
            ThrowXmlException(child, "Board width and height must be at least 0.01.");
        spec.cost = XmlFindAttr(child, "cost").empty() ? spec.width * spec.height : XmlFindAttrNum(child, "cost", 0.0);
        items.push_back(spec);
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

