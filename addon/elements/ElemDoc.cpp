#include "elements/ElemDoc.h"

#include <stdexcept>

#include "elements/templates/ElemTemplates.h"

CWoxElemDoc::CWoxElemDoc() : templates_(std::make_unique<CWoxElemTemplates>()) {}
CWoxElemDoc::~CWoxElemDoc() = default;

bool CWoxElemDoc::LoadElemTypes(bool) { throw std::runtime_error("CWoxElemDoc::LoadElemTypes: not available"); }
void CWoxElemDoc::Reset() { throw std::runtime_error("CWoxElemDoc::Reset: not available"); }
int32_t CWoxElemDoc::GetElemTypeCount() { throw std::runtime_error("CWoxElemDoc::GetElemTypeCount: not available"); }
XmlNode CWoxElemDoc::GetElemTypeAt(int32_t, std::string*, std::string*, CWoxElemTypeInfo*)
{
    throw std::runtime_error("CWoxElemDoc::GetElemTypeAt: not available");
}
XmlNode CWoxElemDoc::FindElemTypeById(const char*, CWoxElemTypeInfo*)
{
    throw std::runtime_error("CWoxElemDoc::FindElemTypeById: not available");
}
XmlNode CWoxElemDoc::FindElemTypeNode(const char*, CWoxElemTypeInfo*, bool, bool*)
{
    throw std::runtime_error("CWoxElemDoc::FindElemTypeNode: not available");
}
bool CWoxElemDoc::FindElemTypeInfoLogged(const char*, CWoxElemTypeInfo&)
{
    throw std::runtime_error("CWoxElemDoc::FindElemTypeInfoLogged: not available");
}

void CWoxElemDoc::OnDataFolderChanged(const CWoxPrefsRecord* previous)
{
    if (previous != nullptr)
        throw std::runtime_error("CWoxElemDoc::OnDataFolderChanged: the elements document is not available");
    templates_->Load();
}

CWoxElemDoc& GetElemDoc()
{
    static CWoxElemDoc doc;
    return doc;
}

int32_t FindElemLibPart() { throw std::runtime_error("FindElemLibPart: not available"); }

void LoadElemPlankMisc(ElemPlankMisc&) { throw std::runtime_error("LoadElemPlankMisc: not available"); }
const ElemPlankMisc& GetEnvElemPlankMisc() { throw std::runtime_error("GetEnvElemPlankMisc: not available"); }
