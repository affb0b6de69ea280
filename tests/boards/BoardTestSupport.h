#pragma once
// Boards placed in the simulated host as a user places them from the board library part,
// outlines in the rows of "iPolygon" (seven columns), and what the board tests compare.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "PlankObjects.h"
#include "boards/BoardPanel.h"

namespace woxtest {

using BoardParams = std::vector<std::pair<const char*, std::vector<double>>>;

// Rows of seven columns: x, y, -1 on a contour's last vertex, then zeros.
std::vector<double> OutlineRows(const std::vector<std::vector<std::pair<double, double>>>& contours);
// The rectangle w x h with its lower-left corner at (dx, dy).
std::vector<double> Rectangle(double dx, double dy, double w, double h);
// The rectangle w x h at (0, 0), its vertices listed from the given one (0..3).
std::vector<double> RectangleFrom(int start, double w, double h);
// An L: 2 long, 1 high at its left end, 0.5 at its right end (the upper right quarter cut
// away), with a square hole 0.2 x 0.2 at (0.2, 0.2).
std::vector<double> LShapeWithHole();

// The vertices of the element's bodies in model coordinates, as the host's 3D interface
// hands them out.
std::vector<Vector3D> HostVertices(const API_Elem_Head& head);
API_Box3D HostBox(const API_Guid& guid);

double BoardNum(CWoxBoardPanel& board, const char* name);
uint64_t ModStamp(const API_Guid& guid);
// Each vertex of one list has one of the other within tol, both ways.
void ExpectSameVertices(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b, double tol);

class BoardFixture : public HostFixture {
protected:
    void SetUp() override;

    // A board object with its outline rows, the parameters and the material id.
    API_Elem_Head PlaceBoard(const Placement& at, const std::vector<double>& outline, const BoardParams& params,
                             const std::string& material = "");
    // A board whose "iTiltAngle" is a text: its parameters do not match the board part's.
    API_Elem_Head PlaceOddBoard();
    static API_Element Fetch(const API_Guid& guid);
    static std::unique_ptr<CWoxBoardPanel> Open(const API_Guid& guid);
    int32_t PlankPart() const { return plankPart_; }
    int32_t BoardPart() const { return boardPart_; }

private:
    int32_t plankPart_ = 0;
    int32_t boardPart_ = 0;
};

}  // namespace woxtest
