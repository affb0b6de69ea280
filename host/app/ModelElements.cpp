/*
 * Checks the records of model elements and makes new walls, columns, beams, slabs and roofs from
 * them. CheckRecordFields only tests a record, against the element as it was when there is one;
 * CreateModelElement does not call it and relies on its caller for that. Creation builds the
 * element aside, derives its geometry, adds the memo's parts, and only then asks the application
 * for an entry. A refusal on the way therefore leaves the project as it was.
 */
#include "ModelElements.h"

#include "Attributes.h"
#include "EditRules.h"
#include "ElemRecords.h"
#include "HostApp.h"
#include "ParamMemo.h"

namespace hostapp {

bool IsCreatableModelKind(API_ElemTypeID type)
{
    switch (type) {
    case API_WallID:
    case API_ColumnID:
    case API_BeamID:
    case API_SlabID:
    case API_RoofID:
        return true;
    default:
        return false;
    }
}

GSErrCode CheckRecordFields(const API_Element& element, const API_Element* before)
{
    const bool creating = before == nullptr;
    const API_Elem_Head& h = element.header;
    if (h.origin < APIOrigin_User || h.origin > APIOrigin_AddOnCopy)
        return APIERR_BADPARS;
    if (h.planDisplay != APIPlanDisplay_AsKind && h.planDisplay != APIPlanDisplay_OutlineOnly)
        return APIERR_BADPARS;
    if (h.intersectPriority < 0 || h.intersectPriority > 255 || h.marker < 0 || h.marker > 255)
        return APIERR_BADPARS;
    const uint32_t reservations = APIReserved_ByMe | APIReserved_ByOther;
    if ((h.reservation & ~reservations) != 0 || (creating && h.reservation != 0))
        return APIERR_BADPARS;
    // Only the two lowest bits may be set: 3 passes, 4 is refused.
    if (h.typeID == API_WallID && (element.wall.joinMask & ~uint64_t(3)) != 0)
        return APIERR_BADPARS;
    if (h.typeID == API_BeamID) {
        const API_BeamType& b = element.beam;
        if (b.structureType != API_BeamBasicStructure && b.structureType != API_BeamProfileStructure)
            return APIERR_BADPARS;
        // A beam read from a project file keeps a profile the project no longer has.
        const bool setsProfile = creating || before->beam.structureType != b.structureType ||
                                 before->beam.profileAttr != b.profileAttr;
        // When creating, setsProfile is true without reading the null before. A change that leaves
        // structure type and profile alone skips the lookup.
        if (setsProfile && b.structureType == API_BeamProfileStructure &&
            Attributes().Find(API_ProfileID, b.profileAttr) == nullptr)
            return APIERR_BADINDEX;
    }
    return NoError;
}

GSErrCode CreateModelElement(API_Element& element, const API_ElementMemo* memo)
{
    const API_ElemTypeID type = element.header.typeID;
    if (!IsCreatableModelKind(type))
        return APIERR_BADID;
    if (GSErrCode err = CheckEditLayer(element.header.layer))
        return err;
    ElementRec made;
    made.rec = element;
    GeometryFromRecord(made);
    if (type == API_SlabID || type == API_RoofID) {
        // Their outline lives in the memo alone.
        if (memo == nullptr || memo->coords == nullptr)
            return APIERR_BADPOLY;
        if (GSErrCode err = ApplyMemo(made, *memo, APIMemoMask_Polygon, "ACAPI_Element_Create"))
            return err;
    }
    if (memo != nullptr)
        if (GSErrCode err = ApplyMemo(made, *memo, APIMemoMask_ElemInfoString, "ACAPI_Element_Create"))
            return err;
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(app.AddElement(type, element.header.floorInd, element.header.layer));
    // made is about to replace the whole new entry, so the GUID, stamp and index the application
    // gave it are carried over first; without this they would be lost.
    made.rec.header.guid = e->rec.header.guid;
    made.rec.header.modiStamp = e->rec.header.modiStamp;
    made.index = e->index;
    *e = std::move(made);
    element = e->rec;
    return NoError;
}

}  // namespace hostapp
