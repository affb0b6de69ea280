// What the operation classes reach beyond a block: pieces, their machining lists and bodies.
// Reading and writing a block never reaches them (the container of fuzz_opblock has no
// piece), so each stops the run if it is ever called.

#include <cstdlib>
#include <cstring>

#include "machining/JointSettings.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "geometry/PolyShape.h"

CWoxJointSettings::CWoxJointSettings() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
int32_t McValueToInt(double) { std::abort(); }
CWoxOpContainer& CWoxElemBase::GetOpContainer() { std::abort(); }
IWoxPlankHandler* CWoxElemBase::ToPlank() { std::abort(); }
CWoxMcBase* CWoxMcList::FindByOp(int32_t) const { std::abort(); }
int32_t CWoxMcList::RemoveByOp(int32_t) { std::abort(); }
CWoxMcList& IWoxPlankHandler::GetMcList() { std::abort(); }
CWoxPlankBody::CWoxPlankBody(IWoxPlankHandler*) { std::abort(); }
PolyShape::PolyShape() { std::abort(); }
PolyShape::~PolyShape() { std::abort(); }

// Applying and re-pointing operations works on pieces, which a block alone never has.
int32_t CWoxOpCut::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext&) { std::abort(); }
int32_t CWoxOpCut::ApplyPair(CWoxOpApplyContext&, const CWoxOpEditBase*) { std::abort(); }
int32_t CWoxOpTenon::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext&) { std::abort(); }
int32_t CWoxOpTenon::ApplyPair(CWoxOpApplyContext&, const CWoxOpEditBase*) { std::abort(); }
int32_t CWoxOpLap::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext&) { std::abort(); }
int32_t CWoxOpLap::ApplyPair(CWoxOpApplyContext&, const CWoxOpEditBase*) { std::abort(); }
int32_t CWoxOpSideCut::ApplyPair(CWoxOpApplyContext&, const CWoxOpEditBase*) { std::abort(); }
int32_t CWoxOpGro::Relink(IWoxPlankHandler*, IWoxPlankHandler*, CWoxOpApplyContext&) { std::abort(); }
int32_t CWoxOpGro::ApplyPair(CWoxOpApplyContext&, const CWoxOpEditBase*) { std::abort(); }
