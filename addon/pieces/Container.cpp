/*
 * Owns element wrappers and finds them by GUID or by address. A lookup tries the cache first and
 * on a miss makes a wrapper from the host's record and adds it, so an element has one wrapper per
 * container. The list and the two maps have to change together; a wrapper without a GUID is
 * missing from the GUID map until OnPlankCreatedAc enters it. SaveAll writes the wrappers and
 * queues for deletion those whose save asks for it.
 */
#include "pieces/Container.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"

CWoxElemBase* CWoxContainerBase::Find(const API_Guid& guid) const
{
    auto it = byGuid_.find(guid);
    return it != byGuid_.end() ? it->second : nullptr;
}

bool CWoxContainerBase::Add(CWoxElemBase* wrapper)
{
    // A false result leaves the wrapper with the caller, while an exception has already deleted
    // it. Wrappers with a null GUID are not compared, so several can wait here to be created.
    const API_Guid guid = wrapper->Guid();
    if (guid != APINULLGuid && byGuid_.count(guid) != 0)
        return false;
    // Each failing step undoes the ones before it, so the list and the maps never disagree about a
    // wrapper.
    try {
        wrappers_.push_back(wrapper);
    } catch (...) {
        delete wrapper;
        throw;
    }
    try {
        byAddress_[reinterpret_cast<uintptr_t>(wrapper)] = wrapper;
    } catch (...) {
        wrappers_.pop_back();
        delete wrapper;
        throw;
    }
    if (guid != APINULLGuid) {
        try {
            byGuid_.emplace(guid, wrapper);
        } catch (...) {
            byAddress_.erase(reinterpret_cast<uintptr_t>(wrapper));
            wrappers_.pop_back();
            delete wrapper;
            throw;
        }
    }
    wrapper->InCache() = 1;
    return true;
}

void CWoxContainerBase::OnPlankCreatedAc(CWoxElemBase* wrapper)
{
    // To be called once the wrapper has its GUID. Repeating it for the same wrapper is harmless; a
    // GUID held by another wrapper throws rather than hiding that one from Find.
    auto it = byGuid_.find(wrapper->Guid());
    if (it != byGuid_.end() && it->second != wrapper)
        throw std::out_of_range("CWoxContainerBase::OnPlankCreatedAc");
    byGuid_[wrapper->Guid()] = wrapper;
}

void CWoxContainerBase::Remove(CWoxElemBase* wrapper)
{
    // Wrappers are mostly removed right after they were added.
    auto it = std::find(wrappers_.rbegin(), wrappers_.rend(), wrapper);
    if (it == wrappers_.rend())
        return;
    // The GUID is read while the wrapper is alive, and its entry goes only if it points to this
    // wrapper.
    auto key = byGuid_.find(wrapper->Guid());
    if (key != byGuid_.end() && key->second == wrapper)
        byGuid_.erase(key);
    // A reverse iterator's base lies one element further on: with a, b, c and b found, it.base()
    // is at c and next(it).base() at b.
    wrappers_.erase(std::next(it).base());
    byAddress_.erase(reinterpret_cast<uintptr_t>(wrapper));
    delete wrapper;
}

void CWoxContainerBase::Clear()
{
    // Everything is emptied before the first delete, so a destructor that calls back finds no
    // wrapper here and nothing is deleted twice.
    std::vector<CWoxElemBase*> wrappers;
    wrappers.swap(wrappers_);
    byGuid_.clear();
    byAddress_.clear();
    for (CWoxElemBase* w : wrappers)
        delete w;
}

bool CWoxContainerBase::Contains(const CWoxElemBase* wrapper) const
{
    // Compares the address without reading through it, so a pointer to a deleted wrapper may be
    // asked about. A newer wrapper at the same address also answers true.
    return byAddress_.count(reinterpret_cast<uintptr_t>(wrapper)) != 0;
}

CWoxElemBase* CWoxContainerBase::FindByAddress(uintptr_t address) const
{
    auto it = byAddress_.find(address);
    return it != byAddress_.end() ? it->second : nullptr;
}

CWoxElemBase* CWoxContainerBase::Filtered(CWoxElemBase* wrapper, int32_t kindMask)
{
    // One shared bit is enough: mask 6 lets kind flags 4 through and turns flags 1 into null.
    return wrapper != nullptr && (uint32_t(kindMask) & wrapper->KindFlags()) != 0 ? wrapper : nullptr;
}

CWoxElemBase* CWoxContainerBase::AddMade(CWoxElemBase* made)
{
    if (made == nullptr)
        return nullptr;
    if (!Add(made)) {
        // Not reached: the caller looked the GUID up first.
        delete made;
        return nullptr;
    }
    return made;
}

CWoxElemBase* CWoxContainerBase::FindOrCreateForElem(const API_Element& elem, int32_t kindMask)
{
    // A cached wrapper of an unwanted kind gives null, not a second wrapper for the same element.
    if (CWoxElemBase* cached = Find(elem.header.guid))
        return Filtered(cached, kindMask);
    return AddMade(CreateHandlerForElem(elem, kindMask));
}

CWoxElemBase* CWoxContainerBase::FindOrCreate(const API_Guid& guid, int32_t kindMask, bool* created)
{
    if (CWoxElemBase* cached = Find(guid)) {
        if (created != nullptr)
            *created = false;
        return Filtered(cached, kindMask);
    }
    // Set before the host is asked: it tells that the first lookup missed, not that a wrapper was
    // made, so callers still test the result for null.
    if (created != nullptr)
        *created = true;
    // Only the head is cleared: the host writes the whole record when it answers one, and
    // the record is read only then. A deleted element still delivers its last record, which
    // its wrapper needs to follow the deletion through its references.
    API_Element elem;
    std::memset(static_cast<void*>(&elem.header), 0, sizeof elem.header);
    elem.header.guid = guid;
    const GSErrCode err = ACAPI_Element_Get(&elem);
    if (err != NoError && err != APIERR_DELETED)
        return nullptr;
    // Looked up again by the GUID in the host's answer, in case it differs from the one asked for.
    if (CWoxElemBase* cached = Find(elem.header.guid))
        return Filtered(cached, kindMask);
    return AddMade(CreateHandlerForElem(elem, kindMask));
}

IWoxPlankHandler* CWoxContainerBase::FindOrCreatePlankForElem(const API_Element& elem, bool editableOnly)
{
    CWoxElemBase* w = FindOrCreateForElem(elem, editableOnly ? kPieceMaskEditable : kPieceMaskWithReadOnly);
    return w != nullptr ? w->ToPlank() : nullptr;
}

IWoxPlankHandler* CWoxContainerBase::FindOrCreatePlank(const API_Guid& guid, bool editableOnly)
{
    CWoxElemBase* w = FindOrCreate(guid, editableOnly ? kPieceMaskEditable : kPieceMaskWithReadOnly);
    return w != nullptr ? w->ToPlank() : nullptr;
}

IWoxPlankHandler* CWoxContainerBase::NewPlank(bool add)
{
    // Without add the caller owns the new plank; with it the container does.
    auto* plank = new CWoxPlankHandlerPlank();
    if (add)
        AddMade(plank);
    return plank;
}

int32_t CWoxContainerBase::SaveAll()
{
    CWoxOpEnv* root = WoxSettings().GetOpEnvX();
    root->PreloadSelection();
    root->SuspendGroups();
    int32_t count = 0;
    // By index: saves may add wrappers, and those are saved too.
    for (size_t i = 0; i < wrappers_.size(); ++i) {
        CWoxElemBase* w = wrappers_[i];
        const int32_t r = w->SaveElem(true, true);
        // The highest result of all saves decides the count: after an earlier 2, a save answering
        // 0 still counts the wrapper. Deletion looks at the present result alone.
        w->HighestSaveResult() = std::max(w->HighestSaveResult(), r);
        if (w->HighestSaveResult() == 0)
            continue;
        if (r == 3) {
            // Never created: nothing to delete, and nothing changed.
            if (w->Guid() == APINULLGuid)
                continue;
            ++count;
            // At a delete state of 2 or more the element is counted but not queued again.
            if (w->DeleteState() < 2) {
                root->DeleteList().AddByGuid(w->Elem().header.typeID, w->Guid(), nullptr);
                w->MarkForDelete(true);
            }
            continue;
        }
        ++count;
    }
    return count;
}

size_t CWoxContainerBase::MarkListForDelete(const vx::CElemListHolder& list, bool queued)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        // Elements without a wrapper here are skipped, yet the result is the list's length: 5
        // listed and 2 cached still gives 5.
        if (CWoxElemBase* w = Find(list.GetElemPtr(i)->guid))
            w->MarkForDelete(queued);
    }
    return list.GetCount();
}
