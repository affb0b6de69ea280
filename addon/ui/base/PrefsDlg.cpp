#include "ui/base/PrefsDlg.h"

#include <stdexcept>

void CWoxPrefsDlg::Run() { throw std::runtime_error("CWoxPrefsDlg::Run: the preferences dialog is not available yet"); }
