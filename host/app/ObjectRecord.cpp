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

// The part's default size; 1 when it has none (a ratio needs a size to refer to).
double DefaultSize(const ElementRec& e, const char* name)
{
    const LibraryPart* part = Library::Get().ByIndex(e.libInd);
    const double size = part != nullptr ? SimpleNumber(part->params, name, 1.0) : 1.0;
    return size > 0.0 ? size : 1.0;
}

}  // namespace

void ObjectSize(const ElementRec& e, double& a, double& b)
{
    a = SimpleNumber(e.params, "A", 1.0);
    b = SimpleNumber(e.params, "B", 1.0);
}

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
    double a = 1.0, b = 1.0;
    ObjectSize(e, a, b);
    o.xRatio = a / DefaultSize(e, "A");
    o.yRatio = b / DefaultSize(e, "B");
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
