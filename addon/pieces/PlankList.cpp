/*
 * Turns selections, host element lists, type queries and Lua tables into a list of piece handlers.
 * The selection and type collectors feed AddFromList, which reads each record in the floor plan
 * and hands it to AddByGuid; that finds the handler, swaps or refuses projections, and leaves the
 * append to AddOnce. The Lua path names its pieces by reference text and goes to AddOnce directly.
 * entries_ holds the order and index_ the GUIDs already listed, so the two have to change
 * together.
 */
#include "pieces/PlankList.h"

#include <algorithm>
#include <lua.hpp>

#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/script/LuaHandler.h"

namespace {

constexpr int32_t kNothingAffectedText = 36;

bool IsPlanSwitchWindow(int32_t type)
{
    return type == APIWind_SectionID || type == APIWind_3DModelID || type == APIWind_ElevationID ||
           type == APIWind_InteriorElevationID;
}

}  // namespace

void CWoxPlankList::Clear()
{
    entries_.clear();
    index_.clear();
}

bool CWoxPlankList::AddOnce(IWoxPlankHandler* piece, uint32_t flags)
{
    const API_Guid guid = piece->Guid();
    // New pieces all share the null GUID, so indexing them would let only the first one in.
    if (guid == APINULLGuid) {
        entries_.push_back({piece, flags});
        return true;
    }
    // One search of the index: the GUID goes in unless it is there.
    const auto [at, added] = index_.emplace(guid, entries_.size());
    if (!added)
        return false;
    // If the append fails, the index entry has to go again; otherwise the GUID would count as
    // listed with no entry behind it.
    try {
        entries_.push_back({piece, flags});
    } catch (...) {
        index_.erase(at);
        throw;
    }
    return true;
}

IWoxPlankHandler* CWoxPlankList::AddByGuid(API_Element& elem, uint32_t flags)
{
    IWoxPlankHandler* piece = nullptr;
    // The kind mask travels in the high half: flags 0x00034000 look up with mask 3, and the entry
    // keeps 0x4000 after the high bits are cut off.
    if ((flags & kPlankListByKindMask) != 0) {
        CWoxElemBase* w = WoxSettings().FindElemHandler(elem.header.guid, int32_t(flags >> 16));
        piece = w != nullptr ? w->ToPlank() : nullptr;
        flags &= 0xFFFF;
    } else {
        piece = WoxSettings().FindPlankHandler(elem.header.guid, (flags & kPlankListEditableOnly) != 0);
    }
    if (piece == nullptr)
        return nullptr;
    // kind stays 0 when the piece does not know property 1, so such a piece passes as no
    // projection.
    uint32_t projection = 0;
    double kind = 0.0;
    piece->GetNumProp(1, kind);
    if (kind != 0.0) {
        if ((flags & kPlankListToMaster) == 0) {
            projection = kPlankListProjection;
        } else if (const CWoxElemRef* master = piece->GetElemRefs().FindByKind(kRefMaster)) {
            piece = WoxSettings().FindPlankHandler(master->guid, false);
            if (piece == nullptr)
                return nullptr;
            elem = piece->Elem();
        }
    }
    if (projection != 0 && (flags & kPlankListProjection) == 0)
        return nullptr;
    return AddOnce(piece, flags | projection) ? piece : nullptr;
}

void CWoxPlankList::AddFromList(const vx::CElemListHolder& list, bool clearFirst, Filter filter, void* filterData,
                                uint32_t flags)
{
    if (clearFirst)
        Clear();
    API_DatabaseInfo saved;
    SaveDatabase(saved, false);
    // The guard restores the caller's window on every way out, an exception from a filter or a
    // lookup included.
    struct Back {
        API_DatabaseInfo& db;
        ~Back() { RestoreDatabaseAndClear(db); }
    } back{saved};
    if (IsPlanSwitchWindow(saved.typeID))
        ChangeDatabase(APIWind_FloorPlanID, nullptr);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        if (list.GetElem(i, elem) != NoError)
            continue;
        if (filter != nullptr && !filter(elem, filterData))
            continue;
        // Taken before AddByGuid, which may overwrite elem with the master's record; the remap
        // needs the GUID that was listed.
        const API_Guid model = elem.header.guid;
        AddByGuid(elem, flags);
        const vx::CElemListHolder::CElem* item = list.GetElemPtr(i);
        if (item->fromSection && WoxSettings().GetCurOpEnv() != nullptr)
            WoxSettings().GetCurOpEnv()->SetGuidRemap(model, item->sectionGuid);
    }
}

void CWoxPlankList::AddSelected(API_ElemTypeID type, uint32_t flags)
{
    vx::CElemListHolderNoDup list;
    list.CollectSelection(type, false, false, false, true);
    AddFromList(list, true, nullptr, nullptr, flags);
}

void CWoxPlankList::AddAllOfType(int32_t filterBits, uint32_t flags)
{
    vx::CElemListHolderNoDup list;
    list.CollectByTypeInPlan(API_ObjectID, filterBits, true);
    AddFromList(list, true, nullptr, nullptr, flags);
}

void CWoxPlankList::AddLuaTable(CLuaHandler& lua, int index, uint32_t flags)
{
    lua_State* L = lua.State();
    if (!lua_istable(L, index))
        LuaRaiseError(L, "AddLuaTable: expected table");
    // A relative index would shift with each push. With three values on the stack, -1 becomes 3 +
    // (-1) + 1 = 3.
    const int table = index > 0 ? index : lua_gettop(L) + index + 1;
    const int top = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // A copy is read as text, so that a number key stays one for lua_next.
        lua_pushvalue(L, -1);
        const char* text = lua_tostring(L, -1);
        IWoxPlankHandler* piece = text != nullptr ? WXMISC_ElemFromRefString(text) : nullptr;
        // Drops the copy and the value but leaves the key, which lua_next needs for its next step.
        // The text is not used after this point.
        lua_pop(L, 2);
        // Lists is asked here because AddOnce would take a piece without a GUID a second time.
        if (piece == nullptr || WXMISC_IsGoneOrGoing(*piece) || Lists(*piece))
            continue;
        AddOnce(piece, flags);
    }
    lua_settop(L, top);
}

bool CWoxPlankList::Lists(const IWoxPlankHandler& piece) const
{
    const API_Guid guid = piece.Guid();
    if (guid != APINULLGuid)
        return index_.count(guid) != 0;
    // A piece not made yet has no GUID to be indexed by: a script names it by its handler.
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.piece == &piece; });
}

// Pieces without a GUID all add the same null GUID, so the set can be smaller than Count().
void CWoxPlankList::CollectGuids(std::set<API_Guid>& guids) const
{
    for (const Entry& e : entries_)
        guids.insert(e.piece->Guid());
}

int32_t CWoxPlankList::CountChanged(bool report)
{
    int32_t count = 0;
    for (const Entry& e : entries_) {
        // An earlier save counts too, even when nothing is left to write now. Results of 0, 1, and
        // 3 on a piece without a GUID give a count of 1.
        const int32_t r = std::max(e.piece->SaveElem(false, false), e.piece->HighestSaveResult());
        if (r == 0 || (r == 3 && e.piece->Guid() == APINULLGuid))
            continue;
        ++count;
    }
    if (count == 0 && report)
        WoxSettings().ResMessageBox(kNothingAffectedText);
    return count;
}
