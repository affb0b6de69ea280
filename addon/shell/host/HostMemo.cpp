#include "shell/host/HostMemo.h"

#include <stdexcept>

#include "GSRoot.h"

GSErrCode HostGetElementMemo(const API_Guid&, API_ElementMemo*, uint64_t)
{
    throw std::runtime_error("HostGetElementMemo: reading element memos from the host is not available yet");
}

void HostDisposeElemMemo(API_ElementMemo* memo)
{
    if (memo == nullptr)
        return;
    BMKillHandle(&memo->coords);
    BMKillHandle(&memo->pends);
    BMKillHandle(&memo->parcs);
    BMKillHandle(&memo->vertexIDs);
}
