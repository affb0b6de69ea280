#include "elements/templates/ElemTemplates.h"

#include <stdexcept>

#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "shell/FileUtils.h"
#include "shell/WoxSettings.h"

namespace {

constexpr const char* kUserTemplateFile = "WoxbuilderOwnElems.xml";
constexpr const char* kOlderUserTemplateFile = "WoxbuilderTemplates.xml";

}  // namespace

CWoxElemTemplates::CWoxElemTemplates() = default;
CWoxElemTemplates::~CWoxElemTemplates() = default;

// No element template can exist yet (nothing creates them), so loading finds nothing.
void CWoxElemTemplates::Load() {}

// The store holds no instance until the templates are read, so none is found.
CWoxElemTemplates::CParsedInstancePtr CWoxElemTemplates::FindInstance(const char* id, bool mustExist)
{
    if (mustExist)
        ThrowXmlException(XmlNode(), "Cannot find template instance %s", id != nullptr ? id : "");
    return CParsedInstancePtr();
}

void CWoxElemTemplates::ExpandInstance(const CParsedInstancePtr&, CWoxElemTemplates&, XmlNode&, XmlNode&, bool)
{
    throw std::runtime_error("CWoxElemTemplates::ExpandInstance: element templates are not available");
}

char* CWoxElemTemplates::GetUserTemplateFilePath(const CWoxPrefsRecord& prefs, char* buffer, size_t bufferLength)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    prefs.GetUserFilePath(buffer, bufferLength, kUserTemplateFile);
    if (buffer[0] == '\0' || FileAccess(buffer, 0) == 0)
        return buffer;
    // The file's older name: moved to the new one, once, by whoever looks first.
    char older[260];
    prefs.GetUserFilePath(older, sizeof older, kOlderUserTemplateFile);
    if (FileAccess(older, 0) == 0)
        IO::RenameFile(older, buffer);
    return buffer;
}

char* GetUserOffsetsFilePath(const CWoxPrefsRecord& prefs, char* buffer, bool opening, size_t bufferLength)
{
    return prefs.GetUserFilePath(buffer, bufferLength,
                                 opening ? "WoxbuilderOffsetsOpening.xml" : "WoxbuilderOffsetsEdge.xml");
}

CWoxElemTemplates& GetElemTemplates() { return GetElemDoc().Templates(); }
