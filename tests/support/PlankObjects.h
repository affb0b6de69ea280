#pragma once
// Plank objects placed in the simulated host as a user would place them, from the plank
// library part of data/library, and the host's 3D bodies of placed elements.

#include <string>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "geometry/Vector3D.h"

class CWoxPlankHandlerPlank;

namespace woxtest {

// Where an object stands: plan position, level above its story, angle, mirroring, story.
struct Placement {
    double x = 0, y = 0, level = 0, angle = 0;
    bool mirrored = false;
    int16_t floor = 0;
};

using Params = std::vector<std::pair<const char*, std::vector<double>>>;

// Loads the library parts of data/library into the host; the plank part's index.
int32_t LoadDataLibrary();

// A plank object of the part with its defaults and the given values, every length
// multiplied by scale, without the named parameters.
API_Elem_Head PlacePlankObject(int32_t part, const Placement& at, const Params& params, double scale = 1,
                               const std::vector<std::string>& without = {});

// The vertices of the element's bodies in model coordinates, and the faces as their
// vertices' indices with their normals, as the host's 3D interface hands them out.
struct HostModel {
    std::vector<Vector3D> verts;
    std::vector<std::pair<std::vector<size_t>, Vector3D>> faces;
};
HostModel BodiesOf(const API_Elem_Head& head);
API_Box3D BoxOf(const std::vector<Vector3D>& pts);
// The box of a plank's bottom-line solid, as the add-on computes it.
API_Box3D BottomLineBox(CWoxPlankHandlerPlank& plank);
// A number parameter of a plank, -12345 when it cannot be read.
double ParamNum(CWoxPlankHandlerPlank& plank, const char* name);

}  // namespace woxtest
