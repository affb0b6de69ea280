/*
 * Supplies planks with stored machinings to the storage tests, on top of a simulated host library.
 * SetUp registers two parts that differ in the column count of iMc, and Plank places an object of
 * one of them and fills in its size. StoreRows and StoredRows go straight to the element's
 * parameters, past the list code, so tests can plant any table and see exactly what a save left
 * behind. Every test should build its McPlank handler after the rows are planted, because the
 * handler reads its list from those parameters.
 */
#include "McPlankFixture.h"

#include "GSGuid.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "pieces/body/PlankBody.h"
#include "machining/OpContainer.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"

namespace woxtest {

void McPlank::MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta)
{
    // With no change at the begin, the position and level are neither written nor marked.
    if (begDelta != 0.0) {
        const Vector3D p0 = body.bottomLine.p0 - body.bottomLine.xDir * begDelta;
        Elem().object.pos = {p0.x, p0.y};
        Elem().object.level = p0.z;
        MarkField(Elem().object.pos);
        MarkField(Elem().object.level);
    }
    double endX = 0.0;
    GetParams().GetNum("iEndX", endX);
    GetParams().SetNum("iEndX", endX + begDelta + endDelta);
}

namespace {

hostapp::LibParam Param(const char* name, const char* kind, double value)
{
    hostapp::LibParam p;
    p.name = name;
    p.kind = kind;
    p.numbers = {value};
    return p;
}

// A new part starts with an empty list: one row of zeros in iMc and one empty text in iMcStr, so
// both tables already have their closing row. The main GUID is fixed, while the revision GUID is
// new on each call.
hostapp::LibraryPart McPart(const char* name, const char* mainGuid, int32_t columns)
{
    hostapp::LibraryPart part;
    part.name = name;
    GS::StringToGuid(mainGuid, part.mainGuid);
    part.revisionGuid = GS::NewGuid();
    for (const char* n : {"iBegX", "iEndX", "iWidth", "iHeight"})
        part.params.push_back(Param(n, "length", 0.0));
    for (const char* n : {"iTiltAngle", "iRotAngle"})
        part.params.push_back(Param(n, "angle", 0.0));
    for (const char* n : {"iIsProjOnly", "iProjDelRelated"})
        part.params.push_back(Param(n, "integer", 0.0));
    hostapp::LibParam mc{"iMc", "real", 1, columns, std::vector<double>(size_t(columns), 0.0), {}};
    hostapp::LibParam texts{"iMcStr", "string", 1, 0, {}, {""}};
    part.params.push_back(mc);
    part.params.push_back(texts);
    return part;
}

// Gives a pointer into the element's own parameter list, or null for an unknown name. The callers
// here dereference it at once, so they may ask only for names that McPart adds.
hostapp::LibParam* FindParam(const API_Guid& g, const char* name)
{
    for (hostapp::LibParam& p : PieceFixture::Model(g).params)
        if (p.name == name)
            return &p;
    return nullptr;
}

}  // namespace

void McPlankFixture::SetUp()
{
    PieceFixture::SetUp();
    hostapp::Library& lib = hostapp::Library::Get();
    // The order of these two calls gives the parts the library indices 4 and 5 that McFixturePart
    // names. The base fixture's parts must already be in place.
    lib.Add(McPart("Mc Plank", "2D0E5B57-3C41-4C5A-9E7A-5E4C1C2B9A01", 16));
    lib.Add(McPart("Mc Plank 10", "2D0E5B57-3C41-4C5A-9E7A-5E4C1C2B9A02", 10));
    GetLibPartGuidMap().Build();
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    // A very small minimum length keeps short test planks from being marked for deletion; a test
    // of that limit sets its own.
    Settings("<plankdefaults plankminlen='0.001'/>");
}

// Writes the whole document anew and loads it, so settings from an earlier call do not carry over.
void McPlankFixture::Settings(const std::string& settings)
{
    WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                  "<woxbuilder><materials/><settings>" + settings + "</settings></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
}

API_Guid McPlankFixture::Plank(double length, int32_t part, double width, double height, double angle, double x,
                               double y, double tilt)
{
    const API_Guid g = PlaceObject(part, x, y);
    Model(g).geometry.angle = angle;
    const std::pair<const char*, double> values[] = {
        {"iEndX", length}, {"iWidth", width}, {"iHeight", height}, {"iTiltAngle", tilt}};
    for (const auto& [name, value] : values)
        FindParam(g, name)->numbers = {value};
    // The angle was set on the geometry directly, so the element's record has to be brought in
    // line before anyone reads it.
    hostapp::SyncRecordFromGeometry(Model(g));
    return g;
}

// Cuts the flat numbers into dim1 rows of dim2 each, closing zero row included.
std::vector<std::vector<double>> McPlankFixture::StoredRows(const API_Guid& g)
{
    const hostapp::LibParam& p = *FindParam(g, "iMc");
    std::vector<std::vector<double>> rows;
    for (int32_t r = 0; r < p.dim1; ++r)
        rows.emplace_back(p.numbers.begin() + r * p.dim2, p.numbers.begin() + (r + 1) * p.dim2);
    return rows;
}

std::vector<std::string> McPlankFixture::StoredTexts(const API_Guid& g) { return FindParam(g, "iMcStr")->strings; }

// Replaces both tables. Values beyond the column count are dropped, and missing texts become
// empty. With sixteen columns, row 1 column 3 lands at index 19. The closing zero row is not added
// here; a caller who wants one passes an empty row last.
void McPlankFixture::StoreRows(const API_Guid& g, const std::vector<std::vector<double>>& rows,
                               const std::vector<std::string>& texts)
{
    hostapp::LibParam& p = *FindParam(g, "iMc");
    p.dim1 = int32_t(rows.size());
    p.numbers.assign(rows.size() * size_t(p.dim2), 0.0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size() && c < size_t(p.dim2); ++c)
            p.numbers[r * size_t(p.dim2) + c] = rows[r][c];
    hostapp::LibParam& t = *FindParam(g, "iMcStr");
    t.dim1 = int32_t(rows.size());
    t.strings = texts;
    t.strings.resize(rows.size());
}

void McPlankFixture::StoreOpBlock(const API_Guid& g, const std::string& bytes)
{
    DataBlockStore store;
    store.SetBlock(kOpContainerTag, int32_t(bytes.size()), 0, bytes.data());
    const API_Element e = Fetch(g);
    InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
}

std::string McPlankFixture::OpBlock(const API_Guid& g) { return StoredOpBlock(g); }

// The answer is true, so the machining itself stays in the list next to its pieces.
bool SplittingMc::ClipToPlank(const CWoxPlankBody&, McClipData& clip)
{
    const int32_t n = McValueToInt(par[1]);
    for (int32_t i = 1; i <= n; ++i) {
        McOwned piece(Clone());
        // The clone still carries the count n. It must be cleared before the piece joins the list,
        // or the piece would split again when its own turn to be clipped comes.
        piece->par[1] = 0.0;
        piece->par[2] = i;
        clip.list->Add(std::move(piece), 2);
    }
    return true;
}

}  // namespace woxtest
