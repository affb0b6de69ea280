// Undo and redo over every kind of step: after each undo the model is as it was before the
// step, after each redo as it was after it, field by field, in a small model and in one that
// also holds 10,000 planks the steps never touch. A step keeps only what it changed: its
// size follows the element it changed, not the model, and placing planks one by one holds
// no more memory than placing them all at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Attributes.h"
#include "DGHost.h"
#include "ElemRecords.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "GroupOps.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "StepRecord.h"
#include "TestScenario.h"
#include "UniString.h"
#include "VectorImage.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::HostEdits;

// --- the model as text: everything an undo step may change, field by field ---

// A hash over bytes, eight at a time, so that a whole record reads as one number.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    Digest& Bytes(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        // Four words at a time in four lanes, then one at a time.
        if (n >= 32) {
            uint64_t lane[4] = {h, h + 1, h + 2, h + 3};
            for (; n >= 32; n -= 32, c += 32) {
                uint64_t w[4];
                std::memcpy(w, c, sizeof w);
                for (int i = 0; i < 4; ++i)
                    lane[i] = (lane[i] ^ w[i]) * 1099511628211ull;
            }
            h = lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
        }
        for (; n >= 8; n -= 8, c += 8) {
            uint64_t w;
            std::memcpy(&w, c, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (; n > 0; --n, ++c)
            h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        return *this;
    }
    template <typename T>
    Digest& Plain(const T& v)
    {
        return Bytes(&v, sizeof v);
    }
    template <typename T>
    Digest& Vector(const std::vector<T>& v)
    {
        Plain(v.size());
        return v.empty() ? *this : Bytes(v.data(), v.size() * sizeof(T));
    }
    Digest& Text(const std::string& s) { return Plain(s.size()).Bytes(s.data(), s.size()); }
};

void AddElement(Digest& d, const ElementRec& e)
{
    d.Plain(e.rec).Plain(e.index).Plain(e.deleted).Plain(e.hasUserData);
    d.Plain(e.userData.version).Plain(e.userData.platformSign).Text(e.userData.bytes);
    d.Vector(e.geometry.points).Plain(e.geometry.thickness).Plain(e.geometry.height).Plain(e.geometry.level);
    d.Plain(e.geometry.angle).Plain(e.libPartGuid).Plain(e.libInd);
    d.Plain(e.params.size());
    for (const auto& p : e.params) {
        d.Text(p.name).Text(p.kind).Plain(p.dim1).Plain(p.dim2).Vector(p.numbers).Plain(p.strings.size());
        for (const auto& s : p.strings)
            d.Text(s);
    }
    d.Plain(e.slabHoles.size());
    for (const auto& hole : e.slabHoles)
        d.Vector(hole);
    d.Vector(e.polyCoords).Vector(e.polyEnds).Vector(e.polyArcs).Text(e.idText).Plain(e.links.size());
    for (const auto& l : e.links)
        d.Plain(l.family).Plain(l.to).Plain(l.flags).Plain(l.data);
    d.Plain(e.drawingContent.size());
    for (const auto& c : e.drawingContent)
        AddElement(d, c);
}

// Every live element (its GUID, index and every field), the groups, every attribute of
// every kind and the add-on's project data, one line each. Elements whose index is in
// [lightFrom, lightTo) are read by their record alone (a model of many untouched planks
// reads faster so; a whole dump checks them at the end).
std::string Dump(int32_t lightFrom = 0, int32_t lightTo = 0)
{
    const Application& app = Application::View();
    std::string elements;
    for (const ElementRec& e : app.AllElements()) {
        if (e.deleted)
            continue;
        Digest d;
        if (e.index >= lightFrom && e.index < lightTo)
            d.Plain(e.rec);
        else
            AddElement(d, e);
        uint64_t guid[2];
        std::memcpy(guid, &e.rec.header.guid, sizeof guid);
        char line[96];
        std::snprintf(line, sizeof line, "element %016llx%016llx #%d %016llx\n", (unsigned long long)guid[0],
                      (unsigned long long)guid[1], e.index, (unsigned long long)d.h);
        elements += line;
    }
    std::ostringstream out;
    out << elements;
    for (const auto& [guid, group] : app.Groups())
        out << "group " << GS::GuidToString(guid) << " in " << GS::GuidToString(group.parent) << "\n";
    for (int32_t kind = 0; kind <= API_LastAttributeID; ++kind) {
        const auto type = static_cast<API_AttrTypeID>(kind);
        if (!hostapp::AttributeStore::IsKnownType(type))
            continue;
        for (const hostapp::AttrEntry& a : hostapp::ReadAttributes().Entries(type)) {
            Digest d;
            d.Plain(a.rec).Vector(a.skins).Text(a.drawing);
            out << "attribute " << kind << "/" << a.rec.header.index << " " << a.rec.header.name << " flags "
                << a.rec.header.flags << " " << std::hex << d.h << std::dec << "\n";
        }
    }
    for (const auto& [name, data] : app.ModuleData())
        out << "project data " << name << " v" << data.version << " " << data.bytes << "\n";
    return out.str();
}

// The lines of one dump that the other lacks, marked - and +; empty when they are equal.
std::string Differences(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return {};
    auto lines = [](const std::string& text) {
        std::map<std::string, int> count;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            ++count[line];
        return count;
    };
    const auto a = lines(expected), b = lines(actual);
    std::string out;
    for (const auto& [line, n] : a)
        if (b.count(line) == 0 || b.at(line) != n)
            out += "- " + line + "\n";
    for (const auto& [line, n] : b)
        if (a.count(line) == 0 || a.at(line) != n)
            out += "+ " + line + "\n";
    return out;
}

// --- the model the steps work on ---

struct Model {
    API_Guid wall, window1, window2, slabA, slabB, plank, fill, group;
    int16_t profile = 0;
};

// A profile's drawing: a line and a triangle of the size.
vi::VectorImage ProfileDrawing(double size)
{
    vi::VectorImage d;
    d.AddLine({0, 0}, {size, size});
    d.AddPolygon({{-size, 0}, {size, 0}, {0, 2 * size}});
    return d;
}

template <typename T>
GSHandle HandleOf(const std::vector<T>& items)
{
    GSHandle h = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (!items.empty())
        std::memcpy(*h, items.data(), items.size() * sizeof(T));
    return h;
}

// Runs the body as one undoable command of the add-on; its answer.
GSErrCode Command(const std::function<void()>& body)
{
    return ACAPI_CallUndoableCommand(
        "Woxbuilder",
        [](void* p) -> GSErrCode {
            (*static_cast<const std::function<void()>*>(p))();
            return NoError;
        },
        const_cast<std::function<void()>*>(&body));
}

API_Element Record(const API_Guid& g)
{
    API_Element e{};
    e.header.guid = g;
    EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
    return e;
}

void ChangeSlabLevel(const API_Guid& slab, double level)
{
    API_Element e = Record(slab), mask{};
    e.slab.level = level;
    std::memset(&mask.slab.level, 0xFF, sizeof mask.slab.level);
    ASSERT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, false), NoError);
}

void ChangeWithMemo(const API_Guid& g, API_ElementMemo& memo, uint64_t parts)
{
    API_Element e = Record(g), noMask{};
    EXPECT_EQ(ACAPI_Element_Change(&e, &noMask, &memo, parts, true), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
}

void SetIdText(const API_Guid& g, const char* text)
{
    API_ElementMemo memo{};
    memo.elemInfoString = new GS::UniString(GS::UTF8ToUTF16(text));
    ChangeWithMemo(g, memo, APIMemoMask_ElemInfoString);
}

void SetFillPolygon(const API_Guid& fill)
{
    // One square with a triangular hole; coordinates 1-based, contours closed.
    const std::vector<API_Coord> coords = {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                                           {1, 1}, {2, 1}, {2, 2}, {1, 1}};
    API_ElementMemo memo{};
    memo.coords = HandleOf(coords);
    memo.pends = HandleOf(std::vector<int32_t>{0, 5, 9});
    memo.parcs = HandleOf(std::vector<API_PolyArc>{{1, 2, 0.5}});
    ChangeWithMemo(fill, memo, APIMemoMask_Polygon);
}

// Slab B's outline as it is made, with one triangular hole whose first corner is at x.
void SetSlabBPolygon(const API_Guid& slab, double x)
{
    const std::vector<API_Coord> coords = {{0, 0},   {2, 2},   {3, 2},   {3, 3},     {2, 2},
                                           {x, 2.1}, {2.9, 2.1}, {2.9, 2.4}, {x, 2.1}};
    API_ElementMemo memo{};
    memo.coords = HandleOf(coords);
    memo.pends = HandleOf(std::vector<int32_t>{0, 4, 8});
    ChangeWithMemo(slab, memo, APIMemoMask_Polygon);
}

void SetBlock(const API_Guid& g, const char* bytes)
{
    API_ElementUserData block{};
    block.dataVersion = 3;
    block.dataHdl = HandleOf(std::vector<char>(bytes, bytes + std::strlen(bytes)));
    API_Elem_Head head = Record(g).header;
    EXPECT_EQ(ACAPI_Element_SetUserData(&head, &block), NoError);
    BMKillHandle(&block.dataHdl);
}

void StoreProjectData(const char* name, const char* bytes)
{
    API_ModulData data{};
    data.dataVersion = 2;
    data.dataHdl = HandleOf(std::vector<char>(bytes, bytes + std::strlen(bytes)));
    EXPECT_EQ(ACAPI_ModulData_Store(&data, name), NoError);
    BMKillHandle(&data.dataHdl);
}

void SetLayerFlags(int16_t index, int16_t flags)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = index;
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    layer.header.flags = flags;
    ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
}

API_ActTranPars Drag(double dx, double dy)
{
    API_ActTranPars t{};
    t.typeID = APIEdit_Drag;
    t.theDisp = {dx, dy, 0};
    return t;
}

class UndoSteps : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        HostFixture::TearDown();
    }

    // A new project: a wall with two windows, two slabs in a group, a plank, a fill, and
    // `planks` more planks no step touches. Made as the scenario sets a model up, outside
    // undo steps.
    Model Build(int planks)
    {
        Application& app = Application::Get();
        app.NewProject();
        Model m;
        m.wall = app.AddElement(API_WallID);
        app.FindElement(m.wall)->geometry = {{{0, 0}, {6, 0}}, 0.25, 2.5, 0, 0};
        hostapp::RecordFromGeometry(*app.FindElement(m.wall));
        for (API_Guid* w : {&m.window1, &m.window2}) {
            *w = app.AddElement(API_WindowID);
            ElementRec& e = *app.FindElement(*w);
            e.rec.window.owner = m.wall;
            e.geometry = {{{w == &m.window1 ? 1.5 : 4.0, 0}}, 1.2, 1.2, 0.9, 0};
        }
        for (API_Guid* s : {&m.slabA, &m.slabB}) {
            *s = app.AddElement(API_SlabID);
            const double x = s == &m.slabA ? 0 : 2;
            app.FindElement(*s)->geometry = {{{x, 2}, {x + 1, 2}, {x + 1, 3}}, 0.2, 0, 0, 0};
        }
        // Slab B has a hole, and its record counts the outline's and the hole's corners.
        app.FindElement(m.slabB)->slabHoles = {{{2.6, 2.1}, {2.9, 2.1}, {2.9, 2.4}}};
        hostapp::RecordFromGeometry(*app.FindElement(m.slabB));
        EXPECT_EQ(hostapp::GroupElements({m.slabA, m.slabB}, APINULLGuid, m.group), NoError);
        m.plank = woxtest::PlacePlankObject(part_, {1, 5, 0, 0}, {{"iEndX", {2.0}}}).guid;
        m.fill = app.AddElement(API_HatchID);
        app.FindElement(m.fill)->polyCoords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
        app.FindElement(m.fill)->polyEnds = {0, 4};
        API_Attribute profile{};
        profile.header.typeID = API_ProfileID;
        std::strcpy(profile.header.name, "Tee");
        const std::string drawing = ProfileDrawing(1).Export();
        EXPECT_EQ(hostapp::Attributes().Create(profile, hostapp::AttrDefs{nullptr, &drawing}), NoError);
        m.profile = profile.header.index;
        for (int i = 0; i < planks; ++i)
            woxtest::PlacePlankObject(part_, {10.0 + 3.0 * (i % 100), 3.0 * (i / 100), 0, 0}, {{"iEndX", {2.0}}});
        return m;
    }

    void Scenario(const std::string& chunk) { scenario_->Run(chunk); }

    struct Row {
        const char* name;
        std::function<void(UndoSteps&, const Model&)> step;
    };
    static const std::vector<Row>& Rows();

    // Each row on the same model: the step is one step, and undo and redo, twice over, give
    // the model as it was before and after the step; the last undo leaves the model as the
    // next row needs it.
    void RunTable(int planks)
    {
        const Model m = Build(planks);
        const std::string whole = Dump();
        const int32_t next = Application::View().NextIndex();
        const auto Dump = [&] { return ::Dump(next - planks, next); };
        for (const Row& row : Rows()) {
            SCOPED_TRACE(row.name);
            const std::string before = Dump();
            const size_t depth = HostEdits::Get().UndoDepth();
            row.step(*this, m);
            ASSERT_EQ(HostEdits::Get().UndoDepth(), depth + 1) << "one step";
            const std::string after = Dump();
            ASSERT_NE(after, before) << "the step changed the model";
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(HostEdits::Get().Undo());
                EXPECT_EQ(Differences(before, Dump()), "") << "undo, round " << round;
                ASSERT_TRUE(HostEdits::Get().Redo());
                EXPECT_EQ(Differences(after, Dump()), "") << "redo, round " << round;
            }
            ASSERT_TRUE(HostEdits::Get().Undo());
            ASSERT_EQ(Differences(before, Dump()), "");
            EXPECT_TRUE(hostdg::TakeFailures().empty());
        }
        EXPECT_EQ(Differences(whole, ::Dump()), "") << "every row undone";
    }

    int32_t part_ = 0;
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

const std::vector<UndoSteps::Row>& UndoSteps::Rows()
{
    static const std::vector<Row> rows = {
        {"an element placed",
         [](UndoSteps&, const Model&) {
             const API_Guid g = Application::Get().AddElement(API_SlabID);
             Application::Get().FindElement(g)->geometry = {{{5, 5}, {6, 5}, {6, 6}}, 0.2, 0, 0, 0};
             HostEdits::Get().Place(g);
         }},
        {"a record changed", [](UndoSteps&, const Model& m) { Command([&] { ChangeSlabLevel(m.slabA, 1.5); }); }},
        {"parameters changed by the user",
         [](UndoSteps& t, const Model& m) {
             t.Scenario("wox.set_params('" + GS::GuidToString(m.plank) + "', {iEndX = 2.5})");
         }},
        {"the ID text changed", [](UndoSteps&, const Model& m) { Command([&] { SetIdText(m.plank, "P-17"); }); }},
        {"add-on data written", [](UndoSteps&, const Model& m) { Command([&] { SetBlock(m.slabB, "WOXD"); }); }},
        {"a memo polygon changed", [](UndoSteps&, const Model& m) { Command([&] { SetFillPolygon(m.fill); }); }},
        // The record and the outline stay as they are: only the hole differs.
        {"a slab's hole moved", [](UndoSteps&, const Model& m) { Command([&] { SetSlabBPolygon(m.slabB, 2.5); }); }},
        {"moved", [](UndoSteps&, const Model& m) { HostEdits::Get().Transform({m.slabA, m.plank}, Drag(1, 2)); }},
        {"a wall with its windows mirrored",
         [](UndoSteps&, const Model& m) {
             API_ActTranPars t{};
             t.typeID = APIEdit_Mirror;
             t.theMirrorBeg = {0, -1};
             t.theMirrorEnd = {1, -1};
             HostEdits::Get().Transform({m.wall, m.window1, m.window2, m.plank}, t);
         }},
        {"a whole group copied", [](UndoSteps&, const Model& m) { HostEdits::Get().Copy({m.slabA, m.slabB}, Drag(0, 4)); }},
        {"a wall deleted with its windows", [](UndoSteps&, const Model& m) { HostEdits::Get().Delete({m.wall}); }},
        {"grouped",
         [](UndoSteps&, const Model& m) {
             API_Guid group;
             ASSERT_EQ(HostEdits::Get().Group({m.plank, m.slabA}, group), NoError);
         }},
        {"ungrouped", [](UndoSteps&, const Model& m) { ASSERT_EQ(HostEdits::Get().Ungroup(m.slabB), NoError); }},
        {"a layer's flags changed", [](UndoSteps&, const Model&) { Command([] { SetLayerFlags(2, APILay_Locked); }); }},
        {"project data written", [](UndoSteps&, const Model&) { Command([] { StoreProjectData("WoxTest", "PD1"); }); }},
        {"a profile's drawing changed, its item counts the same",
         [](UndoSteps&, const Model& m) {
             Command([&] {
                 API_Attribute a{};
                 a.header.typeID = API_ProfileID;
                 a.header.index = m.profile;
                 ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
                 API_AttributeDef defs{};
                 defs.profileDrawing = ProfileDrawing(2).ExportHandle();
                 EXPECT_EQ(ACAPI_Attribute_Modify(&a, &defs), NoError);
                 BMKillHandle(&defs.profileDrawing);
             });
         }},
        {"an add-on command touching several at once",
         [](UndoSteps&, const Model& m) {
             Command([&] {
                 ChangeSlabLevel(m.slabA, 0.5);
                 SetBlock(m.slabA, "A1");
                 SetIdText(m.slabA, "S-1");
                 SetFillPolygon(m.fill);
                 API_Elem_Head gone = Record(m.window2).header;
                 API_Elem_Head* heads = &gone;
                 EXPECT_EQ(ACAPI_Element_Delete(&heads, 1), NoError);
                 EXPECT_EQ(ACAPI_Element_Link(&m.plank, &m.wall, 1, 42), NoError);
                 const API_Guid two[] = {m.plank, m.fill};
                 API_Guid group;
                 EXPECT_EQ(ACAPI_ElementGroup_Create(two, 2, &group, nullptr), NoError);
                 SetLayerFlags(3, APILay_Hidden);
                 API_Attribute added{};
                 added.header.typeID = API_LayerID;
                 std::strcpy(added.header.name, "Made by the command");
                 EXPECT_EQ(ACAPI_Attribute_Create(&added, nullptr), NoError);
                 StoreProjectData("", "main");
                 StoreProjectData("WoxTest", "PD2");
             });
         }},
        {"a command that throws after writing",
         [](UndoSteps&, const Model& m) {
             EXPECT_EQ(Command([&] {
                           ChangeSlabLevel(m.slabB, 2.5);
                           StoreProjectData("WoxTest", "half");
                           throw std::runtime_error("command failed");
                       }),
                       APIERR_GENERAL);
             EXPECT_TRUE(HostEdits::Get().TakeCommandFailure().exception);
             EXPECT_EQ(hostdg::TakeFailures().size(), 1u);
         }},
    };
    return rows;
}

TEST_F(UndoSteps, EveryKindOfStepIsUndoneAndRedoneExactly) { RunTable(0); }

TEST_F(UndoSteps, TheSameAmongTenThousandUntouchedPlanks) { RunTable(10000); }

TEST_F(UndoSteps, ThreeStepsUndoneAndRedoneInARow)
{
    const Model m = Build(0);
    std::vector<std::string> dumps{Dump()};
    HostEdits::Get().Transform({m.plank}, Drag(1, 0));
    dumps.push_back(Dump());
    Scenario("wox.set_params('" + GS::GuidToString(m.plank) + "', {iEndX = 3})");
    dumps.push_back(Dump());
    HostEdits::Get().Delete({m.wall, m.plank});
    dumps.push_back(Dump());
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(HostEdits::Get().Undo());
        EXPECT_EQ(Differences(dumps[size_t(i)], Dump()), "") << "undone to " << i;
    }
    EXPECT_FALSE(HostEdits::Get().Undo());
    for (size_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(HostEdits::Get().Redo());
        EXPECT_EQ(Differences(dumps[i], Dump()), "") << "redone to " << i;
    }
    EXPECT_FALSE(HostEdits::Get().Redo());
}

TEST_F(UndoSteps, ADeletedElementComesBackWithItsGuidAndIndex)
{
    const Model m = Build(0);
    const int32_t index = Application::View().FindElement(m.window1)->index;
    HostEdits::Get().Delete({m.wall});
    ASSERT_EQ(Application::View().FindElement(m.window1), nullptr);
    ASSERT_TRUE(HostEdits::Get().Undo());
    const ElementRec* back = Application::View().FindElement(m.window1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->index, index);
    int32_t found = 0;
    EXPECT_EQ(ACAPI_Database(APIDb_GuidToElemIndexID, const_cast<API_Guid*>(&m.window1), &found, nullptr), NoError);
    EXPECT_EQ(found, index);
}

// The model of the step-size test: 100,000 planks. The sanitized build, which runs the host
// unoptimised and checks every access, takes a fifth of them, still ten thousand times what
// a step may hold.
#ifdef WOX_SANITIZE
constexpr int kLargeModelPlanks = 20000;
#else
constexpr int kLargeModelPlanks = 100000;
#endif

TEST_F(UndoSteps, AStepHoldsWhatItChangedNotTheModel)
{
    // One plank changed in a large model: the step keeps about that one plank.
    const Model m = Build(kLargeModelPlanks);
    const size_t plank = hostapp::ElementBytes(*Application::View().FindElement(m.plank));
    Scenario("wox.set_params('" + GS::GuidToString(m.plank) + "', {iEndX = 2.5})");
    EXPECT_GT(HostEdits::Get().StepBytes(), sizeof(ElementRec));
    EXPECT_LT(HostEdits::Get().StepBytes(), 2 * plank) << "one plank is " << plank << " bytes";
    // An add-on command that reads many elements and writes one keeps only the one.
    Command([&] {
        for (const API_Guid& g : Application::View().ElementGuids())
            Record(g);
        ChangeSlabLevel(m.slabA, 1.0);
    });
    EXPECT_LT(HostEdits::Get().StepBytes(), 2 * hostapp::ElementBytes(*Application::View().FindElement(m.slabA)));
    // A command that wrote nothing is still a step, and holds nothing of the model.
    Command([] {});
    EXPECT_LT(HostEdits::Get().StepBytes(), size_t(1024));
}

// The process's resident memory now and at its peak, in kB.
void ResidentMemory(long& now, long& peak)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stol(line.substr(6));
    }
}

TEST_F(UndoSteps, PlacingPlanksOneByOneHoldsNoMoreThanPlacingThemAtOnce)
{
    constexpr int kPlanks = 4000;
    // Each way in a process of its own (a child of this one), which reports its resident
    // memory in kB: all planks in one step, or one step each.
    auto measure = [&](bool oneByOne) -> long {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            auto place = [&](int i) {
                const API_Guid g =
                    woxtest::PlacePlankObject(part_, {3.0 * (i % 100), 3.0 * (i / 100), 0, 0}, {{"iEndX", {2.0}}}).guid;
                if (oneByOne)
                    HostEdits::Get().Place(g);
            };
            if (oneByOne) {
                for (int i = 0; i < kPlanks; ++i)
                    place(i);
            } else {
                Command([&] {
                    for (int i = 0; i < kPlanks; ++i)
                        place(i);
                });
            }
            long now = 0, peak = 0;
            ResidentMemory(now, peak);
            const long report = HostEdits::Get().UndoDepth() == (oneByOne ? size_t(kPlanks) : 1u) ? (oneByOne ? peak : now)
                                                                                                : -2;
            if (write(fds[1], &report, sizeof report) != sizeof report)
                _exit(1);
            _exit(0);
        }
        close(fds[1]);
        long report = -1;
        if (read(fds[0], &report, sizeof report) != sizeof report)
            report = -1;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return report;
    };
    const long atOnce = measure(false);
    const long oneByOne = measure(true);
    ASSERT_GT(atOnce, 0);
    ASSERT_GT(oneByOne, 0) << "-2: not one step per plank";
    EXPECT_LE(oneByOne, 2 * atOnce) << "kB at their peak one by one, against " << atOnce << " kB at once";
}

}  // namespace
