#pragma once
// The element template store: templates and own elements of the project and of the
// own-files folder.

class CWoxElemTemplates {
public:
    // Loads the templates of the project and of the own-files folder; errors are logged.
    void Load();
};

CWoxElemTemplates& GetElemTemplates();
