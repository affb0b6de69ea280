#pragma once
// Parts of the host's model that the scenario sets and project files keep: placement of
// elements and library-part parameters.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ApiMemo.h"

namespace hostapp {

// Placement of an element. Walls: points = reference line (begin, end); slabs: points =
// the outline; objects: points = the position. Lengths in metres, angles in radians.
struct ElemGeometry {
    std::vector<std::array<double, 2>> points;
    double thickness = 0.0;
    double height = 0.0;
    double level = 0.0;
    double angle = 0.0;

    bool operator==(const ElemGeometry& o) const
    {
        return points == o.points && thickness == o.thickness && height == o.height && level == o.level &&
               angle == o.angle;
    }
};

// One library-part parameter: a value or an array of dim1 rows and dim2 columns (dim2 0
// for a one-dimensional array), row by row. Strings fill `strings`, every other kind
// fills `numbers`.
struct LibParam {
    std::string name;
    std::string kind;  // "length", "angle", "real", "integer", "boolean", "material", "pen", "string",
                       // "linetype", "fill", "separator", "title" (the last two hold a 0)
    int32_t dim1 = 0;  // 0: a single value
    int32_t dim2 = 0;
    std::vector<double> numbers;
    std::vector<std::string> strings;

    bool IsString() const { return kind == "string"; }
    bool operator==(const LibParam& o) const
    {
        return name == o.name && kind == o.kind && dim1 == o.dim1 && dim2 == o.dim2 && numbers == o.numbers &&
               strings == o.strings;
    }
};

bool IsKnownParamKind(const std::string& kind);
// The host's parameter type code of a kind (APIParT_Undef for none) and back (null).
API_AddParID ParamKindToType(const std::string& kind);
const char* ParamTypeToKind(int32_t type);

}  // namespace hostapp
