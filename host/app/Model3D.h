#pragma once
// The 3D model of the simulated host: bodies made from element records, kept under
// global body indices until their element changes.
//
// Bodies come from the records: walls (with the holes of their openings), slabs, plane
// roofs, columns and beams; library-part objects get theirs from the body builder
// registered for their library part (there is no GDL here).

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ApiModel3D.h"
#include "HostApp.h"

namespace hostapp {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct Body3D {
    API_Guid elemGuid = APINULLGuid;
    bool deleted = false;
    std::array<double, 12> tranmat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::vector<Vec3> verts;
    std::vector<std::array<int32_t, 2>> edges;  // 1-based vertex indices
    std::vector<int32_t> pedges;               // signed edge indices, 0 before each hole
    struct Pgon {
        int32_t status = 0;
        int32_t fpedg = 0;
        int32_t lpedg = 0;
        int32_t ivect = 0;
    };
    std::vector<Pgon> pgons;
    std::vector<Vec3> vects;
};

// Newell's normal of a ring of points: perpendicular to its plane, the ring counterclockwise
// about it, its length twice the ring's area (zero for a ring of no area).
Vec3 Newell(const std::vector<Vec3>& ring);

// Builds a body face by face; an edge shared by two faces is stored once.
class BodyMaker {
public:
    int32_t AddVertex(double x, double y, double z);  // 1-based index
    // A face of contours of vertex indices (the first the outline, counterclockwise seen
    // from outside; holes clockwise) and its outward normal.
    void AddFace(const std::vector<std::vector<int32_t>>& contours, const Vec3& normal, int32_t status = 0);
    // A prism over a plan outline with holes (counterclockwise outline, clockwise holes) from
    // the bottom to the top height, each given per point.
    void AddPrism(const std::vector<std::vector<std::array<double, 2>>>& contours,
                  const std::function<double(double, double)>& bottom,
                  const std::function<double(double, double)>& top);
    // A solid between a bottom and a top face of matching contours (equal vertex counts,
    // the first the outline and counterclockwise seen from above the top, holes clockwise),
    // joined by side faces: a prism whose top is its bottom moved in any direction.
    void AddSolid(const std::vector<std::vector<Vec3>>& bottom, const std::vector<std::vector<Vec3>>& top);
    // The box 0..sx x 0..sy x 0..sz.
    void AddBox(double sx, double sy, double sz);
    Body3D& Body() { return body_; }

private:
    Body3D body_;
    std::map<std::pair<int32_t, int32_t>, int32_t> edgeIndex_;
};

// The body's matrix taking body coordinates along the axes x, y, z from the origin.
void SetBodyAxes(Body3D& body, const Vec3& origin, const Vec3& x, const Vec3& y, const Vec3& z);
// The body's vertices in model coordinates.
std::vector<Vec3> ModelVertices(const Body3D& body);

// Makes the bodies of one library-part object.
using ObjectBodyBuilder = std::function<void(const ElementRec& object, std::vector<Body3D>& bodies)>;
// Registers the builder for the library part with this main GUID (text as in the part files).
void RegisterBodyBuilder(const std::string& mainGuid, ObjectBodyBuilder builder);

// The plane an element layer or a board keeps: its outline contours (the first the
// outline, the others holes) in the plane's own coordinates along x and y, from the origin,
// and its thickness along the normal (x, y and normal right-handed, unit length).
struct ObjectPlane {
    Vec3 origin, x, y, normal;
    double thickness = 0.0;
    std::vector<std::vector<std::array<double, 2>>> contours;
};
// False for an element that keeps no plane (every other object and element kind).
bool PlaneOfObject(const ElementRec& object, ObjectPlane& plane);
// The hole a window or door cuts through its owner wall, as the wall's body cuts it: a box
// in model coordinates. False when it has no live owner wall or cuts nothing.
bool OpeningHoleBody(Application& app, const ElementRec& opening, Body3D& hole);

// The level of the element's story (0 when the story is gone): the records' heights are
// measured from it, the bodies from the project zero.
double StoryLevelOf(const ElementRec& elem);
// The bodies of an element as its records give them now, in model coordinates.
std::vector<Body3D> BuildElementBodies(Application& app, const ElementRec& elem);
// Whether the element kind has a 3D body at all.
bool HasBodyKind(API_ElemTypeID type);
// What an element's bodies depend on: the element, its story's level and, for walls,
// their openings. The bodies are made anew when it changes.
std::string BodySignature(Application& app, const ElementRec& elem);

// The store of bodies of the current project.
class Model3DStore {
public:
    static Model3DStore& Get();
    void Reset();
    // The element's current body range, made anew when the element changed.
    GSErrCode Info(Application& app, const ElementRec& elem, API_ElemInfo3D& info);
    GSErrCode Component(API_Component3D& c) const;

private:
    struct Entry {
        std::string signature;
        int32_t first = 1;
        int32_t last = 0;
    };
    std::vector<Body3D> bodies_;  // index 0 is body 1
    std::map<API_Guid, Entry> entries_;
};

}  // namespace hostapp
