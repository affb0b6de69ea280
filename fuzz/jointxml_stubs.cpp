// What the join settings readers reach beyond their nodes: the plank a joint's relative
// length is measured on (the target reads nodes without one) and the planks a connection
// filter compares (reading a filter never compares). Each stops the run if it is ever called.

#include <cstdlib>
#include <memory>

#include "geometry/Vector3D.h"
#include "machining/McBase.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"

void CreateOpEnvIfNone(std::unique_ptr<CWoxOpEnv>&, bool) { std::abort(); }
CWoxOpEnv::~CWoxOpEnv() { std::abort(); }
CWoxSettings& WoxSettings() { std::abort(); }
IWoxPlankHandler* CWoxSettings::FindPlankHandler(const API_Guid&, bool) { std::abort(); }
bool CWoxPlankBody::IntersectsBody(const CWoxPlankBody&) const { std::abort(); }
double Vector3D::Length() const { std::abort(); }
double DistPointToSector3D(const Sector3D&, const Vector3D&) { std::abort(); }
bool IntersectSectors3D(const Sector3D&, const Sector3D&, Vector3D&, double) { std::abort(); }

// As the machinings read a number as an integer (McBase.cpp, which needs the machining
// classes): a value outside the 32-bit range, or none, gives kMcNoIntValue.
int32_t McValueToInt(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return kMcNoIntValue;
    return static_cast<int32_t>(value);
}
