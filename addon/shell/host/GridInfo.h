#pragma once
// The host's grid settings.

#include "ApiGrid.h"

// The grid settings of the current database; the record is zeroed when the query fails.
API_GridType& GetGridInfo(API_GridType& grid);
