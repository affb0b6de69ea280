#pragma once
// Polygons kept in library-part array parameters, and polygons as the profile texts of the
// main settings' material profiles.
//
// Table form: one row per point, four columns: x, y, a contour mark (-1 on the last row of
// each contour, 0 on the others; a reader takes any negative value as the mark) and an edge
// offset request (0 when written; a value beyond 1e-5 asks the reader to move the edge that
// begins at that row's point by that distance). The table has at least one row.

#include <string>

class PolyShape;
namespace vx {
class CParamHandler;
class CParamNumArray;
}  // namespace vx

// Writes the polygon into the named array parameter, which must exist as an array (else the
// parameter handler's exception). With close, a contour whose last point is more than 1e-4
// from its first (in x or y) gets one more row repeating the first point, which then carries
// the mark.
void WXMISC_PolyToParamTable(const PolyShape& polygon, vx::CParamHandler& params, const char* name, bool close);

// Reads the table; true only when a row asks for an edge offset and the polygon with that
// edge moved is one polygon, which is then the output. Otherwise false (the output may hold
// the unfinished polygon of the table). A table with a cell that is not finite or lies beyond
// 1e6 is damaged: false, and the output is left empty; so is an offset the polygon engine
// cannot compute (an edge meeting a neighbour that runs almost along it far away).
bool WXMISC_ParamTableToPoly(vx::CParamNumArray& table, PolyShape& out);

// The polygon as a profile text, its points relative to the origin: "<profile>", one
// "<point xym=...>" line per point (79 for a point of an arc, else 15; an arc's centre with
// 900 and its sweep in degrees with 4079 after its first point; each contour closed by its
// first point with -1), "</profile>".
void WriteProfileXml(const PolyShape& polygon, double originX, double originY, std::string& out);

// The profile command: the selected fill as a profile text relative to the user origin, the
// selected hotspots appended, written to the log window. Without a fill, or with the user
// origin outside the fill's box, an error box says how to use it and nothing is written.
void WriteHotspotsXml();
