#pragma once
// The host's selector operations (database, environment, interface, goodies, automate)
// dispatch on a four-character code. Each area of the host registers the codes it answers
// from its own file:
//
//   static const bool reg = hostapp::RegisterSelector(hostapp::SelectorOp::Environment,
//                                                     APIEnv_GetSpecFolderID, &MyHandler);
//
// A code nobody registered answers APIERR_BADPARS.

#include <cstdint>

#include "ApiTypes.h"

namespace hostapp {

enum class SelectorOp { Database, Environment, Interface, Goodies, Automate };

using SelectorHandler = GSErrCode (*)(void* par1, void* par2, void* par3);

bool RegisterSelector(SelectorOp op, uint32_t code, SelectorHandler handler);
GSErrCode DispatchSelector(SelectorOp op, uint32_t code, void* par1, void* par2, void* par3);

}  // namespace hostapp
