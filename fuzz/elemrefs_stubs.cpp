// What the element references reach beyond their block: the pieces and projections whose
// related elements they collect, the add-on's handler cache, and the floor plan they walk
// references in. Reading and writing a block never reaches them, so each stops the run.

#include <cstdlib>
#include <set>

#include "drawings/PlankProjection.h"
#include "pieces/ElemBase.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"

bool UpdatePlankProjection(IWoxPlankHandler*, std::set<API_Guid>*) { std::abort(); }
IWoxPlankHandler* CWoxElemBase::ToPlank() { std::abort(); }
CWoxElemRefSet& CWoxElemBase::GetElemRefs() { std::abort(); }
CWoxSettings& WoxSettings() { std::abort(); }
CWoxElemBase* CWoxSettings::FindElemHandler(const API_Guid&, int32_t) { std::abort(); }
API_DatabaseInfo& SaveDatabase(API_DatabaseInfo&, bool) { std::abort(); }
void RestoreDatabaseAndClear(API_DatabaseInfo&) { std::abort(); }
