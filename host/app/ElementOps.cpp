// Element, user-data, project-data and database operations of the host.
#include <cstdint>
#include <cstring>

#include "ApiElemInfo.h"
#include "EditRules.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "ModelElements.h"
#include "ParamMemo.h"
#include "Selectors.h"
#include "UniString.h"

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::StoredData;

namespace {

// The live element for reading, or null with the error.
const ElementRec* Read(const API_Guid& guid, GSErrCode& err)
{
    const ElementRec* e = Application::View().FindAnyElement(guid);
    if (e == nullptr) {
        err = APIERR_BADID;
        return nullptr;
    }
    if (e->deleted) {
        err = APIERR_DELETED;
        return nullptr;
    }
    err = NoError;
    return e;
}

// The same for writing.
ElementRec* LookUp(const API_Guid& guid, GSErrCode& err)
{
    return Read(guid, err) != nullptr ? Application::Get().FindElement(guid) : nullptr;
}

GSHandle ToHandle(const std::string& bytes)
{
    GSHandle h = BMAllocateHandle(GSSize(bytes.size()), 0, 0);
    if (h != nullptr && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The bytes of `to` whose mask byte is not zero take the bytes of `from`, eight at a time.
void TakeMasked(API_Element& to, const API_Element& from, const API_Element& mask)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    static_assert(sizeof(API_Element) % sizeof(uint64_t) == 0, "the record is whole words");
    for (size_t i = 0; i < sizeof(API_Element); i += sizeof(uint64_t)) {
        uint64_t m;
        std::memcpy(&m, mask.bytes + i, sizeof m);
        if (m == 0)
            continue;
        // The top bit of each byte whose mask byte is not zero, then that byte all ones.
        const uint64_t set = (((m & kLow7) + kLow7) | m) & kHigh;
        const uint64_t take = (set >> 7) * 0xFF;
        uint64_t t, f;
        std::memcpy(&t, to.bytes + i, sizeof t);
        std::memcpy(&f, from.bytes + i, sizeof f);
        t = (t & ~take) | (f & take);
        std::memcpy(to.bytes + i, &t, sizeof t);
    }
}

std::string FromHandle(GSHandle h)
{
    if (h == nullptr)
        return {};
    return std::string(*h, size_t(BMGetHandleSize(h)));
}

GSErrCode DbElemIndexToGuid(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    const ElementRec* e = Application::View().FindByIndex(*static_cast<int32_t*>(par1));
    if (e == nullptr || e->deleted) {
        *static_cast<API_Guid*>(par2) = APINULLGuid;
        return APIERR_BADINDEX;
    }
    *static_cast<API_Guid*>(par2) = e->rec.header.guid;
    return NoError;
}

GSErrCode DbGuidToElemIndex(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    const ElementRec* e = Application::View().FindElement(*static_cast<const API_Guid*>(par1));
    if (e == nullptr) {
        *static_cast<int32_t*>(par2) = 0;
        return APIERR_BADID;
    }
    *static_cast<int32_t*>(par2) = e->index;
    return NoError;
}

GSErrCode DbGetElementInfoString(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    GSHandle* out = static_cast<GSHandle*>(par2);
    *out = nullptr;
    GSErrCode err;
    const ElementRec* e = Read(*static_cast<const API_Guid*>(par1), err);
    if (e == nullptr)
        return err;
    std::u16string id = GS::UTF8ToUTF16(e->idText);
    std::string bytes(reinterpret_cast<const char*>(id.c_str()), (id.size() + 1) * sizeof(char16_t));
    *out = ToHandle(bytes);
    return *out != nullptr ? NoError : APIERR_MEMFULL;
}

const bool kElementOpsRegistered = hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_ElemIndexToGuidID, &DbElemIndexToGuid) &&
                         hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_GuidToElemIndexID, &DbGuidToElemIndex) &&
                         hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_GetElementInfoStringID,
                                                   &DbGetElementInfoString);

}  // namespace

GSErrCode Host_ACAPI_ModulData_Get(API_ModulData* info, const char* name)
{
    if (info == nullptr)
        return APIERR_BADPARS;
    const auto& md = Application::View().ModuleData();
    auto it = md.find(name != nullptr ? name : "");
    if (it == md.end())
        return APIERR_NOMODULEDATA;
    info->dataVersion = it->second.version;
    info->platformSign = it->second.platformSign;
    info->dataHdl = ToHandle(it->second.bytes);
    return info->dataHdl != nullptr ? NoError : APIERR_MEMFULL;
}

GSErrCode Host_ACAPI_ModulData_Store(const API_ModulData* info, const char* name)
{
    if (info == nullptr)
        return APIERR_BADPARS;
    StoredData d;
    d.version = info->dataVersion;
    d.platformSign = info->platformSign;
    d.bytes = FromHandle(info->dataHdl);
    Application::Get().StoreModuleData(name != nullptr ? name : "", d);
    return NoError;
}

GSErrCode Host_ACAPI_Element_Get(API_Element* element)
{
    if (element == nullptr)
        return APIERR_BADPARS;
    // A deleted element still answers with its last record, as the host does while it
    // reports the deletion.
    const ElementRec* e = Application::View().FindAnyElement(element->header.guid);
    if (e == nullptr)
        return APIERR_BADID;
    *element = e->rec;
    // Sections and elevations keep their main line in the memo.
    const API_ElemTypeID t = e->rec.header.typeID;
    if ((t == API_CutPlaneID || t == API_ElevationID || t == API_InteriorElevationID) && !e->geometry.points.empty())
        element->header.hasMemo = 1;
    return e->deleted ? APIERR_DELETED : NoError;
}

GSErrCode Host_ACAPI_Element_Change(API_Element* element, const API_Element* mask, void* memo, uint64_t memoMask,
                                    bool withDel)
{
    (void)withDel;
    if (element == nullptr || mask == nullptr)
        return APIERR_BADPARS;
    // Everything is read and checked before the element is handed out for writing, so that a
    // refused change leaves nothing in the open step.
    GSErrCode err;
    const ElementRec* seen = Read(element->header.guid, err);
    if (seen == nullptr)
        return err;
    if ((err = hostapp::CheckElemEdit(*seen)) != NoError)
        return err;
    // Moving the element onto another layer is an edit on that layer too.
    const size_t layerAt = offsetof(API_Elem_Head, layer);
    bool layerMasked = false;
    for (size_t i = 0; i < sizeof element->header.layer; ++i)
        layerMasked = layerMasked || mask->bytes[layerAt + i] != 0;
    if (layerMasked && (err = hostapp::CheckEditLayer(element->header.layer)) != NoError)
        return err;
    // Fields whose mask bytes are set take the new value; the head's identity stays. The
    // result must be a valid record before anything changes.
    API_Element next = seen->rec;
    TakeMasked(next, *element, *mask);
    next.header.guid = seen->rec.header.guid;
    next.header.typeID = seen->rec.header.typeID;
    if ((err = hostapp::CheckRecordFields(next, &seen->rec)) != NoError)
        return err;
    // The memo goes first: a part it refuses leaves the element as it was. The parameters are
    // written where they are: the open step keeps the list as it was in one block.
    hostapp::MemoEdit edit;
    if (memo != nullptr) {
        err = edit.Prepare(*seen, *static_cast<const API_ElementMemo*>(memo), memoMask, "ACAPI_Element_Change");
        if (err != NoError)
            return err;
    }
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(element->header.guid);
    if (memo != nullptr)
        edit.Apply(*e);
    TakeMasked(e->rec, next, *mask);
    e->rec.header.guid = next.header.guid;
    e->rec.header.typeID = next.header.typeID;
    hostapp::GeometryFromRecord(*e);
    app.TouchElement(*e);
    *element = e->rec;
    return NoError;
}

GSErrCode Host_ACAPI_Element_GetUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    if (head == nullptr || userData == nullptr)
        return APIERR_BADPARS;
    GSErrCode err;
    const ElementRec* e = Read(head->guid, err);
    // A deleted element still answers its last add-on data, saying it is gone.
    if (e == nullptr && err == APIERR_DELETED)
        e = Application::View().FindAnyElement(head->guid);
    if (e == nullptr)
        return err;
    if (!e->hasUserData)
        return e->deleted ? APIERR_DELETED : APIERR_NOUSERDATA;
    userData->dataVersion = e->userData.version;
    userData->platformSign = e->userData.platformSign;
    userData->flags = 0;
    userData->dataHdl = ToHandle(e->userData.bytes);
    if (userData->dataHdl == nullptr)
        return APIERR_MEMFULL;
    return e->deleted ? APIERR_DELETED : NoError;
}

GSErrCode Host_ACAPI_Element_SetUserData(const API_Elem_Head* head, const API_ElementUserData* userData)
{
    if (head == nullptr || userData == nullptr)
        return APIERR_BADPARS;
    GSErrCode err;
    ElementRec* e = LookUp(head->guid, err);
    if (e == nullptr)
        return err;
    if ((err = hostapp::CheckElemEdit(*e)) != NoError)
        return err;
    e->hasUserData = true;
    e->userData.version = userData->dataVersion;
    e->userData.platformSign = userData->platformSign;
    e->userData.bytes = FromHandle(userData->dataHdl);
    return NoError;
}

GSErrCode Host_ACAPI_Element_DeleteUserData(const API_Elem_Head* head)
{
    if (head == nullptr)
        return APIERR_BADPARS;
    GSErrCode err;
    ElementRec* e = LookUp(head->guid, err);
    if (e == nullptr)
        return err;
    if ((err = hostapp::CheckElemEdit(*e)) != NoError)
        return err;
    e->hasUserData = false;
    e->userData = StoredData();
    return NoError;
}
