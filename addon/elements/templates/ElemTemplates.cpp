#include "elements/templates/ElemTemplates.h"

#include <stdexcept>

#include "elements/ElemDoc.h"

CWoxElemTemplates::CWoxElemTemplates() = default;
CWoxElemTemplates::~CWoxElemTemplates() = default;

// No element template can exist yet (nothing creates them), so loading finds nothing.
void CWoxElemTemplates::Load() {}

CWoxElemTemplates::CParsedInstancePtr CWoxElemTemplates::FindInstance(const char*, bool)
{
    return CParsedInstancePtr();
}

void CWoxElemTemplates::ExpandInstance(const CParsedInstancePtr&, CWoxElemTemplates&, XmlNode&, XmlNode&, bool)
{
    throw std::runtime_error("CWoxElemTemplates::ExpandInstance: element templates are not available");
}

char* CWoxElemTemplates::GetUserTemplateFilePath(const CWoxPrefsRecord&, char*, size_t)
{
    throw std::runtime_error("CWoxElemTemplates::GetUserTemplateFilePath: not available");
}

char* GetUserOffsetsFilePath(const CWoxPrefsRecord&, char*, bool, size_t)
{
    throw std::runtime_error("GetUserOffsetsFilePath: not available");
}

CWoxElemTemplates& GetElemTemplates() { return GetElemDoc().Templates(); }
