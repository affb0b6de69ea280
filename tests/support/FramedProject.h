#pragma once
// A framed project as a carpenter reads it, and the carpenter's checks over it.
//
// ReadFramedProject takes the project open in the simulated host and describes every wall
// element: its layers (type, plane and outline with the openings), their planks and their
// boards with the boards' nail rows. Which piece belongs to which layer, and a layer's plane
// and outline, come from the element's stored records; every piece's shape is worked out
// here from the piece's own stored parameters (position, angle, begin and end, tilt and
// rotation, section; a board's outline table, tilt and thickness; a board's nail-line
// rows), never through the add-on's body code, so that the checks are an independent
// measure of what the add-on made.
//
// The checks answer a list of faults, each beginning with its check's name ("overlap:",
// "opening:", "spacing:", "cover:", "nails:", "listing:"), empty when the project passes.

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ApiTypes.h"

namespace woxtest {
namespace framing {

using Vec3 = std::array<double, 3>;
using Pt2 = std::array<double, 2>;
using Contour = std::vector<Pt2>;

// A solid box: origin, three unit axes and the sizes along them (the box spans
// origin + a * axis[0] + b * axis[1] + c * axis[2] for a, b, c from 0 to the sizes).
struct Box3 {
    Vec3 origin{};
    std::array<Vec3, 3> axis{};
    Vec3 size{};
};

struct Plank {
    API_Guid guid{};
    std::string id;     // the piece's ID ("iElemId" or the host's ID text)
    std::string group;  // "iElemGroup"
    bool cnc = true;    // "iCnc" not 0: the piece goes to the machine
    Box3 box;
};

struct NailRow {
    Vec3 from{}, to{};
};

struct Board {
    API_Guid guid{};
    std::string id;
    Vec3 origin{}, xDir{}, yDir{}, normal{};  // the face's frame
    std::vector<Contour> outline;             // in the face's frame, outer contour first
    double thickness = 0.0;                   // from the face along the normal
    std::vector<NailRow> nails;  // managed and user nail lines, in model coordinates
};

struct Layer {
    API_Guid guid{};
    std::string type;  // the layer's type ("core", "board", ...)
    Vec3 origin{}, xAxis{}, yAxis{}, normal{};
    std::vector<Contour> outline;  // in the layer's plane: outer contours and holes, as stored
    std::vector<Plank> planks;
    std::vector<Board> boards;
};

struct Element {
    API_Guid guid{};  // the master layer
    std::string id;
    std::string type;
    std::vector<Layer> layers;
};

struct Project {
    std::vector<Element> elements;
    // What could not be read ("read: ..."): element layers that do not open, pieces a layer
    // names that the project does not hold.
    std::vector<std::string> unread;
};

// Every wall element of the project open in the host, in the order of the host's elements.
// Runs with an operation environment of its own.
Project ReadFramedProject();

// A point of model space in the layer's plane (u along, v up) and its distance w along the
// layer's normal.
Pt2 InLayer(const Layer& layer, const Vec3& p, double* w = nullptr);
// The 2D footprint of a plank in the layer's plane (the convex hull of its box's corners) and
// its range along the normal.
Contour Footprint(const Layer& layer, const Plank& plank, double* wMin = nullptr, double* wMax = nullptr);
// A board's outline in the layer's plane.
std::vector<Contour> BoardInLayer(const Layer& layer, const Board& board);
// The openings of a layer: its outline's holes, and the rectangular notches of its outer
// contour that reach its bottom edge (doors), as rectangles (u1, v1, u2, v2).
std::vector<std::array<double, 4>> Openings(const Layer& layer);

struct CheckOptions {
    double tolerance = 0.001;
    // Centre distance of the studs by layer type; layers of other types are not checked for
    // spacing.
    std::map<std::string, double> spacing;
};

// No two planks of one layer cut into each other (their boxes may touch).
std::vector<std::string> CheckPlankOverlaps(const Project& project, const CheckOptions& options);
// No board cuts into a plank of its element: the board's solid is its outline from its face
// to its thickness along its normal.
std::vector<std::string> CheckBoardsOnPlanks(const Project& project, const CheckOptions& options);
// Every opening of a framed layer (one with both upright and lying planks) has a lying
// plank along its top edge over its whole width and an upright plank beside each side, and
// no plank of any layer reaches into an opening.
std::vector<std::string> CheckOpenings(const Project& project, const CheckOptions& options);
// The upright studs between the fixed ones (those along the outline's upright edges and the
// openings' sides) stand at whole multiples of the spacing from the fixed stud whose layout
// gives the fewest pieces (the leftmost on a tie), except where a stud was moved aside to
// lie against another plank; every row of that layout has as many pieces as it makes; and
// the layer has as many studs as the layout.
std::vector<std::string> CheckStudSpacing(const Project& project, const CheckOptions& options);
// The boards of each layer that has boards cover its outline less its openings, without
// overlapping: the union of the boards is the outline, and their areas sum to its area.
std::vector<std::string> CheckBoardCover(const Project& project, const CheckOptions& options);
// Every nail row lies on its board and, seen square to the board, over one plank of its
// element.
std::vector<std::string> CheckNailRows(const Project& project, const CheckOptions& options);
// The listing (the shipped material list: a header line, "ID,material,width,height,length"
// per piece in millimetres, then "SUM,material,pieces,total length" per material) has one
// row per plank of the project's elements (boards are not listed), by ID, each with the
// plank's length to the millimetre; every plank has an ID; its sums are those of its rows;
// and, when given, its number of pieces and total length are the report's (pieces, metres).
struct ListingTotals {
    int pieces = 0;
    double length = 0.0;
};
std::vector<std::string> CheckListing(const Project& project, const std::string& csv,
                                      const ListingTotals* report = nullptr);

// The CNC file of the shipped writer ("PIECE <id>", "SIZE <width> <height> <length>" in
// millimetres, machining lines, "END" per piece) names every plank marked for the machine
// once, by its ID, with its length to the millimetre, and no piece without an ID.
std::vector<std::string> CheckCnc(const Project& project, const std::string& cnc);

// The faults one a line, for a test's message.
std::string FaultLines(const std::vector<std::string>& faults);

// What could not be read, then all the checks but the listing's and the CNC file's, in that
// order.
std::vector<std::string> CheckAll(const Project& project, const CheckOptions& options);

// The number of pieces a stud layout from the reference position makes in the layer: rows
// at reference + k * spacing (studs centred on them) within the outline's width, each split
// by the outline and its openings into upright pieces of at least minLength. A row that
// cuts into a fixed stud (u0, u1, far: its two faces and the face its width points to) is
// left out when it stands on that far face or covers the whole stud; otherwise it is moved
// aside against the stud and counts. Exposed for the tests.
int StudLayoutPieces(const Layer& layer, double reference, double spacing, double studWidth,
                     const std::vector<std::array<double, 3>>& fixed, double tolerance, double minLength);
// The same row by row: each row's middle (after a move aside) and its number of pieces.
std::vector<std::pair<double, int>> StudLayoutRows(const Layer& layer, double reference, double spacing,
                                                   double studWidth, const std::vector<std::array<double, 3>>& fixed,
                                                   double tolerance, double minLength);

}  // namespace framing
}  // namespace woxtest
