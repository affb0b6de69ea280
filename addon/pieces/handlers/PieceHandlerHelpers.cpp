/*
 * Reads library part parameters that a part may lack, compares pieces by them, and prepares the
 * element records of copies and projection pieces. Where a parameter is missing the readers answer
 * with a fallback or an empty text and the text comparison with a tie, so callers need no test of
 * their own; ThrowMissingParam serves those that cannot go on without it.
 */
#include "pieces/handlers/PieceHandlerHelpers.h"

#include <cstring>

#include "GSRoot.h"
#include "UniString.h"
#include "pieces/PlankHandler.h"
#include "shell/Messages.h"
#include "shell/host/ElemList.h"

double ParamNumOr(vx::CParamHandler& params, const char* name, double fallback)
{
    double v = fallback;
    return params.GetNum(name, v) ? v : fallback;
}

std::string ParamText(vx::CParamHandler& params, const char* name)
{
    // The name is looked up first, so GetStrW is asked only for a parameter the part has.
    const char16_t* text = params.LookUpParam(name) != nullptr ? params.GetStrW(name) : nullptr;
    return text != nullptr ? GS::UniString(text).ToCP1252() : std::string();
}

bool HasParam(vx::CParamHandler& params, const char* name) { return params.LookUpParam(name) != nullptr; }

int SignBeyond(double difference, double tol) { return difference > tol ? 1 : difference < -tol ? -1 : 0; }

int CompareTextParam(const char* name, vx::CParamHandler& a, vx::CParamHandler& b)
{
    const char16_t* ta = HasParam(a, name) ? a.GetStrW(name) : nullptr;
    const char16_t* tb = HasParam(b, name) ? b.GetStrW(name) : nullptr;
    // A text missing on either side is a tie, so the next criterion decides.
    if (ta == nullptr || tb == nullptr)
        return 0;
    const int c = std::u16string(ta).compare(tb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareTextsThenArrays(std::initializer_list<const char*> texts, std::initializer_list<const char*> arrays,
                           vx::CParamHandler& a, vx::CParamHandler& b)
{
    for (const char* name : texts)
        if (const int c = CompareTextParam(name, a, b); c != 0)
            return c;
    for (const char* name : arrays)
        if (const int32_t c = vx::CompareArrayParam(name, a, b, true); c != 0)
            return c < 0 ? -1 : 1;
    return 0;
}

void PlaceAsProjection(CWoxElemBase& piece)
{
    API_Element& e = piece.Elem();
    API_Element& mask = *piece.EditData().maskPtr;
    piece.EditData().maskClear = false;
    // The mask is laid out like the element, so a field's byte distance from the start of e is
    // also its place in the mask. The pointer must therefore point into e itself, not into a copy
    // of the field.
    auto mark = [&](const void* field, size_t size) {
        std::memset(mask.bytes + (static_cast<const uint8_t*>(field) - e.bytes), 0xFF, size);
    };
    API_ObjectType& o = e.object;
    o.angle = 0.0;
    o.visibility = API_StoryVisibility{};
    o.visibility.showOnHome = true;
    o.isMirrored = false;
    mark(&o.angle, sizeof o.angle);
    mark(&o.visibility, sizeof o.visibility);
    mark(&o.isMirrored, sizeof o.isMirrored);
}

void CopyPieceElem(IWoxPlankHandler& from, IWoxPlankHandler& copy, CWoxElemBase& original)
{
    // Taken by value, so clearing the GUID below leaves the source's own record untouched.
    API_Element record = from.Elem();
    record.header.guid = APINULLGuid;
    copy.Open(nullptr, nullptr);
    copy.Elem() = record;
    vx::CParamHandlerDiscard& params = copy.EditData().params;
    if (!params.OpenMemoCopy(&from.GetMemoRef(), vx::ElemLibPartIndex(record)))
        ThrowAcadErrorElem(params.GetErrCode(), from.Guid(), "%s", params.GetErrContext());
    copy.SourceWrapper() = &original;
    copy.SourceGuid() = original.Guid();
}

void ThrowMissingParam(vx::CParamHandler& params, const API_Guid& guid, const char* handler, const char* name)
{
    // Starts as an empty text, so the message can be built even if no name is filled in.
    char part[256] = "";
    params.GetLibPartName(part, sizeof part);
    ThrowAcadErrorElem(APIERR_NOMORE, guid, "%s: Library part [%s] does not have parameter [%s]", handler, part,
                       name);
}
