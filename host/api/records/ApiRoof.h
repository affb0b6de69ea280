#pragma once
// Roof record: a plane roof, or a multi-plane roof that the host decomposes into plane
// roofs. Included by ApiTypes.h (include that). The outline is in the memo.

enum API_RoofClassID : int32_t { API_PlaneRoofID = 0, API_PolyRoofID = 1 };

struct API_PlaneRoofData {
    API_Coord baseLine[2];  // the pivot line
    double angle;           // slope, radians
    double levelHeight;     // base level above the story's level
    double thickness;
    bool posSign;           // the roof rises to the left of the pivot line
    bool filler[7];
};

constexpr int32_t kApiMaxRoofPlanes = 16;

// A multi-plane roof: one pivot edge per plane and the level data of its slopes.
struct API_PolyRoofData {
    int32_t planeCount;
    int32_t levelNum;        // 0: the roof has no level data
    double mainAngle;        // slope of the main plane, radians
    double levelHeight;      // base level above the story's level
    double thickness;
    double planeAngles[kApiMaxRoofPlanes];
    API_Coord pivotBeg[kApiMaxRoofPlanes];
    API_Coord pivotEnd[kApiMaxRoofPlanes];
};

struct API_RoofType {
    API_Elem_Head head;
    API_RoofClassID roofClass;
    int32_t filler1;
    API_PlaneRoofData planeRoof;
    API_PolyRoofData polyRoof;
    int32_t filler2[8];
};

union API_Element;

// Receives the plane roofs a multi-plane roof consists of (ACAPI_Element_Decompose).
class API_ElementDecomposerInterface {
public:
    virtual ~API_ElementDecomposerInterface() = default;
    virtual GSErrCode GeneratePartElement(const API_Guid& guid, const API_Element& part) = 0;
};
