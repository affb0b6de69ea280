/*
 * Raises the base level of roofs and later puts the old levels back. LiftRoofs selects the roofs,
 * changes each one and keeps its earlier record and change mask in lifted_. RestoreLevels walks
 * that list, writes the old levels and reads the roofs again to check them. Both therefore have to
 * run on the same handler object, lifting first. Messages go through ReportError, which shows one
 * and keeps quiet once errorReported_ is set.
 */
#include "shell/host/LiftRoof.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/host/ElemList.h"

namespace vx {

namespace {

// Serves as the smallest usable cosine and as the tolerance for heights and levels.
constexpr double kEps = 1e-5;
constexpr double kOneDegree = 0.017453292519943295;

void AddLinks(GSErrCode (*get)(const API_Guid*, GSHandle*), const API_Guid& from, std::set<API_Guid>& to)
{
    GSHandle h = nullptr;
    if (get(&from, &h) == NoError && h != nullptr) {
        // The handle holds a plain array of GUIDs, so its size in bytes gives their number.
        // Collecting into a set removes duplicates when several elements link to the same roof.
        const size_t n = size_t(BMGetHandleSize(h)) / sizeof(API_Guid);
        const auto* g = reinterpret_cast<const API_Guid*>(*h);
        to.insert(g, g + n);
    }
    BMKillHandle(&h);
}

GSErrCode FetchRoof(const API_Guid& guid, API_Element& elem)
{
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = API_RoofID;
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem);
}

// Returns a reference, so the same choice of field serves for reading, raising and marking the
// mask. The record's roofClass must be set before the call.
double& BaseLevel(API_Element& roof)
{
    return roof.roof.roofClass == API_PlaneRoofID ? roof.roof.planeRoof.levelHeight : roof.roof.polyRoof.levelHeight;
}

}  // namespace

int32_t CAcadLiftRoofHandler::ReportError(int32_t errCode, const char* text)
{
    if (errorReported_)
        return errCode;
    errorReported_ = true;
    return ShowApiError(errCode, "%s", text);
}

// Without elements, roofs on visible layers are candidates; with them, only those linked to one of
// the elements. It stops at the first failed change, but roofs lifted until then are already in
// lifted_, so RestoreLevels can still put them back.
int32_t CAcadLiftRoofHandler::LiftRoofs(double height, API_Guid* failing, const std::vector<API_Guid>* elements)
{
    if (failing != nullptr)
        *failing = APINULLGuid;
    height_ = height;
    std::set<API_Guid> linked;
    if (elements != nullptr)
        for (const API_Guid& g : *elements) {
            // Both link queries are needed for the full set, as a roof may be reported by either
            // one.
            AddLinks(&ACAPI_Element_GetLinks, g, linked);
            AddLinks(&ACAPI_ElementLink_GetLinks, g, linked);
        }
    CAcadFilterElemList roofs(false);
    roofs.Fill(API_RoofID, APIFilt_OnVisLayer, APIVarId_Generic);
    for (size_t i = 0; i < roofs.GetCount(); ++i) {
        if (elements != nullptr && linked.count(roofs.GetGuid(i)) == 0)
            continue;
        API_Element roof;
        if (roofs.GetElem(i, roof) != NoError)
            continue;
        // A roof already in lifted_ is passed over, so a repeated call neither raises it twice nor
        // replaces its original record.
        if (!AcceptRoof(roof) || lifted_.count(roof.header.guid) != 0)
            continue;
        double divisor = 0.0;
        if (roof.roof.roofClass != API_PlaneRoofID) {
            std::string id;
            char text[256];
            if (roof.roof.polyRoof.levelNum == 0) {
                std::snprintf(text, sizeof text,
                              "Roof id=%.100s, floor=%d: Cannot change level - please change it manually and redo the "
                              "operation",
                              GetElemIdByGuid(roof, id).c_str(), int(roof.header.floorInd));
                ReportError(0, text);
                continue;
            }
            CAcadLiftRoofHandlerDecomp decomp(roof.roof.polyRoof.mainAngle);
            // The host hands the roof's parts to GeneratePartElement during this call, so
            // Differs() has its answer only afterwards. A difference brings a message but does not
            // stop the lift.
            ACAPI_Element_Decompose(&roof.header, &decomp);
            if (decomp.Differs()) {
                std::snprintf(text, sizeof text,
                              "Roof id=%.100s, floor=%d: Slope angle(s) differ from main angle - lifting with main "
                              "angle anyway",
                              GetElemIdByGuid(roof, id).c_str(), int(roof.header.floorInd));
                ReportError(0, text);
            }
            divisor = std::cos(roof.roof.polyRoof.mainAngle);
        } else {
            divisor = std::cos(roof.roof.planeRoof.angle);
        }
        // Avoids dividing by almost zero for a nearly vertical roof, whose level would otherwise
        // jump to a huge value.
        if (divisor < kEps)
            continue;
        Lifted entry;
        std::memset(&entry.mask, 0, sizeof entry.mask);
        // Must be copied before the level is raised, since this is the state that RestoreLevels
        // returns to.
        entry.before = roof;
        // Dividing by the cosine turns a distance square to the slope into a vertical one: a
        // height of 0.1 at 60 degrees raises the level by 0.1 / 0.5 = 0.2.
        BaseLevel(roof) += height / divisor;
        entry.mask.roof.roofClass = roof.roof.roofClass;  // picks the field to mark
        std::memset(&BaseLevel(entry.mask), 0xFF, sizeof(double));
        // Cleared again so that the mask marks the level alone; a class left here would count as a
        // marked field too.
        entry.mask.roof.roofClass = API_RoofClassID(0);
        GSErrCode err = ACAPI_Element_Change(&roof, &entry.mask, nullptr, 0, true);
        if (err != NoError) {
            if (failing != nullptr)
                *failing = roof.header.guid;
            return err;
        }
        lifted_.emplace(roof.header.guid, entry);
    }
    return NoError;
}

void CAcadLiftRoofHandler::RestoreLevels()
{
    if (std::fabs(height_) < kEps)
        return;
    // Zeroed first, so a second call returns at once.
    height_ = 0.0;
    for (auto& [guid, entry] : lifted_) {
        API_Element now;
        if (FetchRoof(guid, now) != NoError)
            continue;
        API_Element back = entry.before;
        // Uses the roof's present header with the old data; the mask limits the change to the
        // level, so other edits made since the lift are kept.
        back.header = now.header;
        if (GSErrCode err = ACAPI_Element_Change(&back, &entry.mask, nullptr, 0, true)) {
            ReportError(err, "Restoring roof level failed. Please restore manually (for example using undo).");
            continue;
        }
        // Reads the roof back, because a change that reports success is still checked against the
        // saved level; that comparison covers plane roofs.
        if (GSErrCode err = FetchRoof(guid, now)) {
            ReportError(err, "Checking roof level. Please restore manually.");
            continue;
        }
        if (now.roof.roofClass == API_PlaneRoofID &&
            std::fabs(now.roof.planeRoof.levelHeight - entry.before.roof.planeRoof.levelHeight) > kEps)
            ReportError(APIERR_GENERAL, "Restored roof level is not correct. Please restore manually.");
    }
}

GSErrCode CAcadLiftRoofHandlerDecomp::GeneratePartElement(const API_Guid&, const API_Element& part)
{
    // Angles are in radians and may differ by up to one degree: with a main angle of 30 degrees, a
    // part at 30.5 passes and one at 32 sets differs_. One such part is enough, as the flag is not
    // cleared here.
    if (part.header.typeID == API_RoofID && part.roof.roofClass == API_PlaneRoofID &&
        std::fabs(part.roof.planeRoof.angle - mainAngle_) > kOneDegree)
        differs_ = true;
    return NoError;
}

}  // namespace vx
