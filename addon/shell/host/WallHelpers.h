#pragma once
// Wall and roof arithmetic and bookkeeping: face points of a wall, a wall's windows or
// doors, plane-roof data, deleting on hidden layers, opening oversizes, and which walls
// meet which.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiStories.h"
#include "ApiTypes.h"
#include "geometry/Line2D.h"

namespace vx {
class CParamHandler;
}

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

    // Gives the wall's windows and doors the oversizes (a value below -1e-5 leaves that
    // side) for the following 3D model; wall is read again afterwards.
    void ForceOverSizes(API_WallType& wall, double upper, double lower, double side);
    // True for elements other than openings and when one of the oversize parameter sets
    // fits; otherwise the part's name joins the failed ones and the handler stays open.
    bool SetOverSizes(const API_Element& opening, CParamHandler& handler, double upper, double lower, double side,
                      bool close);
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
    // Whether the wall takes part; stories is the story information the caller read, or null.
    virtual bool AcceptWall(const API_WallType&, const API_StoryInfo* /*stories*/) { return true; }

    // Enters the wall with its reference line and levels; the stories are read from the host
    // when none are given. A wall on a missing story throws std::out_of_range
    // "GetStoryTypeX(%d)".
    void AddWall(const API_WallType& wall, API_StoryInfo* stories = nullptr);
    // Every wall of the project, with the stories read once.
    void Rebuild();
    GSErrCode GetWallRelations(const API_Guid& wall, API_WallRelation& relation);
    void FilterWallRelations(API_WallRelation& relation);

private:
    std::map<API_Guid, WallEntry> walls_;
    bool built_ = false;
};

}  // namespace vx
