// The command parameter lists ('ICLP', 'ACLP', 'FCLP'), the call of another add-on's
// command, and the host's stand-in of the DAE export add-on.

#include "AddOnCommands.h"

#include <map>
#include <memory>

#include "ApiGoodies.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "IOFiles.h"
#include "LayerState.h"
#include "Model3D.h"
#include "Selectors.h"

namespace hostapp {

namespace {

using ParamList = std::vector<std::pair<std::string, std::string>>;

// Keeps add-on command parameter lists, dispatches command calls and answers one command itself,
// the DAE save. A caller gets a handle from InitList, fills its list through AddParam, passes the
// handle to Host_ACAPI_Command_Call and releases it with FreeList. The handle is only a key: the
// names and values live in the map of this shared state. Dispatched calls are logged here with
// their results, and a forced error waits here for the next one.
struct CommandState {
    std::map<GSHandle, ParamList> lists;
    std::vector<AddOnCommandCall> calls;
    int32_t nextError = 0;
};

// A function-local static is built on first use, so the state is ready whenever another file's
// start-up code reaches it.
CommandState& S()
{
    static CommandState s;
    return s;
}

GSErrCode InitList(void* par1, void*, void*)
{
    auto* out = static_cast<GSHandle*>(par1);
    if (out == nullptr)
        return APIERR_BADPARS;
    GSHandle h = BMAllocateHandle(1, ALLOCATE_CLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    S().lists[h] = ParamList();
    *out = h;
    return NoError;
}

GSErrCode AddParam(void* par1, void* par2, void*)
{
    auto it = S().lists.find(static_cast<GSHandle>(par1));
    const auto* p = static_cast<const API_MDCLParameter*>(par2);
    if (it == S().lists.end() || p == nullptr || p->name == nullptr || p->name[0] == '\0' ||
        p->type != MDCLPar_string || p->string_par == nullptr)
        return APIERR_BADPARS;
    ParamList& list = it->second;
    // Positions count from 1 and may not leave a gap: a list of two entries takes 1 to 3, where 2
    // inserts between them and 3 appends.
    if (p->index < 1 || size_t(p->index) > list.size() + 1)
        return APIERR_BADPARS;
    // Names stay unique within a list, so FindParam's first match is the only one.
    for (const auto& entry : list)
        if (entry.first == p->name)
            return APIERR_BADPARS;
    list.insert(list.begin() + (p->index - 1), {p->name, p->string_par});
    return NoError;
}

GSErrCode FreeList(void* par1, void*, void*)
{
    auto* h = static_cast<GSHandle*>(par1);
    if (h == nullptr)
        return APIERR_BADPARS;
    if (*h == nullptr)
        return NoError;
    // A handle that is not a key of the map is refused before anything is freed, which also covers
    // a list of another origin.
    auto it = S().lists.find(*h);
    if (it == S().lists.end())
        return APIERR_BADPARS;
    S().lists.erase(it);
    BMKillHandle(h);
    return NoError;
}

// Registration runs during static initialisation; the && chain stops at the first selector that
// fails to register.
const bool kCommandListsRegistered =
    RegisterSelector(SelectorOp::Goodies, APIAny_InitMDCLParameterListID, &InitList) &&
    RegisterSelector(SelectorOp::Goodies, APIAny_AddMDCLParameterID, &AddParam) &&
    RegisterSelector(SelectorOp::Goodies, APIAny_FreeMDCLParameterListID, &FreeList);

const std::string* FindParam(const ParamList& list, const char* name)
{
    for (const auto& entry : list)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

// The DAE export's 'SAVE': a small COLLADA text with one node per element the 3D window
// shows, and the texture folder.
GSErrCode SaveDae(const ParamList& params)
{
    const std::string* path = FindParam(params, "path");
    const std::string* textures = FindParam(params, "textureDir");
    if (path == nullptr || textures == nullptr || path->empty() || textures->empty())
        return APIERR_BADPARS;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">\n";
    // Deleted elements, kinds without a body and elements whose layer has flag bit 0 set get no
    // node.
    for (const ElementRec& e : Application::View().AllElements()) {
        if (e.deleted || !HasBodyKind(e.rec.header.typeID) || (LayerFlagsOf(e.rec.header.layer) & 1) != 0)
            continue;
        text += "  <node id=\"" + GS::GuidToString(e.rec.header.guid) + "\" type=\"" +
                std::to_string(int(e.rec.header.typeID)) + "\"/>\n";
    }
    text += "</COLLADA>\n";
    // The folder is made before the file is written, so a failed write can leave a new folder
    // behind.
    if (!IO::FolderExists(*textures) && IO::CreateFolder(*textures) != NoError)
        return APIERR_GENERAL;
    if (IO::WriteWholeFile(*path, text) != NoError)
        return APIERR_GENERAL;
    return NoError;
}

}  // namespace

const std::vector<AddOnCommandCall>& AddOnCommandCalls() { return S().calls; }
void SetNextAddOnCommandError(int32_t error) { S().nextError = error; }
size_t OpenParameterLists() { return S().lists.size(); }

// Frees the handles of lists still open, then replaces the whole state, which also drops the call
// log and a pending forced error.
void ResetAddOnCommands()
{
    for (auto& list : S().lists) {
        GSHandle h = list.first;
        BMKillHandle(&h);
    }
    S() = CommandState();
}

}  // namespace hostapp

GSErrCode Host_ACAPI_Command_Call(const API_ModulID* mdid, uint32_t cmdID, int32_t cmdVersion, GSHandle params,
                                  void*, bool silentMode)
{
    using namespace hostapp;
    if (mdid == nullptr)
        return APIERR_BADPARS;
    // A null handle means no parameters, but an unknown one is refused here, before the call is
    // logged or a forced error used up.
    const ParamList* list = nullptr;
    if (params != nullptr) {
        auto it = S().lists.find(params);
        if (it == S().lists.end())
            return APIERR_BADPARS;
        list = &it->second;
    }
    AddOnCommandCall call;
    call.developerID = mdid->developerID;
    call.localID = mdid->localID;
    call.command = cmdID;
    call.version = cmdVersion;
    // The log takes a copy, so its entry outlives the list.
    if (list != nullptr)
        call.params = *list;
    call.silent = silentMode;
    GSErrCode err = NoError;
    // A forced error comes before the module and command checks and is cleared once used, so it
    // hits exactly one call.
    if (S().nextError != 0) {
        err = S().nextError;
        S().nextError = 0;
    } else if (call.developerID != kDaeExportDeveloperID || call.localID != kDaeExportLocalID) {
        err = APIERR_MODULNOTINSTALLED;
    } else if (cmdID != WoxFourCC("SAVE") || cmdVersion != 1) {
        err = APIERR_MODULCMDNOTSUPPORTED;
    } else {
        err = SaveDae(call.params);
    }
    call.result = err;
    S().calls.push_back(call);
    return err;
}
