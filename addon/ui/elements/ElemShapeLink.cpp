#include "ui/elements/ElemShapeLink.h"

#include "elements/ElemParentOps.h"

bool CWoxElemShapeLink::CreateFills(const std::vector<CWoxElemParent*>& parents,
                                    const std::vector<CWoxBoardPanel*>& boards, std::vector<API_Guid>& made)
{
    return CollectFlatOutlines(fills_, parents, boards, made);
}

void CWoxElemShapeLink::ApplyFromFills(char* text, size_t size) { ApplyFillsCmd(fills_, text, size); }
