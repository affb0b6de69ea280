#pragma once
// The preferences dialog (data folder, own-files folder, interface language).

class CWoxPrefsDlg {
public:
    // Runs the dialog and, after OK, installs the edited preferences. Not built yet: throws
    // a std::runtime_error that names it.
    static void Run();
};
