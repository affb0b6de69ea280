#include "ElemTemplates.h"

// No element template can exist yet (nothing creates them), so loading finds nothing.
void CWoxElemTemplates::Load() {}

CWoxElemTemplates& GetElemTemplates()
{
    static CWoxElemTemplates templates;
    return templates;
}
