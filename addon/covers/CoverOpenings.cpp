#include "covers/CoverOpenings.h"

// Cover lines are laid by the covering boards, which are not built yet. Until they are, an opening counts as covered
// with no lines of its own and no kind of its own: answering failure here would mark every opening edge of an element
// as uncovered.
bool BuildOpeningCoverLines(CWoxCoverPlankData*, std::vector<WoxCoverLineEntry>& lines, const API_Element&,
                            const API_Element&, WoxOpeningCoverData& data, const API_Guid&)
{
    lines.clear();
    data.kind = 0;
    return true;
}
