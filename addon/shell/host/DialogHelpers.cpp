/*
 * Serves dialogs with three separate jobs: undoing a temporary change of an int, turning a host
 * error code into a message box, and moving a point along a direction to a grid line. The error
 * texts come from a constant table, and no state is kept here between calls. Snapping works in the
 * grid's own axes and turns the result back at the end.
 */
#include "shell/host/DialogHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ApiErrors.h"
#include "ApiWindows.h"
#include "shell/Messages.h"
#include "shell/host/SnapToStep.h"

void RestoreGuardedInt(IntGuard& guard)
{
    if (guard.target == nullptr)
        return;
    *guard.target = guard.saved;
    guard.target = nullptr;
}

namespace {

struct ErrorDescription {
    uint32_t code;
    const char* text;
};

const ErrorDescription kDescriptions[] = {
    {0x81060065, "The passed identifier is not a valid one, or valid, but not proper for the given operation."},
    {0x81060066, "The passed index is out of range."},
    {0x81060067, "The passed name is not proper or not found in the existing list."},
    {0x81060068, "The passed parameters are inconsistent."},
    {0x8106012E, "Try to reference to a deleted, purged or not existent database item."},
    {0x810600CB, "No open project. The operation cannot be executed without an open project."},
    {0x810600CC, "No library was loaded. The operation cannot be executed without a loaded library."},
    {0x81060002, "Insufficient memory."},
    {0x81060069, "The passed polygon cannot be interpreted."},
    {0x81060001, "General error code."},
    {0x81060003, "The operation has been canceled by the user, in case of a long process."},
    {0x810600CE, "No selection. The operation cannot be executed without any element selected."},
    {0x8106012D, "The attribute exists already."},
    {0x81060385, "The command needs initialization by an other API call."},
    {0x810600C9, "There is no 3D information assigned to the passed element."},
    {0x81060388, "The passed identifier is not subject of the operation."},
    {0x81060389, "The command cannot be executed with the passed parameters."},
    {0x8106006B, "The command cannot be executed while the current window is the active one."},
    {0x810600DD, "The user data cannot be assigned to the element, since no more free storage block avaliable."},
    {0x810600DC, "Try to get user data assigned to an element, but no any."},
    {0x81060386, "The API function is not reentrant. Nesting occurred."},
    {0x810600CD, "The requested LibPart section is not found."},
    {0x81060387, "The command is not supported by the server application. It is not environment dependent. The "
                 "server application cannot execute the command generally."},
    {0x81060132, "The database item is not in the user's workspace."},
    {0x8106012F, "The referenced layer is locked."},
    {0x81060130, "The referenced layer is hidden."},
    {0x810600E0, "The window to be opened exists yet."},
    {0x810600E1, "The referenced window does not exist."},
    {0x8106006A, "The command cannot be executed on the current database."},
    {0x8106006C, "The key code cannot be found in the listing database."},
    {0x8106006E, "The plane equation is incorrect."},
    {0x8106006F, "The passed user ID (TeamWork client) is not valid."},
    {0x810600CF, "The referenced element is not editable by general."},
    {0x810600CA, "No more database item can be returned."},
    {0x810603E9, "The function is not coded yet."},
};

// These limits are compared with single components of the direction, so they mean one degree just
// for a direction of length 1.
constexpr double kSin1Deg = 0.01745240643728351;
constexpr double kCos1Deg = 0.9998476951563913;

void Rotate(double& x, double& y, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    // y still needs the old x, so the new one waits in rx; a quarter turn takes (1, 0) to (0, 1).
    double rx = c * x - s * y;
    y = s * x + c * y;
    x = rx;
}

}  // namespace

const char* HostErrorDescription(int32_t errCode)
{
    // The table holds unsigned codes while the argument is signed, so 0x81060065 is compared as
    // -2130313115.
    for (const ErrorDescription& d : kDescriptions)
        if (int32_t(d.code) == errCode)
            return d.text;
    return "Unknown error.";
}

int32_t HostErrorBox(int32_t errCode, const char* format, ...)
{
    std::string text;
    if (format != nullptr) {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        text = std::string(buf) + "\n\n";
    }
    text += "ArchiCad error [";
    text += ApiErrName(errCode);
    text += "]: ";
    text += HostErrorDescription(errCode);
    return ShowMessageBoxV(MB_OK, text.c_str(), nullptr);
}

int32_t SnapMoveToGrid(const API_GridType& grid, double& x, double& y, double dx, double dy, double* step,
                       double tolerance, bool force)
{
    // Clearing step before the early return lets the caller rely on 0 unless the result is 2.
    if (step != nullptr)
        *step = 0.0;
    double sx = grid.snapSpaceX, sy = grid.snapSpaceY;
    // A move of almost no length has no direction, and a spacing under 5e-4 counts as no grid;
    // force overrides just the switched-off grid.
    if ((!grid.snapOn && !force) || std::fabs(dx) + std::fabs(dy) < 0.001 || sx < 5e-4 || sy < 5e-4)
        return 0;
    double a = 0.0, ox = 0.0, oy = 0.0;
    // dx and dy are copies, so turning them into the grid's axes leaves the caller's direction
    // alone; an unrotated grid is taken from origin (0, 0).
    if (grid.rotated) {
        a = grid.angle * M_PI / 180.0;
        ox = grid.origoX;
        oy = grid.origoY;
    }
    double px = x - ox, py = y - oy;
    if (grid.rotated) {
        Rotate(px, py, -a);
        Rotate(dx, dy, -a);
    }
    int32_t result = 1;
    double tx = dx;  // the direction's component along the grid's x axis
    // Within one degree of the y axis no x line is aimed at, which also keeps the division by tx
    // away from zero.
    if (std::fabs(tx) > kSin1Deg) {
        if (std::fabs(tx) > kCos1Deg) {
            result = 2;
            if (step != nullptr)
                *step = sx;
        }
        double gx = SnapToStep(px, sx, tx > 0 ? 1.0 : -1.0, tolerance);
        // k is the distance along the direction that brings px to gx: from 0.3 to a line at 1 with
        // direction (0.6, 0.8), k is about 1.167 and py moves by about 0.933.
        double k = std::fabs((gx - px) / tx);
        px += k * dx;
        py += k * dy;
    }
    double ty = dy;
    if (std::fabs(ty) > kSin1Deg) {
        if (std::fabs(ty) > kCos1Deg) {
            result = 2;
            if (step != nullptr)
                *step = sy;
        }
        // This starts from the point the x step has already moved, so on a slanted path both moves
        // add up along the same direction.
        double gy = SnapToStep(py, sy, ty > 0 ? 1.0 : -1.0, tolerance);
        double k = std::fabs((gy - py) / ty);
        px += k * dx;
        py += k * dy;
    }
    // The way in is undone in reverse order: turn back first, then add the origin.
    if (grid.rotated)
        Rotate(px, py, a);
    x = px + ox;
    y = py + oy;
    return result;
}
