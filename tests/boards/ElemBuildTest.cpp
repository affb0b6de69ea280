// Generating all layers of an element: a boarded stud wall of five layers made from its type
// (the core as master; a boarding layer and a batten layer taking their studs from the core; a
// lath layer taking its studs from the batten layer, which is walked after it; a layer whose
// studs name a type the element lacks), regenerated, generated for a selection, and the
// failures the generation reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardingFixture.h"
#include "GSGuid.h"
#include "Attributes.h"
#include "HostApp.h"
#include "HostUi.h"
#include "UndoStep.h"
#include "drawings/ProjContext.h"
#include "elements/ElemUpdate.h"
#include "pieces/body/PlankBody.h"
#include "shell/AcadException.h"

namespace woxtest {

namespace {

const char* const kBuildBoards = "<board width='1.2' height='2.7' id='G27'/>";

// The lath layer (walked before the batten layer it takes its studs from), the batten layer
// and a layer whose studs name a type the element lacks.
const char* const kBuildMoreLayers =
    "<layer type='lath' thickness='0.045' studs='batten'>"
    "<planks axis='y' group='L' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>"
    "<layer type='batten' thickness='0.045' studs='core'>"
    "<planks axis='y' group='B' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>"
    "<layer type='extra' thickness='0.045' studs='nothere'>"
    "<planks axis='x' group='X' extend='0'><material id='BAT'/></planks>"
    "<planks axis='y' group='Y' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>";

std::string BuildElementsXml(const std::string& typeExtra = "")
{
    std::string xml = BoardingWallElements("studs='core'", kBuildBoards, kBuildMoreLayers);
    const std::string open = "<elemtype id='BW'>";
    xml.replace(xml.find(open), open.size(), open + typeExtra);
    return xml;
}

// What a layer holds in the host.
struct BuildLayerFacts {
    std::set<API_Guid> planks;  // own planks (links 4000 without flags)
    std::set<API_Guid> boards;  // links 4004
    std::set<API_Guid> attached;  // links 4000 with flag bit 1 (master only)
    std::set<API_Guid> groups;  // host groups of the own planks
    size_t index = 0;
    API_Guid guid = APINULLGuid;
    std::map<API_Guid, Box2DData> boxes;  // boards: their box in the layer's plane
    std::map<API_Guid, std::pair<Point2D, Point2D>> axes;  // own planks: their axis there
};

struct BuildFacts {
    std::map<std::string, BuildLayerFacts> layers;
    std::string masterType;
    std::vector<std::string> ids;  // ids of every own plank
};

}  // namespace

class ElemBuildTest : public BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "<material id='BAT' name='batten' type='plank' shape='rect' thickness='0.045' height='0.045'/>"
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        UseElements(BuildElementsXml());
    }

    // A new wall 2.4 long and 2.7 high without pieces, its layers stacked as the type puts
    // them.
    API_Guid NewWall(const char* type = "BW")
    {
        API_Guid g = APINULLGuid;
        InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType(type, record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(l->Settings(), {0, 0}, {2.4, 0}, 1.5707963267948966);
                l->Outline().SetSinglePoly(Rect(0, 0, 2.4, 2.7));
            }
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            g = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return g;
    }

    // One generation as one command; the error text, "" when none.
    std::string Build(const API_Guid& g, bool regenerate, const std::set<API_Guid>* selection = nullptr,
                      const char* plankLayer = "", int32_t* errCode = nullptr)
    {
        std::string error;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            if (!parent.Open(g, true, nullptr, 0)) {
                error = "not opened";
                return;
            }
            CWoxProjContext context;
            context.prefs.SetLayerName(plankLayer);
            try {
                EXPECT_TRUE(parent.BuildProjections(nullptr, context, regenerate, selection, nullptr));
            } catch (const vx::CAcadException& e) {
                error = e.what();
                if (errCode != nullptr)
                    *errCode = e.ErrCode();
            } catch (const std::exception& e) {
                error = e.what();
            }
            EXPECT_TRUE(env.Close());
        });
        return error;
    }

    // The pieces in the host: boards, and planks with the layer objects.
    static std::pair<std::set<API_Guid>, std::set<API_Guid>> HostPieces()
    {
        std::set<API_Guid> boards, planks;
        CWoxOpEnv env;
        for (const hostapp::ElementRec& e : hostapp::Application::Get().AllElements()) {
            if (e.deleted || e.rec.header.typeID != API_ObjectID)
                continue;
            IWoxPlankHandler* p = WoxSettings().FindPlankHandler(e.rec.header.guid, false);
            if (dynamic_cast<CWoxBoardPanel*>(p) != nullptr)
                boards.insert(e.rec.header.guid);
            else if (p != nullptr)
                planks.insert(e.rec.header.guid);
        }
        env.End();
        return {boards, planks};
    }

    static void SetHostParam(const API_Guid& guid, const char* name, double value)
    {
        for (hostapp::LibParam& p : hostapp::Application::Get().FindAnyElement(guid)->params)
            if (p.name == name)
                p.numbers = {value};
    }

    static double HostParam(const API_Guid& guid, const char* name)
    {
        for (const hostapp::LibParam& p : hostapp::Application::Get().FindAnyElement(guid)->params)
            if (p.name == name && !p.numbers.empty())
                return p.numbers[0];
        return -12345;
    }

    // Builds a new wall, locks its stud standing at the given x and its board starting at the
    // given x, and builds it again with regenerate: the
    // locked pieces stay, every other piece is made anew, the new boards cover the given x
    // ranges (full height) beside the locked one, and the host holds exactly the element's
    // pieces.
    void RegenerateWithLockedPieces(double boardX, double studX, const std::vector<std::pair<double, double>>& laid)
    {
        const auto [earlierBoards, earlierPlanks] = HostPieces();
        const API_Guid g = NewWall();
        ASSERT_EQ(Build(g, true), "");
        BuildFacts before = Facts(g);
        API_Guid lockedStud = APINULLGuid, lockedBoard = APINULLGuid;
        for (const auto& [guid, axis] : before.layers["core"].axes)
            if (std::fabs(axis.first.x - studX) < 0.001 && std::fabs(axis.second.x - studX) < 0.001)
                lockedStud = guid;
        for (const auto& [guid, box] : before.layers["board"].boxes)
            if (std::fabs(box.xMin - boardX) < 0.001)
                lockedBoard = guid;
        ASSERT_NE(lockedStud, APINULLGuid);
        ASSERT_NE(lockedBoard, APINULLGuid);
        const Box2DData lockedBox = before.layers["board"].boxes[lockedBoard];
        SetHostParam(lockedStud, "iElemLocked", 1);
        SetHostParam(lockedBoard, "iElemLocked", 1);
        ASSERT_EQ(Build(g, true), "");
        BuildFacts after = Facts(g);
        for (const char* type : {"core", "lath", "batten", "extra"}) {
            SCOPED_TRACE(type);
            const BuildLayerFacts& a = after.layers[type];
            const BuildLayerFacts& b = before.layers[type];
            EXPECT_EQ(a.planks.size(), b.planks.size());
            for (const API_Guid& p : a.planks)
                EXPECT_EQ(b.planks.count(p) != 0, p == lockedStud) << "only the locked stud stays";
        }
        EXPECT_TRUE(after.layers["core"].planks.count(lockedStud));
        const std::set<API_Guid>& boards = after.layers["board"].boards;
        EXPECT_EQ(boards.size(), laid.size() + 1);
        EXPECT_TRUE(boards.count(lockedBoard));
        // The locked board where it was; the new ones, in x order, where the case says.
        std::vector<Box2DData> made;
        for (const auto& [guid, box] : after.layers["board"].boxes) {
            if (guid == lockedBoard) {
                EXPECT_NEAR(box.xMin, lockedBox.xMin, 1e-6);
                EXPECT_NEAR(box.xMax, lockedBox.xMax, 1e-6);
            } else {
                made.push_back(box);
            }
        }
        std::sort(made.begin(), made.end(), [](const Box2DData& a, const Box2DData& b) { return a.xMin < b.xMin; });
        ASSERT_EQ(made.size(), laid.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_NEAR(made[i].xMin, laid[i].first, 1e-6) << i;
            EXPECT_NEAR(made[i].xMax, laid[i].second, 1e-6) << i;
            EXPECT_NEAR(made[i].yMin, 0.0, 1e-6) << i;
            EXPECT_NEAR(made[i].yMax, 2.7, 1e-6) << i;
        }
        std::set<API_Guid> others;
        for (const auto& [type, lf] : after.layers)
            if (type != "core")
                others.insert(lf.planks.begin(), lf.planks.end());
        EXPECT_EQ(after.layers["core"].attached, others);
        // Besides the pieces of earlier walls, the host holds exactly the pieces of the element
        // (and its layer objects).
        const auto [hostBoards, hostPlanks] = HostPieces();
        auto added = [](const std::set<API_Guid>& now, const std::set<API_Guid>& earlier) {
            std::set<API_Guid> out;
            std::set_difference(now.begin(), now.end(), earlier.begin(), earlier.end(), std::inserter(out, out.end()));
            return out;
        };
        EXPECT_EQ(added(hostBoards, earlierBoards), boards);
        std::set<API_Guid> all = others;
        all.insert(after.layers["core"].planks.begin(), after.layers["core"].planks.end());
        for (const auto& [type, lf] : after.layers)
            all.insert(lf.guid);
        EXPECT_EQ(added(hostPlanks, earlierPlanks), all);
    }

    BuildFacts Facts(const API_Guid& g)
    {
        BuildFacts f;
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, 0));
        size_t masterIndex = 0;
        CWoxElem* master = parent.GetMasterElem(&masterIndex);
        f.masterType = master->Settings().layerType;
        for (size_t i = 0; i < parent.Layers().size(); ++i) {
            CWoxElem& l = *parent.Layers()[i];
            BuildLayerFacts& lf = f.layers[l.Settings().layerType];
            lf.index = i;
            lf.guid = l.Guid();
            for (const CWoxElemRef& r : l.Refs().Refs().Refs()) {
                if (r.kind == kRefLayerBoard) {
                    lf.boards.insert(r.guid);
                    for (CWoxBoardPanel* b : l.Boarding()->BoardList().Boards())
                        if (b->Guid() == r.guid)
                            lf.boxes[r.guid] = InLayer(l, *b).Box();
                }
                if (r.kind != kRefLayerPlank)
                    continue;
                if (r.flags == 0) {
                    lf.planks.insert(r.guid);
                    IWoxPlankHandler* p = WoxSettings().FindPlankHandler(r.guid, false);
                    EXPECT_NE(p, nullptr);
                    if (p != nullptr) {
                        const CWoxPlankBody body(p);
                        auto& [a, b] = lf.axes[r.guid];
                        l.GetRotatedOutline().placement.ToLocal(body.bottomLine.p0, a.x, a.y);
                        l.GetRotatedOutline().placement.ToLocal(body.bottomLine.p1, b.x, b.y);
                        f.ids.push_back(p->GetElemId());
                        lf.groups.insert(p->Elem().header.groupGuid);
                    }
                } else if ((r.flags & 2) != 0) {
                    lf.attached.insert(r.guid);
                }
            }
        }
        env.End();
        return f;
    }
};

// A new wall generated from its type: every layer's pieces, the lath layer waiting for the
// batten layer, the layer naming a missing type generated last, the other layers' planks
// attached to the master, every plank numbered and saved.
TEST_F(ElemBuildTest, GeneratesEveryLayer)
{
    const API_Guid g = NewWall();
    const size_t logFrom = hostapp::HostUi::Get().ReportLines().size();
    const size_t elementsBefore = hostapp::Application::Get().AllElements().size();
    EXPECT_EQ(Build(g, true), "");
    // Every layer generated once: the host made 19 planks and 2 boards, nothing more.
    EXPECT_EQ(hostapp::Application::Get().AllElements().size() - elementsBefore, 21u);
    // The extra layer is generated once, in the last pass: its missing studs layer is
    // reported once.
    size_t reported = 0;
    const std::vector<std::string>& log = hostapp::HostUi::Get().ReportLines();
    for (size_t i = logFrom; i < log.size(); ++i)
        if (log[i].find("Cannot find referenced layer studs=\"nothere\"") != std::string::npos)
            ++reported;
    EXPECT_EQ(reported, 1u);
    BuildFacts f = Facts(g);
    ASSERT_EQ(f.masterType, "core");
    ASSERT_EQ(f.layers.size(), 5u);
    const BuildLayerFacts& core = f.layers["core"];
    const BuildLayerFacts& lath = f.layers["lath"];
    const BuildLayerFacts& batten = f.layers["batten"];
    EXPECT_EQ(core.planks.size(), 7u) << "two plates and studs at 0, 0.6, 1.2, 1.8, 2.4";
    EXPECT_EQ(f.layers["board"].boards.size(), 2u);
    EXPECT_EQ(batten.planks.size(), 5u) << "a batten at each stud of the core";
    EXPECT_EQ(lath.planks.size(), 5u) << "the lath waited for the batten layer's battens";
    EXPECT_EQ(f.layers["extra"].planks.size(), 2u) << "generated although its studs name no layer";
    // Walked outward from the master, the lath layer comes before the batten layer.
    const size_t m = core.index;
    EXPECT_TRUE(m > lath.index ? lath.index > batten.index : lath.index < batten.index);
    // The other layers' planks are attached to the master.
    std::set<API_Guid> others;
    for (const auto& [type, lf] : f.layers)
        if (type != "core")
            others.insert(lf.planks.begin(), lf.planks.end());
    EXPECT_EQ(core.attached, others);
    // Every plank numbered by the element's template, alike pieces alike across the layers:
    // the plates 2.4 (001), the studs 2.7 (002), the lath's and batten layer's battens 2.7
    // (003), the extra layer's battens 2.4 (004).
    std::map<std::string, int> ids;
    for (const std::string& id : f.ids)
        ++ids[id];
    EXPECT_EQ(ids, (std::map<std::string, int>{{"W1-001", 2}, {"W1-002", 5}, {"W1-003", 10}, {"W1-004", 2}}));
    // Each layer's planks in one host group.
    for (const auto& [type, lf] : f.layers)
        if (!lf.planks.empty()) {
            EXPECT_EQ(lf.groups.size(), 1u) << type;
            EXPECT_FALSE(lf.groups.count(APINULLGuid)) << type;
        }
}

// Two layers of one type that both wait for the batten layer are both generated, each once
// (a test of the type against the generated types would leave the second without pieces).
TEST_F(ElemBuildTest, TwoWaitingLayersOfOneType)
{
    std::string more = kBuildMoreLayers;
    const std::string lath = more.substr(0, more.find("<layer type='batten'"));
    UseElements(BoardingWallElements("studs='core'", kBuildBoards, lath + more));
    const API_Guid g = NewWall();
    ASSERT_EQ(Build(g, true), "");
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    std::vector<size_t> laths;
    for (const auto& l : parent.Layers())
        if (std::string(l->Settings().layerType) == "lath") {
            size_t own = 0;
            for (const CWoxElemRef& r : l->Refs().Refs().Refs())
                own += r.kind == kRefLayerPlank && r.flags == 0;
            laths.push_back(own);
        }
    EXPECT_EQ(laths, (std::vector<size_t>{5, 5}));
    env.End();
}

// Regenerating keeps the locked pieces: a locked stud and a locked board stay; the unlocked
// pieces are made anew, as many as before, and the master holds the new ones only.
TEST_F(ElemBuildTest, RegeneratingKeepsLockedPieces)
{
    // The first generation lays two boards, 0-1.2 and 1.2-2.4, on studs standing at x 0.0225
    // (the left edge stud), 0.6, 1.2, 1.8 and 2.3775. Which board and which stud are locked is
    // chosen by position: the GUIDs the host hands out are random.
    struct Case {
        double board;                                  // x where the locked board starts
        double stud;                                   // x where the locked stud stands
        std::vector<std::pair<double, double>> laid;   // the new boards' x ranges
    };
    const Case cases[] = {
        {0.0, 1.2, {{1.2, 2.4}}},
        {1.2, 1.2, {{0.0, 1.2}}},
        {0.0, 0.6, {{1.2, 2.4}}},  // the stud lies under the locked board
        {1.2, 1.8, {{0.0, 1.2}}},
        // A locked stud in the free part fixes a joint: the boards are laid outward from it.
        {0.0, 1.8, {{1.2, 1.8}, {1.8, 2.4}}},
        {1.2, 0.6, {{0.0, 0.6}, {0.6, 1.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "board at " << c.board << ", stud at " << c.stud);
        RegenerateWithLockedPieces(c.board, c.stud, c.laid);
    }
}

// Regenerating with a locked plate keeps the studs where they stood: the edge studs inside
// the wall with a face on its edge, the inner ones on the spacing. Either plate may be locked;
// the plates need not reach over the wall's ends (extend "0").
TEST_F(ElemBuildTest, RegeneratingWithALockedPlateKeepsTheStuds)
{
    // The x positions of the core's own vertical planks.
    auto studXs = [this](const API_Guid& g) {
        std::vector<double> xs;
        BuildFacts f = Facts(g);
        for (const auto& [guid, axis] : f.layers["core"].axes)
            if (std::fabs(axis.first.x - axis.second.x) < 1e-6)
                xs.push_back(axis.first.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    const std::vector<double> studs{0.0225, 0.6, 1.2, 1.8, 2.3775};
    for (const double plateY : {0.0, 2.7}) {
        SCOPED_TRACE(testing::Message() << "plate at y " << plateY);
        const API_Guid g = NewWall();
        ASSERT_EQ(Build(g, true), "");
        API_Guid plate = APINULLGuid;
        BuildFacts first = Facts(g);
        for (const auto& [guid, axis] : first.layers["core"].axes)
            if (std::fabs(axis.first.y - axis.second.y) < 1e-6 && std::fabs(axis.first.y - plateY) < 0.1)
                plate = guid;
        ASSERT_NE(plate, APINULLGuid);
        const std::vector<double> before = studXs(g);
        ASSERT_EQ(before.size(), studs.size());
        for (size_t i = 0; i < studs.size(); ++i)
            EXPECT_NEAR(before[i], studs[i], 1e-6) << i;
        SetHostParam(plate, "iElemLocked", 1);
        ASSERT_EQ(Build(g, true), "");
        const BuildFacts after = Facts(g);
        EXPECT_TRUE(after.layers.at("core").planks.count(plate)) << "the locked plate stays";
        EXPECT_EQ(after.layers.at("core").planks.size(), 7u) << "two plates and five studs";
        const std::vector<double> xs = studXs(g);
        ASSERT_EQ(xs.size(), studs.size());
        for (size_t i = 0; i < studs.size(); ++i)
            EXPECT_NEAR(xs[i], studs[i], 1e-6) << i;
    }
}

// With a selection of one layer only its pieces are made; the others stay as they were. The
// master's drawing step still runs: a type with a projections node reaches it.
TEST_F(ElemBuildTest, SelectionOfOneLayer)
{
    const API_Guid g = NewWall();
    ASSERT_EQ(Build(g, true), "");
    BuildFacts before = Facts(g);
    const std::set<API_Guid> selection{before.layers["batten"].guid};
    ASSERT_EQ(Build(g, true, &selection), "");
    BuildFacts after = Facts(g);
    for (const char* type : {"core", "lath", "extra"})
        EXPECT_EQ(after.layers[type].planks, before.layers[type].planks) << type;
    EXPECT_EQ(after.layers["board"].boards, before.layers["board"].boards);
    const std::set<API_Guid>& battens = after.layers["batten"].planks;
    EXPECT_EQ(battens.size(), 5u);
    for (const API_Guid& p : battens)
        EXPECT_FALSE(before.layers["batten"].planks.count(p)) << "the battens are made anew";
    EXPECT_TRUE(std::includes(after.layers["core"].attached.begin(), after.layers["core"].attached.end(),
                              battens.begin(), battens.end()));

    UseElements(BuildElementsXml("<projections><group/></projections>"));
    EXPECT_EQ(Build(g, true, &selection), "CWoxElem::BuildDrawing: element drawings are not built yet");
}

// A boarding layer generated without regenerate keeps its boards and only gets its cut plane;
// the planks stay as well.
TEST_F(ElemBuildTest, BoardingWithoutRegenerateKeepsItsBoards)
{
    const API_Guid g = NewWall();
    ASSERT_EQ(Build(g, true), "");
    BuildFacts before = Facts(g);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        ElemCutPlane& cut = LayerOfType(parent, "board")->Settings().planCut;
        cut.use = 1;
        cut.absolute = 1;
        cut.height = 1.1;
        LayerOfType(parent, "board")->Save();
        EXPECT_TRUE(env.Close());
    });
    for (const API_Guid& b : before.layers["board"].boards)
        ASSERT_EQ(HostParam(b, "iUseCutPlane2D"), 0.0);
    ASSERT_EQ(Build(g, false), "");
    BuildFacts after = Facts(g);
    EXPECT_EQ(after.layers["board"].boards, before.layers["board"].boards);
    for (const auto& [type, lf] : after.layers)
        EXPECT_EQ(lf.planks, before.layers[type].planks) << type;
    for (const API_Guid& b : after.layers["board"].boards) {
        EXPECT_EQ(HostParam(b, "iUseCutPlane2D"), 1.0);
        EXPECT_DOUBLE_EQ(HostParam(b, "iCutPlaneGlobZ"), 1.1);
    }
    for (const API_Guid& p : after.layers["core"].planks)
        EXPECT_EQ(HostParam(p, "iUseCutPlane2D"), 0.0) << "the core's planks keep the core's";
}

// The plank layer the context names must exist: a missing one ends the generation with host
// error 0x81060065 and its text (the name in the host's code page); the boards of the
// boarding master made before stay. An existing layer and none (layer 1) are fine.
TEST_F(ElemBuildTest, PlankLayerMissing)
{
    UseElements("<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank>"
                "</settings><elemtypes>\n<elemtype id='BM'><layers>"
                "<boarding type='board' thickness='0.012'>" +
                std::string(kBuildBoards) +
                "</boarding><layer type='frame' thickness='0.045'>"
                "<planks axis='x' group='P' extend='0'><material id='BAT'/></planks></layer>"
                "</layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Planks");
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    const struct {
        const char* name;
        const char* plankLayer;
        std::string error;
    } cases[] = {
        {"missing", "No such layer", "Plank layer No such layer is missing\n\nAPIERR_BADID"},
        {"missing, UTF-8", "Bretter \xC3\xA4", "Plank layer Bretter \xE4 is missing\n\nAPIERR_BADID"},
        {"existing", "Planks", ""},
        {"none: layer 1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid g = NewWall("BM");
        const std::set<API_Guid> boardsBefore = HostPieces().first;
        int32_t code = 0;
        EXPECT_EQ(Build(g, true, nullptr, c.plankLayer, &code), c.error);
        EXPECT_EQ(code, c.error.empty() ? 0 : int32_t(0x81060065));
        std::set<API_Guid> made;
        for (const API_Guid& b : HostPieces().first)
            if (!boardsBefore.count(b))
                made.insert(b);
        EXPECT_EQ(made.size(), 2u) << "the master's boards stay";
        BuildFacts f = Facts(g);
        EXPECT_EQ(f.masterType, "board");
        EXPECT_EQ(f.layers["frame"].planks.size(), c.error.empty() ? 2u : 0u);
    }
}

// A type with markings reaches the markings of each plank layer; a type with a projections
// node reaches the drawing.
TEST_F(ElemBuildTest, MarkingsAndDrawingAreReached)
{
    const struct {
        const char* name;
        const char* typeExtra;
        const char* error;
    } cases[] = {
        // The markings run (their preset is missing).
        {"markings", "<markings ref='NONE'><bottomwood/></markings>",
         "Path elem/settings/presettings/markings[@id='NONE'] is missing."},
        {"an empty markings node", "<markings/>", ""},
        {"projections", "<projections><group/></projections>",
         "CWoxElem::BuildDrawing: element drawings are not built yet"},
        {"an empty projections node", "<projections/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseElements(BuildElementsXml(c.typeExtra));
        const API_Guid g = NewWall();
        // The error's first line (an XML error goes on with the document).
        const std::string error = Build(g, true);
        EXPECT_EQ(error.substr(0, error.find('\n')), c.error);
    }
}

}  // namespace woxtest
