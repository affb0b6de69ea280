// Element layers and element parents against the simulated host: opening one layer and a
// whole element, the stored records ("WXES", "WXET", "WXEU") as they come from damaged or
// older blocks, the master layer, saving a new multi-layer element and reading it back,
// and the host's refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ApiErrors.h"
#include "ElemLayerFixture.h"
#include "ElemRecords.h"
#include "HostApp.h"
#include "HostUi.h"
#include "ProjectFile.h"
#include "boards/BoardingJob.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemOptions.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"
#include "UndoStep.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string SettingsBytes(const CWoxElemSettings& s) { return std::string(static_cast<const char*>(s.Bytes()), 664); }

std::string SourcesBlock(int32_t count, int guids)
{
    std::string out(16, '\0');
    std::memcpy(&out[0], &count, 4);
    for (int i = 0; i < guids; ++i) {
        API_Guid g = APINULLGuid;
        g.time_low = uint32_t(i + 1);
        out.append(reinterpret_cast<const char*>(&g), 16);
    }
    return out;
}

// The text of what the call threw, "" when it threw nothing.
template <typename F>
std::string Thrown(F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

class ElemParentTest : public ElemLayerFixture {
protected:
    // A three-layer element of type W3 as the add-on leaves one: the objects linked to each
    // other (4003); the middle layer is the master. The layers stand one behind the other
    // along +y (the normal of a vertical layer along x), inner first.
    std::vector<API_Guid> PlaceW3()
    {
        std::vector<API_Guid> g;
        const char* types[3] = {"IN", "W1", "OUT"};
        const double ys[3] = {-0.05, 0.0, 0.155};
        for (int i = 0; i < 3; ++i) {
            LayerPlacement p;
            p.y = ys[i];
            p.typeId = types[i];
            g.push_back(PlaceLayer(p));
        }
        for (int i = 0; i < 3; ++i) {
            CWoxElemRefList refs;
            refs.Load(g[size_t(i)], false);
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    refs.Refs().Add(kRefLayerLink, g[size_t(j)]);
            CWoxElemSettings s;
            if (i == 1)
                CWoxElemSettings::SetText(s.wholeTypeId, "W3");
            refs.Store().SetBlock(kElemSettingsTag, 664, 1, s.Bytes());
            InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        }
        return g;
    }
};

// A three-layer element opened from its middle layer gives three layers sorted by their
// distance from the master's plane, with the type's entries in that order; the same element
// opened again through the same GUID set gives nothing.
TEST_F(ElemParentTest, ThreeLayersFromTheMiddle)
{
    const std::vector<API_Guid> g = PlaceW3();
    std::set<API_Guid> seen;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g[2], true, &seen, 0)) << "opened from the outer layer";
    ASSERT_EQ(parent.Layers().size(), 3u);
    EXPECT_FALSE(parent.TypeInfo().IsEmpty());
    const char* types[3] = {"inner", "core", "outer"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parent.Layers()[i]->Guid(), g[i]);
        EXPECT_EQ(parent.Layers()[i]->LayerRef().GetAttrText("type"), types[i]);
    }
    // The normal of a layer along +x points to +y (left of x): keys grow along +y.
    EXPECT_NEAR(parent.Layers()[0]->SortKey(), -0.05, 1e-12);
    EXPECT_NEAR(parent.Layers()[1]->SortKey(), 0.0, 1e-12);
    EXPECT_NEAR(parent.Layers()[2]->SortKey(), 0.155, 1e-12);
    size_t index = 9;
    EXPECT_EQ(parent.GetMasterElem(&index)->Guid(), g[1]);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(parent.GetElemTypeId(), "W3");
    EXPECT_EQ(seen.size(), 3u);

    CWoxElemParent again;
    EXPECT_FALSE(again.Open(g[1], true, &seen, 0)) << "every GUID is in the set already";
    EXPECT_TRUE(again.Layers().empty());

    // Without following the links only the object itself; the filter form leaves out what
    // it refuses.
    CWoxElemParent single;
    ASSERT_TRUE(single.Open(g[1], false, nullptr, 0));
    ASSERT_EQ(single.Layers().size(), 1u);
    CWoxElemParent filtered;
    static API_Guid refused;
    refused = g[0];
    ASSERT_TRUE(filtered.Open(g[1], true, [](const API_Guid& t, void*) { return t != refused; }, 0));
    EXPECT_EQ(filtered.Layers().size(), 2u);
}

// Opening and its failures, one row each.
TEST_F(ElemParentTest, OpeningFailures)
{
    LayerPlacement plain;
    plain.typeId = "W1";
    const API_Guid layer = PlaceLayer(plain);
    LayerPlacement unknown;
    unknown.typeId = "NOSUCH";
    const API_Guid unknownType = PlaceLayer(unknown);
    {
        CWoxElemSettings s;
        CWoxElemSettings::SetText(s.typeId, "NOSUCH");
        PutBlocks(unknownType, {{"WXES", SettingsBytes(s)}});
    }
    LayerPlacement emptyPoly;
    emptyPoly.polygon = {};
    const API_Guid noPolygon = PlaceLayer(emptyPoly);
    const API_Guid plank = PlacePlank(0, 0, 0, 2);
    const API_Guid withBoards = PlaceLayer(plain);
    {
        CWoxElemRefList refs;
        refs.Load(withBoards, false);
        refs.Refs().Add(kRefLayerBoard, plank);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
    }
    API_Guid missing = APINULLGuid;
    missing.time_low = 77;

    struct Row {
        const char* name;
        API_Guid guid;
        int32_t flags;
        const char* error;  // part of the text thrown, "" none
        int32_t code;       // the host code of a vx::CAcadException, 0 for other exceptions
    } rows[] = {
        {"a layer", layer, 0, "", 0},
        {"another library part", plank, 0, "CWoxElem::Open, bad object type", APIERR_GENERAL},
        {"a GUID of nothing", missing, 0, "", -1},
        {"a polygon of no rows", noPolygon, 0, "polygon err code=", APIERR_GENERAL},
        {"planks asked for: a layer without plank links", layer, 5, "", 0},
        {"board references need the environment the boards are opened in", withBoards, 0,
         "CWoxSettings::GetOpEnvX: No environment", APIERR_GENERAL},
        {"an undefined type", unknownType, 0, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemParent parent;
        try {
            EXPECT_TRUE(parent.Open(r.guid, true, nullptr, r.flags));
            EXPECT_STREQ(r.error, "") << "nothing thrown";
            EXPECT_EQ(r.code, 0);
        } catch (const vx::CAcadException& e) {
            EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
            if (r.code != -1) {
                EXPECT_EQ(e.ErrCode(), r.code) << e.what();
            }
            EXPECT_TRUE(parent.Layers().empty());
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(r.error), "") << e.what();
            EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
            EXPECT_EQ(r.code, 0);
        }
    }
    // In an environment the layer's boards are collected: a board reference to a plank
    // names none of them.
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(withBoards, true, nullptr, 0));
        ASSERT_EQ(parent.Layers().size(), 1u);
        ASSERT_NE(parent.Layers()[0]->Boarding(), nullptr);
        EXPECT_TRUE(parent.Layers()[0]->Boarding()->BoardList().Boards().empty());
    }
    // The undefined type is logged and the parent opens without type info, its master the
    // first layer.
    const size_t before = hostapp::HostUi::Get().ReportLines().size();
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(unknownType, true, nullptr, 0));
    EXPECT_NE(Log(before).find("No definition for element type NOSUCH - please check settings/data-folder"),
              std::string::npos)
        << Log(0);
    EXPECT_TRUE(parent.TypeInfo().IsEmpty());
    EXPECT_EQ(&parent.GetMasterElemX(), parent.Layers().front().get());
    EXPECT_EQ(Thrown([&] { parent.Layers().front()->GetElemTypeNodeX(); }),
              "CWoxElem::GetElemTypeNodeX(): No definition for element type NOSUCH");
    CWoxElemLayerRef ref;
    EXPECT_EQ(Thrown([&] { parent.Layers().front()->GetLayerRef(ref); }),
              "Element type NOSUCH does not have settings for core");
    parent.Clear();
    EXPECT_EQ(Thrown([&] { parent.GetMasterElemX(); }), "GetMasterElemX() - no element");
    EXPECT_EQ(parent.GetElemTypeId(), "");
    EXPECT_EQ(parent.GetMasterElemId(), "");
}

// The stored records as they come: damaged texts, a short settings record, an old record
// before the cut-plane settings, source lists that state more than they hold or nonsense.
TEST_F(ElemParentTest, StoredRecords)
{
    // A record written in full with 'A' in every byte of the texts and known numbers.
    CWoxElemSettings full;
    full.bottomLevel = 1.25;
    full.tilt = 0.5;
    full.planCut.written = 1;
    std::string damaged = SettingsBytes(full);
    for (auto [at, size] : {std::pair{0, 32}, {136, 128}, {312, 128}, {440, 32}, {472, 32}})
        damaged.replace(size_t(at), size_t(size), size_t(size), 'A');
    CWoxElemSettings old;
    old.tilt = 0.75;
    std::string short600 = SettingsBytes(old).substr(0, 600);
    short600.replace(600 - 8, 8, 8, '\x11');
    std::string oldRecord = SettingsBytes(old);  // byte 506 is 0: written before cut planes

    struct Row {
        const char* name;
        std::string wxes;
        std::string wxet;
        double useCutPlane2D;
        // expected
        size_t typeIdLength, hostLayerLength, plankLayerLength, wholeLength, layerTypeLength;
        double tilt;
        uint8_t planCutUse;
        int32_t headCount;
        size_t sources;
    } rows[] = {
        {"texts without terminators", damaged, "", 0, 31, 127, 127, 31, 31, 0.5, 0, 0, 0},
        {"a record of 600 bytes", short600, "", 0, 0, 0, 0, 0, 0, 0.75, 0, 0, 0},
        {"an old record, cut plane on", oldRecord, "", 1, 0, 0, 0, 0, 0, 0.75, 1, 0, 0},
        {"an old record, cut plane off", oldRecord, "", 0, 0, 0, 0, 0, 0, 0.75, 0, 0, 0},
        {"a written record keeps its choice", damaged, "", 1, 31, 127, 127, 31, 31, 0.5, 0, 0, 0},
        {"no record: a new one", "", "", 1, 0, 0, 0, 0, 0, kPi / 2, 1, 0, 0},
        {"three sources", "", SourcesBlock(3, 3), 0, 0, 0, 0, 0, 0, kPi / 2, 0, 3, 3},
        {"five stated, three held", "", SourcesBlock(5, 3), 0, 0, 0, 0, 0, 0, kPi / 2, 0, 5, 0},
        {"a count below 0", "", SourcesBlock(-1, 3), 0, 0, 0, 0, 0, 0, kPi / 2, 0, -1, 0},
        {"a count too large for 32 bits", "", SourcesBlock(0x7FFFFFFF, 3), 0, 0, 0, 0, 0, 0, kPi / 2, 0, 0x7FFFFFFF,
         0},
        {"a list of 15 bytes", "", std::string(15, '\x01'), 0, 0, 0, 0, 0, 0, kPi / 2, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.typeId = "W1";
        const API_Guid g = PlaceLayer(p);
        SetNum(g, "iUseCutPlane2D", r.useCutPlane2D);
        std::vector<std::pair<std::string, std::string>> blocks;
        if (!r.wxes.empty())
            blocks.push_back({"WXES", r.wxes});
        if (!r.wxet.empty())
            blocks.push_back({"WXET", r.wxet});
        ElemXmlPair docs{XmlParseText(std::string("<elemoptions><option id='A' state='1'>x</option></elemoptions>"),
                                      nullptr, nullptr),
                         XmlNode()};
        const std::string options = FormatElemXmlBlock(docs);
        blocks.push_back({"WXEU", options});
        PutBlocks(g, blocks);

        CWoxElem layer;
        layer.Open(g);
        CWoxElemSettings& s = layer.Settings();
        EXPECT_EQ(std::strlen(s.typeId), r.typeIdLength);
        EXPECT_EQ(std::strlen(s.hostLayer), r.hostLayerLength);
        EXPECT_EQ(std::strlen(s.plankLayer), r.plankLayerLength);
        EXPECT_EQ(std::strlen(s.wholeTypeId), r.wholeLength);
        EXPECT_EQ(std::strlen(s.layerType), r.layerTypeLength);
        EXPECT_DOUBLE_EQ(s.tilt, r.tilt);
        EXPECT_EQ(s.planCut.use, r.planCutUse);
        EXPECT_EQ(layer.SourceHead().count, r.headCount);
        EXPECT_EQ(layer.Sources().size(), r.sources);
        if (r.wxes == damaged) {
            EXPECT_DOUBLE_EQ(s.bottomLevel, 1.25) << "the numbers behind the texts are as stored";
        }
        if (r.wxes == short600) {
            EXPECT_EQ(SettingsBytes(s).substr(600), std::string(64, '\0'));
        }

        // The next save writes the record with its markers and the real source count; the
        // options block goes back as it was.
        InUndoStep([&] { EXPECT_TRUE(layer.Save()); });
        const std::string wxes = Block(g, "WXES");
        ASSERT_EQ(wxes.size(), 664u);
        EXPECT_EQ(wxes[506], 1);
        EXPECT_EQ(wxes[522], 1);
        for (size_t end : {31u, 263u, 439u, 471u, 503u})
            EXPECT_EQ(wxes[end], '\0') << end;
        const std::string wxet = Block(g, "WXET");
        ASSERT_GE(wxet.size(), 16u);
        int32_t count = -2;
        std::memcpy(&count, wxet.data(), 4);
        EXPECT_EQ(count, int32_t(r.sources));
        EXPECT_EQ(wxet.size(), 16 + 16 * r.sources);
        EXPECT_EQ(Block(g, "WXEU"), options);
    }
}

// Texts are cut to their field less one byte, UTF-8 names at a character boundary.
TEST(ElemSettingsText, CutToTheField)
{
    struct Row {
        const char* name;
        std::string text;
        bool utf8;
        std::string stored;
    } rows[] = {
        {"short", "W1", false, "W1"},
        {"31 characters fit", std::string(31, 'x'), false, std::string(31, 'x')},
        {"32 are cut", std::string(32, 'x'), false, std::string(31, 'x')},
        {"a two-byte character across the end", std::string(30, 'x') + "\xC3\xA4", true, std::string(30, 'x')},
        {"a two-byte character at the end", std::string(29, 'x') + "\xC3\xA4", true, std::string(29, 'x') + "\xC3\xA4"},
        {"a three-byte character across the end", std::string(29, 'x') + "\xE2\x82\xAC", true, std::string(29, 'x')},
        {"bytes cut in the code page", std::string(30, 'x') + "\xC3\xA4", false, std::string(30, 'x') + "\xC3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        char field[32];
        std::memset(field, 'z', sizeof field);
        CWoxElemSettings::SetText(field, r.text.c_str(), r.utf8);
        EXPECT_EQ(std::string(field), r.stored);
        EXPECT_EQ(field[31], '\0');
    }
}

// A new two-layer element: both objects made, grouped, linked to each other and written
// twice; opened again it is the element that was saved.
TEST_F(ElemParentTest, NewTwoLayerElementSavedAndReadBack)
{
    GetElemDoc().LoadElemTypes(true);
    CWoxElemParent parent;
    ASSERT_TRUE(GetElemDoc().FindElemTypeInfoLogged("W2", parent.TypeInfo()));
    const char* ids[2] = {"IN", "W1"};
    for (int i = 0; i < 2; ++i) {
        auto layer = std::make_unique<CWoxElem>(&parent);
        layer->InitNew(layerPart_, 0, 1);
        PolyShape rect;
        rect.SetRect(0, 0, 5, 2.5);
        CWoxElemOutline& o = layer->Outline();
        o.origin = {1.0 - 0.05 * i, 2.0, 0.0};  // the second behind the first along the normal
        o.xAxis = {0, 1, 0};
        o.normal = {-1, 0, 0};
        o.yAxis = {0, 0, 1};
        o.plane = MakePlane(o.origin, o.normal);
        o.SetSinglePoly(rect);
        layer->Params().SetStr("iElemTypeId", ids[i]);
        CWoxElemSettings::SetText(layer->Settings().typeId, "W2");
        layer->SetLayerRef(parent.TypeInfo().GetLayer(size_t(i)));
        CWoxElemSettings::SetText(layer->Settings().hostLayer, "Wände", true);
        layer->Sources().insert(API_Guid{uint32_t(i + 10), 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        parent.Layers().push_back(std::move(layer));
    }
    const size_t before = hostapp::Application::Get().AllElements().size();
    InUndoStep([&] { parent.SaveAll(); });
    EXPECT_EQ(hostapp::Application::Get().AllElements().size(), before + 2);

    const API_Guid a = parent.Layers()[0]->Guid(), b = parent.Layers()[1]->Guid();
    ASSERT_NE(a, APINULLGuid);
    ASSERT_NE(b, APINULLGuid);
    const API_Element ea = Fetch(a), eb = Fetch(b);
    EXPECT_NE(ea.header.groupGuid, APINULLGuid);
    EXPECT_EQ(ea.header.groupGuid, eb.header.groupGuid);
    for (auto [from, to] : {std::pair{a, b}, {b, a}}) {
        CWoxElemRefList refs;
        refs.Load(from, false);
        const CWoxElemRef* link = refs.Refs().FindByKind(kRefLayerLink);
        ASSERT_NE(link, nullptr) << "written by the second save";
        EXPECT_EQ(link->guid, to);
    }
    // The parameters the save writes: box, tilt, thickness of the entry.
    EXPECT_DOUBLE_EQ(GetNum(a, "iXMax"), 5.0);
    EXPECT_DOUBLE_EQ(GetNum(a, "iPrevYMax"), 2.5);
    EXPECT_NEAR(GetNum(a, "iTiltAngle"), kPi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(GetNum(a, "iThickness"), 0.05);
    EXPECT_DOUBLE_EQ(GetNum(b, "iThickness"), 0.145);
    EXPECT_NEAR(ea.object.angle, kPi / 2, 1e-12);

    CWoxElemParent again;
    ASSERT_TRUE(again.Open(b, true, nullptr, 0));
    ASSERT_EQ(again.Layers().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CWoxElem& saved = *parent.Layers()[i];
        CWoxElem& read = *again.Layers()[i];
        EXPECT_EQ(read.Guid(), saved.Guid());
        EXPECT_EQ(SettingsBytes(read.Settings()), SettingsBytes(saved.Settings()));
        EXPECT_EQ(read.Sources(), saved.Sources());
        EXPECT_EQ(read.GetElemTypeIdText(), ids[i]);
        const CWoxElemOutline& o1 = saved.Outline();
        const CWoxElemOutline& o2 = read.Outline();
        for (auto [u, v] : {std::pair{o1.origin, o2.origin}, {o1.xAxis, o2.xAxis}, {o1.yAxis, o2.yAxis},
                            {o1.normal, o2.normal}})
            EXPECT_NEAR((u - v).Length(), 0.0, 1e-9);
        const Box2DData& b1 = o1.FrontPolyX().Box();
        const Box2DData& b2 = o2.FrontPolyX().Box();
        EXPECT_NEAR(b1.xMax, b2.xMax, 1e-9);
        EXPECT_NEAR(b1.yMax, b2.yMax, 1e-9);
    }
    EXPECT_STREQ(again.Layers()[0]->Settings().hostLayer, "Wände");
    EXPECT_EQ(again.GetMasterElem(), again.Layers()[1].get());
}

// A layer on a locked host layer: inside a command the layer check leaves it unwritten and
// the others are saved; without one the host refuses, the error names code and object, and
// the layers saved before stay saved.
TEST_F(ElemParentTest, OneLayerOnALockedLayer)
{
    const std::vector<API_Guid> g = PlaceW3();
    const int16_t locked = AddLayer("Locked", 2);
    Model(g[2]).rec.header.layer = locked;
    for (const bool inCommand : {true, false}) {
        SCOPED_TRACE(inCommand ? "in a command" : "without a command");
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g[0], true, nullptr, 0));
        for (const auto& l : parent.Layers())
            l->Outline().origin.z += 0.5;
        const double before2 = Fetch(g[2]).object.level;
        if (inCommand) {
            InUndoStep([&] {
                CWoxOpEnv env;
                env.Begin(false);
                parent.SaveAll();
                EXPECT_GT(env.SkippedWrites(), 0);
                EXPECT_FALSE(env.Close());
            });
            EXPECT_NEAR(Fetch(g[0]).object.level, 0.5, 1e-12);
            EXPECT_NEAR(Fetch(g[1]).object.level, 0.5, 1e-12);
        } else {
            try {
                InUndoStep([&] { parent.SaveAll(); });
                ADD_FAILURE() << "the host wrote a locked layer";
            } catch (const vx::CAcadException& e) {
                EXPECT_EQ(e.ElemGuid(), g[2]);
                EXPECT_EQ(e.ErrCode(), int32_t(APIERR_LOCKEDLAY)) << e.what();
            }
            EXPECT_NEAR(Fetch(g[0]).object.level, 1.0, 1e-12) << "saved before the refusal";
            EXPECT_NEAR(Fetch(g[1]).object.level, 1.0, 1e-12);
        }
        EXPECT_DOUBLE_EQ(Fetch(g[2]).object.level, before2);
    }
}

// A layer opened from a mirrored object describes it unmirrored and is saved so: the host's
// body stays where it was.
TEST_F(ElemParentTest, MirroredObjectSavedUnmirrored)
{
    LayerPlacement p;
    p.x = 3;
    p.y = 1;
    p.angle = 0.3;
    p.thickness = 0.145;  // as the type's entry gives it
    p.typeId = "W1";
    p.mirrored = true;
    p.polygon = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 2.5, -1}};
    const API_Guid g = PlaceLayer(p);
    API_Box3D before{}, after{};
    ASSERT_TRUE(hostapp::ElemBounds(Model(g), before));
    CWoxElem layer;
    layer.Open(g);
    EXPECT_TRUE(layer.OpenedMirrored());
    InUndoStep([&] { EXPECT_TRUE(layer.Save()); });
    EXPECT_FALSE(Fetch(g).object.isMirrored);
    ASSERT_TRUE(hostapp::ElemBounds(Model(g), after));
    for (auto [x, y] : {std::pair{before.xMin, after.xMin}, {before.xMax, after.xMax}, {before.yMin, after.yMin},
                        {before.yMax, after.yMax}, {before.zMin, after.zMin}, {before.zMax, after.zMax}})
        EXPECT_NEAR(x, y, 1e-9);
    // The slanted edge now rises towards the start: mirrored across the middle of 0..4.
    const std::vector<double> cells = GetCells(g, "iPolygon");
    bool found = false;
    for (size_t i = 0; i + 2 < cells.size(); i += 3)
        found = found || (std::fabs(cells[i] - 3.0) < 1e-9 && std::fabs(cells[i + 1] - 2.5) < 1e-9);
    EXPECT_TRUE(found) << "the vertex (1, 2.5) is at (3, 2.5)";
}

// Saving needs exactly one polygon.
TEST_F(ElemParentTest, SaveNeedsOnePolygon)
{
    LayerPlacement p;
    p.typeId = "W1";
    const API_Guid g = PlaceLayer(p);
    CWoxElem layer;
    layer.Open(g);
    PolyShape extra;
    extra.SetRect(10, 0, 11, 1);
    layer.Outline().polys.items.push_back(extra);
    auto save = [&] { return Thrown([&] { InUndoStep([&] { layer.Save(); }); }); };
    EXPECT_NE(save().find("CWoxElem::Save, bad poly (2)"), std::string::npos);
    layer.Outline().polys.items.clear();
    EXPECT_NE(save().find("CWoxElem::Save, bad poly (0)"), std::string::npos);
}

// The project of the scenario element_layers.lua (tests/scenarios/fixtures/README.md),
// made by the add-on's own code: run with UPDATE_GOLDEN=1 to make it anew, otherwise the
// stored file is checked.
TEST_F(ElemParentTest, ScenarioFixture)
{
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/element_layers.json";
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                  ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderElements.xml"));
    GetElemDoc().Reset();
    GetElemDoc().LoadElemTypes(true);
    auto layer = [&](CWoxElemParent& parent, size_t entry, const Vector3D& origin, double length, const char* typeId,
                     const char* layerType) {
        auto l = std::make_unique<CWoxElem>(&parent);
        l->InitNew(layerPart_, 0, 1);
        CWoxElemOutline& o = l->Outline();
        o.origin = origin;
        o.xAxis = {1, 0, 0};
        o.normal = {0, 1, 0};
        o.yAxis = {0, 0, 1};
        o.plane = MakePlane(o.origin, o.normal);
        PolyShape rect;
        rect.SetRect(0, 0, length, 2.5);
        o.SetSinglePoly(rect);
        l->SetLayerRef(parent.TypeInfo().GetLayer(entry));
        l->Params().SetStr("iElemTypeId", "TF145");
        l->Params().SetNum("iProjAsElem", 1);
        CWoxElemSettings::SetText(l->Settings().typeId, typeId);
        CWoxElemSettings::SetText(l->Settings().layerType, layerType);
        parent.Layers().push_back(std::move(l));
    };
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        // The three-layer wall: inner, core and outer one behind the other along +y (the
        // normal of a layer along x). Every entry of the shipped type refers to the frame
        // wall, so every layer's "iElemTypeId" is TF145 and the master is the first layer in
        // order: the inner one, which keeps the whole element's type.
        CWoxElemParent wall;
        ASSERT_TRUE(GetElemDoc().FindElemTypeInfoLogged("TF145-3", wall.TypeInfo()));
        layer(wall, 0, {0, 0, 0}, 4, "TF145-3", "inner");
        layer(wall, 1, {0, 0.048, 0}, 4, "TF145-3", "core");
        layer(wall, 2, {0, 0.203, 0}, 4, "TF145-3", "outer");
        CWoxElem& master = *wall.Layers()[0];
        master.Params().SetStr("iElemTypeIdShow", "TF145-3");
        CWoxElemSettings::SetText(master.Settings().wholeTypeId, "TF145-3");
        InUndoStep([&] { wall.SaveAll(); });
        // A one-layer wall 3 m long at y = 5 that the user mirrored: the object stands at the
        // far end with its x turned round, so that it still covers x 0 to 3.
        CWoxElemParent single;
        ASSERT_TRUE(GetElemDoc().FindElemTypeInfoLogged("TF145", single.TypeInfo()));
        layer(single, 0, {0, 5, 0}, 3, "TF145", "core");
        InUndoStep([&] { single.SaveAll(); });
        hostapp::ElementRec& m = Model(single.Layers()[0]->Guid());
        m.geometry.points = {{3.0, 5.0}};
        hostapp::SyncRecordFromGeometry(m);
        m.rec.object.isMirrored = true;
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(path, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(path, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    std::vector<API_Guid> layers, mirrored;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
        (Fetch(g).object.isMirrored ? mirrored : layers).push_back(g);
    ASSERT_EQ(layers.size(), 3u);
    ASSERT_EQ(mirrored.size(), 1u);
    CWoxElemParent wall;
    ASSERT_TRUE(wall.Open(layers[1], true, nullptr, 0));
    ASSERT_EQ(wall.Layers().size(), 3u);
    EXPECT_EQ(wall.GetElemTypeId(), "TF145-3");
    EXPECT_EQ(wall.GetMasterElem(), wall.Layers()[0].get());
    EXPECT_EQ(wall.Layers()[0]->LayerRef().GetAttrText("type"), "inner");
    EXPECT_EQ(wall.Layers()[1]->LayerRef().GetAttrText("type"), "core");
    EXPECT_DOUBLE_EQ(GetNum(wall.Layers()[0]->Guid(), "iThickness"), 0.048);
    EXPECT_DOUBLE_EQ(GetNum(wall.Layers()[1]->Guid(), "iThickness"), 0.145);
    EXPECT_DOUBLE_EQ(GetNum(wall.Layers()[0]->Guid(), "iXMax"), 4.0);
    EXPECT_NE(Fetch(layers[0]).header.groupGuid, APINULLGuid);
    CWoxElem single;
    single.Open(mirrored[0]);
    EXPECT_NEAR(single.Outline().origin.x, 0.0, 1e-12) << "unmirrored it starts at x 0";
    EXPECT_NEAR(single.Outline().FrontPolyX().Box().xMax, 3.0, 1e-12);
}

// The parent's and the layers' other members on a three-layer element, and what answers
// for subsystems not available yet.
TEST_F(ElemParentTest, MembersAndStandIns)
{
    const std::vector<API_Guid> g = PlaceW3();
    SetNum(g[1], "iManualPlankId", 1);
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g[1], true, nullptr, 0));
    EXPECT_TRUE(parent.IsManualPlankIds());
    EXPECT_FALSE(parent.IsContinuous());
    EXPECT_EQ(parent.FindElem(g[2]), parent.Layers()[2].get());
    EXPECT_EQ(parent.FindElem(APINULLGuid), nullptr);
    EXPECT_EQ(parent.Layers()[0]->CompareForRenum(*parent.Layers()[0]), 0);
    EXPECT_EQ(parent.Layers()[0]->CompareForRenum(*parent.Layers()[1]),
              -parent.Layers()[1]->CompareForRenum(*parent.Layers()[0]));

    // Renumbering: the last layer's header and the union of the layers' boxes.
    WoxRenumInfo info;
    parent.GetRenumInfo(info);
    EXPECT_EQ(info.head.guid, g[2]);
    EXPECT_NEAR(info.box.xMin, 0, 1e-12);
    EXPECT_NEAR(info.box.xMax, 4, 1e-12);
    EXPECT_NEAR(info.box.yMin, -0.05, 1e-12);
    EXPECT_NEAR(info.box.yMax, 0.155, 1e-12);
    EXPECT_NEAR(info.box.zMax, 2.5, 1e-12);
    parent.Layers()[0]->GetRenumInfo(info);
    EXPECT_EQ(info.head.guid, g[0]);
    EXPECT_NEAR(info.box.yMax, -0.05, 1e-12);

    // The type's node, density and kind of each layer.
    CWoxElem& master = parent.GetMasterElemX();
    EXPECT_DOUBLE_EQ(master.GetDensity(), 0.45);
    EXPECT_DOUBLE_EQ(parent.Layers()[0]->GetDensity(), 0.05) << "IN gives no density";
    XmlNode entry;
    EXPECT_EQ(master.GetBoardingKind(&entry), 0);
    EXPECT_STREQ(entry.Name(), "layer");

    // A new layer takes the type of another.
    CWoxElem copy(&parent);
    copy.InitNew(layerPart_, 0, 1);
    copy.CopyTypeFrom(master);
    EXPECT_EQ(copy.GetElemTypeIdText(), "W1");
    EXPECT_STREQ(copy.Settings().wholeTypeId, "W3");
    EXPECT_EQ(copy.LayerRef().GetAttrText("type"), "core");
    EXPECT_EQ(copy.TypeNode(), master.TypeNode());

    // The element id goes into every layer's memo.
    CWoxRenumInfo record{};
    InUndoStep([&] { EXPECT_TRUE(parent.SetElemId(record, "E-7")); });
    CWoxElemParent again;
    ASSERT_TRUE(again.Open(g[0], true, nullptr, 0));
    EXPECT_EQ(again.GetMasterElemId(), "E-7");
    for (const auto& l : again.Layers())
        EXPECT_EQ(l->Params().GetMemo().elemInfoString->ToCP1252(), "E-7");

    // A layer whose type has no boarding settings gets no boards; element drawings are not
    // available; layers without plank links load empty plank sets.
    XmlNode boarding = XmlParseText("<boarding type='board' studs='core'/>", "boarding", nullptr);
    EXPECT_EQ(Thrown([&] { master.RunBoarding(boarding); }), "");
    ASSERT_NE(master.Boarding(), nullptr);
    EXPECT_TRUE(master.Boarding()->BoardList().Boards().empty());
    {
        CWoxOpEnv env;
        parent.LoadPlanks(false, false);
        EXPECT_EQ(parent.LoadFlags(), kElemLoadPlanks);
        for (const auto& l : parent.Layers()) {
            ASSERT_NE(l->Planks(), nullptr);
            EXPECT_TRUE(l->Planks()->Entries().empty());
        }
    }
    CWoxPlankUpdateSet& set = parent.UpdateSet(0);
    set.RemoveGuids({g[0]});
    set.Commit();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(Thrown([&] { set.Register(nullptr); }),
              "CWoxPlankUpdateSet::Register: element drawings are not available");
}

}  // namespace woxtest
