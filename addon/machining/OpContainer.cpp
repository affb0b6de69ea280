#include "machining/OpContainer.h"

#include <stdexcept>

#include "machining/McBase.h"
#include "shell/DataBlockStore.h"

void CWoxOpContainer::Load(const DataBlockStore& store) { stored_ = store.Find(kOpContainerTag) != nullptr; }

void CWoxOpContainer::Save(DataBlockStore&) {}

void CWoxOpContainer::CopyFrom(const CWoxOpContainer& source)
{
    if (source.stored_)
        throw std::runtime_error("CWoxOpContainer::CopyFrom: stored joint operations cannot be read");
}

bool CWoxOpContainer::RemoveById(int32_t, int32_t)
{
    if (stored_)
        throw std::runtime_error("CWoxOpContainer::RemoveById: stored joint operations cannot be read");
    return false;
}

void CWoxOpContainer::OnMachiningRemoved(CWoxMcList&, const CWoxMcBase& machining)
{
    if (stored_ && McValueToInt(machining.par[15]) != 0)
        throw std::runtime_error("CWoxOpContainer::OnMachiningRemoved: stored joint operations cannot be read");
}

void CWoxOpContainer::OnEndingsRemoved(bool, bool)
{
    if (stored_)
        throw std::runtime_error("CWoxOpContainer::OnEndingsRemoved: stored joint operations cannot be read");
}

void CWoxOpContainer::OnMirrorLength(const CWoxPlankBody&)
{
    if (stored_)
        throw std::runtime_error("CWoxOpContainer::OnMirrorLength: stored joint operations cannot be read");
}

void CWoxOpContainer::OnMirrorAcross(const CWoxPlankBody&)
{
    if (stored_)
        throw std::runtime_error("CWoxOpContainer::OnMirrorAcross: stored joint operations cannot be read");
}
