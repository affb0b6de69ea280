/*
 * Implements the loading handshake: the host first hands over its function table, then has its
 * export table filled with the wrapped entry points. Each wrapper refuses to run until the host
 * table is there, since the code behind it calls the host.
 */
#include "AddOnExports.h"

#include <cstring>

#include "AddOnMain.h"
#include "ApiForward.h"
#include "ExportTable.h"
#include "Resources.h"

namespace wox {

namespace {
void* g_context = nullptr;

int32_t WrapCheckEnvironment(API_EnvirParams* envir)
{
    // Answers 0 here, not an error code, because this entry point returns an add-on kind.
    if (!HasHostFuncTable())
        return 0;
    return CheckEnvironment(envir);
}

GSErrCode WrapRegisterInterface()
{
    if (!HasHostFuncTable())
        return APIERR_GENERAL;
    return RegisterInterface();
}

GSErrCode WrapInitialize(void* context)
{
    if (!HasHostFuncTable())
        return APIERR_GENERAL;
    // Set before the call, because Initialize passes HostContext() on when it installs the menu
    // handler.
    g_context = context;
    return Initialize();
}

GSErrCode WrapFreeData()
{
    if (!HasHostFuncTable())
        return APIERR_GENERAL;
    GSErrCode err = FreeData();
    // Cleared after the call, so the unload steps can still read the context.
    g_context = nullptr;
    return err;
}

template <typename T>
void PutAt(unsigned char* table, int offset, T value)
{
    // Copied bytewise, so the offset need not be aligned for T.
    std::memcpy(table + offset, &value, sizeof value);
}
}  // namespace

void* HostContext() { return g_context; }

}  // namespace wox

extern "C" int32_t SetImportedFuncAddrs(const void* funcTable)
{
    wox::RegisterCompiledResources();
    wox::SetHostFuncTable(static_cast<const API_FuncTable*>(funcTable));
    return 0;
}

extern "C" int32_t GetExportedFuncAddrs(void* exportTable)
{
    auto* t = static_cast<unsigned char*>(exportTable);
    std::memset(t, 0, kExportTableSize);
    wox::PutAt<int32_t>(t, kExportOffsetVersion, kExportInterfaceVersion);
    wox::PutAt<API_CheckEnvironmentProc>(t, kExportOffsetCheckEnvironment, &wox::WrapCheckEnvironment);
    wox::PutAt<API_RegisterInterfaceProc>(t, kExportOffsetRegisterInterface, &wox::WrapRegisterInterface);
    wox::PutAt<API_InitializeProc>(t, kExportOffsetInitialize, &wox::WrapInitialize);
    wox::PutAt<API_FreeDataProc>(t, kExportOffsetFreeData, &wox::WrapFreeData);
    wox::PutAt<int32_t>(t, kExportOffsetMagic40, kExportMagic40);
    return 0;
}
