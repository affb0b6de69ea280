#include "ui/plank/IBeamSplit.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

// Splitting the planks themselves: the copies on their parts. The profile's levels and bands
// are found in IBeamSplit.cpp, which knows nothing of pieces.

namespace {

constexpr double kSmallestSize = 1e-4;
constexpr uint32_t kIBeamFlagTarget = 1;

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

// The plank's profile, when it has one that can be split: a profile table holding a
// coordinate that is not finite or far out of range (see IBeamProfileUsable) is damaged, and
// the polygon engine is not asked to build it.
bool SplittableProfile(CWoxPlankHandlerPlank& plank, PolyShape& profile)
{
    profile.Clear();
    vx::CParamNumArray table;
    if (!plank.HasParams() || !plank.GetParams().GetArray("iMatProfileTbl", table) || !table.IsBound())
        return false;
    std::vector<double> cells;
    for (int32_t row = 0; row < table.RowCount(); ++row)
        cells.push_back(table.GetCell(row, 0));
    return IBeamTableUsable(cells) && plank.GetProfilePoly(profile);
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
            if (converted != nullptr && SplittableProfile(*converted, profile)) {
                plank = converted.get();
                temporaries.push_back(std::move(converted));
            }
        }
        // 2.
        std::vector<IBeamBand> bands;
        if (plank != nullptr && (entry.flags & kIBeamFlagTarget) != 0 && (profile.HasSize() || SplittableProfile(*plank, profile)))
            bands = IBeamBands(profile, IBeamLevels(profile), oversizes);
        // 5. The split plank stays as it is; its parts are new planks beside it. A part that
        //    would have no size, or none that is finite, makes no plank at all, rather than
        //    one the host clamps.
        bool made = false;
        for (const IBeamBand& band : bands) {
            if (!(band.width > kSmallestSize && band.height > kSmallestSize) || !std::isfinite(band.width) ||
                !std::isfinite(band.height) || !std::isfinite(band.lift) || !std::isfinite(band.across))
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
