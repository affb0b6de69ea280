#pragma once
// Small readings the handlers of the older piece kinds (logs, log columns) share: parameters
// that may be missing, the comparisons of their listings, copies and projection placement.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "ApiTypes.h"
#include "shell/host/ParamHandler.h"

// A number parameter, or the fallback when the part lacks it.
double ParamNumOr(vx::CParamHandler& params, const char* name, double fallback = 0.0);
// A text parameter in the host code page, "" when the part lacks it.
std::string ParamText(vx::CParamHandler& params, const char* name);
bool HasParam(vx::CParamHandler& params, const char* name);

// 1, -1 or 0 as the difference lies above tol, below -tol or between.
int SignBeyond(double difference, double tol);
// The texts of the two pieces compared when both parts have the parameter: -1, 0 or 1.
int CompareTextParam(const char* name, vx::CParamHandler& a, vx::CParamHandler& b);
// The first of the texts, or else of the array parameters (rows sorted), that differs
// decides: -1, 0 or 1.
int CompareTextsThenArrays(std::initializer_list<const char*> texts, std::initializer_list<const char*> arrays,
                           vx::CParamHandler& a, vx::CParamHandler& b);

class CWoxElemBase;
class IWoxPlankHandler;
// Makes copy a new element (not in the host) of the source's record, its GUID cleared, and
// a copy of its parameters as they stand in its working copy; the copy records original as
// its source. A failed copy raises the parameter handler's error.
void CopyPieceElem(IWoxPlankHandler& from, IWoxPlankHandler& copy, CWoxElemBase& original);
// A projection piece of a log or a log column lies unturned, not mirrored, shown on its home
// story only; the fields are marked changed.
void PlaceAsProjection(CWoxElemBase& piece);
// The copy of a piece of the kind T into the target, or into a new handler that make gives
// without one; the copy names source as its source. A target (or a made handler) of another
// kind raises std::runtime_error naming the operation.
template <class T, class Make>
CWoxElemBase* DuplicatePiece(IWoxPlankHandler& from, CWoxElemBase* target, CWoxElemBase& source, const char* operation,
                             Make make)
{
    std::unique_ptr<CWoxElemBase> made;
    if (target == nullptr)
        made.reset(make());
    T* copy = dynamic_cast<T*>(target != nullptr ? target : made.get());
    if (copy == nullptr)
        throw std::runtime_error(std::string(operation) + ": the copy is not a piece of the same kind");
    CopyPieceElem(from, *copy, source);
    made.release();
    return copy;
}
// Raises 0x810600ca naming the handler, the part and the missing parameter.
[[noreturn]] void ThrowMissingParam(vx::CParamHandler& params, const API_Guid& guid, const char* handler,
                                    const char* name);
