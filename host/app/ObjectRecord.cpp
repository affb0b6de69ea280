// The object record's fields and the placement the host keeps beside the record.
#include "HostApp.h"
#include "LibraryParts.h"

namespace hostapp {

namespace {

double SimpleNumber(const std::vector<LibParam>& params, const char* name, double fallback)
{
    for (const auto& p : params)
        if (p.name == name && p.dim1 == 0 && !p.IsString() && !p.numbers.empty())
            return p.numbers[0];
    return fallback;
}

}  // namespace

void SyncRecordFromGeometry(ElementRec& e)
{
    if (e.rec.header.typeID != API_ObjectID)
        return;
    API_ObjectType& o = e.rec.object;
    o.libInd = e.libInd;
    o.pos = e.geometry.points.empty() ? API_Coord{0.0, 0.0}
                                      : API_Coord{e.geometry.points[0][0], e.geometry.points[0][1]};
    o.level = e.geometry.level;
    o.angle = e.geometry.angle;
    o.xRatio = SimpleNumber(e.params, "A", 1.0);
    o.yRatio = SimpleNumber(e.params, "B", 1.0);
    if (o.pen == 0)
        o.pen = 1;
    o.visibility.showOnHome = true;
}

void SyncGeometryFromRecord(ElementRec& e)
{
    if (e.rec.header.typeID != API_ObjectID)
        return;
    const API_ObjectType& o = e.rec.object;
    e.geometry.points = {{o.pos.x, o.pos.y}};
    e.geometry.level = o.level;
    e.geometry.angle = o.angle;
    if (o.libInd != e.libInd) {
        const LibraryPart* part = Library::Get().ByIndex(o.libInd);
        e.libInd = part != nullptr ? o.libInd : 0;
        if (part != nullptr)
            e.libPartGuid = part->mainGuid;
    }
}

}  // namespace hostapp
