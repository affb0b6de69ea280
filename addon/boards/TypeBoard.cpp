#include "TypeBoard.h"

#include <memory>

#include "boards/BoardPanel.h"

const WoxSubtypeRecord& CWoxTypeBoard::GetSubtypeGuid()
{
    static WoxSubtypeRecord r;
    static bool parsed = false;
    return MakeSubtypeRecord(r, parsed, "4C1329E6-90D9-4203-972D-7B096B3D93E6", 4);
}

// Opening a board that is none, or whose outline is damaged, raises; the handler goes.
CWoxElemBase* CWoxTypeBoard::CreateHandler(const API_Element& elem)
{
    std::unique_ptr<CWoxBoardPanel> board(new CWoxBoardPanel(elem, nullptr, false));
    return board.release();
}
