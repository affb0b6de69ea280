// The plank set of an element layer against the simulated host, on a wall element 3 m long
// and 2.7 m high made from a type of a small elements document (id W12): planks made from
// lines of the outline with their tests, written and read back, released before
// regeneration, numbered, checked for doubles, walked by the operation rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOpXml.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemRenum.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "scripting/Listings.h"
#include "scripting/Renumber.h"
#include "shell/host/ElemList.h"
#include "shell/AcadException.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::string ElementsDoc(const char* misc)
{
    return std::string("<woxbuilder><elem><settings><plank>") + misc +
           "</plank><newelemplank><objparam name='iPriority'>7</objparam></newelemplank></settings><elemtypes>\n"
           "<elemtype id='EW1'><layers><layer type='core' thickness='0.145'><operations/></layer></layers>"
           "</elemtype>\n"
           "<elemtype id='EW2'><layers><layer type='core' thickness='0.145'/></layers></elemtype>\n"
           "<elemtype id='CREATE0'><layers><layer type='core' thickness='0.1'><planks create='0' axis='x'/>"
           "<unknown/></layer></layers></elemtype>\n"
           "<elemtype id='NOAXIS'><layers><layer type='core' thickness='0.1'><planks/></layer></layers></elemtype>\n"
           "<elemtype id='UPPERY'><layers><layer type='core' thickness='0.1'><planks axis='Y'>"
           "<material id='STUD'/></planks></layer></layers></elemtype>\n"
           "<elemtype id='OPS'><layers><layer type='core' thickness='0.145'><operations>"
           "<jointo target='nog' operator='stud'><cut/></jointo></operations></layer></layers></elemtype>\n"
           "<elemtype id='REFOPS'><layers><layer ref='OPS'/></layers></elemtype>\n"
           "<elemtype id='SCRIPT'><layers><layer type='core' thickness='0.1'><script name='x.lua'/></layer></layers>"
           "</elemtype>\n"
           "</elemtypes></elem></woxbuilder>\n";
}

const char* const kMisc = "<misc minlen='0.1' idstr='%s-001' sort='yx'/>";

struct Seg {
    double x1, y1, x2, y2;
};

class ElemPlanksTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        UseMisc(kMisc);
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        stud_ = XmlParseText("<material id='STUD'/>", "material", nullptr);
    }

    void UseMisc(const char* misc)
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", ElementsDoc(misc));
        GetElemDoc().Reset();
    }

    // A new element of the type along (0, 0)-(3, 0), 2.7 high, written to the host; its
    // master layer's GUID.
    API_Guid MakeElement(const char* type, const char* id, double x0 = 0.0, double tilt = kHalfPi)
    {
        CWoxElemSettings record;
        record.normalOffset = 0.0;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType(type, record);
            for (auto& l : parent.Layers())
                l->Outline().SetFromLine(record, {x0, 0}, {x0 + 3, 0}, tilt);
            parent.GetMasterElemX().Params().SetElemIdText(id);
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return guid;
    }

    // A stud of the set along the segment, centred on it; the entry or null.
    CWoxElemPlankDef* Stud(CWoxElemPlanks& set, const Seg& s, int32_t mode = 0, bool force = false,
                           const PolyShape* clip = nullptr)
    {
        CWoxElemPlankArgs args;
        args.materialNode = stud_;
        args.mode = mode;
        args.force = force ? 1 : 0;
        args.clipPolygon = clip;
        return set.CreatePlank(s.x1, s.y1, s.x2, s.y2, "stud", 0, args);
    }

    // Writes studs along the segments into the element's layer (links and group), the
    // layer saved; their GUIDs.
    std::vector<API_Guid> WriteStuds(const API_Guid& layerGuid, const std::vector<Seg>& segs)
    {
        std::vector<API_Guid> made;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            EXPECT_TRUE(parent.Open(layerGuid, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            std::vector<CWoxElemPlankDef*> entries;
            for (const Seg& s : segs)
                entries.push_back(Stud(set, s, 0, true));
            set.WritePlanks();
            layer.Save();
            for (CWoxElemPlankDef* e : entries)
                made.push_back(e->plank->Guid());
            EXPECT_TRUE(env.Close());
        });
        return made;
    }

    static hostapp::ElementRec& Model(const API_Guid& guid) { return PieceFixture::Model(guid); }
    static void SetParam(const API_Guid& guid, const char* name, double value)
    {
        for (hostapp::LibParam& p : Model(guid).params)
            if (p.name == name)
                p.numbers = {value};
    }
    static std::string Log(size_t from = 0)
    {
        std::string all;
        const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            all += lines[i] + "\n";
        return all;
    }
    static size_t LogSize() { return hostapp::HostUi::Get().ReportLines().size(); }

    XmlNode stud_;
};

// The box of a footprint within 1e-6.
void ExpectBox(const Box2DData& b, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(b.xMin, x1, 1e-6);
    EXPECT_NEAR(b.yMin, y1, 1e-6);
    EXPECT_NEAR(b.xMax, x2, 1e-6);
    EXPECT_NEAR(b.yMax, y2, 1e-6);
}

}  // namespace

// The element as the tests use it: one layer, its rotated outline the 3 x 2.7 rectangle.
TEST_F(ElemPlanksTest, TheWallOfTheTests)
{
    const API_Guid g = MakeElement("EW1", "W12");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    ASSERT_EQ(parent.Layers().size(), 1u);
    EXPECT_EQ(parent.GetMasterElemId(), "W12");
    Box2DData box;
    parent.GetMasterElemX().GetRotatedOutline().polys.GetBounds(box);
    ExpectBox(box, 0, 0, 3, 2.7);
}

// CreatePlank, one row per case: whether the plank is made, which earlier planks are marked
// for deletion, and the footprint of the new entry.
TEST_F(ElemPlanksTest, CreatePlankCases)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const API_Guid lockedStud = MakeElement("EW1", "W13", 5);
    WriteStuds(lockedStud, {{6, 0, 6, 2.7}});
    {
        CWoxElemParent p;
        ASSERT_TRUE(p.Open(lockedStud, true, nullptr, 0));
        for (const CWoxElemRef& r : p.GetMasterElemX().Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank)
                SetParam(r.guid, "iElemLocked", 1);
    }
    PolyShape outline;
    outline.SetRect(0, 0, 3, 2.7);
    PolyShapeList noAreas, oneArea, farArea;
    oneArea.items.emplace_back();
    oneArea.items.back().SetRect(0, 0, 1, 2.7);
    farArea.items.emplace_back();
    farArea.items.back().SetRect(2, 0, 3, 2.7);

    const Seg stud{0.5, 0, 0.5, 2.7};
    struct Row {
        const char* name;
        std::vector<Seg> before;  // made first in mode 1, forced
        Seg line;
        int32_t mode;
        bool force;
        bool clip;
        const PolyShapeList* areas;
        bool made;
        std::vector<bool> marked;  // per earlier plank
        Box2DData footprint;
    };
    const Box2DData studBox{0.4775, 0, 0.5225, 2.7};
    const Row rows[] = {
        {"0.05 long, minlen 0.1", {}, {1, 1, 1.05, 1}, 0, false, false, nullptr, false, {}, {}},
        {"0.05 long, forced", {}, {1, 1, 1.05, 1}, 0, true, false, nullptr, true, {}, {1, 0.9775, 1.05, 1.0225}},
        {"0.1 long is made", {}, {1, 1, 1.1, 1}, 0, false, false, nullptr, true, {}, {1, 0.9775, 1.1, 1.0225}},
        {"a stud on a stud, mode 0", {stud}, stud, 0, false, false, nullptr, false, {false}, {}},
        {"a stud on a stud, mode 1", {stud}, stud, 1, false, false, nullptr, true, {true}, studBox},
        {"a stud on a stud, mode 2", {stud}, stud, 2, false, false, nullptr, true, {true}, studBox},
        {"a crossing nogging", {stud}, {0, 1.2, 3, 1.2}, 0, false, false, nullptr, true, {false},
         {0, 1.1775, 3, 1.2225}},
        {"parallel, sharing less than a tenth", {stud}, {0.542, 0, 0.542, 2.7}, 0, false, false, nullptr, true,
         {false}, {0.5195, 0, 0.5645, 2.7}},
        {"parallel, sharing more than a tenth", {stud}, {0.53, 0, 0.53, 2.7}, 0, false, false, nullptr, false,
         {false}, {}},
        {"protruding along the whole length", {}, {0, 0, 3, 0}, 0, false, true, nullptr, false, {}, {}},
        {"protruding, mode 2 does not ask", {}, {0, 0, 3, 0}, 2, false, true, nullptr, true, {},
         {0, -0.0225, 3, 0.0225}},
        {"protruding at one end", {}, {2.5, 1, 3.1, 1}, 0, false, true, nullptr, true, {}, {2.5, 0.9775, 3.1, 1.0225}},
        {"no areas: everywhere", {}, stud, 0, false, false, nullptr, true, {}, studBox},
        {"an empty area list: nowhere", {}, stud, 0, false, false, &noAreas, false, {}, {}},
        {"inside the one area", {}, stud, 0, false, false, &oneArea, true, {}, studBox},
        {"outside the one area", {}, stud, 0, false, false, &farArea, false, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        std::vector<CWoxElemPlankDef*> before;
        for (const Seg& s : r.before)
            before.push_back(Stud(set, s, 1, true));
        set.SetAreas(r.areas);
        const size_t cached = WoxSettings().GetContainerX().Count();
        CWoxElemPlankDef* made = Stud(set, r.line, r.mode, r.force, r.clip ? &outline : nullptr);
        set.SetAreas(nullptr);
        EXPECT_EQ(made != nullptr, r.made);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i]->plank->DeleteState() != 0, r.marked[i]) << "earlier plank " << i;
        if (made == nullptr) {
            EXPECT_EQ(set.Entries().size(), before.size()) << "no entry left";
            EXPECT_LE(WoxSettings().GetContainerX().Count(), cached) << "the refused plank left the command";
            continue;
        }
        EXPECT_EQ(set.Entries().back().get(), made);
        EXPECT_EQ(made->groupText, "stud");
        EXPECT_FALSE(made->loaded);
        ExpectBox(made->GetBox(), r.footprint.xMin, r.footprint.yMin, r.footprint.xMax, r.footprint.yMax);
        char group[64] = "";
        made->plank->GetParams().GetStr("iElemGroup", group, sizeof group);
        EXPECT_STREQ(group, "stud");
        EXPECT_EQ(made->plank->GetElemId(), "");
    }

    // A stud loaded from the host with iElemLocked 1 keeps its place even in mode 1, unless
    // the new one is forced; then it stays unmarked.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced over a locked stud" : "a stud on a locked stud, mode 1");
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(lockedStud, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        ASSERT_EQ(set.Entries().size(), 1u);
        CWoxElemPlankDef* old = set.Entries().front().get();
        EXPECT_TRUE(old->loaded);
        EXPECT_EQ(old->lockCode, 15);
        CWoxElemPlankDef* made = Stud(set, {6, 0, 6, 2.7}, 1, force);
        EXPECT_EQ(made != nullptr, force);
        EXPECT_EQ(old->plank->DeleteState(), 0);
    }
}

// Two studs on one line whose footprints in the layer's plane are the same but whose bodies
// lie apart along the normal: an overlap under a tenth of both bodies (0.005 of the 0.145
// height) passes, a larger one (0.045) drops the new stud in mode 0.
TEST_F(ElemPlanksTest, OverlapMeasuredByTheBodies)
{
    const API_Guid g = MakeElement("EW1", "W12");
    struct Row {
        const char* name;
        double zOffset;
        bool made;
    } rows[] = {
        {"0.005 in common: small for both", 0.14, true},
        {"0.045 in common", 0.1, false},
        {"the same place", 0.0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        CWoxElemPlankDef* first = Stud(set, {0.5, 0, 0.5, 2.7});
        ASSERT_NE(first, nullptr);
        CWoxElemPlankArgs args;
        args.materialNode = stud_;
        args.zOffset = r.zOffset;
        CWoxElemPlankDef* second = set.CreatePlank(0.5, 0, 0.5, 2.7, "stud", 0, args);
        EXPECT_EQ(second != nullptr, r.made);
        EXPECT_EQ(first->plank->DeleteState(), 0);
        if (second != nullptr)
            ExpectBox(second->GetBox(), 0.4775, 0, 0.5225, 2.7);
    }
}

// A plank duplicated from a source: a new plank with the source's size, an empty ID and no
// machinings, taking the link flags of the layer's link to the source.
TEST_F(ElemPlanksTest, PlankFromASource)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> studs = WriteStuds(g, {{0.5, 0, 0.5, 2.7}});
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    IWoxPlankHandler* source = set.Entries().front()->plank;
    source->SetElemId("S-1");
    CWoxElemPlankArgs args;
    args.source = source;
    CWoxElemPlankDef* made = set.CreatePlank(2, 0, 2, 2.7, "copy", 0, args);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->plank, source);
    EXPECT_EQ(made->plank->GetElemId(), "");
    EXPECT_EQ(made->plank->Guid(), APINULLGuid);
    EXPECT_EQ(made->linkFlags, 0);
    EXPECT_NEAR(made->line.length, 2.7, 1e-9);
}

// A plank duplicated from a source whose plank carries a stored operation: the operations
// come along only with flag bit 0 and without a material node; the link flags are those of
// the layer's link to the source either way.
TEST_F(ElemPlanksTest, PlankFromASourceWithOperations)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const API_Guid source = WriteStuds(g, {{0.5, 0, 0.5, 2.7}})[0];
    {
        // One stored operation on the source, and the layer's link to it marked bit 1.
        std::string bytes(16 + 24 + 152, '\0');
        const int32_t head[10] = {0, 1, 1, 0, 7, 1, 0, 152, 0, 0};
        std::memcpy(&bytes[0], head, sizeof head);
        DataBlockStore store;
        store.SetBlock(kOpContainerTag, int32_t(bytes.size()), 0, bytes.data());
        API_Element e = PieceFixture::Fetch(source);
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
        CWoxElemRefList refs;
        ASSERT_TRUE(refs.Load(g, false));
        refs.Refs().Add(kRefLayerPlank, source, 0, kPlankLinkThroughLayer);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    struct Row {
        const char* name;
        uint8_t flags;
        bool materialNode;
        size_t ops;
    } rows[] = {
        {"operations not asked for", 0, false, 0},
        {"operations copied", 1, false, 1},
        {"a material node makes a new plank: nothing copied", 1, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
            ASSERT_EQ(set.Entries().size(), 1u);
            IWoxPlankHandler* from = set.Entries().front()->plank;
            ASSERT_EQ(from->GetOpContainer().Count(), 1u);
            CWoxElemPlankArgs args;
            args.source = from;
            args.flags = r.flags;
            if (r.materialNode)
                args.materialNode = stud_;
            CWoxElemPlankDef* made = set.CreatePlank(2, 0, 2, 2.7, "copy", 0, args);
            ASSERT_NE(made, nullptr);
            EXPECT_NE(made->plank, from);
            EXPECT_EQ(made->plank->GetOpContainer().Count(), r.ops);
            EXPECT_EQ(made->linkFlags, kPlankLinkThroughLayer);
            EXPECT_EQ(from->GetOpContainer().Count(), 1u) << "the source keeps its own";
            ExpectBox(made->GetBox(), 1.9775, 0, 2.0225, 2.7);
            env.Close();
        });
    }
}

// Written and read back: the links both ways with the entries' flags, one host group; the
// same entries, lock codes and link flags when opened again.
TEST_F(ElemPlanksTest, WrittenAndLoadedAgain)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> studs = WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {1.5, 0, 1.5, 2.7}, {0, 0.05, 3, 0.05}});
    ASSERT_EQ(studs.size(), 3u);
    const API_Guid group = Model(studs[0]).rec.header.groupGuid;
    EXPECT_NE(group, APINULLGuid);
    CWoxElemRefList layerRefs;
    ASSERT_TRUE(layerRefs.Load(g, false));
    for (const API_Guid& s : studs) {
        EXPECT_EQ(Model(s).rec.header.groupGuid, group) << "one host group";
        const CWoxElemRef* link = layerRefs.Refs().FindByTarget(s);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->kind, kRefLayerPlank);
        CWoxElemRefList plankRefs;
        ASSERT_TRUE(plankRefs.Load(s, false));
        const CWoxElemRef* back = plankRefs.Refs().FindByTarget(g);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, kRefElemLayer);
    }
    SetParam(studs[1], "iElemLocked", 2);
    // The project saved and opened again.
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(hostapp::ProjectToJson(), error)) << error;

    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(true, false);
    EXPECT_EQ(parent.LoadFlags(), kElemLoadPlanks | kElemLoadNewPieces);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    ASSERT_EQ(set.Entries().size(), 3u);
    for (const auto& e : set.Entries()) {
        EXPECT_TRUE(e->loaded);
        EXPECT_EQ(e->groupText, "stud");
        EXPECT_EQ(e->owner, &parent.GetMasterElemX());
        EXPECT_EQ(e->lockCode, e->plank->Guid() == studs[1] ? 5 : 0);
        EXPECT_EQ(e->linkFlags, 0);
        EXPECT_EQ(e->link.kind, kRefLayerPlank);
    }
    EXPECT_TRUE(set.NewPieceFlag());
    // Opening again does nothing: the sets stay as they are.
    set.Entries().pop_back();
    parent.LoadPlanks(false, false);
    EXPECT_EQ(set.Entries().size(), 2u);

    // Offered again, a plank of the set is logged and refused.
    const size_t from = LogSize();
    EXPECT_EQ(set.AddExistingPlank(set.Entries().front()->plank, false), nullptr);
    EXPECT_THAT(Log(from), ::testing::HasSubstr("was already in the plank list - skipped. Probably the element type "
                                                "is not available in the data-folder."));
    EXPECT_EQ(set.Entries().size(), 2u);
}

// A listing whose definition collects whole elements: two selected planks of one element
// list all three planks of its set, each once, and the element is opened once; without the
// definition only the selected planks are listed.
TEST_F(ElemPlanksTest, ListingCollectsTheWholeElementOnce)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> studs = WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {1.5, 0, 1.5, 2.7}, {0, 0.05, 3, 0.05}});
    ASSERT_EQ(studs.size(), 3u);
    hostapp::HostEdits::Get().Select({studs[0], studs[1]}, true);
    CWoxOpEnv env;
    CWoxListingDef def;
    def.nCollectElem = 1;
    CWoxListings listings(true);
    ASSERT_TRUE(listings.CollectPlanks(1, CWoxListings::kUnsorted, false, &def));
    std::vector<API_Guid> listed;
    for (const CWoxListingRow& r : listings.Rows())
        listed.push_back(r.piece->Guid());
    // The set's order follows the layer's references, not the order the studs were written in.
    std::vector<API_Guid> expected = studs;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << "each plank of the element once";
    EXPECT_TRUE(listings.PlanksSelected());
    def.nCollectElem = 0;
    ASSERT_TRUE(listings.CollectPlanks(1, CWoxListings::kUnsorted, false, &def));
    EXPECT_EQ(listings.Rows().size(), 2u);
}

// The planks get their IDs from the element's template in the document's sort order.
TEST_F(ElemPlanksTest, NumberedByTheElementsTemplate)
{
    struct Row {
        const char* name;
        const char* misc;
        std::vector<std::string> ids;  // of the planks at (0, 0), (1.2, 0), (0, 2.4)
        bool manual;
    } rows[] = {
        {"yx", "<misc idstr='%s-001' sort='yx'/>", {"W12-001", "W12-002", "W12-003"}, false},
        {"xy", "<misc idstr='%s-001' sort='xy'/>", {"W12-001", "W12-003", "W12-002"}, false},
        {"globxyz: storey, y, x, z of the boxes in the model", "<misc idstr='%s-001' sort='globxyz'/>",
         {"W12-001", "W12-003", "W12-002"}, false},
        {"a template used as text", "<misc idstr='%d-%s' sort='yx'/>", {"d-W12", "d-W13", "d-W14"}, false},
        {"manual plank ids", "<misc/>", {"", "", ""}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseMisc(r.misc);
        const API_Guid g = MakeElement("EW1", "W12");
        if (r.manual)
            for (hostapp::LibParam& p : Model(g).params)
                if (p.name == "iManualPlankId")
                    p.numbers = {1};
        // Lengths differ, so that no two are identical pieces.
        const std::vector<API_Guid> planks = WriteStuds(g, {{0, 0.0225, 1, 0.0225}, {1.2, 0.0225, 2.4, 0.0225},
                                                            {0, 2.4225, 0.8, 2.4225}});
        bool changed = false;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            changed = parent.GetMasterElemX().Planks()->Save(true);
            EXPECT_TRUE(env.Close());
        });
        EXPECT_EQ(changed, !r.manual);
        for (size_t i = 0; i < planks.size(); ++i)
            EXPECT_EQ(Model(planks[i]).idText, r.ids[i]) << i;
    }

    // A template that does not parse names the layer.
    UseMisc("<misc idstr='%s-' sort='yx'/>");
    const API_Guid g = MakeElement("EW1", "WX");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    try {
        parent.GetMasterElemX().Planks()->Save(true);
        ADD_FAILURE() << "numbered";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), int32_t(APIERR_GENERAL));
        EXPECT_EQ(e.ElemGuid(), g);
        EXPECT_THAT(e.what(), ::testing::StartsWith("CWoxElemPlanks::Save(): Cannot find number part from starting "
                                                    "ID WX-."));
    }
}

// The order of an element's planks before they take their IDs, from the lowest corners of
// their footprints: y within 1e-5 counts as one row in "yx"; "globxyz" keeps the list; a
// piece that is none of the set's stops the numbering.
TEST_F(ElemPlanksTest, PlanksSortedForNumbering)
{
    const API_Guid g = MakeElement("EW1", "W12");
    WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {1.5, 0, 1.5, 2.7}, {2.5, 0, 2.5, 2.7}});
    const API_Guid stranger = WriteStuds(MakeElement("EW1", "W13", 10), {{10.5, 0, 10.5, 2.7}})[0];
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    ASSERT_EQ(set.Entries().size(), 3u);
    // Lowest corners (1.2, 0), (0, 5e-6), (0.5, 2e-5).
    const double corners[3][2] = {{1.2, 0}, {0, 5e-6}, {0.5, 2e-5}};
    std::vector<CWoxRenumEntry> entries(3);
    for (size_t i = 0; i < 3; ++i) {
        set.Entries()[i]->footprint.SetRect(corners[i][0], corners[i][1], corners[i][0] + 1, corners[i][1] + 0.045);
        entries[i].elem = set.Entries()[i]->plank;
    }
    struct Row {
        const char* name;
        int32_t sort;
        std::vector<size_t> order;
    } rows[] = {
        {"yx: 5e-6 is one row, 2e-5 is not", ElemPlankMisc::kSortYx, {1, 0, 2}},
        {"xy", ElemPlankMisc::kSortXy, {1, 2, 0}},
        {"globxyz keeps the list", ElemPlankMisc::kSortGlobXyz, {0, 1, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxRenumElemPlanks runner(&set, r.sort);
        std::vector<CWoxRenumEntry*> list{&entries[0], &entries[1], &entries[2]};
        runner.SortEntries(list);
        std::vector<size_t> order;
        for (CWoxRenumEntry* e : list)
            order.push_back(size_t(e - entries.data()));
        EXPECT_EQ(order, r.order);
    }
    CWoxRenumEntry other;
    other.elem = WoxSettings().FindPlankHandler(stranger, false);
    ASSERT_NE(other.elem, nullptr);
    std::vector<CWoxRenumEntry*> mixed{&entries[0], &other};
    CWoxRenumElemPlanks runner(&set, ElemPlankMisc::kSortYx);
    try {
        runner.SortEntries(mixed);
        ADD_FAILURE() << "sorted";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), int32_t(APIERR_GENERAL));
        EXPECT_THAT(e.what(), ::testing::StartsWith("Sort elements, internal error"));
    }
}

// Two planks in one place are selected and reported when the command closes.
TEST_F(ElemPlanksTest, DoublesReportedAtTheClose)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> planks = WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {0.5, 0, 0.5, 2.7}, {2, 0, 2, 2.7}});
    const size_t from = LogSize();
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        parent.CheckDoubles();
        EXPECT_EQ(env.Doubles().Elems().size(), 2u);
        env.Close();
    });
    EXPECT_THAT(Log(from), ::testing::HasSubstr("WARNING: FOUND 2 PLANKS FROM SAME POSITION. CHECK FOR DOUBLES!!"));
}

// Releasing before regeneration: unlocked own planks go (their links with them), locked and
// linked ones stay; with areas only those inside.
TEST_F(ElemPlanksTest, GeneratedPlanksReleased)
{
    struct Row {
        const char* name;
        int32_t mode;
        bool withAreas;
        std::vector<bool> stays;  // unlocked left, locked left, linked left, unlocked right
    } rows[] = {
        {"everywhere", 3, false, {false, true, true, false}},
        {"inside an area on the left", 3, true, {false, true, true, true}},
        {"links edited only (a drawing rebuilt)", 1, false, {true, true, true, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = MakeElement("EW1", "W12");
        const std::vector<API_Guid> planks =
            WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {0.8, 0, 0.8, 2.7}, {1.1, 0, 1.1, 2.7}, {2.5, 0, 2.5, 2.7}});
        SetParam(planks[1], "iElemLocked", 1);
        {
            CWoxElemRefList refs;
            ASSERT_TRUE(refs.Load(g, false));
            refs.Refs().Add(kRefLayerPlank, planks[2], 0, kPlankLinkOwnedElsewhere);
            InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        }
        PolyShapeList areas;
        areas.items.emplace_back();
        areas.items.back().SetRect(0, 0, 1.5, 2.7);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            ASSERT_EQ(set.Entries().size(), 4u);
            set.SetAreas(r.withAreas ? &areas : nullptr);
            set.RemoveGenerated(r.mode);
            set.SetAreas(nullptr);
            size_t left = 0;
            for (bool s : r.stays)
                left += s ? 1 : 0;
            EXPECT_EQ(set.Entries().size(), left);
            layer.Save();
            EXPECT_TRUE(env.Close());
        });
        CWoxElemRefList refs;
        ASSERT_TRUE(refs.Load(g, false));
        hostapp::Application& app = hostapp::Application::Get();
        for (size_t i = 0; i < planks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(app.FindElement(planks[i]) != nullptr, bool(r.stays[i]));
            EXPECT_EQ(refs.Refs().FindByTarget(planks[i]) != nullptr, bool(r.stays[i]));
        }
    }
}

// Regeneration from the layer node: "operations" children run on the set's planks; within
// an area the planks outside stay and the locked ones inside too; the planks are numbered.
TEST_F(ElemPlanksTest, RecreatedInsideAnArea)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> planks =
        WriteStuds(g, {{0.5, 0, 0.5, 2.7}, {0.8, 0, 0.8, 2.5}, {2.5, 0, 2.5, 2.3}});
    SetParam(planks[1], "iElemLocked", 3);
    PolyShapeList areas;
    areas.items.emplace_back();
    areas.items.back().SetRect(0, 0, 1.5, 2.7);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& layer = parent.GetMasterElemX();
        CWoxElemPlanks& set = *layer.Planks();
        set.RecreatePlanks(&areas);
        EXPECT_EQ(set.Areas(), nullptr) << "the areas are the run's only";
        EXPECT_EQ(set.Entries().size(), 2u);
        set.WritePlanks();
        layer.Save();
        EXPECT_TRUE(env.Close());
    });
    hostapp::Application& app = hostapp::Application::Get();
    EXPECT_EQ(app.FindElement(planks[0]), nullptr) << "released inside the area";
    ASSERT_NE(app.FindElement(planks[1]), nullptr) << "locked";
    ASSERT_NE(app.FindElement(planks[2]), nullptr) << "outside the area";
    EXPECT_EQ(Model(planks[1]).idText, "W12-001");
    EXPECT_EQ(Model(planks[2]).idText, "W12-002");
}

// The layer nodes whose planks nodes stop before the rows or make them, and the seams after them.
TEST_F(ElemPlanksTest, PlanksNodesBeforeTheRows)
{
    struct Row {
        const char* name;
        const char* type;
        const char* error;  // "" none
        size_t plates;      // along X, when no error
    } rows[] = {
        {"create 0, and a child of another name", "CREATE0", "", 0},
        {"axis missing", "NOAXIS", "XML-Attribute axis missing.", 0},
        {"axis Y is not y: rows along X", "UPPERY", "", 2},
        {"a script node that names no script and lists no planks", "SCRIPT", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = MakeElement(r.type, "W12");
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        try {
            set.RecreatePlanks(nullptr);
            EXPECT_STREQ(r.error, "");
            ASSERT_EQ(set.Entries().size(), r.plates);
            for (const auto& e : set.Entries())
                EXPECT_NEAR(std::fabs(e->line.UnitX()), 1.0, 1e-9);
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(r.error));
            EXPECT_STRNE(r.error, "");
        }
        EXPECT_EQ(set.Areas(), nullptr);
    }
}

// Edge tables: the planks along the edges of an outline piece, an opening's edges with
// side 1; an entry that leaves the set leaves its edge with its used value.
TEST_F(ElemPlanksTest, EdgeTables)
{
    const API_Guid g = MakeElement("EW1", "W12");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    CWoxElemPlankArgs args;
    args.materialNode = stud_;
    // A bottom plate left of the bottom edge (inside), a stud along the right edge, and a
    // header over the opening, in the material above its top edge.
    CWoxElemPlankDef* plate = set.CreatePlank(0, 0, 3, 0, "plate", -1, args);
    CWoxElemPlankDef* right = set.CreatePlank(3, 0, 3, 2.7, "stud", -1, args);
    CWoxElemPlankDef* header = set.CreatePlank(2, 2, 1, 2, "header", 1, args);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(header, nullptr);
    ExpectBox(plate->GetBox(), 0, 0, 3, 0.045);
    ExpectBox(header->GetBox(), 1, 2, 2, 2.045);

    PolyShape piece;
    piece.AddVertex(0, 0);
    piece.AddVertex(3, 0);
    piece.AddVertex(3, 2.7);
    piece.AddVertex(0, 2.7);
    piece.CloseContour();
    // The opening; the polygon engine keeps it clockwise, its material left of its edges.
    piece.AddVertex(1, 1);
    piece.AddVertex(2, 1);
    piece.AddVertex(2, 2);
    piece.AddVertex(1, 2);
    piece.CloseContour();
    ASSERT_TRUE(piece.Finish());
    CWoxElemEdgeTable contour;
    std::vector<CWoxElemEdgeTable> holes;
    set.BuildEdgeTables(piece, contour, holes, true);
    ASSERT_EQ(contour.size(), 4u);
    ASSERT_EQ(holes.size(), 1u);
    ASSERT_EQ(holes[0].size(), 4u);
    int covered = 0;
    for (const CWoxElemEdge& e : contour) {
        const bool bottom = e.y1 == 0 && e.y2 == 0;
        const bool rightEdge = e.x1 == 3 && e.x2 == 3;
        EXPECT_EQ(e.used, bottom || rightEdge ? 1 : 0);
        EXPECT_EQ(e.plank, bottom ? plate : rightEdge ? right : nullptr);
        covered += e.used;
    }
    EXPECT_EQ(covered, 2);
    int holeCovered = 0;
    for (const CWoxElemEdge& e : holes[0]) {
        if (e.plank == header)
            ++holeCovered;
    }
    EXPECT_EQ(holeCovered, 1) << "the opening's top edge";

    // A plank marked for deletion covers nothing and leaves the set; its edge keeps used.
    right->plank->MarkForDelete(false);
    set.DropDeleted(&contour, &holes);
    EXPECT_EQ(set.Entries().size(), 2u);
    for (const CWoxElemEdge& e : contour)
        if (e.x1 == 3 && e.x2 == 3) {
            EXPECT_EQ(e.used, 1);
            EXPECT_EQ(e.plank, nullptr);
        }
}

// The operation rules' walk of a plank set.
TEST_F(ElemPlanksTest, OperationRulesWalk)
{
    const API_Guid g = MakeElement("EW1", "W12");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    CWoxElemPlankDef* a = Stud(set, {0.5, 0, 0.5, 2.7});
    CWoxElemPlankDef* b = Stud(set, {1.5, 0, 1.5, 2.7});
    CWoxElemPlankDef* c = Stud(set, {2.5, 0, 2.5, 2.7});
    ASSERT_TRUE(a && b && c);
    b->groupText = "nogging";
    b->plank->MarkForDelete(false);
    PolyShapeList areas;
    areas.items.emplace_back();
    areas.items.back().SetRect(2, 0, 3, 2.7);

    CWoxElemOpXml walk(set);
    CWoxOpXmlCurrent cur;
    try {
        walk.GetCurrent(cur);
        ADD_FAILURE() << "a current entry before the first Next";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CWoxElemOpXml::GetCurrent");
    }
    set.SetAreas(&areas);
    std::vector<std::string> seen;
    while (walk.Next()) {
        walk.GetCurrent(cur);
        seen.push_back(cur.name + "#" + std::to_string(cur.index) + (cur.numbered ? " inside" : " outside"));
        EXPECT_FALSE(cur.qualifier.has_value());
    }
    set.SetAreas(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"stud#1 outside", "stud#3 inside"})) << "the removed one passed over";
    EXPECT_THROW(walk.GetCurrent(cur), std::out_of_range);
    walk.Reset();
    ASSERT_TRUE(walk.Next());
    walk.GetCurrent(cur);
    EXPECT_EQ(cur.piece, a->plank);
    EXPECT_TRUE(cur.numbered) << "no areas: inside";

    // Pieces the rules made are offered to the set.
    IWoxPlankHandler* extra = WoxSettings().GetContainerX().NewPlank(true);
    (void)extra;
    walk.Created().push_back(a->plank);
    const size_t from = LogSize();
    walk.Reset();
    EXPECT_THAT(Log(from), ::testing::HasSubstr("was already in the plank list"));
    EXPECT_TRUE(walk.Created().empty());
}

// The lock codes of iElemLocked.
TEST_F(ElemPlanksTest, LockCodes)
{
    const API_Guid g = MakeElement("EW1", "W12");
    const std::vector<API_Guid> planks = WriteStuds(g, {{0.5, 0, 0.5, 2.7}});
    const struct {
        double value;
        int32_t code;
    } rows[] = {{0, 0}, {1, 15}, {2, 5}, {3, 10}, {4, 0}, {0x1003, 0x1003}, {0x0fff, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        SetParam(planks[0], "iElemLocked", r.value);
        CWoxOpEnv env;
        IWoxPlankHandler* plank = WoxSettings().FindPlankHandler(planks[0], false);
        ASSERT_NE(plank, nullptr);
        EXPECT_EQ(GetElemLockCode(plank), r.code);
    }
}

// Boards: the runner's first ID from the board template, and a parent without boards runs
// with an empty list.
TEST_F(ElemPlanksTest, BoardsRenumbered)
{
    UseMisc("<misc boardidstr='%s-B1'/>");
    const API_Guid g = MakeElement("EW1", "A7");
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxRenumElems runner;
        EXPECT_FALSE(parent.RenumBoards(&runner));
        EXPECT_EQ(runner.count, 0);
        EXPECT_EQ(NextIdString(runner, false), "A7-B1");
    }
    // A digit run the counter cannot hold names the master layer.
    UseMisc("<misc boardidstr='%s99999999999999999999'/>");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    try {
        parent.RenumBoards();
        ADD_FAILURE() << "numbered";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ElemGuid(), g);
        EXPECT_THAT(e.what(), ::testing::StartsWith("CWoxElemParent::RenumBoards(): Cannot find number part"));
    }
    CWoxElemParent empty;
    EXPECT_FALSE(empty.RenumBoards()) << "no master layer";
}

}  // namespace woxtest

namespace woxtest {

// A renumbering run over host elements: element layers as whole elements, pieces ordered by
// the element types of their layers (pieces of EW1 before those of EW2, elements and other
// elements outside any type first), a wall by its host box; a truss stops the run before
// anything is numbered.
TEST_F(ElemPlanksTest, RenumberingRunOverElements)
{
    const API_Guid ew2 = MakeElement("EW2", "E2", 0);
    const API_Guid ew1 = MakeElement("EW1", "E1", 10);
    const API_Guid studOfEw2 = WriteStuds(ew2, {{0.5, 0, 0.5, 2.7}})[0];
    const API_Guid studOfEw1 = WriteStuds(ew1, {{0.5, 0, 0.5, 2.6}})[0];
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid wall = app.AddElement(API_WallID, 0, 1);

    vx::CElemListHolderNoDup holder;
    for (const API_Guid& g : {studOfEw2, studOfEw1, ew2})
        ASSERT_EQ(holder.AddByGuid(API_ObjectID, g, nullptr), NoError);
    ASSERT_EQ(holder.AddByGuid(API_WallID, wall, nullptr), NoError);
    CWoxRenumElems runner;
    std::string error;
    ASSERT_TRUE(ParseIdTemplate(runner, "P-1", error));
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        EXPECT_TRUE(RenumberElems(runner, &holder, nullptr, 0));
        EXPECT_TRUE(env.Close());
    });
    EXPECT_EQ(runner.count, 4);
    const std::string first = Model(studOfEw1).idText, second = Model(studOfEw2).idText;
    EXPECT_EQ(first, "P-3") << "after the element and the wall";
    EXPECT_EQ(second, "P-4");
    const std::string elemId = Model(ew2).idText, wallId = Model(wall).idText;
    EXPECT_TRUE((elemId == "P-1" && wallId == "P-2") || (elemId == "P-2" && wallId == "P-1")) << elemId << wallId;

    // A truss object: the run fails before it numbers anything.
    const int32_t trussPart = hostapp::Library::Get().IndexOfName("Woxbuilder Truss");
    ASSERT_GT(trussPart, 0);
    const API_Guid truss = PlacePlankObject(trussPart, {}, {}).guid;
    vx::CElemListHolderNoDup withTruss;
    ASSERT_EQ(withTruss.AddByGuid(API_ObjectID, studOfEw1, nullptr), NoError);
    ASSERT_EQ(withTruss.AddByGuid(API_ObjectID, truss, nullptr), NoError);
    CWoxOpEnv env;
    try {
        RenumberElems(runner, &withTruss, nullptr, 0);
        ADD_FAILURE() << "numbered";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWoxTruss::Open: trusses are not available");
    }
    EXPECT_EQ(WoxSettings().FindPlankHandler(studOfEw1, false)->GetElemId(), "P-3");
}


// The element being numbered tells the run the type of each of its layers, as the element
// opened again from that layer reads it; the layers of other elements are left to the run.
TEST_F(ElemPlanksTest, NumberingToldTheLayersTypes)
{
    const API_Guid ew2 = MakeElement("EW2", "E2", 0);
    const API_Guid ew1 = MakeElement("EW1", "E1", 10);
    for (const API_Guid& g : {ew1, ew2}) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxRenumElems runner;
        TellRenumOwnerTypes(parent, runner);
        ASSERT_EQ(runner.ownerTypes.size(), parent.Layers().size());
        for (const auto& layer : parent.Layers()) {
            CWoxElemParent again;
            ASSERT_TRUE(again.Open(layer->Guid(), true, nullptr, 0));
            EXPECT_EQ(runner.ownerTypes[layer->Guid()], again.Layers()[0]->GetElemTypeIdText());
        }
        EXPECT_EQ(runner.ownerTypes.begin()->second, g == ew1 ? "EW1" : "EW2");
    }
}
}  // namespace woxtest

namespace woxtest {

// An "operations" child: the rule runs through the set's planks, splits the nogging at the
// stud, the part it makes is adopted; the part cut below the minimum length leaves the set.
TEST_F(ElemPlanksTest, OperationsChildOnTheSetsPlanks)
{
    // The layer node of the type, or the one its layer entry refers to.
    for (const char* type : {"OPS", "REFOPS"}) {
        SCOPED_TRACE(type);
        const API_Guid g = MakeElement(type, "W12");
        std::vector<API_Guid> planks;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            CWoxElemPlankArgs args;
            args.materialNode = stud_;
            CWoxElemPlankDef* stud = set.CreatePlank(0.1, 0, 0.1, 2.7, "stud", 0, args);
            CWoxElemPlankDef* nog = set.CreatePlank(0, 1.2, 3, 1.2, "nog", 0, args);
            ASSERT_TRUE(stud && nog);
            set.WritePlanks();
            layer.Save();
            planks = {stud->plank->Guid(), nog->plank->Guid()};
            EXPECT_TRUE(env.Close());
        });
        for (const API_Guid& p : planks)
            SetParam(p, "iElemLocked", 1);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            set.RecreatePlanks(nullptr);
            ASSERT_EQ(set.Entries().size(), 2u);
            EXPECT_EQ(set.Entries()[0]->plank->Guid(), planks[0]) << "the stud";
            const CWoxElemPlankDef& part = *set.Entries()[1];
            EXPECT_EQ(part.groupText, "nog");
            EXPECT_NE(part.plank->Guid(), planks[1]);
            EXPECT_NEAR(std::min(part.line.P1.x, part.line.P2.x), 0.1225, 1e-6);
            EXPECT_NEAR(std::max(part.line.P1.x, part.line.P2.x), 3.0, 1e-6);
            set.WritePlanks();
            layer.Save();
            EXPECT_TRUE(env.Close());
        });
        EXPECT_EQ(hostapp::Application::Get().FindElement(planks[1]), nullptr) << "cut below minlen";
        EXPECT_EQ(Model(planks[0]).idText, "W12-001");
    }
}

}  // namespace woxtest

namespace woxtest {

// Link flags travel with the entries: written into both links, and a set of own planks only
// leaves out the planks that came through another layer.
TEST_F(ElemPlanksTest, LinkFlagsWrittenAndRead)
{
    const API_Guid g = MakeElement("EW1", "W12");
    API_Guid own = APINULLGuid, through = APINULLGuid;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& layer = parent.GetMasterElemX();
        CWoxElemPlanks& set = *layer.Planks();
        CWoxElemPlankDef* a = Stud(set, {0.5, 0, 0.5, 2.7});
        CWoxElemPlankDef* b = Stud(set, {1.5, 0, 1.5, 2.7});
        ASSERT_TRUE(a && b);
        b->linkFlags = kPlankLinkThroughLayer;
        EXPECT_TRUE(set.WritePlanks());
        layer.Save();
        own = a->plank->Guid();
        through = b->plank->Guid();
        EXPECT_TRUE(env.Close());
    });
    CWoxElemRefList layerRefs, plankRefs;
    ASSERT_TRUE(layerRefs.Load(g, false));
    ASSERT_NE(layerRefs.Refs().FindByTarget(through), nullptr);
    EXPECT_EQ(layerRefs.Refs().FindByTarget(through)->flags, kPlankLinkThroughLayer);
    EXPECT_EQ(layerRefs.Refs().FindByTarget(own)->flags, 0);
    ASSERT_TRUE(plankRefs.Load(through, false));
    ASSERT_NE(plankRefs.Refs().FindByTarget(g), nullptr);
    EXPECT_EQ(plankRefs.Refs().FindByTarget(g)->flags, kPlankLinkThroughLayer);

    for (bool ownOnly : {false, true}) {
        SCOPED_TRACE(ownOnly ? "own planks only" : "all planks");
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, ownOnly);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        ASSERT_EQ(set.Entries().size(), ownOnly ? 1u : 2u);
        std::vector<CWoxElemPlankDef*> mine;
        set.CollectPlanks(mine, kPlankLinkNotOwn);
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine[0]->plank->Guid(), own);
    }
}

}  // namespace woxtest

namespace woxtest {

// A layer whose normal points down (a slope tilted past the vertical): a plank made from a
// material keeps its place, the volume between the plane and 0.145 along the normal, with
// its height pointing up; an upright layer's plank is made as set up.
TEST_F(ElemPlanksTest, PlankHeightTurnedUp)
{
    struct Row {
        const char* name;
        double tilt;
        double bottomAlongNormal;  // where the plank's bottom line lies, along the normal
    } rows[] = {
        {"upright", kHalfPi, 0.0},
        {"tilted past the vertical", 2.5, 0.145},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = MakeElement("EW1", "W12", 0, r.tilt);
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& layer = parent.GetMasterElemX();
        const CWoxElemOutline& outline = layer.GetRotatedOutline();
        CWoxElemPlankDef* e = Stud(*layer.Planks(), {1, 0.5, 2, 0.5});
        ASSERT_NE(e, nullptr);
        CWoxPlankBody body(e->plank);
        EXPECT_GE(body.bottomLine.zDir.z, -0.001) << "the height points up";
        EXPECT_NEAR((body.bottomLine.p0 - outline.origin).Dot(outline.normal), r.bottomAlongNormal, 1e-9);
        EXPECT_NEAR(std::fabs(body.bottomLine.zDir.Dot(outline.normal)), 1.0, 1e-9);
        ExpectBox(e->GetBox(), 1, 0.4775, 2, 0.5225);
    }
}

}  // namespace woxtest

namespace woxtest {

// The new-plank presets of the elements document: given to every plank made from a
// material, and again to the planks of a list.
TEST_F(ElemPlanksTest, NewPlankPresets)
{
    const API_Guid g = MakeElement("EW1", "W12");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    CWoxElemPlankDef* e = Stud(set, {0.5, 0, 0.5, 2.7});
    ASSERT_NE(e, nullptr);
    double priority = -1;
    ASSERT_TRUE(e->plank->GetParams().GetNum("iPriority", priority));
    EXPECT_EQ(priority, 7);
    e->plank->GetParams().SetNum("iPriority", 0);
    ApplyNewPresetsToList(set, {e->plank}, 0);
    ASSERT_TRUE(e->plank->GetParams().GetNum("iPriority", priority));
    EXPECT_EQ(priority, 7);
}

}  // namespace woxtest

namespace woxtest {

// A plank offered to a set that refuses it (lying on a plank of the set, or too short) is
// marked for deletion; one the set takes gets an entry with its group text.
TEST_F(ElemPlanksTest, AdoptedPlanksRefusedOrTaken)
{
    const API_Guid first = MakeElement("EW1", "W12");
    const API_Guid second = MakeElement("EW1", "W13");
    const std::vector<API_Guid> offered = WriteStuds(second, {{0.5, 0, 0.5, 2.7}, {1, 1, 1.05, 1}, {2, 0, 2, 2.7}});
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(first, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
    ASSERT_NE(Stud(set, {0.5, 0, 0.5, 2.7}), nullptr);
    struct Row {
        const char* name;
        size_t index;
        bool taken;
    } rows[] = {
        {"on a plank of the set", 0, false},
        {"shorter than the minimum", 1, false},
        {"free", 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        IWoxPlankHandler* plank = WoxSettings().FindPlankHandler(offered[r.index], false);
        ASSERT_NE(plank, nullptr);
        CWoxElemPlankDef* e = set.AddExistingPlank(plank, false);
        EXPECT_EQ(e != nullptr, r.taken);
        EXPECT_EQ(plank->DeleteState() != 0, !r.taken);
        if (e != nullptr) {
            EXPECT_EQ(e->plank, plank);
            EXPECT_EQ(e->groupText, "stud");
            EXPECT_NEAR(e->line.length, 2.7, 1e-9);
        }
    }
}

}  // namespace woxtest
