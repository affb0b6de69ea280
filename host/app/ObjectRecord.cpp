// The object record's fields and the placement the host keeps beside the record, and
// objects made by add-ons.
#include <cstdint>
#include <cstring>
#include <string>

#include <strings.h>

#include "HostApp.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "UniString.h"

namespace hostapp {

namespace {

// A plain number entry: a single value that is no text.
bool IsSimpleNumber(const LibParam& p) { return p.dim1 == 0 && !p.IsString() && !p.numbers.empty(); }

}  // namespace

void ParamSizes(const std::vector<LibParam>& params, double& a, double& b)
{
    // The first plain number named A and the first named B, in one pass.
    bool haveA = false, haveB = false;
    a = b = 1.0;
    for (const auto& p : params) {
        if (p.name.size() != 1 || (p.name[0] != 'A' && p.name[0] != 'B') || !IsSimpleNumber(p))
            continue;
        if (p.name[0] == 'A' && !haveA) {
            a = p.numbers[0];
            haveA = true;
        } else if (p.name[0] == 'B' && !haveB) {
            b = p.numbers[0];
            haveB = true;
        }
        if (haveA && haveB)
            break;
    }
}

void ObjectSize(const ElementRec& e, double& a, double& b) { ParamSizes(e.params, a, b); }

void SyncRecordFromGeometry(ElementRec& e)
{
    if (e.rec.header.typeID != API_ObjectID)
        return;
    API_ObjectType& o = e.rec.object;
    o.libInd = e.libInd;
    o.pos = e.geometry.points.empty() ? API_Coord{0.0, 0.0}
                                      : API_Coord{e.geometry.points[0][0], e.geometry.points[0][1]};
    o.level = e.geometry.level;
    o.angle = e.geometry.angle;
    double a = 1.0, b = 1.0;
    ObjectSize(e, a, b);
    // The part's default size; 1 when there is no part.
    const PreparedPart* part = Library::Get().Prepared(e.libInd);
    o.xRatio = a / (part != nullptr ? part->sizeA : 1.0);
    o.yRatio = b / (part != nullptr ? part->sizeB : 1.0);
    if (o.pen == 0)
        o.pen = 1;
    o.visibility.showOnHome = true;
}

void SyncGeometryFromRecord(ElementRec& e)
{
    if (e.rec.header.typeID != API_ObjectID)
        return;
    const API_ObjectType& o = e.rec.object;
    e.geometry.points = {{o.pos.x, o.pos.y}};
    e.geometry.level = o.level;
    e.geometry.angle = o.angle;
    if (o.libInd != e.libInd) {
        const LibraryPart* part = Library::Get().ByIndex(o.libInd);
        e.libInd = part != nullptr ? o.libInd : 0;
        if (part != nullptr)
            e.libPartGuid = part->mainGuid;
    }
}

void ObjectDefaults(API_Element& element)
{
    std::memset(static_cast<void*>(&element), 0, sizeof element);
    element.header.typeID = API_ObjectID;
    element.header.floorInd = Application::Get().CurrentStory();
    element.header.layer = 1;
    element.object.pen = 1;
    element.object.isMirrored = false;
    element.object.visibility.showOnHome = true;
}

GSErrCode CreateObject(API_Element& element, const API_ElementMemo* memo)
{
    const LibraryPart* part = Library::Get().ByIndex(element.object.libInd);
    if (part == nullptr)
        return APIERR_BADINDEX;
    // Parameter names are compared as GDL compares them, without regard to case; the part
    // keeps its own spelling. A given entry goes to the last of the part's entries with its
    // name; where several given entries go to one, the last is kept.
    std::vector<LibParam> params;
    if (memo != nullptr && memo->params != nullptr) {
        std::vector<LibParam> given;
        std::string why;
        if (GSErrCode err = ParamsFromHandle(memo->params, given, why))
            return err;
        const std::vector<LibParam>& defaults = part->params;
        const std::vector<bool>& alone = Library::Get().Prepared(element.object.libInd)->nameAlone;
        std::vector<size_t> takes(defaults.size(), SIZE_MAX);  // the given entry each default gives way to
        for (size_t i = 0; i < given.size(); ++i) {
            const char* name = given[i].name.c_str();
            // A list given back in the part's order names each entry where the part has it.
            size_t own = SIZE_MAX;
            if (i < defaults.size() && alone[i] && strcasecmp(defaults[i].name.c_str(), name) == 0) {
                own = i;
            } else {
                for (size_t k = defaults.size(); k-- > 0;)
                    if (strcasecmp(defaults[k].name.c_str(), name) == 0) {
                        own = k;
                        break;
                    }
            }
            if (own == SIZE_MAX)
                return APIERR_BADPARS;
            takes[own] = i;
        }
        // Every entry given where the part has it: the given list becomes the parameters.
        bool inOrder = given.size() == defaults.size();
        for (size_t k = 0; k < defaults.size() && inOrder; ++k)
            inOrder = takes[k] == k;
        if (inOrder) {
            for (size_t k = 0; k < defaults.size(); ++k)
                given[k].name = defaults[k].name;
            params = std::move(given);
        } else {
            params.reserve(defaults.size());
            for (size_t k = 0; k < defaults.size(); ++k) {
                if (takes[k] == SIZE_MAX) {
                    params.push_back(defaults[k]);
                    continue;
                }
                LibParam& g = given[takes[k]];
                g.name = defaults[k].name;
                params.push_back(std::move(g));
            }
        }
    } else {
        params = part->params;
    }
    Application& app = Application::Get();
    const API_Guid guid = app.AddElement(API_ObjectID, element.header.floorInd, element.header.layer);
    ElementRec& e = *app.FindElement(guid);
    const API_Elem_Head made = e.rec.header;
    e.rec = element;
    e.rec.header.guid = made.guid;
    e.rec.header.modiStamp = made.modiStamp;
    e.libInd = element.object.libInd;
    e.libPartGuid = part->mainGuid;
    e.params = std::move(params);
    if (memo != nullptr && memo->elemInfoString != nullptr)
        e.idText = memo->elemInfoString->ToUTF8();
    SyncGeometryFromRecord(e);
    SyncRecordFromGeometry(e);
    element = e.rec;
    return NoError;
}

}  // namespace hostapp
