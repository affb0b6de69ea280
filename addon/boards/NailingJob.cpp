#include "boards/NailingJob.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

// The stored record is a file users keep: every field stays where it has always been.
static_assert(offsetof(NailingSettings, spacing_edge) == 8, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_mid) == 16, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_lines) == 24, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_board) == 32, "WENA layout");
static_assert(offsetof(NailingSettings, maxdist_board) == 40, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_plank) == 48, "WENA layout");
static_assert(offsetof(NailingSettings, mindist_nails) == 56, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_plank_cross) == 64, "WENA layout");
static_assert(offsetof(NailingSettings, spacing_plank_parallel) == 72, "WENA layout");
static_assert(offsetof(NailingSettings, target_layers) == 80, "WENA layout");
static_assert(offsetof(NailingSettings, remove_existing) == 336, "WENA layout");
static_assert(offsetof(NailingSettings, board_nailing) == 337, "WENA layout");
static_assert(offsetof(NailingSettings, plank_nailing) == 338, "WENA layout");
static_assert(offsetof(NailingSettings, reserved339) == 339, "WENA layout");
static_assert(offsetof(NailingSettings, dist_bottom_crossing) == 344, "WENA layout");
static_assert(offsetof(NailingSettings, dist_top_crossing) == 352, "WENA layout");
static_assert(offsetof(NailingSettings, board_margin) == 360, "WENA layout");
static_assert(offsetof(NailingSettings, nail_depth) == 368, "WENA layout");

constexpr char NailingSettings::kTag[4];

void NailingSettings::SetDefaults()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    spacing_edge = 0.1;
    spacing_mid = 0.2;
    spacing_lines = 0.2;
    mindist_board = 0.01;
    maxdist_board = 0.025;
    mindist_plank = 0.01;
    mindist_nails = 0.025;
    spacing_plank_cross = 0.05;
    spacing_plank_parallel = 0.2;
    remove_existing = 1;
    board_margin = 0.02;
    nail_depth = 0.05;
}

void NailingSettings::Write() const
{
    NailingSettings stored = *this;
    stored.reserved0 = 0;
    WoxSettings().WritePref(kTag, kSize, 0, &stored, 1);
}

CWoxNailingJob::CWoxNailingJob()
{
    LoadSettings(settings_);
}

CWoxNailingJob::~CWoxNailingJob() = default;

void CWoxNailingJob::LoadSettings(NailingSettings& settings)
{
    settings.SetDefaults();
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(NailingSettings::kTag, &header, 1);
    if (data != nullptr && header != nullptr && header->size > 0)
        std::memcpy(static_cast<void*>(&settings), data,
                    size_t(std::min(header->size, NailingSettings::kSize)));
    // Readers of the target list take it as one terminated text; a damaged record must not
    // lead them past the field.
    settings.target_layers[sizeof settings.target_layers - 1] = '\0';
    if (settings.board_margin < NailingSettings::kMinBoardMargin)
        settings.board_margin = NailingSettings::kMinBoardMargin;
}

// Boards and the nailing itself are not made yet; a caller needs their work done, so these
// say so rather than answer.
void CWoxNailingJob::AddPlankList(const CWoxPlankList&)
{
    throw std::runtime_error("CWoxNailingJob::AddPlankList: nailing is not available yet");
}

void CWoxNailingJob::RemoveAutoNails()
{
    throw std::runtime_error("CWoxNailingJob::RemoveAutoNails: nailing is not available yet");
}

void CWoxNailingJob::Run()
{
    throw std::runtime_error("CWoxNailingJob::Run: nailing is not available yet");
}
