#pragma once
// Parameter lists between the host's model (LibParam) and the records of memos.

#include <string>
#include <vector>

#include "ApiMemo.h"
#include "HostApp.h"

namespace hostapp {

// A new handle of records (arrays in handles of their own); APIERR_MEMFULL.
GSErrCode ParamsToHandle(const std::vector<LibParam>& params, API_AddParType*** out);
// Frees the records' array handles and the handle; null-safe, sets *params to null.
void DisposeParamsHandle(API_AddParType*** params);
// The list of a handle of records; APIERR_BADPARS (with the reason) for a record the
// model cannot hold.
GSErrCode ParamsFromHandle(API_AddParType** h, std::vector<LibParam>& out, std::string& error);
// The parameter and ID-text parts of an element's memo, and their release.
GSErrCode FillParamMemoParts(const ElementRec& e, API_ElementMemo& memo, uint64_t mask);
void DisposeParamMemoParts(API_ElementMemo& memo);
// The memo's parts named by the mask go to the element.
GSErrCode ApplyMemo(ElementRec& e, const API_ElementMemo& memo, uint64_t mask);

}  // namespace hostapp
