/*
 * Fills the host's library with three small parts before each test, writes objects of them
 * straight into the simulated host's records and reads them back as pieces. The placing functions
 * find a part by its index, so SetUp has to run first and add the parts in the order of
 * FixturePart. A plank's measures live in its element's parameters: PlacePlank writes them there,
 * and TestPiece reads them again each time its bottom line is asked for. The remaining helpers
 * look at what the host or the add-on made of an element.
 */
#include "PieceTestSupport.h"

#include <cstdio>
#include <cstring>

#include "Attributes.h"
#include "GSGuid.h"
#include "LibraryParts.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "machining/OpContainer.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/Units.h"

namespace woxtest {

namespace {

hostapp::LibParam Num(const char* name, double value, const char* kind = "length")
{
    hostapp::LibParam p;
    p.name = name;
    p.kind = kind;
    p.numbers = {value};
    return p;
}

hostapp::LibraryPart Part(const char* name, const char* mainGuid, std::vector<hostapp::LibParam> params)
{
    hostapp::LibraryPart part;
    part.name = name;
    GS::StringToGuid(mainGuid, part.mainGuid);
    part.revisionGuid = GS::NewGuid();
    part.params = std::move(params);
    return part;
}

// The answer of GetNum is dropped: v starts at 0, which stands for a parameter that GetNum does
// not fill in.
double ParamOr(IWoxPlankHandler& piece, const char* name)
{
    double v = 0.0;
    piece.GetParams().GetNum(name, v);
    return v;
}

}  // namespace

// --- the test piece

TestPiece::TestPiece(const API_Guid& guid)
{
    const API_Element elem = PieceFixture::Fetch(guid);
    Open(&elem, nullptr);
    // Assigned after Open and not or-ed in, so the piece is a plank whatever flags Open left, even
    // over an object of another part.
    KindFlags() = kElemKindPlank;
}

void TestPiece::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    const API_ObjectType& o = Elem().object;
    // The length is a difference, but the start is not moved by iBegX: with iBegX 0.2 and iEndX
    // 1.0 the line is 0.8 long and still starts at the object's position.
    CWoxBottomLine3D::Build(line, o.pos.x, o.pos.y, o.level, ParamOr(*this, "iEndX") - ParamOr(*this, "iBegX"), 0.0,
                            0.0, o.angle, ParamOr(*this, "iTiltAngle"), ParamOr(*this, "iRotAngle"),
                            ParamOr(*this, "iWidth"), ParamOr(*this, "iHeight"));
}

bool TestPiece::GetNumProp(int32_t kind, double& value)
{
    value = 0.0;
    // A kind without a parameter leaves name null; the test below then answers true with the 0 set
    // above, without a read. For kinds 1 and 3 the answer is that of GetNum.
    const char* name = kind == 1 ? "iIsProjOnly" : kind == 3 ? "iProjDelRelated" : nullptr;
    return name == nullptr || GetParams().GetNum(name, value);
}

bool TestPiece::GetTextProp(int32_t, char* buffer, int32_t size)
{
    // The text is emptied even though the answer is false, so a caller that ignores the answer
    // reads an empty string.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return false;
}

int32_t TestPiece::GetProjInfo(WoxProjInfo* info)
{
    // Without a view info stays untouched, so callers have to look at the answer before they use
    // it. With one, info may be null when only the type is wanted.
    if (!hasView)
        return 0;
    if (info != nullptr)
        *info = view;
    return 10;
}

// --- the fixture

void PieceFixture::SetUp()
{
    HostFixture::SetUp();
    hostapp::Library& lib = hostapp::Library::Get();
    // The library is shared by the whole program. Parts left by an earlier test would shift the
    // indices that FixturePart counts from 1.
    lib.Clear();
    // A table of one row with 16 columns; the 16 zeros match dim1 * dim2.
    hostapp::LibParam mc;
    mc.name = "iMc";
    mc.kind = "real";
    mc.dim1 = 1;
    mc.dim2 = 16;
    mc.numbers.assign(16, 0.0);
    lib.Add(Part("Test Plank", "B42736C9-1A6B-4166-BC7C-6F3634E90C73",
                 {Num("A", 0.1), Num("B", 0.2), Num("iBegX", 0.0), Num("iEndX", 1.0), Num("iWidth", 0.1),
                  Num("iHeight", 0.2), Num("iTiltAngle", 0.0, "angle"), Num("iRotAngle", 0.0, "angle"),
                  Num("iIsProjOnly", 0.0, "integer"), Num("iProjDelRelated", 0.0, "integer"),
                  Num("iUseCutPlane2D", 0.0, "integer"), Num("iUseCutPlaneProj", 0.0, "integer"),
                  Num("iCutPlaneGlobZ", -999.0), Num("iProjLevelOff", 0.0), mc}));
    lib.Add(Part("Test Log", "9277F2C2-B9EE-11D8-A788-000A9575B220", {Num("A", 0.2), Num("B", 0.2)}));
    lib.Add(Part("Test Box", "6D1A0C5E-0B8A-4E51-9D63-2F1E5C0B7A11", {Num("A", 1.0), Num("B", 1.0)}));
    // As at a start of the add-on: the parts' GUID map and the subtypes the settings hold.
    WoxSettings().UpdateLibraryKinds();
}

API_Guid PieceFixture::PlaceObject(int32_t part, double x, double y, int16_t layer)
{
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid g = app.AddElement(API_ObjectID, 0, layer);
    hostapp::ElementRec& e = *app.FindElement(g);
    const hostapp::LibraryPart* lp = hostapp::Library::Get().ByIndex(part);
    e.libInd = part;
    e.libPartGuid = lp->mainGuid;
    // The object gets its own copy of the part's parameters, so changing them later leaves the
    // library's defaults alone.
    e.params = lp->params;
    e.geometry.points = {{x, y}};
    hostapp::SyncRecordFromGeometry(e);
    return g;
}

API_Guid PieceFixture::PlacePlank(double x, double y, double level, double length, double width, double height,
                                  const std::vector<std::pair<std::string, double>>& params, int16_t layer)
{
    const API_Guid g = PlaceObject(kPartPlank, x, y, layer);
    hostapp::ElementRec& e = Model(g);
    e.geometry.level = level;
    // The three measures come first and params after them, and a later entry overwrites an earlier
    // one: length 1 with {"iEndX", 3} in params gives iEndX 3. A name the part lacks changes
    // nothing.
    std::vector<std::pair<std::string, double>> all = {{"iEndX", length}, {"iWidth", width}, {"iHeight", height}};
    all.insert(all.end(), params.begin(), params.end());
    for (const auto& [name, value] : all)
        for (hostapp::LibParam& p : e.params)
            if (p.name == name)
                p.numbers = {value};
    // PlaceObject synced the record before the level was set, so it has to be synced again.
    hostapp::SyncRecordFromGeometry(e);
    return g;
}

API_Guid PieceFixture::PlaceElement(API_ElemTypeID type, int16_t layer)
{
    return hostapp::Application::Get().AddElement(type, 0, layer);
}

API_Element PieceFixture::Fetch(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    // A failed read fails the test but does not stop it; the caller still gets the record.
    EXPECT_EQ(ACAPI_Element_Get(&elem), NoError);
    return elem;
}

// Gives the host's own record, not a copy, so writes through it change the model at once. The GUID
// must be that of an existing element.
hostapp::ElementRec& PieceFixture::Model(const API_Guid& guid)
{
    return *hostapp::Application::Get().FindAnyElement(guid);
}

int16_t PieceFixture::AddLayer(const char* name, int32_t flags)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    // Cuts a name that is too long to the field and still terminates it.
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", name);
    layer.header.flags = int16_t(flags);
    EXPECT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    return int16_t(layer.header.index);
}

// Reads the element afresh, so operations that a piece has not saved yet do not show. The length
// comes from the block's header and not from a terminator, which keeps zero bytes inside the
// block.
std::string StoredOpBlock(const API_Guid& guid)
{
    DataBlockStore store;
    const API_Element e = PieceFixture::Fetch(guid);
    store.LoadFromElem(&e.header, true, nullptr);
    const DataBlockHeader* h = nullptr;
    const char* p = store.Find(kOpContainerTag, &h);
    return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
}

// A failed ASSERT leaves only this function, so the calling test runs on without the listener.
void ListenToElementEvents()
{
    vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
    ASSERT_NE(notify, nullptr);
    ASSERT_EQ(notify->Install(), NoError);
    notify->AddListener(&WoxSettings(), 1);
}

void StopListeningToElementEvents() { vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings()); }

std::string LengthText(double length)
{
    char buffer[256] = {};
    FormatValueInUnits(length, kUnitLength, buffer, sizeof buffer, kUnitPrefsDimension, nullptr);
    return buffer;
}

void ExpectNoEnvironment(const std::function<void()>& call)
{
    try {
        call();
        // Reached only when the call returned without throwing. An exception of another type is
        // not caught here and goes on to the caller.
        ADD_FAILURE() << "no operation environment is open";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060001u);
        // rfind from position 0 can match only at the very start, so this tests a prefix. The line
        // break in it makes sure that the first line ends right after "No environment".
        EXPECT_EQ(std::string(e.what()).rfind("CWoxSettings::GetOpEnvX: No environment\n", 0), 0u) << e.what();
    }
}

}  // namespace woxtest
