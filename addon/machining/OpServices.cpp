#include "machining/OpServices.h"

#include <new>
#include <stdexcept>

#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "shell/WoxSettings.h"

IWoxPlankHandler* FindOpPiece(const API_Guid& guid)
{
    // A piece that cannot be had (none in the project, no environment to open it in) holds
    // no operation for anyone.
    try {
        return WoxSettings().FindPlankHandler(guid, false);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void GetOpText(char* buffer, size_t size, int32_t index) { WoxSettings().GetResString(buffer, size, index); }

void LogOpMessage(const CWoxElemBase* piece, const char* text)
{
    WoxSettings().LogElemMessage(piece != nullptr ? &piece->Guid() : nullptr, text);
}

void LogOpException(const std::exception& e, const char* detail) { WoxSettings().LogException(e, "%s", detail); }
