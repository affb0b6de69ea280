/*
 * Reads the grid settings and snaps a point by turning it into the grid's own axes, rounding each
 * coordinate there and turning it back.
 */
#include "shell/host/GridInfo.h"

#include <cmath>
#include <cstring>

#include "geometry/Line2D.h"

#include "shell/ApiForward.h"

API_GridType& GetGridInfo(API_GridType& grid)
{
    std::memset(&grid, 0, sizeof grid);
    // A failed query may have written part of the record, so it is zeroed again.
    if (ACAPI_Environment(APIEnv_GetGridID, &grid, nullptr, nullptr) != NoError)
        std::memset(&grid, 0, sizeof grid);
    return grid;
}

int SnapToGrid(const API_GridType& grid, Point2D& point, double dirX, double dirY, double& step, double tolerance,
               bool force)
{
    step = 0.0;
    // Written as a negated comparison so that a NaN spacing is refused too.
    if ((!grid.snapOn && !force) || !(grid.snapSpaceX > tolerance) || !(grid.snapSpaceY > tolerance))
        return 0;
    const double angle = grid.rotated ? grid.angle * 3.14159265358979323846 / 180.0 : 0.0;
    const double ax = std::cos(angle), ay = std::sin(angle);
    // Local coordinates along the grid's axes (ax, ay) and (-ay, ax).
    const double px = point.x - grid.origoX, py = point.y - grid.origoY;
    const double u = px * ax + py * ay, v = -px * ay + py * ax;
    auto snap = [tolerance](double t, double s) {
        const double r = std::round(t / s) * s;
        // With spacing 0.5 and tolerance 0.01, 1.26 becomes 1.5, while 1.495 stays exactly as it
        // is.
        return std::fabs(r - t) <= tolerance ? t : r;
    };
    const double su = snap(u, grid.snapSpaceX), sv = snap(v, grid.snapSpaceY);
    point.x = grid.origoX + su * ax - sv * ay;
    point.y = grid.origoY + su * ay + sv * ax;
    const double len = std::hypot(dirX, dirY);
    // Without a direction there is no angle to test, and the division below would be by zero.
    if (len <= 0.0)
        return 1;
    const double cosX = std::fabs((dirX * ax + dirY * ay) / len), cosY = std::fabs((-dirX * ay + dirY * ax) / len);
    constexpr double kOneDegreeCos = 0.9998476951563913;
    if (cosX >= kOneDegreeCos) {
        step = grid.snapSpaceX;
        return 2;
    }
    if (cosY >= kOneDegreeCos) {
        step = grid.snapSpaceY;
        return 2;
    }
    return 1;
}
