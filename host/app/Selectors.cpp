/*
 * Routes the Host_ACAPI_ entry points to handlers through one table keyed by operation and code.
 * Each entry point fixes the operation and passes the code and three pointers on unread, and the
 * handler's own result comes back unchanged. A handler has to be registered before the first call
 * that needs it.
 */
#include "Selectors.h"

#include <map>
#include <utility>

#include "HostOpsImpl.h"

namespace hostapp {

namespace {
std::map<std::pair<SelectorOp, uint32_t>, SelectorHandler>& Handlers()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // a constructed map.
    static std::map<std::pair<SelectorOp, uint32_t>, SelectorHandler> m;
    return m;
}
}  // namespace

bool RegisterSelector(SelectorOp op, uint32_t code, SelectorHandler handler)
{
    // Registering the same pair again replaces the earlier handler.
    Handlers()[{op, code}] = handler;
    return true;
}

GSErrCode DispatchSelector(SelectorOp op, uint32_t code, void* par1, void* par2, void* par3)
{
    auto it = Handlers().find({op, code});
    if (it == Handlers().end())
        return APIERR_BADPARS;
    return it->second(par1, par2, par3);
}

}  // namespace hostapp

using hostapp::DispatchSelector;
using hostapp::SelectorOp;

GSErrCode Host_ACAPI_Database(uint32_t code, void* par1, void* par2, void* par3)
{
    return DispatchSelector(SelectorOp::Database, code, par1, par2, par3);
}
GSErrCode Host_ACAPI_Environment(uint32_t code, void* par1, void* par2, void* par3)
{
    return DispatchSelector(SelectorOp::Environment, code, par1, par2, par3);
}
GSErrCode Host_ACAPI_Interface(uint32_t code, void* par1, void* par2, void* par3)
{
    return DispatchSelector(SelectorOp::Interface, code, par1, par2, par3);
}
GSErrCode Host_ACAPI_Goodies(uint32_t code, void* par1, void* par2, void* par3)
{
    return DispatchSelector(SelectorOp::Goodies, code, par1, par2, par3);
}
GSErrCode Host_ACAPI_Automate(uint32_t code, void* par1, void* par2, void* par3)
{
    return DispatchSelector(SelectorOp::Automate, code, par1, par2, par3);
}
