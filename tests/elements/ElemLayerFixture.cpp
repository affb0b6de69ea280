/*
 * Sets up a simulated host in which element layer objects can be placed, edited and read back by
 * parameter name. SetUp loads the library part and writes the element types to the data folder;
 * PlaceLayer then needs the part index kept from there. The setters and getters go through one
 * parameter lookup and work on the model directly, while add-on data blocks pass through a
 * DataBlockStore and are saved to the element in an undo step.
 */
#include "ElemLayerFixture.h"

#include <cstdio>

#include "HostApp.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "elements/ElemDoc.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "UndoStep.h"

namespace woxtest {

// Layers with a ref point to other types by id, so an id changed here must be changed in W2 and W3
// too.
const char* const kElemLayerTypes =
    "<woxbuilder><elem><elemtypes>\n"
    "  <elemtype id='W1' density='0.45'><layers><layer type='core' thickness='0.145'/></layers></elemtype>\n"
    "  <elemtype id='IN'><layers><layer type='inner' thickness='0.05'/></layers></elemtype>\n"
    "  <elemtype id='OUT'><layers><layer type='outer' thickness='0.03'/></layers></elemtype>\n"
    "  <elemtype id='W3'><layers><layer ref='IN'/><layer ref='W1'/><layer ref='OUT' spacepre='0.01'/></layers>"
    "</elemtype>\n"
    "  <elemtype id='W2'><layers><layer ref='IN'/><layer ref='W1'/></layers></elemtype>\n"
    "  <elemtype id='NOLAYERS'/>\n"
    "</elemtypes></elem></woxbuilder>\n";

// The corners run round from (x1, y1) without repeating the first; the -1 on the fourth row ends
// the contour.
std::vector<PolyRow> RectRows(double x1, double y1, double x2, double y2)
{
    return {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, -1}};
}

void ElemLayerFixture::SetUp()
{
    PieceFixture::SetUp();
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
    hostapp::HostUi::Get().SetClock(5000);
    hostapp::LibraryPart part;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/05-element.json"),
                                            part, error))
        << error;
    hostapp::Library::Get().Add(part);
    // Taken straight after adding the part, while the count is still its index.
    layerPart_ = hostapp::Library::Get().Count();
    WoxSettings().UpdateLibraryKinds();
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kElemLayerTypes);
    // Reset only after the file is written, so that element types held from before do not stand in
    // for the new ones.
    GetElemDoc().Reset();
}

namespace {

// A missing name fails the test but does not stop it, so callers must check for null.
hostapp::LibParam* Param(const API_Guid& guid, const char* name)
{
    for (hostapp::LibParam& p : PieceFixture::Model(guid).params)
        if (p.name == name)
            return &p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

}  // namespace

API_Guid ElemLayerFixture::PlaceLayer(const LayerPlacement& p)
{
    const API_Guid g = PlaceObject(layerPart_, p.x, p.y, p.layer);
    hostapp::ElementRec& e = Model(g);
    e.geometry.level = p.level;
    e.geometry.angle = p.angle;
    // Level and angle must be in the geometry before this call carries them into the record; the
    // mirror flag is set in the record itself.
    hostapp::SyncRecordFromGeometry(e);
    e.rec.object.isMirrored = p.mirrored;
    SetNum(g, "iTiltAngle", p.tilt);
    SetNum(g, "iThickness", p.thickness);
    SetText(g, "iElemTypeId", p.typeId);
    SetPolygon(g, p.polygon);
    return g;
}

void ElemLayerFixture::SetNum(const API_Guid& guid, const char* name, double value)
{
    if (hostapp::LibParam* p = Param(guid, name))
        p->numbers = {value};
}

void ElemLayerFixture::SetText(const API_Guid& guid, const char* name, const std::string& value)
{
    if (hostapp::LibParam* p = Param(guid, name))
        p->strings = {value};
}

// The dimensions must match the cells: a rectangle gives 4 rows of 3, so 12 numbers stored row by
// row.
void ElemLayerFixture::SetPolygon(const API_Guid& guid, const std::vector<PolyRow>& rows)
{
    hostapp::LibParam* p = Param(guid, "iPolygon");
    if (p == nullptr)
        return;
    p->dim1 = int32_t(rows.size());
    p->dim2 = 3;
    p->numbers.clear();
    for (const PolyRow& r : rows)
        p->numbers.insert(p->numbers.end(), {r.x, r.y, r.flag});
}

double ElemLayerFixture::GetNum(const API_Guid& guid, const char* name)
{
    const hostapp::LibParam* p = Param(guid, name);
    return p != nullptr && !p->numbers.empty() ? p->numbers[0] : 0.0;
}

std::vector<double> ElemLayerFixture::GetCells(const API_Guid& guid, const char* name)
{
    const hostapp::LibParam* p = Param(guid, name);
    return p != nullptr ? p->numbers : std::vector<double>();
}

// Each block is stored as a single item as long as its bytes.
void ElemLayerFixture::PutBlocks(const API_Guid& guid, const std::vector<std::pair<std::string, std::string>>& blocks)
{
    DataBlockStore store;
    for (const auto& [tag, bytes] : blocks)
        store.SetBlock(tag.c_str(), int32_t(bytes.size()), 1, bytes.data());
    const API_Element e = Fetch(guid);
    InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
}

std::string ElemLayerFixture::Block(const API_Guid& guid, const char* tag)
{
    DataBlockStore store;
    const API_Element e = Fetch(guid);
    store.LoadFromElem(&e.header, true, nullptr);
    const DataBlockHeader* h = nullptr;
    const char* p = store.Find(tag, &h);
    // The length comes from the header, so zero bytes inside the payload are kept, and the string
    // is a copy that outlives the local store.
    return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
}

// A start at or past the last line gives an empty text.
std::string ElemLayerFixture::Log(size_t from)
{
    std::string all;
    const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
    for (size_t i = from; i < lines.size(); ++i)
        all += lines[i] + "\n";
    return all;
}

}  // namespace woxtest
