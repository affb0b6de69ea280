/*
 * Turns a paneling node into floor plan elements, or into a rubber-band preview that creates
 * nothing. Drawing places two hotspots first, then builds a polygon from each panel's profile
 * points, makes a fill and two lines from it and groups what has been collected so far. The
 * hotspots therefore share a group with the first panel. Host errors leave as exceptions, and
 * nothing here removes the elements made before the failure. The preview walks the same points
 * with the same reader, so both skip the same unreadable ones.
 */
#include "ui/elements/ElemBoardDrawProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ApiDrawing.h"
#include "ApiElemGeometry.h"
#include "ApiInput.h"
#include "geometry/PolyShape.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"

namespace {

// How far the panel's lines reach beyond its profile.
constexpr double kPanelLineOverhang = 0.1;

// Releases the memo handles on every way out of MakeFill, including the throws.
struct ProfileMemo {
    API_ElementMemo memo{};
    ~ProfileMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
};

// A profile point: the three numbers of "xym".
bool ReadXym(const XmlNode& point, double& x, double& y, double& mark)
{
    // All three numbers must parse: "0.5 0.02 -1" gives x 0.5, y 0.02 and mark -1, while a shorter
    // text gives false and both callers skip the point.
    const std::string text = XmlFindAttr(point, "xym");
    return std::sscanf(text.c_str(), "%lf %lf %lf", &x, &y, &mark) == 3;
}

int16_t CurrentStory()
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    return env != nullptr ? env->Stories().actStory : 0;
}

// The defaults of the tool with layer 1 and the current storey.
void ProfileDefaults(API_Element& elem, API_ElementMemo* memo, API_ElemTypeID type)
{
    // The type has to be set after the clearing and before the defaults call, which reads it from
    // the header to know which tool is meant.
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.typeID = type;
    if (GSErrCode err = ACAPI_Element_GetDefaults(&elem, memo))
        ThrowAcadError(err, "DrawPanelingProfile: the defaults");
    // Set after the defaults call, which would overwrite them.
    elem.header.layer = 1;
    elem.header.floorInd = CurrentStory();
}

API_Elem_Head MakeHotspot(double x, double y)
{
    API_Element elem;
    ProfileDefaults(elem, nullptr, API_HotspotID);
    reinterpret_cast<API_HotspotType*>(&elem)->pos = {x, y};
    if (GSErrCode err = ACAPI_Element_Create(&elem, nullptr))
        ThrowAcadError(err, "DrawPanelingProfile: a hotspot");
    // Returned only after the creation, because the host writes the new element's GUID into this
    // header and the group needs it.
    return elem.header;
}

API_Elem_Head MakeLine(double x, double y1, double y2)
{
    API_Element elem;
    ProfileDefaults(elem, nullptr, API_LineID);
    auto* line = reinterpret_cast<API_LineType*>(&elem);
    line->begC = {x, y1};
    line->endC = {x, y2};
    if (GSErrCode err = ACAPI_Element_Create(&elem, nullptr))
        ThrowAcadError(err, "DrawPanelingProfile: a line");
    return elem.header;
}

API_Elem_Head MakeFill(const PolyShape& polygon)
{
    API_Element elem;
    ProfileMemo memo;
    ProfileDefaults(elem, &memo.memo, API_HatchID);
    // Must follow the defaults, as it puts the polygon into both the memo and the element's own
    // poly record.
    if (!polygon.ToMemo(&memo.memo, &reinterpret_cast<API_HatchType*>(&elem)->poly, false))
        ThrowAcadError(APIERR_BADPOLY, "Bad polygon, err code=%d", int(polygon.status));
    if (GSErrCode err = ACAPI_Element_Create(&elem, &memo.memo))
        ThrowAcadError(err, "DrawPanelingProfile: a fill");
    return elem.header;
}

}  // namespace

int32_t DrawPanelingProfile(const XmlNode& paneling, double x, double y)
{
    // 1.
    const double height = XmlGetAttrNum(paneling, "height");
    ElemGroup group;
    group.AddElem(MakeHotspot(x, y));
    // The second hotspot lies one height further along x, so the stacking runs along x in the
    // drawing.
    group.AddElem(MakeHotspot(x + height, y));
    int32_t count = 2;
    // 2.
    XmlNode panel;
    for (XmlChildIter it(paneling); it.Get(panel); it.Next()) {
        if (std::strcmp(panel.Name(), "panel") != 0)
            continue;
        // 2.1.
        const XmlNode profile = XmlGetPath(panel, "profile");
        PolyShape polygon;
        bool open = false;
        XmlNode point;
        for (XmlChildIter p(profile); p.Get(point); p.Next()) {
            double px = 0, py = 0, mark = 0;
            if (!ReadXym(point, px, py, mark))
                continue;
            polygon.AddVertex(x + px, y + py);
            open = true;
            // A negative mark ends a contour at this point. With marks 0 0 -1 0 0 0 the first
            // contour closes at the third point and the second one after the loop. The flag keeps
            // a profile whose last mark is negative from being closed twice.
            if (mark < 0) {
                polygon.CloseContour();
                open = false;
            }
        }
        if (open)
            polygon.CloseContour();
        // 2.2.
        if (!polygon.Finish() || !polygon.HasSize())
            ThrowAcadError(APIERR_BADPOLY, "Bad polygon, err code=%d", int(polygon.status));
        // 2.3.
        const double x1 = XmlGetAttrNum(panel, "x1"), x2 = XmlGetAttrNum(panel, "x2");
        // The y range comes from the first contour only, as the loop stops at the first end mark
        // and leaves that vertex out.
        double ymin = 0, ymax = 0;
        bool first = true;
        for (const PolyVertex& v : polygon.vertices) {
            if ((v.flags & PV_ENDMARK) != 0)
                break;
            ymin = first ? v.y : std::min(ymin, v.y);
            ymax = first ? v.y : std::max(ymax, v.y);
            first = false;
        }
        group.AddElem(MakeFill(polygon));
        // The line is vertical at the panel's x1 and passes the profile at both ends: a y range of
        // 2 to 2.02 gives a line from 1.9 to 2.12.
        group.AddElem(MakeLine(x + x1, ymin - kPanelLineOverhang, ymax + kPanelLineOverhang));
        group.AddElem(MakeLine(x + x2, ymin - kPanelLineOverhang, ymax + kPanelLineOverhang));
        count += 3;
        // 2.4.
        if (GSErrCode err = group.CreateGroup(false))
            ThrowAcadError(err, "DrawPanelingProfile: the group");
        // Starts the next panel with an empty group; without it the earlier panels' elements would
        // be grouped again.
        group.Reset();
    }
    // 3.
    return count;
}

int32_t DrawProfileFeedback(const XmlNode& paneling, double x, double y)
{
    int32_t lines = 0;
    XmlNode panel;
    for (XmlChildIter it(paneling); it.Get(panel); it.Next()) {
        if (std::strcmp(panel.Name(), "panel") != 0)
            continue;
        // Starts anew for each panel, so no line joins two panels.
        bool have = false;
        double lastX = 0, lastY = 0;
        XmlNode point;
        for (XmlChildIter p(XmlFindPath(panel, "profile")); p.Get(point); p.Next()) {
            double px = 0, py = 0, mark = 0;
            if (!ReadXym(point, px, py, mark))
                continue;
            // The first point only sets the start, so four readable points give three lines and
            // the outline is not closed back to its beginning.
            if (have) {
                API_RubberLineType line{};
                line.c1 = {x + lastX, y + lastY, 0.0};
                line.c2 = {x + px, y + py, 0.0};
                ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
                ++lines;
            }
            lastX = px;
            lastY = py;
            have = true;
        }
    }
    return lines;
}
