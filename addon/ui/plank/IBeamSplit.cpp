#include "ui/plank/IBeamSplit.h"

#include <algorithm>
#include <cmath>

#include "geometry/PolyShape.h"

// The profile's levels and bands; the planks of the parts are made in IBeamSplitPieces.cpp.

namespace {

constexpr double kSameLevel = 5e-4;
// The polygon engine works in micrometres on 62-bit integers (about 4.6e12 m either way); a
// profile coordinate beyond this is no plank's and is not given to it.
constexpr double kLargestCoordinate = 1e9;
}  // namespace

bool IBeamCoordinateUsable(double c) { return std::isfinite(c) && std::fabs(c) <= kLargestCoordinate; }

bool IBeamTableUsable(const std::vector<double>& cells)
{
    for (size_t row = 0; row + 2 < cells.size(); row += 3)
        if (!IBeamCoordinateUsable(cells[row]) || !IBeamCoordinateUsable(cells[row + 1]))
            return false;
    return true;
}

bool IBeamProfileUsable(const PolyShape& profile)
{
    for (const PolyVertex& v : profile.vertices)
        if ((v.flags & PV_ENDMARK) == 0 && (!IBeamCoordinateUsable(v.x) || !IBeamCoordinateUsable(v.y)))
            return false;
    const Box2DData& box = profile.Box();
    return IBeamCoordinateUsable(box.xMin) && IBeamCoordinateUsable(box.yMin) && IBeamCoordinateUsable(box.xMax) &&
           IBeamCoordinateUsable(box.yMax);
}

std::vector<double> IBeamLevels(const PolyShape& profile)
{
    // A damaged profile has no levels: the plank is grooved whole.
    if (!IBeamProfileUsable(profile))
        return {};
    // 3. The distinct heights of the vertices, lowest first.
    std::vector<double> heights;
    for (const PolyVertex& v : profile.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        heights.push_back(v.y);
    }
    std::sort(heights.begin(), heights.end());
    std::vector<double> levels;
    for (double v : heights)
        if (levels.empty() || v - levels.back() >= kSameLevel)
            levels.push_back(v);
    // 4. Fillets and chamfers add levels between a flange and the web: of the lower half only
    //    the bottom and the level nearest below the middle stand for the bottom flange.
    if (levels.size() >= 5) {
        const double mid = (profile.Box().yMin + profile.Box().yMax) / 2.0;
        size_t lastBelow = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] < mid)
                lastBelow = i;
        std::vector<double> kept{levels.front()};
        // When the lowest level is the only one below the middle, it is also the last one
        // below it: the rest then starts after it, or it would be kept twice and make a band
        // of no height.
        for (size_t i = std::max<size_t>(lastBelow, 1); i < levels.size(); ++i)
            kept.push_back(levels[i]);
        if (kept.size() > 4)
            kept = {kept[0], kept[1], kept[2], kept.back()};
        levels = kept;
    }
    if (levels.size() != 4)
        levels.clear();
    return levels;
}

std::vector<IBeamBand> IBeamBands(const PolyShape& profile, const std::vector<double>& levels,
                                  const IBeamOversizes& oversizes)
{
    std::vector<IBeamBand> bands;
    if (levels.size() < 2 || !IBeamProfileUsable(profile))
        return bands;
    const Box2DData& box = profile.Box();
    static const int32_t kPartOfBand[3] = {IBeamOversizes::kBottom, IBeamOversizes::kMiddle, IBeamOversizes::kTop};
    for (size_t i = 0; i + 1 < levels.size() && i < 3; ++i) {
        // 5. The band across the whole profile, reaching beyond it sideways.
        PolyShape strip;
        strip.SetRect(box.xMin - 1.0, levels[i], box.xMax + 1.0, levels[i + 1]);
        PolyShapePtrList parts;
        uint16_t status = 0;
        if (!PolyIntersect(profile, strip, parts, status, nullptr, true) || parts.Empty())
            continue;
        Box2DData section;
        InitBox(&section);
        for (const PolyShape* p : parts.items) {
            section.xMin = std::min(section.xMin, p->Box().xMin);
            section.yMin = std::min(section.yMin, p->Box().yMin);
            section.xMax = std::max(section.xMax, p->Box().xMax);
            section.yMax = std::max(section.yMax, p->Box().yMax);
        }
        // The section lies inside the profile and the band whatever the engine answers: of a
        // profile whose edges cross each other it can take the whole strip for inside.
        section.xMin = std::max(section.xMin, box.xMin);
        section.xMax = std::min(section.xMax, box.xMax);
        section.yMin = std::max(section.yMin, levels[i]);
        section.yMax = std::min(section.yMax, levels[i + 1]);
        if (section.xMin > section.xMax || section.yMin > section.yMax)
            continue;
        IBeamBand band;
        band.part = kPartOfBand[i];
        const IBeamOversizes::Oversize& o = oversizes.parts[band.part];
        const double right = IBeamOversizes::Right(o);
        band.u1 = section.xMin;
        band.v1 = section.yMin;
        band.u2 = section.xMax;
        band.v2 = section.yMax;
        band.lift = section.yMin - o.bottom;
        band.across = (section.xMin + section.xMax + o.left - right) / 2.0;
        band.width = section.xMax - section.xMin + o.left + right;
        band.height = section.yMax - section.yMin + o.bottom + o.top;
        bands.push_back(band);
    }
    return bands;
}
