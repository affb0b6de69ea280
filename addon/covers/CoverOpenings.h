#pragma once
// What the covering boards make of a window or a door: the cover lines around the opening in its wall's face, and the
// kind of opening the covers see.

#include <cstdint>
#include <vector>

#include "ApiTypes.h"
#include "covers/CoverPlankData.h"

// What the cover-line builder reports of an opening besides its lines.
struct WoxOpeningCoverData {
    int32_t kind = 0;  // replaces the opening's element type when not 0
};

// The cover lines of the opening of the wall, for the cover (may be null: no cover record). True when lines were built;
// may throw.
bool BuildOpeningCoverLines(CWoxCoverPlankData* cover, std::vector<WoxCoverLineEntry>& lines, const API_Element& wall,
                            const API_Element& opening, WoxOpeningCoverData& data, const API_Guid& guid);
