#pragma once
// The target list of the plank palette's renumber command (RenumberPlanks, Renumber.h).

#include "ApiTypes.h"
#include "shell/host/ElemList.h"

// Every element but the objects of the part family {65EE3FDB-9C3C-4696-B045-B52104D04BA7}
// (any revision), each once.
class CWoxRenumElemList : public vx::CElemListHolderNoDup {
public:
    bool AcceptElem(const API_Element& elem, GSErrCode* result) override;
};
