#include "machining/OpContainer.h"

#include <stdexcept>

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
