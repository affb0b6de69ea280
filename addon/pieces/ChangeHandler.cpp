#include "pieces/ChangeHandler.h"

void CWoxChangeHandler::AddOwnChange(CWoxElemBase*) {}

void CWoxChangeHandler::AddOwnNew(CWoxElemBase*, const API_Guid&) {}

void CWoxChangeHandler::AddDeleted(const API_Guid&) {}

void CWoxChangeHandler::Apply(CWoxOpEnv*, CWoxCopiedElemMap*) {}

const API_ElementMemo* CWoxChangeHandler::FindElem(const API_Guid&) const { return nullptr; }

void CWoxChangeHandler::Clear() {}
