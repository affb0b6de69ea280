/*
 * Reads a host element as a piece through WXMISC_GetElemAxis, on which both the test in CanWrap
 * and the bottom line rest. The constructor binds only an element that passes the test.
 * GetBottomLine3D reads the axis afresh on each call, so it can still fail on an element that was
 * accepted earlier.
 */
#include "pieces/handlers/PlankHandlerAcElem.h"

#include <cmath>

#include "pieces/ElemToPlank.h"
#include "shell/Messages.h"
#include "shell/host/ParamHandler.h"

CWoxPlankHandlerAcElem::CWoxPlankHandlerAcElem(const API_Element& elem)
{
    if (!CanWrap(elem))
        ThrowAcadErrorElem(vx::kParamErrEditRefused, elem.header.guid,
                           "CWoxPlankHandlerAcElem::%s - operation not supported for this elem type (is read-only). "
                           "Limit operation elements.",
                           "CWoxPlankHandlerAcElem");
    Bind(elem);
}

bool CWoxPlankHandlerAcElem::CanWrap(const API_Element& elem)
{
    ElemPlankAxis axis;
    return WXMISC_GetElemAxis(elem, 0.0, axis);
}

void CWoxPlankHandlerAcElem::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    ElemPlankAxis axis;
    if (!WXMISC_GetElemAxis(Elem(), 0.0, axis))
        ThrowAcadErrorElem(int32_t(0x81060387), Guid(), "CWoxPlankHandlerAcElem::GetBottomLine3D");
    const bool column = Elem().header.typeID == API_ColumnID;
    const double direction = column ? axis.planAngle : std::atan2(axis.endY - axis.begY, axis.endX - axis.begX);
    // The axis gives a tilted piece's length in plan (as a plank keeps it); the bottom line
    // runs the whole length along the tilt.
    double length = axis.length;
    const double cosine = std::cos(axis.tilt);
    // A plan length of 2 at a tilt of 60 degrees becomes 4. Near the vertical the cosine is too
    // small to divide by and the length stays as read, as it does for a column.
    if (!column && std::fabs(cosine) > 5e-4)
        length /= cosine;
    CWoxBottomLine3D::Build(line, axis.begX, axis.begY, axis.z + ElemStoryLevel(Elem().header.floorInd), length, 0.0,
                            0.0, direction, axis.tilt, axis.rotation, axis.width, axis.height);
}
