#pragma once
// The piece kind of boards.

#include "pieces/PieceKinds.h"

class CWoxTypeBoard : public IWoxType {
public:
    const WoxSubtypeRecord& GetSubtypeGuid() override;
    CWoxElemBase* CreateHandler(const API_Element& elem) override;
};
