// The profile command beside the table reader works on the selection and the log window,
// which a table never reaches: each stops the run if it is ever called.

#include <cstdlib>

#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"

CWoxSettings& WoxSettings() { std::abort(); }
std::string CWoxSettings::GetResStdString(int32_t) const { std::abort(); }
void CWoxSettings::LogElemMessage(const API_Guid*, const char*) { std::abort(); }
int32_t ErrorBox(const char*, ...) { std::abort(); }

vx::CElemListHolder::CElemListHolder(bool) { std::abort(); }
vx::CElemListHolder::~CElemListHolder() { std::abort(); }
GSErrCode vx::CElemListHolder::AddElem(const API_Element&, CElem**) { std::abort(); }
bool vx::CElemListHolder::AcceptElem(const API_Element&, GSErrCode*) { std::abort(); }
GSErrCode vx::CElemListHolder::StoreRecord(CElem&, const API_Element&) { std::abort(); }
vx::CElemListHolder::CElem* vx::CElemListHolder::NewEntry() { std::abort(); }
GSErrCode vx::CElemListHolder::CollectSelection(API_ElemTypeID, bool, bool, bool, bool) { std::abort(); }
GSErrCode vx::CElemListHolder::GetElem(size_t, API_Element&) const { std::abort(); }
