#include "ui/plank/IBeamSplit.h"

#include <algorithm>
#include <cmath>

#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"

namespace {

constexpr double kSameLevel = 5e-4;
constexpr double kSmallestSize = 1e-4;
constexpr uint32_t kIBeamFlagTarget = 1;

}  // namespace

std::vector<double> IBeamLevels(const PolyShape& profile)
{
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
        kept.insert(kept.end(), levels.begin() + long(std::max<size_t>(lastBelow, 1)), levels.end());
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
    if (levels.size() < 2)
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

namespace {

// The part's plank: a copy of the split plank in the root environment's cache, on the part.
CWoxPlankHandlerPlank* MakeBandPlank(CWoxPlankHandlerPlank& plank, const IBeamBand& band)
{
    CWoxBottomLine3D line;
    plank.GetBottomLine3D(line, 0);
    std::unique_ptr<CWoxElemBase> made(plank.DuplicateElem());
    auto* copy = dynamic_cast<CWoxPlankHandlerPlank*>(made.get());
    if (copy == nullptr)
        return nullptr;
    CWoxOpEnv* root = WoxSettings().GetOpEnvX()->GetRoot();
    const Vector3D shift = line.zDir * band.lift + line.yDir * band.across;
    copy->SetGeometry(line.p0 + shift, line.p1 + shift, line.zDir, root->Stories(), false);
    copy->SetWidth(band.width);
    copy->SetHeight(band.height);
    if (!root->GetRootContainer().Add(copy))
        throw std::runtime_error("SplitIBeams: the copy's element is cached already");
    made.release();
    return copy;
}

}  // namespace

void SplitIBeams(const CWoxPlankList& targets, const IBeamOversizes& oversizes, CWoxPlankList& pieces,
                 std::vector<std::unique_ptr<CWoxPlankHandlerPlank>>& temporaries)
{
    for (const CWoxPlankList::Entry& entry : targets.Entries()) {
        // 1. A host element stands for the plank it would be converted into.
        CWoxPlankHandlerPlank* plank = dynamic_cast<CWoxPlankHandlerPlank*>(entry.piece);
        PolyShape profile;
        if (plank == nullptr && (entry.flags & kIBeamFlagTarget) != 0 && entry.piece->Elem().header.typeID != API_ObjectID) {
            std::unique_ptr<CWoxPlankHandlerPlank> converted(
                WXMISC_ElemToPlank(entry.piece->Elem(), 0, nullptr, 0, false));
            if (converted != nullptr && converted->GetProfilePoly(profile)) {
                plank = converted.get();
                temporaries.push_back(std::move(converted));
            }
        }
        // 2.
        std::vector<IBeamBand> bands;
        if (plank != nullptr && (entry.flags & kIBeamFlagTarget) != 0 && (profile.HasSize() || plank->GetProfilePoly(profile)))
            bands = IBeamBands(profile, IBeamLevels(profile), oversizes);
        // 5. The split plank stays as it is; its parts are new planks beside it. A part that
        //    would have no size makes no plank at all, rather than one the host clamps.
        bool made = false;
        for (const IBeamBand& band : bands) {
            if (band.width <= kSmallestSize || band.height <= kSmallestSize)
                continue;
            if (CWoxPlankHandlerPlank* copy = MakeBandPlank(*plank, band)) {
                pieces.AddOnce(copy, entry.flags);
                made = true;
            }
        }
        // 6.
        if (!made)
            pieces.AddOnce(entry.piece, entry.flags);
    }
}
