// The boarding of element layers against the simulated host, on walls made with the
// add-on's own element and plank code: the boards of a stud wall against a golden text,
// joints on stud centre lines, saving, linking and grouping, a second run, undo and redo,
// and the edge cases of the settings, locked boards and the release of the earlier boards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "LibraryParts.h"
#include "shell/ApiForward.h"
#include "BoardingFixture.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "boards/BoardLayout.h"
#include "elements/ElemOutline.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "shell/host/ParamHandler.h"

namespace woxtest {

namespace {

const char* const kBoardingTwoSizes = "<board width='1.2' height='2.7' id='G27'/><board width='1.2' height='2.5' id='G25'/>";
const char* const kBoardingPens =
    "<boardpens><pen r='0.9' g='0.1' b='0.1' rpen='1'/><pen r='0.1' g='0.9' b='0.1' gpen='1'/>"
    "<pen r='0.1' g='0.1' b='0.9' bpen='1'/></boardpens>";
const char* const kBoardingPaneling =
    "<panelings><paneling thickness='0.0220' height='0.1000' rot='90.0' id='P-1' name=''>"
    "<panel thickness='0.0220' height='0.1000' x1='0.0000' x2='0.1000' y1='0.0000' y2='0.0220'><profile>"
    "<point xym='0.000000 0.000000 15'></point><point xym='0.100000 0.000000 15'></point>"
    "<point xym='0.100000 0.022000 15'></point><point xym='0.000000 0.022000 15'></point>"
    "<point xym='0.000000 0.000000 -1'></point></profile></panel></paneling></panelings>";

size_t HostBoardCount()
{
    const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
    size_t n = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        API_Element e{};
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) == NoError && e.header.typeID == API_ObjectID && e.object.libInd == part)
            ++n;
    }
    return n;
}

bool BoardExists(const API_Guid& g)
{
    API_Element e{};
    e.header.guid = g;
    return ACAPI_Element_Get(&e) == NoError;
}

// The boards as the host holds them for the wall's boarding layer: the layer's references
// 4004 in order, each board's GUID, group, box in the layer's plane and its link back.
std::string HostBoardState(const API_Guid& wall)
{
    CWoxOpEnv env;
    CWoxElemParent parent;
    if (!parent.Open(wall, true, nullptr, 0))
        return "not opened";
    CWoxElem* layer = LayerOfType(parent, "board");
    std::string out;
    for (CWoxBoardPanel* b : layer->Boarding()->BoardList().Boards()) {
        const PolyShape p = InLayer(*layer, *b);
        const CWoxElemRef* back = b->GetElemRefs().FindByKind(kRefElemLayer);
        char line[256];
        std::snprintf(line, sizeof line, "%s group %s %.4f %.4f %.4f %.4f back %d\n", GS::GuidToString(b->Guid()).c_str(),
                      GS::GuidToString(b->Elem().header.groupGuid).c_str(), p.Box().xMin, p.Box().yMin, p.Box().xMax,
                      p.Box().yMax, back != nullptr && back->guid == layer->Guid() ? 1 : 0);
        out += line;
    }
    return out;
}

}  // namespace

class BoardingJobTest : public BoardingWallFixture {};

// The stud wall 4.8 x 2.7: its boards in laying order equal the golden text (UPDATE_GOLDEN=1
// writes it anew); every vertical joint inside the wall lies on a stud's centre line; the
// boards are saved, linked both ways and grouped; a second run gives the same boards again.
TEST_F(BoardingJobTest, StudWallGolden)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes, "", kBoardingPens));
    const API_Guid g = Wall(Rect(0, 0, 4.8, 2.7));
    const std::string first = Board(g);
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/boards/golden/stud_wall_boards.txt";
    if (std::getenv("UPDATE_GOLDEN") != nullptr)
        WriteRealFile(path, first);
    EXPECT_EQ(first, ReadRealFile(path));

    // Joints on stud centre lines (the wall's ends are its edges).
    const std::vector<double> studs = StudXs(g);
    ASSERT_GE(studs.size(), 8u);
    std::vector<double> joints;
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxElem* layer = LayerOfType(parent, "board");
        const std::vector<API_Guid> boards = layer->Boarding()->Boards();
        ASSERT_EQ(boards.size(), size_t(std::count(first.begin(), first.end(), '\n')));
        for (CWoxBoardPanel* b : layer->Boarding()->BoardList().Boards()) {
            const PolyShape p = InLayer(*layer, *b);
            for (double x : {p.Box().xMin, p.Box().xMax})
                if (x > 0.001 && x < 4.8 - 0.001)
                    joints.push_back(x);
            // Linked both ways, grouped with the others.
            const CWoxElemRef* back = b->GetElemRefs().FindByKind(kRefElemLayer);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->guid, layer->Guid());
            EXPECT_NE(b->Elem().header.groupGuid, APINULLGuid);
            EXPECT_EQ(b->Elem().header.groupGuid, layer->Boarding()->BoardList().Boards()[0]->Elem().header.groupGuid);
        }
    }
    ASSERT_FALSE(joints.empty());
    for (double x : joints) {
        bool onStud = false;
        for (double s : studs)
            onStud = onStud || std::fabs(s - x) < 0.0005;
        EXPECT_TRUE(onStud) << "joint at " << x;
    }
    const size_t count = HostBoardCount();
    EXPECT_EQ(count, joints.size() / 2 + 1);
    const std::string state = HostBoardState(g);

    // Again: the same boards, no doubles (the earlier ones went).
    EXPECT_EQ(Board(g), first);
    EXPECT_EQ(HostBoardCount(), count);
    EXPECT_NE(HostBoardState(g), state) << "new boards";
}

// Boarding as one undoable command: the host's undo brings the earlier boards back with
// their links and group, redo the new ones.
TEST_F(BoardingJobTest, UndoAndRedo)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes, "", kBoardingPens));
    const API_Guid g = Wall(Rect(0, 0, 4.8, 2.7));
    Board(g);
    const std::string before = HostBoardState(g);
    ASSERT_NE(before, "");
    Board(g);
    const std::string after = HostBoardState(g);
    ASSERT_NE(after, before);
    ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
    WoxSettings().UpdateLibraryKinds();
    EXPECT_EQ(HostBoardState(g), before);
    ASSERT_TRUE(hostapp::HostEdits::Get().Redo());
    EXPECT_EQ(HostBoardState(g), after);
}

// The board sizes of a boarding node and the choice of a size for a piece.
TEST(BoardSpecListTest, ReadAndChoose)
{
    XmlParseError error;
    const XmlNode node = XmlParseText("<boarding><board width='2.5' height='1.2' cost='10' id='A'/><x/>"
                                      "<board width='1.2' height='2.5' cost='5' id='B'/>"
                                      "<board width='0.5' height='0.5' id='C'/><board width='0.6' height='0.6' cost='0' id='D'/>"
                                      "</boarding>",
                                      nullptr, &error);
    BoardSpecList list;
    ASSERT_TRUE(list.Read(node));
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_DOUBLE_EQ(list.items[2].cost, 0.25) << "no cost: its area";
    EXPECT_DOUBLE_EQ(list.items[3].EffectiveCost(), 0.36) << "cost 0: its area";
    struct Row {
        double w, h;
        const char* id;
    } rows[] = {
        {1.0, 2.0, "B"},   // fits the second, which costs less
        {3.0, 3.0, "A"},   // nothing fits: the first is the default
        {2.0, 1.0, "A"},   // only the first fits
        {0.5, 0.5, "C"},   // cheapest that fits
        {0.55, 0.55, "D"}, // C is too small; D by its area
        {0.50009, 0.5, "C"},
        {0.5002, 0.5, "D"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        EXPECT_EQ(XmlFindAttr(list.Choose(r.w, r.h).node, "id"), r.id);
    }
    // Equal costs keep the earlier entry.
    const XmlNode same = XmlParseText("<boarding><board width='1' height='1' cost='9' id='A'/>"
                                      "<board width='1' height='1' cost='1' id='B'/><board width='1' height='1' cost='1' id='C'/>"
                                      "</boarding>",
                                      nullptr, &error);
    ASSERT_TRUE(list.Read(same));
    EXPECT_EQ(XmlFindAttr(list.Choose(1, 1).node, "id"), "B");
    // Settings errors.
    const XmlNode noHeight = XmlParseText("<boarding><board width='1' id='A'/></boarding>", nullptr, &error);
    try {
        list.Read(noHeight);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("XML-Attribute height missing.", 0), 0u) << e.what();
    }
    const XmlNode none = XmlParseText("<boarding><layer/></boarding>", nullptr, &error);
    EXPECT_FALSE(list.Read(none));
    const XmlNode zero = XmlParseText("<boarding><board width='0' height='1' id='A'/></boarding>", nullptr, &error);
    EXPECT_THROW(list.Read(zero), XMLException) << "a board without size would never cover anything";
    // Sizes the layout cannot lay in useful time, or at all.
    for (const char* size : {"width='0.009' height='1'", "width='1' height='0.0001'", "width='inf' height='1'",
                             "width='1' height='nan'", "width='-1' height='1'"}) {
        const XmlNode bad =
            XmlParseText(std::string("<boarding><board ") + size + " id='A'/></boarding>", nullptr, &error);
        EXPECT_THROW(list.Read(bad), XMLException) << size;
    }
    const XmlNode least =
        XmlParseText("<boarding><board width='0.01' height='0.01' id='A'/></boarding>", nullptr, &error);
    EXPECT_TRUE(list.Read(least));
}

// Edge cases of one run, each on a new wall.
TEST_F(BoardingJobTest, RunEdgeCases)
{
    struct Row {
        const char* name;
        std::string elements;
        PolyShape outline;
        const char* boards;  // expected board lines, or the error's start
        bool error;
    };
    PolyShape narrow;  // a 0.005 strip sticking out at the right
    {
        const double pts[8][2] = {{0, 0}, {2.4, 0}, {2.4, 1.0}, {3.0, 1.0}, {3.0, 1.005}, {2.4, 1.005}, {2.4, 2.7}, {0, 2.7}};
        for (const auto& p : pts)
            narrow.AddVertex(p[0], p[1]);
        narrow.CloseContour();
        narrow.Finish();
    }
    const Row rows[] = {
        {"no stud layer: the edges alone support, the gap laid in board widths",
         BoardingWallElements("studs='nosuchlayer'", kBoardingTwoSizes), Rect(0, 0, 4.8, 2.7),
         "0.0000 0.0000 1.2000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
         "1.2000 0.0000 2.4000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
         "2.4000 0.0000 3.6000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
         "3.6000 0.0000 4.8000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n",
         false},
        {"a lower piece takes the lower board, one row",
         BoardingWallElements("studs='nosuchlayer'", kBoardingTwoSizes), Rect(0, 0, 1.2, 2.4),
         "0.0000 0.0000 1.2000 2.4000 G25 1.200 2.500 rgb 0 0 0 0\n", false},
        {"a strip narrower than 0.01 is left bare", BoardingWallElements("studs='nosuchlayer'", kBoardingTwoSizes), narrow,
         "0.0000 0.0000 1.2000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
         "1.2000 0.0000 2.4000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n",
         false},
        {"a paneled board: material and thickness from the paneling",
         BoardingWallElements("studs='nosuchlayer'", "<board width='1.2' height='2.7' panelingref='P-1'/>") , Rect(0, 0, 1.2, 2.7),
         "0.0000 0.0000 1.2000 2.7000 P-1", false},
        {"a paneling reference found by path", BoardingWallElements("studs='nosuchlayer'",
         "<board width='1.2' height='2.7' panelingref='elem/panelings/paneling'/>"), Rect(0, 0, 1.2, 2.7),
         "0.0000 0.0000 1.2000 2.7000 P-1", false},
        {"a missing paneling", BoardingWallElements("studs='nosuchlayer'", "<board width='1.2' height='2.7' panelingref='P-9'/>"),
         Rect(0, 0, 1.2, 2.7), "Path elem/panelings/paneling[@id='P-9'] is missing.", true},
        {"a board without material id", BoardingWallElements("studs='nosuchlayer'", "<board width='1.2' height='2.7'/>"),
         Rect(0, 0, 1.2, 2.7), "XML-Attribute id missing.", true},
        {"no board entry: no boards", BoardingWallElements("studs='nosuchlayer'", ""), Rect(0, 0, 1.2, 2.7), "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string xml = r.elements;
        xml.replace(xml.find("</elem>"), 0, kBoardingPaneling);
        UseElements(xml);
        const API_Guid g = Wall(r.outline);
        std::string lines, error;
        try {
            lines = Board(g);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (r.error) {
            EXPECT_EQ(error.rfind(r.boards, 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        // The paneled rows give the start of their line; the others every line.
        if (std::string(r.name).find("panel") != std::string::npos)
            EXPECT_EQ(lines.rfind(r.boards, 0), 0u) << lines;
        else
            EXPECT_EQ(lines, r.boards);
        if (std::string(r.name).find("paneled") != std::string::npos) {
            CWoxOpEnv env;
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            CWoxBoardPanel* b = LayerOfType(parent, "board")->Boarding()->BoardList().Boards().at(0);
            EXPECT_DOUBLE_EQ(Num(*b, "iThickness"), 0.022);
            EXPECT_DOUBLE_EQ(Num(*b, "iPanelProfDX"), 0.1);
        }
    }
}

// A stud layer whose planks were never loaded or made: the run fails as an internal error.
TEST_F(BoardingJobTest, StudLayerWithoutPlanks)
{
    UseElements(BoardingWallElements("studs='CORE'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    CWoxElem* layer = LayerOfType(parent, "board");
    ASSERT_EQ(LayerOfType(parent, "core")->Planks(), nullptr);
    XmlNode entry;
    layer->GetBoardingKind(&entry);
    try {
        layer->RunBoarding(entry);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Internal error: boarding without planks");
    }
    env.End();
}

// A locked board stays with its place kept free; the unlocked boards of the earlier run go
// with their projection boards and drawing items; a locked board's dependents go too.
TEST_F(BoardingJobTest, LockedAndReleasedBoards)
{
    UseElements(BoardingWallElements("studs='nosuchlayer'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 4.8, 2.7));
    Board(g);
    API_Guid locked = APINULLGuid, released = APINULLGuid, lockedProj = APINULLGuid, proj = APINULLGuid,
             item = APINULLGuid;
    // Lock the second board, give it and the first a projection board, the first a drawing item.
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxElem* layer = LayerOfType(parent, "board");
        auto& boards = layer->Boarding()->BoardList().Boards();
        ASSERT_EQ(boards.size(), 4u);
        std::sort(boards.begin(), boards.end(), [&](CWoxBoardPanel* a, CWoxBoardPanel* b) {
            return InLayer(*layer, *a).Box().xMin < InLayer(*layer, *b).Box().xMin;
        });
        released = boards[0]->Guid();
        locked = boards[1]->Guid();
        boards[1]->GetParams().SetNum("iElemLocked", 1);
        API_Guid made[3];
        for (int i = 0; i < 3; ++i) {
            auto* extra = new CWoxBoardPanel();
            ASSERT_TRUE(env.Container().Add(extra));
            extra->CreateNew(*layer);
            extra->SetFromElemLayer(*layer, Rect(0, 0, 0.5, 0.5));
            extra->SaveElem(true, false);
            made[i] = extra->Guid();
        }
        proj = made[0];
        item = made[1];
        lockedProj = made[2];
        boards[0]->GetElemRefs().Add(kRefProjection, proj);
        boards[0]->GetElemRefs().Add(kRefDrawnFirst + 1, item);
        boards[1]->GetElemRefs().Add(kRefProjection, lockedProj);
        boards[0]->SaveElem(true, false);
        boards[1]->SaveElem(true, false);
        EXPECT_TRUE(env.Close());
    });
    ASSERT_TRUE(BoardExists(proj));
    const std::string lines = Board(g);
    EXPECT_FALSE(BoardExists(released));
    EXPECT_FALSE(BoardExists(proj));
    EXPECT_FALSE(BoardExists(item));
    EXPECT_FALSE(BoardExists(lockedProj)) << "a locked board's dependents are deleted too";
    ASSERT_TRUE(BoardExists(locked));
    // The locked board first (it stayed in the job), then the rest around it: one column
    // between the two edge supports, its free area the two parts beside the locked board
    // (the right one first, as the difference of the outline and the board gives them).
    EXPECT_EQ(lines,
              "1.2000 0.0000 2.4000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
              "2.4000 0.0000 3.6000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
              "3.6000 0.0000 4.8000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n"
              "0.0000 0.0000 1.2000 2.7000 G27 1.200 2.700 rgb 0 0 0 0\n");
    const std::string state = HostBoardState(g);
    EXPECT_NE(state.find(GS::GuidToString(locked)), std::string::npos) << "still linked";
    EXPECT_EQ(HostBoardCount(), 4u);
    // The new boards joined the locked board's group.
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        const auto& boards = LayerOfType(parent, "board")->Boarding()->BoardList().Boards();
        ASSERT_EQ(boards.size(), 4u);
        for (CWoxBoardPanel* b : boards) {
            EXPECT_NE(b->Elem().header.groupGuid, APINULLGuid);
            EXPECT_EQ(b->Elem().header.groupGuid, boards[0]->Elem().header.groupGuid);
        }
    }
}

// A board's "iElemLocked" counts truncated: a value between -1 and 1 releases the board,
// any other keeps it, a value beyond an integer's range too.
TEST_F(BoardingJobTest, LockValuesTruncated)
{
    UseElements(BoardingWallElements("studs='nosuchlayer'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 4.8, 2.7));
    Board(g);
    const double values[4] = {0.5, -0.9, 1e20, -1.5};
    const bool kept[4] = {false, false, true, true};
    API_Guid guids[4];
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxElem* layer = LayerOfType(parent, "board");
        auto& boards = layer->Boarding()->BoardList().Boards();
        ASSERT_EQ(boards.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            guids[i] = boards[i]->Guid();
            boards[i]->GetParams().SetNum("iElemLocked", values[i]);
            boards[i]->SaveElem(true, false);
        }
        EXPECT_TRUE(env.Close());
    });
    Board(g);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(BoardExists(guids[i]), kept[i]) << values[i];
    EXPECT_EQ(HostBoardCount(), 4u) << "the released places boarded anew";
}

// The search settings of the boarding node: "boardingtype" 1 when absent, else its integer
// value (an empty one 0); staggering for an "overlap" above 0.
TEST_F(BoardingJobTest, SearchSettingsOfTheBoardingNode)
{
    struct Row {
        const char* attrs;
        int32_t type;
        bool stagger;
    } rows[] = {
        {"", 1, false},
        {"boardingtype='2' overlap='1'", 2, true},
        {"boardingtype='' overlap=''", 0, false},
        {"boardingtype='x' overlap='-3'", 0, false},
        {"boardingtype='3' overlap='99999999999999999999'", 3, true},
        {"boardingtype='-99999999999999999999' overlap='0'", INT32_MIN, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.attrs);
        UseElements(BoardingWallElements(std::string("studs='nosuchlayer' ") + r.attrs, kBoardingTwoSizes));
        const API_Guid g = Wall(Rect(0, 0, 1.2, 2.7));
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            CWoxElem* layer = LayerOfType(parent, "board");
            XmlNode entry;
            ASSERT_NE(layer->GetBoardingKind(&entry), 0);
            layer->RunBoarding(entry);
            EXPECT_EQ(layer->Boarding()->BoardingType(), r.type);
            EXPECT_EQ(layer->Boarding()->StaggerJoints(), r.stagger);
            env.End();
        });
    }
}

// The boarding of a layer whose type has no boarding node, no board entry or no outline:
// its unlocked boards go and it gets none.
TEST_F(BoardingJobTest, SettingsGoneReleasesBoards)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    ASSERT_NE(Board(g), "");
    ASSERT_GT(HostBoardCount(), 0u);
    UseElements(BoardingWallElements("studs='core'", ""));
    EXPECT_EQ(Board(g), "");
    EXPECT_EQ(HostBoardCount(), 0u);
}

}  // namespace woxtest

namespace woxtest {

// Supports from the studs of a made wall: a stud along the layer's y axis gives its face's
// centre line, snapped onto the piece's edge it stands on; a plate, a stud tilted by 2
// degrees or one beside the piece gives none.
TEST_F(BoardingJobTest, SupportsFromStuds)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElem* core = LayerOfType(parent, "core");
    CWoxElem* layer = LayerOfType(parent, "board");
    const CWoxElemOutline& outline = layer->GetRotatedOutline();
    auto entryAt = [&](double x, bool vertical) -> CWoxElemPlankDef* {
        for (const auto& e : core->Planks()->Entries())
            if ((std::fabs(e->line.P1.x - e->line.P2.x) < 1e-6) == vertical &&
                (!vertical || std::fabs(e->line.P1.x - x) < 0.01))
                return e.get();
        return nullptr;
    };
    const double degree = 3.14159265358979323846 / 180;
    struct Row {
        const char* name;
        double studX;
        bool vertical;
        double tilt;  // off the vertical, radians
        PolyShape piece;
        bool ok;
        double x;
    } rows[] = {
        {"a stud inside", 0.6, true, 0, Rect(0, 0, 2.4, 2.7), true, 0.6},
        {"the end stud snaps onto the left edge", 0.0225, true, 0, Rect(0, 0, 2.4, 2.7), true, 0.0},
        {"the end stud snaps onto the right edge", 2.3775, true, 0, Rect(0, 0, 2.4, 2.7), true, 2.4},
        {"a stud tilted by half a degree", 1.2, true, 0.5 * degree, Rect(0, 0, 2.4, 2.7), true, 1.2},
        {"a stud tilted by 2 degrees", 1.2, true, 2 * degree, Rect(0, 0, 2.4, 2.7), false, 0},
        {"a horizontal plate", 0, false, 0, Rect(0, 0, 2.4, 2.7), false, 0},
        {"a stud beside the piece", 1.8, true, 0, Rect(0, 0, 1.0, 2.7), false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemPlankDef* e = entryAt(r.studX, r.vertical);
        ASSERT_NE(e, nullptr);
        // A tilted stud leans in the wall's plane: its top moved along the wall (the stud's
        // local y runs along the wall).
        double endY = 0;
        e->plank->GetParams().GetNum("iEndY", endY);
        e->plank->GetParams().SetNum("iEndY", 2.7 * std::tan(r.tilt));
        BoardSupport s;
        EXPECT_EQ(s.FromStud(*e, outline, r.piece), r.ok);
        e->plank->GetParams().SetNum("iEndY", endY);
        if (r.ok && r.tilt == 0) {
            EXPECT_NEAR(s.X(), r.x, 0.001);
            EXPECT_EQ(s.stud, e->plank);
        }
    }
    // Lock bits: the entry's, else from the stud's "iElemLocked".
    {
        CWoxElemPlankDef e = *entryAt(0.6, true);
        struct LockRow {
            int32_t entryCode;
            double locked;
            int32_t bits;
        } locks[] = {{0, 0, 0},         {0, 1, 15}, {0, 2, 5},  {0, 3, 10}, {0, 4, 0}, {0, 0x1005, 0x1005},
                     {0, 0x1005 + 0.7, 0x1005}, {0, 1e20, 0}, {0, -1e20, 0}, {10, 2, 10}};
        for (const LockRow& l : locks) {
            e.lockCode = l.entryCode;
            e.plank->GetParams().SetNum("iElemLocked", l.locked);
            BoardSupport s;
            ASSERT_TRUE(s.FromStud(e, outline, Rect(0, 0, 2.4, 2.7)));
            EXPECT_EQ(s.lockBits, l.bits) << l.entryCode << " " << l.locked;
        }
        e.plank->GetParams().SetNum("iElemLocked", 0);
    }
    // The supports of the whole piece: the studs, no edge supports (studs stand on both edges).
    std::vector<BoardSupport> supports;
    BuildBoardSupports(core, outline, Rect(0, 0, 2.4, 2.7), supports);
    std::string xs;
    for (const BoardSupport& s : supports)
        xs += (xs.empty() ? "" : " ") + std::to_string(s.X()).substr(0, 6) + (s.stud != nullptr ? "s" : "e");
    EXPECT_EQ(xs, "0.0000s 0.6000s 1.2000s 1.8000s 2.4000s");
    // A narrower piece: an edge support at its right.
    BuildBoardSupports(core, outline, Rect(0, 0, 1.0, 2.7), supports);
    ASSERT_EQ(supports.size(), 3u);
    EXPECT_EQ(supports.back().stud, nullptr);
    EXPECT_NEAR(supports.back().X(), 1.0, 1e-9);
    // No stud layer: the two edges.
    BuildBoardSupports(nullptr, outline, Rect(0, 0, 1.0, 2.7), supports);
    ASSERT_EQ(supports.size(), 2u);
}

}  // namespace woxtest

namespace woxtest {

// Joint staggering: the second of two boarding layers, with the first boarded, keeps its
// joints off the first layer's joints wherever a support within one board width allows it;
// without staggering it lays the same joints.
TEST_F(BoardingJobTest, StaggeredJoints)
{
    for (const bool stagger : {true, false}) {
        SCOPED_TRACE(stagger ? "staggered" : "not staggered");
        UseElements(BoardingWallElements(stagger ? "studs='core' overlap='1'" : "studs='core' overlap='0'", kBoardingTwoSizes,
                                         "<boarding type='board2' thickness='0.012' studs='core'/>"));
        const API_Guid g = Wall(Rect(0, 0, 4.8, 2.7));
        std::vector<double> joints[2];
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            int i = 0;
            for (const char* type : {"board", "board2"}) {
                CWoxElem* layer = LayerOfType(parent, type);
                ASSERT_NE(layer, nullptr);
                XmlNode entry;
                ASSERT_NE(layer->GetBoardingKind(&entry), 0);
                layer->RunBoarding(entry);
                EXPECT_EQ(layer->Boarding()->StaggerJoints(), stagger);
                for (CWoxBoardPanel* b : layer->Boarding()->BoardList().Boards()) {
                    const PolyShape p = InLayer(*layer, *b);
                    if (p.Box().xMax < 4.8 - 0.001)
                        joints[i].push_back(std::round(p.Box().xMax * 1e9) / 1e9);
                }
                std::sort(joints[i].begin(), joints[i].end());
                ++i;
            }
            EXPECT_EQ(LayerOfType(parent, "board2")->Boarding()->HasNeighbourJoints(), stagger);
            EXPECT_FALSE(LayerOfType(parent, "board")->Boarding()->HasNeighbourJoints()) << "boarded before the other";
            env.End();
        });
        ASSERT_FALSE(joints[0].empty());
        size_t shared = 0;
        for (double x : joints[1])
            for (double y : joints[0])
                if (std::fabs(x - y) < 0.001) {
                    ++shared;
                    // Only a joint that no support within a board width of the wall's end avoids.
                    if (stagger) {
                        EXPECT_TRUE(x < 1.2021 || x > 4.8 - 1.2021) << x;
                    }
                }
        // Studs every 0.6: the first layer's joints every 1.2, the second's between them.
        EXPECT_EQ(joints[0], (std::vector<double>{1.2, 2.4, 3.6}));
        if (stagger) {
            EXPECT_EQ(shared, 0u);
            ASSERT_EQ(joints[1].size(), 4u);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(joints[1][k], 0.6 + 1.2 * double(k), 1e-9);
        }
        else
            EXPECT_EQ(joints[1], joints[0]);
    }
}

}  // namespace woxtest

namespace woxtest {

// Planks and boards made in one command, as the element code makes a layer's pieces: the
// studs just made (not yet saved) carry the boards as the saved ones do.
TEST_F(BoardingJobTest, BoardsOnStudsOfTheSameCommand)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes, "", kBoardingPens));
    API_Guid g = APINULLGuid;
    InUndoStep([&] { g = MakeBoardingWallInStep(0, 0, 4.8, Rect(0, 0, 4.8, 2.7)); });
    std::string lines;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        LayerOfType(parent, "core")->Planks()->RecreatePlanks(nullptr);
        CWoxElem* layer = LayerOfType(parent, "board");
        XmlNode entry;
        layer->GetBoardingKind(&entry);
        layer->RunBoarding(entry);
        lines = BoardLines(*layer);
        layer->Boarding()->BoardList().AttachToElement(*layer, layer->Refs().Refs());
        for (const auto& l : parent.Layers()) {
            l->Planks()->WritePlanks();
            l->Save();
        }
        EXPECT_TRUE(env.Close());
    });
    EXPECT_EQ(lines, ReadRealFile(std::string(WOX_SOURCE_DIR) + "/tests/boards/golden/stud_wall_boards.txt"));
    EXPECT_EQ(HostBoardCount(), 4u);
}

}  // namespace woxtest

namespace woxtest {

// A boarding layer whose plane does not touch the studs still finds them. A layer's plane
// lies on the layer's first face: a boarding behind a gap, or one before its stud layer (the
// inner boarding of a wall, its plane its far face), lies off the studs. The studs are then
// cut at the plane moved onto their faces, so that the joints fall on the stud centres as
// those of a boarding laid on the studs do. The boarding layer's plane is moved off the
// studs by a gap on either side (past the studs' depth on the far side).
TEST_F(BoardingJobTest, SupportsOfALayerOffTheStuds)
{
    UseElements(BoardingWallElements("studs='core'", kBoardingTwoSizes));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElem* core = LayerOfType(parent, "core");
    CWoxElem* layer = LayerOfType(parent, "board");
    for (double offset : {0.0, 0.018, -0.018, 0.145 + 0.015, -(0.145 + 0.015)}) {
        SCOPED_TRACE(offset);
        CWoxElemOutline outline = layer->GetRotatedOutline();
        outline.placement.Offset(outline.normal, offset);
        std::vector<BoardSupport> supports;
        BuildBoardSupports(core, outline, Rect(0, 0, 2.4, 2.7), supports);
        std::string xs;
        for (const BoardSupport& s : supports)
            xs += (xs.empty() ? "" : " ") + std::to_string(s.X()).substr(0, 6) + (s.stud != nullptr ? "s" : "e");
        EXPECT_EQ(xs, "0.0000s 0.6000s 1.2000s 1.8000s 2.4000s");
    }
}

}  // namespace woxtest
