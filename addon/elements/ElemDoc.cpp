#include "ElemDoc.h"

#include <stdexcept>

#include "elements/templates/ElemTemplates.h"

void CWoxElemDoc::OnDataFolderChanged(const CWoxPrefsRecord* previous)
{
    // Copying the user files of a previous folder needs the elements document itself.
    if (previous != nullptr)
        throw std::runtime_error("CWoxElemDoc::OnDataFolderChanged: the elements document is not available");
    // No element types are loaded yet; the templates are reloaded as the document would.
    GetElemTemplates().Load();
}

CWoxElemDoc& GetElemDoc()
{
    static CWoxElemDoc doc;
    return doc;
}
