/*
 * Finds the handler class that can work on a host element. Each kind pairs a subtype record, held
 * in statics of its own method, with a factory, and the look-up walks the registered kinds,
 * testing the object's library part against each subtype. The read-only wrappers are tried before
 * that walk, and the piece variant narrows the result to handlers that are pieces.
 */
#include "PieceKinds.h"

#include <stdexcept>

#include "GSGuid.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/PlankHandlerAcElem.h"
#include "pieces/handlers/PlankHandlerLogCol.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/handlers/PlankHandlerRoof.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"

const WoxSubtypeRecord& MakeSubtypeRecord(WoxSubtypeRecord& record, bool& parsed, const char* guidText,
                                          int32_t kindFlag)
{
    // The flag belongs to the caller's static record, so the text is parsed once per kind and
    // later calls return the same record unchanged.
    if (!parsed) {
        record.guid = APINULLGuid;
        GS::StringToGuid(guidText, record.guid);
        record.kindFlag = kindFlag;
        parsed = true;
    }
    return record;
}

const WoxSubtypeRecord& CWoxTypePlank::GetSubtypeGuid()
{
    static WoxSubtypeRecord r;
    static bool parsed = false;
    return MakeSubtypeRecord(r, parsed, "B42736C9-1A6B-4166-BC7C-6F3634E90C73", 1);
}

CWoxElemBase* CWoxTypePlank::CreateHandler(const API_Element& elem)
{
    return new CWoxPlankHandlerPlank(elem, nullptr, false);
}

const WoxSubtypeRecord& CWoxTypeLog::GetSubtypeGuid()
{
    static WoxSubtypeRecord r;
    static bool parsed = false;
    return MakeSubtypeRecord(r, parsed, "9277F2C2-B9EE-11D8-A788-000A9575B220", 2);
}

CWoxElemBase* CWoxTypeLog::CreateHandler(const API_Element& elem)
{
    CWoxEnv* env = GetWoxEnv();
    // Log handlers are made by the environment, so its absence is raised; null would read as "no
    // kind takes this element".
    if (env == nullptr)
        throw std::runtime_error("CWoxTypeLog::CreateHandler: no environment");
    return env->CreateLogHandler(const_cast<API_Element*>(&elem));
}

const WoxSubtypeRecord& CWoxTypeLogCol::GetSubtypeGuid()
{
    static WoxSubtypeRecord r;
    static bool parsed = false;
    return MakeSubtypeRecord(r, parsed, "FDDF39BA-935A-4A61-B2EC-A0F9BAC3197A", 2);
}

CWoxElemBase* CWoxTypeLogCol::CreateHandler(const API_Element& elem) { return new CWoxPlankHandlerLogCol(&elem); }

CWoxElemBase* CreateHandlerForElem(const API_Element& elem, int32_t kindMask)
{
    // With mask 7 a roof skips this block and ends as null at the object test below; with 15 it is
    // wrapped.
    if ((kindMask & kElemKindReadOnly) != 0) {
        if (elem.header.typeID == API_RoofID)
            return new CWoxPlankHandlerRoof(elem);
        if (CWoxPlankHandlerAcElem::CanWrap(elem))
            return new CWoxPlankHandlerAcElem(elem);
    }
    if (elem.header.typeID != API_ObjectID)
        return nullptr;
    const int32_t libInd = vx::ElemLibPartIndex(elem);
    for (IWoxType* kind : WoxSettings().GetPieceKinds()) {
        const WoxSubtypeRecord& subtype = kind->GetSubtypeGuid();
        if (!GetLibPartGuidMap().HasIndex(libInd, subtype.guid))
            continue;
        // A matching subtype whose kind is masked out does not end the search: with mask 1, a
        // log's flag 2 gives 0 and the next kind is tried.
        if ((kindMask & subtype.kindFlag) != 0)
            return kind->CreateHandler(elem);
    }
    return nullptr;
}

IWoxPlankHandler* CreatePlankHandlerForElem(const API_Element& elem, bool editableOnly)
{
    CWoxElemBase* made = CreateHandlerForElem(elem, editableOnly ? kPieceMaskEditable : kPieceMaskWithReadOnly);
    if (made == nullptr)
        return nullptr;
    IWoxPlankHandler* piece = made->ToPlank();
    // A handler that is no piece is not passed on, so it must be freed here.
    if (piece == nullptr)
        delete made;
    return piece;
}
