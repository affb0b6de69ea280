// What the machining classes reach beyond a row and a plank body: the pieces, their
// operations and lists, the settings document, new planks, cuts and grooves made on other
// pieces, and the log. The target gives its machinings a body of no piece and lists of no
// piece, which never reach them: each stops the run. The machine's limits a nail clipping
// asks for are the defaults the settings document has when it says nothing.

#include <cstdlib>

#include "machining/CutPlankEnd.h"
#include "machining/GrooveJoint.h"
#include "machining/McList.h"
#include "machining/OpContainer.h"
#include "machining/PlankEnds.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankIntersection.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"

WoxCncLimits CurrentCncLimits() { return WoxCncLimits(); }

CWoxSettings& WoxSettings() { std::abort(); }
CWoxOpEnv* CWoxSettings::GetOpEnvX() { std::abort(); }
void CWoxSettings::LogElemPrintf(const API_Guid*, const char*, ...) { std::abort(); }
XmlNode CWoxBlocksXml::GetElemSettings(const char*, bool, vx::CParamHandler*) { std::abort(); }

vx::CParamHandler& CWoxElemBase::GetParams() { std::abort(); }
CWoxOpContainer& CWoxElemBase::GetOpContainer() { std::abort(); }
void CWoxElemBase::MarkForDelete(bool) { std::abort(); }
CWoxMcList& IWoxPlankHandler::GetMcList() { std::abort(); }
const CWoxPlankBody* IWoxPlankHandler::KeptPlainBody(const CWoxBottomLine3D&) const { std::abort(); }
void IWoxPlankHandler::KeepPlainBody(const CWoxBottomLine3D&, const CWoxPlankBody&) { std::abort(); }
const CWoxPlankBody& IWoxPlankHandler::PlainBodyOr(CWoxPlankBody&) { std::abort(); }
void CWoxOpContainer::OnMachiningRemoved(CWoxMcList&, const CWoxMcBase&) { std::abort(); }
void CWoxOpContainer::OnEndingsRemoved(bool, bool) { std::abort(); }
void CWoxOpContainer::OnMirrorLength(const CWoxPlankBody&) { std::abort(); }
void CWoxOpContainer::OnMirrorAcross(const CWoxPlankBody&) { std::abort(); }
void KeptEndOutlineDelete::operator()(KeptEndOutline*) const { std::abort(); }

void CWoxPlankHandlerPlank::InitNewElem(int16_t, int16_t, const CWoxMaterial*) { std::abort(); }
void CWoxPlankHandlerPlank::SetGeometry(const Vector3D&, const Vector3D&, const Vector3D&, API_StoryInfo&, bool)
{
    std::abort();
}
bool CWoxPlankHandlerPlank::SetWidth(double, double) { std::abort(); }
bool CWoxPlankHandlerPlank::SetHeight(double, double) { std::abort(); }

bool CutPlankEndByPlane(IWoxPlankHandler*, int32_t, bool, double, const PlaneEq&, int32_t, int32_t, bool, double*)
{
    std::abort();
}
bool GrooveOne(const CWoxPlankBody&, IWoxPlankHandler*, uint32_t, CWoxGroRun&, const PlankBodyOffsets&, CWoxPlankList&,
               IWoxPlankHandler*, int32_t)
{
    std::abort();
}
int AnalyzePlankIntersection(const CWoxPlankBody&, const CWoxPlankBody&, const IntersectionOptions&, PlankIntersection&)
{
    std::abort();
}
bool SetGrooveFromIntersection(const PlankIntersection&, const CWoxPlankBody&, CWoxMcGroove&) { std::abort(); }

void MarqueeArea::Init() { std::abort(); }
void MarqueeArea::Free() { std::abort(); }
