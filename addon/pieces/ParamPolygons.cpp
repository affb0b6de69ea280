/*
 * Converts plan outlines between three forms: a PolyShape, a numeric element parameter table and
 * profile XML text. Table rows hold x, y, a mark that is negative on the last row of a contour,
 * and an edge offset. Writing to a table stores corner points only, with zero offsets; reading one
 * back also applies the first offset found. The XML path keeps arcs and shifts everything to the
 * host's local origin before the text goes to the log. The directions share the same test for
 * where the vertices stop, and both writers the one for where a contour ends.
 */
#include "pieces/ParamPolygons.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "ApiDrawing.h"
#include "ApiStories.h"
#include "geometry/GeomEps.h"
#include "geometry/PolyShape.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/ParamHandler.h"

namespace {

constexpr double kParamPolygonsPi = 3.14159265358979323846;
// The largest coordinate and edge offset a table may hold, in metres: far beyond any piece,
// and far inside the integer range of the polygon engine, which stops on values beyond it.
constexpr double kParamPolygonsLimit = 1e6;

// Also false for NaN, since a comparison with NaN fails; keep the test in this form rather than as
// a negated "greater than".
bool WithinLimit(double v) { return std::fabs(v) <= kParamPolygonsLimit; }

using Row = std::array<double, 4>;

// The vertices before the end marker.
size_t BuiltCount(const PolyShape& polygon)
{
    // An unfinished polygon has no end marker, so the size check is what stops the loop there.
    size_t n = 0;
    while (n < polygon.vertices.size() && (polygon.vertices[n].flags & PV_ENDMARK) == 0)
        ++n;
    return n;
}

bool EndsContour(const PolyShape& polygon, size_t i, size_t count)
{
    // The last vertex ends its contour even without the flag, so an unfinished outline still gets
    // closed.
    return (polygon.vertices[i].flags & PV_CONTOUREND) != 0 || i + 1 == count;
}

// With close, a unit square gives five rows, the fifth repeating (0,0) with mark -1; without it,
// four rows with the mark on the fourth. A contour whose last point already lies within 1e-4 of
// its first on both axes gets no extra row.
std::vector<Row> TableRows(const PolyShape& polygon, bool close)
{
    std::vector<Row> rows;
    const size_t count = BuiltCount(polygon);
    size_t first = 0;
    for (size_t i = 0; i < count; ++i) {
        const PolyVertex& v = polygon.vertices[i];
        rows.push_back({v.x, v.y, 0.0, 0.0});
        if (!EndsContour(polygon, i, count))
            continue;
        const PolyVertex& f = polygon.vertices[first];
        if (close && (std::fabs(v.x - f.x) > 1e-4 || std::fabs(v.y - f.y) > 1e-4))
            rows.push_back({f.x, f.y, -1.0, 0.0});
        else
            rows.back()[2] = -1.0;
        first = i + 1;
    }
    return rows;
}

// The arc's sweep in degrees, negative for a clockwise arc.
double SweepDegrees(const PolyVertex& v)
{
    // Brings an angle into 0 to one full turn; a value within 1e-5 of the full turn becomes 0, so
    // rounding cannot turn a zero angle into a whole circle.
    auto reduce = [](double a) {
        a = std::fmod(a, 2.0 * kParamPolygonsPi);
        if (a < 0.0)
            a += 2.0 * kParamPolygonsPi;
        return std::fabs(a - 2.0 * kParamPolygonsPi) < 1e-5 ? 0.0 : a;
    };
    const double b = reduce(v.begAng), e = reduce(v.endAng);
    double sweep = 0.0;
    // From 350 to 10 degrees counter-clockwise gives 360 - 350 + 10 = 20; from 10 to 350 clockwise
    // gives 350 - 10 - 360 = -20. Equal angles count as a full circle, 360 or -360.
    if ((v.flags & PV_CLOCKWISE) == 0)
        sweep = b < e ? e - b : 2.0 * kParamPolygonsPi - b + e;
    else
        sweep = e < b ? e - b : e - b - 2.0 * kParamPolygonsPi;
    return sweep * 180.0 / kParamPolygonsPi;
}

void AppendPoint(std::string& out, double x, double y, int status)
{
    char line[128];
    std::snprintf(line, sizeof line, "<point xym=\"%.8f %.8f %d\"></point>\n", x, y, status);
    out += line;
}

}  // namespace

void WXMISC_PolyToParamTable(const PolyShape& polygon, vx::CParamHandler& params, const char* name, bool close)
{
    vx::CParamNumArray table;
    params.GetArrayX(name, table);
    // 1. The rows, then the table sized to them (at least one row).
    std::vector<Row> rows = TableRows(polygon, close);
    if (rows.empty())
        rows.push_back({0.0, 0.0, 0.0, 0.0});
    // The edit must be granted before the table is resized; the cells are filled only once both
    // have succeeded.
    if (!params.NeedEdit() || !table.SetRowCount(int32_t(rows.size())))
        ThrowAcadErrorElem(params.GetErrCode(), params.GetElemGuid(), "WXMISC_PolyToParamTable: %s", name);
    // 2.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int32_t c = 0; c < 4 && c < table.ColCount(); ++c)
            table.SetCell(int32_t(r), c, rows[r][size_t(c)]);
}

// True only when an offset was asked for and applied. An empty table leaves the output untouched;
// a table without an offset answers false with its vertices in the output, not yet finished.
bool WXMISC_ParamTableToPoly(vx::CParamNumArray& table, PolyShape& out)
{
    // 1.
    if (table.RowCount() == 0)
        return false;
    // 2. A cell that is no number or lies beyond every piece makes the table damaged: it
    // reads as false with nothing in the output.
    out.Clear();
    bool offsetAsked = false;
    double ox = 0.0, oy = 0.0, distance = 0.0;
    const int32_t columns = table.ColCount();
    for (int32_t r = 0; r < table.RowCount(); ++r) {
        // Columns the table lacks read as 0, so a narrow table has no contour marks or no offset.
        const double x = table.GetCell(r, 0), y = columns > 1 ? table.GetCell(r, 1) : 0.0;
        const double mark = columns > 2 ? table.GetCell(r, 2) : 0.0, d = columns > 3 ? table.GetCell(r, 3) : 0.0;
        if (!WithinLimit(x) || !WithinLimit(y) || !WithinLimit(mark) || !WithinLimit(d)) {
            out.Clear();
            return false;
        }
        out.AddVertex(x, y);
        if (mark < 0.0)
            out.CloseContour();
        // Only the first row with an offset above 1e-5 in size counts. Its point is remembered,
        // not its row number, because the edge is numbered differently below.
        if (!offsetAsked && std::fabs(d) > 1e-5) {
            offsetAsked = true;
            ox = x;
            oy = y;
            distance = d;
        }
    }
    // 3.
    if (!offsetAsked || !out.Finish())
        return false;
    // 4. The host numbers the points of a polygon with each contour's first point repeated
    // after its last.
    const size_t count = BuiltCount(out);
    double best = 1e10;
    int position = 0, counted = 0;
    for (size_t i = 0; i < count; ++i) {
        const PolyVertex& v = out.vertices[i];
        const double d2 = (v.x - ox) * (v.x - ox) + (v.y - oy) * (v.y - oy);
        if (d2 < best) {
            best = d2;
            position = counted;
        }
        // After a square at positions 0 to 3 the repeated point takes 4, so the next contour
        // starts at 5.
        counted += (v.flags & PV_CONTOUREND) != 0 ? 2 : 1;
    }
    // 5. An edge whose neighbour runs almost along it meets that neighbour far away, where
    // the polygon engine stops with an exception instead of an error: that offset fails too.
    PolyShapePtrList result;
    try {
        // An offset that splits the outline or leaves nothing of it counts as failed.
        if (!out.OffsetEdge(position, distance, result) || result.Size() != 1)
            return false;
    } catch (const std::bad_alloc&) {
        // Must stay ahead of the general handler, which would otherwise report running out of
        // memory as a failed offset.
        throw;
    } catch (const std::exception&) {
        out.Clear();
        return false;
    }
    out = *result.Front();
    return true;
}

// Replaces the text in out. An arc belongs to the vertex it starts from: that vertex is followed
// by a point for the centre and one for the sweep, before the next vertex. Each contour ends with
// its first point repeated with status -1.
void WriteProfileXml(const PolyShape& polygon, double originX, double originY, std::string& out)
{
    out = "<profile>\n";
    const size_t count = BuiltCount(polygon);
    size_t first = 0;
    for (size_t i = 0; i < count; ++i) {
        const PolyVertex& v = polygon.vertices[i];
        if ((v.flags & PV_HOLESTART) != 0)
            first = i;
        const bool startsArc = (v.flags & PV_ARC) != 0;
        const int prev = polygon.PrevVertexInContour(int(i));
        // The vertex where an arc ends is marked like the one where it starts, so the previous
        // vertex of the same contour is looked up, wrapping round at its start.
        const bool followsArc = prev >= 0 && (polygon.vertices[size_t(prev)].flags & PV_ARC) != 0;
        AppendPoint(out, v.x - originX, v.y - originY, startsArc || followsArc ? 79 : 15);
        if (startsArc) {
            AppendPoint(out, v.cx - originX, v.cy - originY, 900);
            char line[128];
            std::snprintf(line, sizeof line, "<point xym=\"0 %.8f 4079\"></point>\n", SweepDegrees(v));
            out += line;
        }
        if (EndsContour(polygon, i, count)) {
            const PolyVertex& f = polygon.vertices[first];
            AppendPoint(out, f.x - originX, f.y - originY, -1);
            first = i + 1;
        }
    }
    out += "</profile>\n";
}

void WriteHotspotsXml()
{
    // 1.
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    API_Coord3D origin{};
    // Read before the elements, as the hotspots are stored relative to it.
    if (GSErrCode err = ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr); err != NoError)
        ThrowAcadError(err, "WriteHotspotsXml");
    // 2.
    std::vector<API_Coord> hotspots;
    PolyShape polygon;
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        API_Element elem;
        if (selected.GetElem(i, elem) != NoError)
            continue;
        if (elem.header.typeID == API_HotspotID) {
            const API_HotspotType hotspot = ElemRecordAs<API_HotspotType>(elem);
            hotspots.push_back({hotspot.pos.x - origin.x, hotspot.pos.y - origin.y});
        } else if (elem.header.typeID == API_HatchID) {
            polygon.SetFromElement(elem, false, false, nullptr);
        }
    }
    // 3.
    const Box2DData& box = polygon.Box();
    // Tests the bounding box, widened by GeomEps, not the outline itself: an origin in a notch or
    // hole passes. Without a usable hatch in the selection HasSize fails and the message below
    // appears.
    const bool inside = polygon.HasSize() && origin.x > box.xMin - GeomEps && origin.x < box.xMax + GeomEps &&
                        origin.y > box.yMin - GeomEps && origin.y < box.yMax + GeomEps;
    if (!inside) {
        // 4.
        ErrorBox("%s%s", WoxSettings().GetResStdString(10).c_str(), WoxSettings().GetResStdString(11).c_str());
        return;
    }
    std::string text;
    WriteProfileXml(polygon, origin.x, origin.y, text);
    if (!hotspots.empty()) {
        text += "<hotspots2d>\n";
        char line[128];
        for (const API_Coord& h : hotspots) {
            std::snprintf(line, sizeof line, "<hotspot xy=\"%.8f %.8f\"></hotspot>\n", h.x, h.y);
            text += line;
        }
        text += "</hotspots2d>\n";
    }
    WoxSettings().LogElemMessage(nullptr, text.c_str());
}
