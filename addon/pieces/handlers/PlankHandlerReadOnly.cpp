/*
 * Gives read-only pieces their shared answers: property queries report nothing, comparison goes by
 * GUID, and editing operations end in Refuse, which throws with the class and operation names. The
 * derived class calls Bind to attach its element.
 */
#include "pieces/handlers/PlankHandlerReadOnly.h"

#include "shell/Messages.h"
#include "shell/host/ParamHandler.h"

bool CWoxPlankHandlerReadOnly::GetNumProp(int32_t, double& value)
{
    value = 0.0;
    return false;
}

bool CWoxPlankHandlerReadOnly::GetTextProp(int32_t, char* buffer, int32_t size)
{
    // A caller that ignores the false result still finds an empty string; a null or zero-sized
    // buffer is left untouched.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return false;
}

int32_t CWoxPlankHandlerReadOnly::ComparePiece(IWoxPlankHandler& other, bool)
{
    if (&other == this || other.Guid() == Guid())
        return 0;
    return Guid() < other.Guid() ? -1 : 1;
}

API_Element* CWoxPlankHandlerReadOnly::GetElemMask() { Refuse("GetElemMask"); }

CWoxElemBase* CWoxPlankHandlerReadOnly::Duplicate(CWoxElemBase*, int32_t) { Refuse("Duplicate"); }

bool CWoxPlankHandlerReadOnly::ProjInit(const WoxProjRecord&, CWoxElemBase*, int16_t) { Refuse("ProjInit"); }

void CWoxPlankHandlerReadOnly::Bind(const API_Element& elem)
{
    // The kind flags are replaced outright, while the read-only bit is added to whatever Flags()
    // already holds.
    KindFlags() = kElemKindReadOnly;
    Flags() |= kElemFlagReadOnly;
    Open(&elem, nullptr);
}

void CWoxPlankHandlerReadOnly::Refuse(const char* operation) const
{
    ThrowAcadErrorElem(vx::kParamErrEditRefused, Guid(),
                       "%s::%s - operation not supported for this elem type (is read-only). Limit operation elements.",
                       ClassName(), operation);
}
