#include "TypeBoard.h"

#include <stdexcept>

const WoxSubtypeRecord& CWoxTypeBoard::GetSubtypeGuid()
{
    static WoxSubtypeRecord r;
    static bool parsed = false;
    return MakeSubtypeRecord(r, parsed, "4C1329E6-90D9-4203-972D-7B096B3D93E6", 4);
}

CWoxElemBase* CWoxTypeBoard::CreateHandler(const API_Element&)
{
    throw std::runtime_error("CWoxTypeBoard::CreateHandler: board pieces are not available");
}
