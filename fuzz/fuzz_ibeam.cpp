// A plank's I-beam profile (its parameter array iMatProfileTbl: u, v and a status per vertex,
// a negative status closing a contour) on arbitrary bytes, read as float64 cells: a table
// the split takes is built into a profile as a plank builds it, then split. Neither the levels nor the bands ever
// throw; the levels are none or four rising values inside the profile, the bands at most
// three, each inside the profile with a finite size; the same profile splits the same way
// twice.

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/GeomEps.h"
#include "geometry/PolyShape.h"
#include "ui/plank/IBeamSplit.h"

namespace {

// A broken property names its line and stops the run.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_ibeam: the property at line %d does not hold\n", line);
        std::abort();
    }
}

// The profile of the array, as a plank reads its parameter: rows of three cells, the closing
// row repeating the contour's first vertex, which the polygon does not.
bool ProfileOf(const std::vector<double>& cells, PolyShape& polygon)
{
    polygon.Clear();
    const size_t rows = cells.size() / 3 * 3;
    if (rows < 3)
        return false;
    bool open = false;
    double firstX = 0.0, firstY = 0.0;
    for (size_t row = 0; row + 2 < rows; row += 3) {
        const double x = cells[row], y = cells[row + 1];
        if (cells[row + 2] < 0.0) {
            if (open && (std::fabs(x - firstX) > GeomEps || std::fabs(y - firstY) > GeomEps))
                polygon.AddVertex(x, y);
            polygon.CloseContour();
            open = false;
            continue;
        }
        if (!open) {
            firstX = x;
            firstY = y;
            open = true;
        }
        polygon.AddVertex(x, y);
    }
    return polygon.Finish();
}

bool Same(const std::vector<IBeamBand>& a, const std::vector<IBeamBand>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A profile of more than 200 vertices is none a section drawing gives.
    if (size > 600 * sizeof(double))
        return 0;
    std::vector<double> cells(size / sizeof(double));
    if (!cells.empty())
        std::memcpy(cells.data(), data, cells.size() * sizeof(double));
    // A table the split does not take is never built: the polygon engine is not given it.
    if (!IBeamTableUsable(cells))
        return 0;
    PolyShape profile;
    if (!ProfileOf(cells, profile) || !profile.HasSize())
        return 0;
    Check(IBeamProfileUsable(profile));
    IBeamOversizes oversizes{};
    oversizes.parts[IBeamOversizes::kTop] = {0.01, 0.0, 0.002, 0.004, 1, {}};
    oversizes.parts[IBeamOversizes::kBottom] = {0.0, 0.005, 0.003, 0.0, 0, {}};
    const std::vector<double> levels = IBeamLevels(profile);
    Check(levels.empty() || levels.size() == 4);
    const Box2DData& box = profile.Box();
    for (size_t i = 0; i < levels.size(); ++i) {
        Check(std::isfinite(levels[i]) && levels[i] >= box.yMin && levels[i] <= box.yMax);
        Check(i == 0 || levels[i] > levels[i - 1]);
    }
    const std::vector<IBeamBand> bands = IBeamBands(profile, levels, oversizes);
    Check(bands.size() <= 3 && (!levels.empty() || bands.empty()));
    for (const IBeamBand& b : bands) {
        for (double v : {b.u1, b.v1, b.u2, b.v2, b.width, b.height, b.lift, b.across})
            Check(std::isfinite(v));
        Check(b.u1 <= b.u2 && b.v1 <= b.v2);
        // The section lies in the profile (the engine rounds to micrometres).
        Check(b.u1 >= box.xMin - 1e-5 && b.u2 <= box.xMax + 1e-5 && b.v1 >= box.yMin - 1e-5 && b.v2 <= box.yMax + 1e-5);
    }
    Check(IBeamLevels(profile) == levels);
    Check(Same(IBeamBands(profile, levels, oversizes), bands));
    return 0;
}
