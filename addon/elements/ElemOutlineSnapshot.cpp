/*
 * Compares a layer's two outlines, first by origin and then, if that stayed within the tolerance,
 * by their first polygons.
 */
#include "elements/ElemOutlineSnapshot.h"

bool ElemOutlineChanged(const CWoxElemOutline& before, const CWoxElemOutline& now)
{
    if (before.polys.items.empty() || now.polys.items.empty())
        return false;
    const Vector3D d = now.origin - before.origin;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kElemOutlineMoveEps * kElemOutlineMoveEps)
        return true;
    return !before.polys.items.front().IsSameArea(now.polys.items.front());
}
