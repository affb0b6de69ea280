#pragma once
// The element template store: the templates of the elements document and the user's own
// element types made from them (instances), shared ones in the own-files folder and local
// ones in the project. The store belongs to the elements document (CWoxElemDoc).

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "shell/XmlAccess.h"

struct CWoxPrefsRecord;

class CWoxElemTemplates {
public:
    static constexpr const char* kUserTemplateFileName = "WoxbuilderOwnElems.xml";
    static constexpr const char* kOlderUserTemplateFileName = "WoxbuilderTemplates.xml";

    class CParsedInstance;
    using CParsedInstancePtr = boost::shared_ptr<CParsedInstance>;

    CWoxElemTemplates();
    ~CWoxElemTemplates();
    CWoxElemTemplates(const CWoxElemTemplates&) = delete;
    CWoxElemTemplates& operator=(const CWoxElemTemplates&) = delete;

    // Loads the templates of the project and of the own-files folder; errors are logged.
    void Load();

    // The instance of that id, or none (reported only with mustExist).
    CParsedInstancePtr FindInstance(const char* id, bool mustExist);
    // Expands the instance into a new document holding one elemtype node: the document's top
    // node and that elemtype node. Throws on failure.
    static void ExpandInstance(const CParsedInstancePtr& instance, CWoxElemTemplates& store, XmlNode& documentNode,
                               XmlNode& elemTypeNode, bool recurse);

    // The user template file "WoxbuilderOwnElems.xml" in the user-files folder of the record
    // (CWoxPrefsRecord::GetUserFilePath). When that file does not exist, a file of the older
    // name "WoxbuilderTemplates.xml" in the same folder is moved to it first (a failed move
    // is ignored; nothing is moved when either path does not fit the buffer). The buffer
    // (260 bytes) is answered.
    static char* GetUserTemplateFilePath(const CWoxPrefsRecord& prefs, char* buffer, size_t bufferLength = 260);
};

constexpr const char* kUserOffsetsEdgeFileName = "WoxbuilderOffsetsEdge.xml";
constexpr const char* kUserOffsetsOpeningFileName = "WoxbuilderOffsetsOpening.xml";

// Whether the path ends in a backslash and the file name: false for a path cut short by its
// buffer.
bool PathNamesFile(const char* path, const char* fileName);

// The layer offsets file of the record's user-files folder: "WoxbuilderOffsetsOpening.xml"
// for opening offsets, else "WoxbuilderOffsetsEdge.xml". The buffer is answered.
char* GetUserOffsetsFilePath(const CWoxPrefsRecord& prefs, char* buffer, bool opening, size_t bufferLength = 260);

// The store of the elements document.
CWoxElemTemplates& GetElemTemplates();
