/*
 * Builds a paneling XML node from selected drawing elements: two hotspots give the origin and the
 * repeat width, and each element group with one outline and two lines gives a panel. Each element
 * is first read into an item, the items are gathered by group, and the groups are sorted from left
 * to right, written as text and parsed. Groups and hotspots point into the item vector, so it must
 * not be resized while they are in use. The result is assigned last, after all checks.
 */
#include "boards/PanelingDrawing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "ApiDrawing.h"
#include "ApiElemGeometry.h"
#include "pieces/ParamPolygons.h"
#include "shell/Messages.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"

namespace {

// Ten degrees per chord of an arc.
constexpr double kPanelArcStep = 0.17453292519943295;
constexpr int32_t kPanelDrawingError = int32_t(0x81060001);
const char* const kTwoHotspotsText =
    "Please place two hotspots: One that defines paneling origin (lower left) and another where next "
    "multiplication position is.";

struct Box {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Only vertices are measured, which is why SetFromElement replaces arcs by chords first. A polygon
// without vertices gives a box of zeros.
Box OutlineBox(const PolyShape& polygon)
{
    Box b;
    bool first = true;
    for (const PolyVertex& v : polygon.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        // The first vertex sets all four bounds; otherwise vertices at x = 3 and 5 would give 0 to
        // 5.
        if (first) {
            b = {v.x, v.x, v.y, v.y};
            first = false;
        } else {
            b.xmin = std::min(b.xmin, v.x);
            b.xmax = std::max(b.xmax, v.x);
            b.ymin = std::min(b.ymin, v.y);
            b.ymax = std::max(b.ymax, v.y);
        }
    }
    return b;
}

}  // namespace

bool PanelDrawingItem::SetFromElement(const API_Element& element)
{
    guid = element.header.guid;
    switch (element.header.typeID) {
    case API_HotspotID: {
        // API_Element is a union, so the type ID must be checked before it is read as one of its
        // structs.
        const auto* h = reinterpret_cast<const API_HotspotType*>(&element);
        kind = kHotspot;
        x = h->pos.x;
        y = h->pos.y;
        return true;
    }
    case API_LineID: {
        const auto* l = reinterpret_cast<const API_LineType*>(&element);
        kind = kLine;
        line.Set({l->begC.x, l->begC.y}, {l->endC.x, l->endC.y});
        return true;
    }
    default:
        break;
    }
    if (!outline.SetFromElement(element, false, false, nullptr))
        return false;
    PolyShape chorded;
    if (outline.ArcsToSegments(chorded, kPanelArcStep, 0.0))
        outline = chorded;
    kind = kOutline;
    return true;
}

// Both groups must have an outline, so the caller checks for that before sorting.
bool ComparePanelGroupsByLeft(const PanelDrawingGroup& a, const PanelDrawingGroup& b)
{
    return OutlineBox(a.outline->outline).xmin < OutlineBox(b.outline->outline).xmin;
}

bool PanelingFromDrawing(XmlNode& out, const vx::CElemListHolder& elements)
{
    // 1. to 3.
    std::vector<PanelDrawingItem> items(elements.GetCount());
    std::vector<const PanelDrawingItem*> hotspots;
    std::map<API_Guid, PanelDrawingGroup> groups;
    size_t read = 0;
    for (; read < elements.GetCount(); ++read) {
        API_Element element{};
        elements.GetElemX(read, element);
        PanelDrawingItem& item = items[read];
        if (!item.SetFromElement(element))
            ThrowAcadErrorElem(kPanelDrawingError, element.header.guid, "Unknown element type selected");
        if (item.kind == PanelDrawingItem::kHotspot) {
            hotspots.push_back(&item);
            // A third hotspot ends the reading at once, and the count check below reports it.
            if (hotspots.size() > 2)
                break;
        }
        GetElemGroupGuid(item.group, element.header);
        PanelDrawingGroup& group = groups[item.group];
        group.items.push_back(&item);
        if (item.kind == PanelDrawingItem::kOutline) {
            if (group.outline != nullptr)
                ThrowAcadErrorElem(kPanelDrawingError, item.guid, "Only one polygon per panel allowed");
            group.outline = &item;
        }
    }
    // 4.
    if (hotspots.size() != 2)
        ThrowAcadError(kPanelDrawingError, "%s", kTwoHotspotsText);
    // 5.
    const PanelDrawingItem* origin = hotspots[0];
    const PanelDrawingItem* next = hotspots[1];
    // The left hotspot is the origin whatever the order of selection: x = 1.2 and then 1.0 gives
    // ox = 1.0 and a width of 0.2.
    if (next->x < origin->x)
        std::swap(origin, next);
    const double ox = origin->x, oy = origin->y, width = next->x - ox;
    // 6.
    std::vector<PanelDrawingGroup> sorted;
    for (const auto& entry : groups) {
        // A group is created together with its first item, so front() has an element to report.
        if (entry.second.outline == nullptr)
            ThrowAcadErrorElem(kPanelDrawingError, entry.second.items.front()->guid,
                               "Missing polygon definition for the panel");
        sorted.push_back(entry.second);
    }
    std::stable_sort(sorted.begin(), sorted.end(), ComparePanelGroupsByLeft);
    // 7.
    double thickness = 0.0;
    // Thickness is counted from the origin and not from the outline's lower edge, so an outline
    // from 0.01 to 0.03 above it gives 0.03.
    for (const PanelDrawingGroup& g : sorted)
        thickness = std::max(thickness, OutlineBox(g.outline->outline).ymax - oy);
    // 8.
    char line[512];
    std::snprintf(line, sizeof line, "<paneling thickness=\"%.4f\" height=\"%.3f\" rot=\"0\" id=\"\" name=\"\">\n",
                  thickness, width);
    std::string text = line;
    // 9.
    for (const PanelDrawingGroup& g : sorted) {
        std::vector<const PanelDrawingItem*> lines;
        for (const PanelDrawingItem* item : g.items)
            if (item->kind == PanelDrawingItem::kLine)
                lines.push_back(item);
        if (lines.size() != 2)
            ThrowAcadErrorElem(kPanelDrawingError, g.outline->guid,
                               "Must have two lines grouped with the polygon element defining lines to be used in "
                               "section");
        // Only the first points are compared, and the same points give x1 and x2 below.
        if (lines[1]->line.P1.x < lines[0]->line.P1.x)
            std::swap(lines[0], lines[1]);
        const Box b = OutlineBox(g.outline->outline);
        // The y range comes from the outline's box but x1 and x2 from the two lines, so the
        // outline may reach past them. With ox = 1.0, an outline from 1.0 to 1.21 and lines at
        // 1.01 and 1.21, height is 0.210, x1 is 0.010 and x2 is 0.210.
        std::snprintf(line, sizeof line,
                      "<panel thickness=\"%.3f\" height=\"%.3f\" y1=\"%.3f\" y2=\"%.3f\" x1=\"%.3f\" x2=\"%.3f\">\n",
                      b.ymax - b.ymin, b.xmax - b.xmin, b.ymin - oy, b.ymax - oy, lines[0]->line.P1.x - ox,
                      lines[1]->line.P1.x - ox);
        text += line;
        std::string profile;
        WriteProfileXml(g.outline->outline, ox, oy, profile);
        text += profile;
        text += "</panel>\n";
    }
    // 10.
    text += "</paneling>";
    XmlParseError error;
    XmlNode parsed = XmlParseText(text, "paneling", &error);
    if (parsed.IsEmpty())
        ThrowXmlException(XmlNode(), "Bad xml: %s", text.c_str());
    out = parsed;
    return true;
}
