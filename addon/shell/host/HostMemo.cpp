/*
 * Fetches an element's memo from the host and releases it again, whether the host or the add-on
 * filled it.
 */
#include "shell/host/HostMemo.h"

#include <cstring>

#include "GSRoot.h"
#include "shell/ApiForward.h"

GSErrCode HostGetElementMemo(const API_Guid& guid, API_ElementMemo* memo, uint64_t mask)
{
    return ACAPI_Element_GetMemo(&guid, memo, mask);
}

void HostDisposeElemMemo(API_ElementMemo* memo)
{
    if (memo == nullptr)
        return;
    // Polygon memos are also built by the add-on itself, with no host present.
    BMKillHandle(&memo->coords);
    BMKillHandle(&memo->pends);
    BMKillHandle(&memo->parcs);
    BMKillHandle(&memo->vertexIDs);
    BMKillHandle(&memo->profileDrawing);
    GSPtr windows = reinterpret_cast<GSPtr>(memo->wallWindows), doors = reinterpret_cast<GSPtr>(memo->wallDoors);
    BMKillPtr(&windows);
    BMKillPtr(&doors);
    // A memo with neither of these two is released without calling the host.
    if (memo->params != nullptr || memo->elemInfoString != nullptr)
        ACAPI_DisposeElemMemoHdls(memo);
    // Leaves no pointer to released memory behind in the caller's record.
    std::memset(static_cast<void*>(memo), 0, sizeof *memo);
}
