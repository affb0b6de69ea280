#include "BlocksXml.h"

bool CWoxBlocksXml::Load(bool, const char*)
{
    path_.clear();
    return true;
}

void CWoxBlocksXml::Free() { path_.clear(); }
