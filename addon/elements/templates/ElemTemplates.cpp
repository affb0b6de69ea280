#include "elements/templates/ElemTemplates.h"

#include <cstring>
#include <stdexcept>

#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "shell/FileUtils.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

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
    prefs.GetUserFilePath(buffer, bufferLength, kUserTemplateFileName);
    if (!PathNamesFile(buffer, kUserTemplateFileName) || FileAccess(buffer, 0) == 0)
        return buffer;
    // The file's older name: moved to the new one, once, by whoever looks first.
    char older[260];
    prefs.GetUserFilePath(older, sizeof older, kOlderUserTemplateFileName);
    if (PathNamesFile(older, kOlderUserTemplateFileName) && FileAccess(older, 0) == 0)
        IO::RenameFile(older, buffer);
    return buffer;
}

char* GetUserOffsetsFilePath(const CWoxPrefsRecord& prefs, char* buffer, bool opening, size_t bufferLength)
{
    return prefs.GetUserFilePath(buffer, bufferLength, opening ? kUserOffsetsOpeningFileName : kUserOffsetsEdgeFileName);
}

bool PathNamesFile(const char* path, const char* fileName)
{
    if (path == nullptr || fileName == nullptr)
        return false;
    const size_t n = std::strlen(path), m = std::strlen(fileName);
    return n > m && path[n - m - 1] == '\\' && StrCmpNoCase(path + n - m, fileName) == 0;
}

CWoxElemTemplates& GetElemTemplates() { return GetElemDoc().Templates(); }
