#include "pieces/handlers/PlankHandlerRoof.h"

#include <stdexcept>

namespace {

[[noreturn]] void NotAvailable()
{
    throw std::runtime_error("CWoxPlankHandlerRoof: host roofs cannot be read as pieces");
}

}  // namespace

// Every answer below is unreachable: no roof handler can be made.
CWoxPlankHandlerRoof::CWoxPlankHandlerRoof(const API_Element&) { NotAvailable(); }
void CWoxPlankHandlerRoof::GetBottomLine3D(CWoxBottomLine3D&, int32_t) { NotAvailable(); }
bool CWoxPlankHandlerRoof::GetNumProp(int32_t, double&) { NotAvailable(); }
bool CWoxPlankHandlerRoof::GetTextProp(int32_t, char*, int32_t) { NotAvailable(); }
double CWoxPlankHandlerRoof::GetTolerance(int32_t) { NotAvailable(); }
void CWoxPlankHandlerRoof::GetMcTbl(CWoxMcList&) { NotAvailable(); }
void CWoxPlankHandlerRoof::PutMcTbl(CWoxMcList&) { NotAvailable(); }
int32_t CWoxPlankHandlerRoof::ComparePiece(IWoxPlankHandler&, bool) { NotAvailable(); }
bool CWoxPlankHandlerRoof::BeforeSave(bool, bool) { NotAvailable(); }
void CWoxPlankHandlerRoof::AfterSave(int32_t) { NotAvailable(); }
CWoxElemBase* CWoxPlankHandlerRoof::Duplicate(CWoxElemBase*, int32_t) { NotAvailable(); }
int32_t CWoxPlankHandlerRoof::UpdateDependents() { NotAvailable(); }
bool CWoxPlankHandlerRoof::ProjInit(const WoxProjRecord&, CWoxElemBase*, int16_t) { NotAvailable(); }
int32_t CWoxPlankHandlerRoof::GetProjInfo(WoxProjInfo*) { NotAvailable(); }
