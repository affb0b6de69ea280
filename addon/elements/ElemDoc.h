#pragma once
// The elements settings document "WoxbuilderElements.xml" with its element types.

struct CWoxPrefsRecord;

class CWoxElemDoc {
public:
    // The data or own-files folder changed (previous record given) or the element types
    // must be reloaded (none): copies the user files over, reloads the element types and
    // the element templates.
    void OnDataFolderChanged(const CWoxPrefsRecord* previous);
};

CWoxElemDoc& GetElemDoc();
