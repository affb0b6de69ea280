/*
 * Routes each palette request by kind number. The main and plank palettes live in two slots held
 * here, while the other kinds are passed to their subsystem's toggle function. A slot is filled
 * when its palette opens and emptied through ForgetPalette, not by the close request itself. The
 * title, refresh and close functions walk the two slots first and then the other palettes,
 * skipping null ones.
 */
#include "ui/PaletteManager.h"

#include "covers/CoverPalette.h"
#include "foundation/FoundationPalette.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "trusses/TrussPalette.h"
#include "ui/base/ToolPalette.h"
#include "ui/base/ToolPaletteMain.h"
#include "ui/elements/ElemPalette.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kMain = 0;
constexpr int32_t kPlank = 1;
constexpr int32_t kElem = 2;
constexpr int32_t kCover = 3;
constexpr int32_t kTruss = 4;
constexpr int32_t kFoundation = 5;
constexpr int32_t kMachining = 6;

CWoxToolPaletteBase* g_mainPalette = nullptr;
CWoxToolPaletteBase* g_plankPalette = nullptr;

// Null for kinds other than main and plank, so callers test the result unless they have already
// narrowed the kind, as PaletteToggleKind does.
CWoxToolPaletteBase** OwnSlot(int32_t palette)
{
    return palette == kMain ? &g_mainPalette : palette == kPlank ? &g_plankPalette : nullptr;
}

// The palettes of the other subsystems that the manager retitles and rebuilds, in its
// order.
using PaletteGetter = CWoxToolPaletteBase* (*)();
const PaletteGetter kOtherPalettes[] = {&GetElemPalette, &GetCoverPalette, &GetTrussPalette, &GetMcToolPalette};

// Opens a main or plank palette: created, events begun with its stored page, shown.
bool OpenOwnPalette(int32_t palette, CWoxToolPaletteBase*& slot)
{
    CWoxToolPaletteBase* p = palette == kMain ? static_cast<CWoxToolPaletteBase*>(new CWoxToolPaletteMain)
                                              : static_cast<CWoxToolPaletteBase*>(new CWoxToolPalette);
    // The slot refers to the global itself and is set before events begin and the page is built,
    // so code run by those steps already finds this palette through GetOpenPalette.
    slot = p;
    if (!p->EventsBegun()) {
        p->BeginEvents();
        p->RecreatePage(nullptr);
    }
    p->Show();
    return true;
}

}  // namespace

bool PaletteToggle(int32_t palette, bool toggle)
{
    if (palette == kPlank && IsModifierKeyDown(2))
        palette = kMachining;
    return PaletteToggleKind(palette, toggle);
}

bool PaletteToggleKind(int32_t palette, bool toggle)
{
    int32_t action = toggle ? 1 : 0;
    switch (palette) {
    case kMain:
    case kPlank: {
        CWoxToolPaletteBase*& slot = *OwnSlot(palette);
        if (!toggle)
            return slot == nullptr;
        if (slot != nullptr) {
            // The slot is not cleared here: a query answers that the palette is open until
            // ForgetPalette runs.
            slot->SendCloseRequest();
            return false;
        }
        return OpenOwnPalette(palette, slot);
    }
    case kElem:
        return ToggleElemPalette(action);
    case kCover:
        return ToggleCoverPalette(action);
    case kTruss:
        return ToggleTrussPalette(action);
    case kFoundation:
        return ToggleFoundationPalette(action);
    case kMachining:
        return ToggleMcToolPalette(action);
    default:
        return false;
    }
}

bool PaletteKindAvailable(int32_t palette)
{
    return palette == kMain || palette == kPlank || palette == kElem || palette == kMachining;
}

void CloseAllPalettes()
{
    for (CWoxToolPaletteBase* p : {g_mainPalette, g_plankPalette, GetElemPalette(), GetCoverPalette(),
                                   GetTrussPalette()})
        if (p != nullptr)
            p->SendCloseRequest();
    // The foundation palette is reached through its toggle alone. Action 1 on a closed palette
    // would open it, so the query with 0 comes first and the toggle follows only when that answers
    // false.
    if (!ToggleFoundationPalette(0))
        ToggleFoundationPalette(1);
    if (CWoxToolPaletteBase* p = GetMcToolPalette())
        p->SendCloseRequest();
}

void UpdateAllPaletteTitles()
{
    for (CWoxToolPaletteBase* p : {g_mainPalette, g_plankPalette})
        if (p != nullptr)
            p->UpdateTitle();
    for (PaletteGetter get : kOtherPalettes)
        if (CWoxToolPaletteBase* p = get())
            p->UpdateTitle();
}

void RefreshAllPalettes(const CWoxPrefsRecord* previous)
{
    for (CWoxToolPaletteBase* p : {g_mainPalette, g_plankPalette})
        if (p != nullptr)
            p->Refresh(previous);
    for (PaletteGetter get : kOtherPalettes)
        if (CWoxToolPaletteBase* p = get())
            p->Refresh(previous);
}

CWoxToolPaletteBase* GetOpenPalette(int32_t palette)
{
    CWoxToolPaletteBase** slot = OwnSlot(palette);
    return slot != nullptr ? *slot : nullptr;
}

void ForgetPalette(int32_t palette, const CWoxToolPaletteBase* closing)
{
    // Comparing with the closing palette protects a newer one: if the slot already holds another
    // palette, a late call leaves it in place.
    CWoxToolPaletteBase** slot = OwnSlot(palette);
    if (slot != nullptr && *slot == closing)
        *slot = nullptr;
}
