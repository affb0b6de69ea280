#include "pieces/ChangeHandler.h"

void CWoxChangeHandler::AddOwnChange(CWoxElemBase*) {}

void CWoxChangeHandler::AddOwnNew(CWoxElemBase*, const API_Guid&) {}
