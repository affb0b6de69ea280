#pragma once
// The host's grid settings.

#include "ApiGrid.h"

// The grid settings of the current database; the record is zeroed when the query fails.
API_GridType& GetGridInfo(API_GridType& grid);

struct Point2D;

// Snaps the point to the grid: 0 nothing done (no grid step, or the snap switch off without
// force), 1 snapped, 2 snapped and the direction (x, y) lies within 1 degree of a grid axis,
// whose step goes to step. Points within the tolerance of a grid line count as on it.
int SnapToGrid(const API_GridType& grid, Point2D& point, double dirX, double dirY, double& step, double tolerance,
               bool force);
