#pragma once
// Which other elements meet an element and how: the relation cache of all element layer
// objects of the project (built once per command and kept in the root operation
// environment's element data), the search of one layer's meetings, the record of one side of
// a meeting, and the script request "elem_getrelations".

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "pieces/body/PlankBody.h"

class CWoxElem;
class CWoxOpEnv;
struct lua_State;

// One side of a meeting.
struct CWoxElemRelation {
    int32_t reltype = 0;  // 0 none, 1 begins at the other, 2 ends at the other, 3 the other meets between the ends
    double mid = 0.0;
    double x1 = 0.0, x2 = 0.0;        // the meeting along this element, from its begin point
    double x1off = 0.0, x2off = 0.0;  // how far the other's side planes stay back from the meeting's ends
    double angle = 0.0;               // radians: the direction of the other element seen from this one
    API_Guid guidother = APINULLGuid;
    API_Guid othergroup = APINULLGuid;
    std::string typeother;
};

// This side, the other side.
using CWoxElemRelationPair = std::pair<CWoxElemRelation, CWoxElemRelation>;

class CWoxElemRelationCache {
public:
    struct Entry {
        CWoxPlankBody body;  // the layer object as a piece body (no piece behind it)
        PlaneEq planeA{0, 0, 0, 0};  // the body's side face 1, widened over the element's layers
        PlaneEq planeB{0, 0, 0, 0};  // side face 3, likewise
        API_Guid group = APINULLGuid;  // the smallest GUID of the element's layers; null for one layer
        std::string typeId;            // the master layer's iElemTypeId (63 characters at most)
    };

    // Fills the cache from every element layer object of the environment's list of all
    // objects; an object that cannot be read adds no entry. The planes of the layers of one
    // element are widened to enclose all of them.
    void Build(CWoxOpEnv& env);
    // The entry of one layer object (std::runtime_error or vx::CAcadException when it cannot
    // be read); also kept in the map.
    Entry& AddEntry(const API_Element& elem);
    // The meetings of the layer with every other element, with the merge flag one per other
    // element of the layer's own type; their number.
    size_t FindRelations(CWoxElem& layer, std::vector<CWoxElemRelationPair>& out, bool merge, double tol);

    std::map<API_Guid, Entry> m_mapItems;
};

// One side of a meeting: this element's bottom line and body, the other's body, GUID and
// cache entry. reltype 0 when the bodies do not meet.
void ComputeRelation(CWoxElemRelation& out, const CWoxBottomLine3D& line, const CWoxPlankBody& self,
                     const CWoxPlankBody& other, const API_Guid& otherGuid, const CWoxElemRelationCache::Entry& entry,
                     double tol);

// The command's cache: the root environment's, built on first use.
CWoxElemRelationCache& GetElemRelationCache(CWoxOpEnv& env);

// qp_request("elem_getrelations", guid [, tolerance]): an array of {this = {...}, other =
// {...}} or nil; Lua errors "DoElemGetRelations: missing parameters", "... bad guid",
// "... opening parent failed".
int DoElemGetRelations(lua_State* L, int argCount);
