// Parameter polygon tables (iPolygon: one row per point, x, y, a contour mark and an edge
// offset request) on arbitrary cells: the reader answers true or false and never stops; a
// damaged table (a cell that is no number or beyond 1e6) answers false with an empty output;
// a table read as true holds one finished polygon, which writes out as a table that reads
// again.
//
// Input: a byte of columns (1..4, as a part may declare fewer), then the cells as
// little-endian doubles, row by row.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzParams.h"
#include "geometry/PolyShape.h"
#include "pieces/ParamPolygons.h"
#include "shell/host/ParamHandler.h"

namespace {

void Check(bool cond)
{
    if (!cond)
        std::abort();
}

bool Damaged(const std::vector<double>& cells)
{
    for (double v : cells)
        if (!(std::fabs(v) <= 1e6))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int32_t columns = 1 + data[0] % 4;
    std::vector<double> cells((size - 1) / sizeof(double));
    if (!cells.empty())
        std::memcpy(cells.data(), data + 1, cells.size() * sizeof(double));
    const int32_t rows = int32_t(cells.size()) / columns;
    cells.resize(size_t(rows) * size_t(columns));

    FuzzParamList list;
    list.AddNumArray("iPolygon", rows, columns, cells);
    vx::CParamHandler params;
    Check(list.Open(params));
    vx::CParamNumArray table;
    Check(params.GetArray("iPolygon", table));
    PolyShape out;
    out.SetRect(0.0, 0.0, 1.0, 1.0);
    const bool read = WXMISC_ParamTableToPoly(table, out);
    if (rows > 0 && Damaged(cells))
        Check(!read && out.vertices.empty());
    if (!read)
        return 0;
    Check(out.HasSize());
    // What was read writes out as a table (closed, no offset asked) that reads again.
    FuzzParamList again;
    again.AddNumArray("iPolygon", 1, 4, std::vector<double>(4, 0.0));
    vx::CParamHandler written;
    Check(again.Open(written));
    WXMISC_PolyToParamTable(out, written, "iPolygon", true);
    vx::CParamNumArray back;
    Check(written.GetArray("iPolygon", back));
    Check(back.RowCount() >= 1 && back.ColCount() == 4);
    for (int32_t r = 0; r < back.RowCount(); ++r)
        Check(back.GetCell(r, 3) == 0.0 && std::isfinite(back.GetCell(r, 0)) && std::isfinite(back.GetCell(r, 1)));
    return 0;
}
