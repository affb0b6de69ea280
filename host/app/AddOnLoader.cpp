/*
 * Drives an add-on through its life by way of two entry points, found with dlopen or handed in
 * from this process. One passes the host's function table to the add-on, the other has it fill a
 * byte table, and the later steps are function pointers read from that table at fixed offsets.
 * Start runs the steps in order up to initialize, and Stop ends what Start began. The entry points
 * must be set before SetImported or GetExported is called, and GetExported must have run before a
 * step that reads the table.
 */
#include "AddOnLoader.h"

#include <cstdio>

#include <dlfcn.h>

#include <cstring>

#include "DGHost.h"

namespace hostapp {

AddOnModule::~AddOnModule() = default;

bool AddOnModule::Load(const std::string& path)
{
    // RTLD_NOW resolves the add-on's undefined functions here, so a missing one fails with a
    // dlerror text and not in the middle of a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* e = dlerror();
        error_ = std::string("cannot load add-on ") + path + ": " + (e != nullptr ? e : "unknown error");
        return false;
    }
    setImported_ = reinterpret_cast<SetImportedFuncAddrsProc>(dlsym(handle_, "SetImportedFuncAddrs"));
    getExported_ = reinterpret_cast<GetExportedFuncAddrsProc>(dlsym(handle_, "GetExportedFuncAddrs"));
    if (setImported_ == nullptr || getExported_ == nullptr) {
        error_ = "add-on " + path + " lacks SetImportedFuncAddrs or GetExportedFuncAddrs";
        return false;
    }
    return true;
}

void AddOnModule::UseExports(SetImportedFuncAddrsProc setImported, GetExportedFuncAddrsProc getExported)
{
    setImported_ = setImported;
    getExported_ = getExported;
}

int32_t AddOnModule::SetImported(const API_FuncTable* table) { return setImported_(table); }

int32_t AddOnModule::GetExported()
{
    // An entry the add-on neither clears nor sets is then not null, so the null tests below only
    // recognise entries it zeroed.
    std::memset(exportTable_, 0xCD, sizeof exportTable_);  // the add-on must clear it
    return getExported_(exportTable_);
}

template <typename Fn>
Fn AddOnModule::EntryAt(int offset) const
{
    // The table is plain bytes and an offset need not suit a pointer's alignment, so the pointer
    // is copied out and not read through a cast.
    Fn fn;
    std::memcpy(&fn, exportTable_ + offset, sizeof fn);
    return fn;
}

int32_t AddOnModule::CheckEnvironment(API_EnvirParams* envir)
{
    auto fn = EntryAt<API_CheckEnvironmentProc>(kExportOffsetCheckEnvironment);
    return fn != nullptr ? fn(envir) : APIERR_MISSINGCODE;
}

GSErrCode AddOnModule::RegisterInterface()
{
    auto fn = EntryAt<API_RegisterInterfaceProc>(kExportOffsetRegisterInterface);
    return fn != nullptr ? fn() : APIERR_MISSINGCODE;
}

GSErrCode AddOnModule::Initialize(void* context)
{
    auto fn = EntryAt<API_InitializeProc>(kExportOffsetInitialize);
    GSErrCode result = fn != nullptr ? fn(context) : APIERR_MISSINGCODE;
    // Panels the add-on disposed of meanwhile (a log window it closed) go, as after every
    // call into it.
    hostdg::DeleteCollected();
    return result;
}

GSErrCode AddOnModule::FreeData()
{
    auto fn = EntryAt<API_FreeDataProc>(kExportOffsetFreeData);
    GSErrCode result = fn != nullptr ? fn() : APIERR_MISSINGCODE;
    hostdg::DeleteCollected();
    return result;
}

bool AddOnModule::Start(const API_FuncTable* table, void* context, std::string& error)
{
    if (started_)
        return true;
    SetImported(table);
    GetExported();
    API_EnvirParams envir{};
    int32_t type = CheckEnvironment(&envir);
    // Only a positive answer lets the start go on; zero counts as a refusal just as a negative one
    // does.
    if (type <= 0) {
        error = "the add-on refused to load (check environment answered " + std::to_string(type) + ")";
        return false;
    }
    char code[16];
    if (GSErrCode err = RegisterInterface()) {
        std::snprintf(code, sizeof code, "0x%08X", uint32_t(err));
        error = std::string("register interface failed: ") + code;
        return false;
    }
    if (GSErrCode err = Initialize(context)) {
        std::snprintf(code, sizeof code, "0x%08X", uint32_t(err));
        error = std::string("initialize failed: ") + code;
        return false;
    }
    started_ = true;
    return true;
}

GSErrCode AddOnModule::Stop()
{
    if (!started_)
        return NoError;
    // Cleared before the call, so a second Stop, even one made while the add-on frees its data,
    // does nothing.
    started_ = false;
    return FreeData();
}

}  // namespace hostapp
