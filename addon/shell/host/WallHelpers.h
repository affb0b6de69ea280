#pragma once
// Wall and roof arithmetic and bookkeeping: face points of a wall, a wall's windows or
// doors, plane-roof data, deleting on hidden layers, opening oversizes, and which walls
// meet which.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "geometry/Line2D.h"

// Face points of the wall at a point of its reference line: the first on the face away from
// the offset, the second on the face at the offset.
void WallFacePointsAt(const API_Coord& p, API_Coord* first, API_Coord* second, const API_WallType& wall);
void WallFacePointsAtDist(double distance, API_Coord* first, API_Coord* second, const API_WallType& wall);
// Outputs 1 and 2 lie on the face at the offset, 3 and 4 on the opposite face.
void WallFaceSegment(double d1, double d2, API_Coord* ref1, API_Coord* ref2, API_Coord* other1, API_Coord* other2,
                     const API_WallType& wall);

// The windows (type 4) or doors (type 5) of a wall.
class WallOpeningList {
public:
    int32_t LoadFromWall(const API_WallType& wall, int32_t type);
    GSErrCode GetElem(size_t index, API_Element& elem) const;
    API_Guid GetGuid(size_t index) const;
    size_t Count() const { return guids_.size(); }
    int32_t Type() const { return type_; }

private:
    int32_t type_ = 0;
    std::vector<API_Guid> guids_;
};

const API_PlaneRoofData& GetPlaneRoofX(const API_Element& roof);

// Deletes one element, showing its hidden layer for the deletion.
GSErrCode DeleteElemUnhidden(const API_Elem_Head& head);

namespace vx {

class CAcadForceOverSize {
public:
    CAcadForceOverSize() = default;
    virtual ~CAcadForceOverSize() = default;
    virtual bool SkipOpening(const API_Element&) { return false; }

    void ForceOverSizes(API_WallType& wall, double upper, double lower, double side);
    char* GetFailedPartsText(std::string& text) const;
    const std::set<std::string>& FailedParts() const { return failed_; }

protected:
    std::set<std::string> failed_;
};

class CAcadWallRelationHandler {
public:
    struct WallEntry {
        Line2D line;
        double bottom = 0.0;
        double top = 0.0;
        int16_t story = 0;
    };

    CAcadWallRelationHandler() = default;
    virtual ~CAcadWallRelationHandler() = default;
    virtual bool AcceptWall(const API_WallType&) { return true; }

    void AddWall(const API_WallType& wall);
    void Rebuild();
    GSErrCode GetWallRelations(const API_Guid& wall, API_WallRelation& relation);
    void FilterWallRelations(API_WallRelation& relation);

protected:
    // The level of a story; throws std::out_of_range "GetStoryTypeX(%d)" for a missing one.
    virtual double StoryLevelX(int16_t story);

private:
    std::map<API_Guid, WallEntry> walls_;
    bool built_ = false;
};

}  // namespace vx
