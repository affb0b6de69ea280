#include "shell/host/GridInfo.h"

#include <cstring>

#include "shell/ApiForward.h"

API_GridType& GetGridInfo(API_GridType& grid)
{
    std::memset(&grid, 0, sizeof grid);
    if (ACAPI_Environment(APIEnv_GetGridID, &grid, nullptr, nullptr) != NoError)
        std::memset(&grid, 0, sizeof grid);
    return grid;
}
