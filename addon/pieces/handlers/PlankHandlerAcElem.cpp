#include "pieces/handlers/PlankHandlerAcElem.h"

#include <stdexcept>

#include "pieces/PieceKinds.h"
#include "shell/WoxSettings.h"
#include "shell/host/LibPartGuidMap.h"

namespace {

[[noreturn]] void NotAvailable()
{
    throw std::runtime_error("CWoxPlankHandlerAcElem: host elements cannot be read as pieces");
}

}  // namespace

bool CWoxPlankHandlerAcElem::CanWrap(const API_Element& elem)
{
    switch (elem.header.typeID) {
    case API_WallID:
    case API_ColumnID:
    case API_BeamID:
    case API_SlabID:
        break;
    case API_ObjectID:
        for (IWoxType* kind : WoxSettings().GetPieceKinds())
            if (GetLibPartGuidMap().HasIndex(elem.object.libInd, kind->GetSubtypeGuid().guid))
                return false;
        break;
    default:
        return false;
    }
    NotAvailable();
}

// Every answer below is unreachable: no host-element handler can be made.
CWoxPlankHandlerAcElem::CWoxPlankHandlerAcElem(const API_Element&) { NotAvailable(); }
void CWoxPlankHandlerAcElem::GetBottomLine3D(CWoxBottomLine3D&, int32_t) { NotAvailable(); }
bool CWoxPlankHandlerAcElem::GetNumProp(int32_t, double&) { NotAvailable(); }
bool CWoxPlankHandlerAcElem::GetTextProp(int32_t, char*, int32_t) { NotAvailable(); }
double CWoxPlankHandlerAcElem::GetTolerance(int32_t) { NotAvailable(); }
void CWoxPlankHandlerAcElem::GetMcTbl(CWoxMcList&) { NotAvailable(); }
void CWoxPlankHandlerAcElem::PutMcTbl(CWoxMcList&) { NotAvailable(); }
int32_t CWoxPlankHandlerAcElem::ComparePiece(IWoxPlankHandler&, bool) { NotAvailable(); }
bool CWoxPlankHandlerAcElem::BeforeSave(bool, bool) { NotAvailable(); }
void CWoxPlankHandlerAcElem::AfterSave(int32_t) { NotAvailable(); }
CWoxElemBase* CWoxPlankHandlerAcElem::Duplicate(CWoxElemBase*, int32_t) { NotAvailable(); }
int32_t CWoxPlankHandlerAcElem::UpdateDependents() { NotAvailable(); }
bool CWoxPlankHandlerAcElem::ProjInit(const WoxProjRecord&, CWoxElemBase*, int16_t) { NotAvailable(); }
int32_t CWoxPlankHandlerAcElem::GetProjInfo(WoxProjInfo*) { NotAvailable(); }
