// Board colours and pens: the colour score and the choice of a host pen, the colours of
// boards by their neighbours, and the pens of projection boards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Attributes.h"
#include "shell/ApiForward.h"
#include "BoardingFixture.h"
#include "boards/BoardPens.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"

namespace woxtest {

TEST(BoardPenScoreTest, ScoresAndBestPens)
{
    struct ScoreRow {
        int32_t c1[3], c2[3];
        double score;
    } scores[] = {
        {{10, 20, 30}, {10, 20, 30}, 100.0},
        {{100, 100, 100}, {110, 100, 100}, 100.0 - 0.01 * (100.0 + 400.0 / 9 + 100.0 / 9 + 100.0 / 9)},
        {{255, 0, 0}, {0, 0, 0}, 0.0},  // far beyond 100
        {{0, 0, 0}, {255, 255, 255}, 0.0},
    };
    for (const ScoreRow& r : scores)
        EXPECT_NEAR(PenColorScore(r.c1[0], r.c1[1], r.c1[2], r.c2[0], r.c2[1], r.c2[2]), r.score, 1e-9);

    const std::vector<WoxPenColor> table = {
        {255, 0, 0, 3}, {200, 0, 0, 4}, {0, 200, 0, 5}, {200, 0, 0, 9}, {199, 0, 0, 11}};
    struct PenRow {
        const char* name;
        double r, g, b;
        int16_t pen;
    } pens[] = {
        {"fractions scaled by 200: the exact match", 1, 0, 0, 4},
        {"truncated: 0.999 asks for 199", 0.999, 0, 0, 11},
        {"green", 0, 1, 0, 5},
        {"nothing alike: pen 1", 0, 0, 1, 1},
    };
    for (const PenRow& r : pens)
        EXPECT_EQ(FindBestPen(table, r.r, r.g, r.b), r.pen) << r.name;
    EXPECT_EQ(FindBestPen({}, 1, 0, 0), 1);

    // The channels of a colour node: its own attribute, else colChar, else 0; an attribute
    // given empty counts 0.
    const std::vector<WoxPenColor> greys = {{0, 200, 200, 6}, {200, 200, 200, 7}, {0, 0, 200, 8}, {200, 0, 0, 4}};
    struct NodeRow {
        const char* node;
        int32_t pen;
    } nodes[] = {
        {"<pen colChar='1'/>", 7},
        {"<pen rpen='' colChar='1'/>", 6},
        {"<pen rpen='0' colChar='1'/>", 6},
        {"<pen bpen='1'/>", 8},
        {"<pen rpen='1'/>", 4},
        {"<pen rpen='1'>12</pen>", 12},
    };
    for (const NodeRow& r : nodes) {
        XmlParseError error;
        const XmlNode pens = XmlParseText(std::string("<boardpens>") + r.node + "</boardpens>", nullptr, &error);
        const std::vector<BoardColour> colours = ReadBoardColours(pens, greys);
        ASSERT_EQ(colours.size(), 1u) << r.node;
        EXPECT_EQ(colours[0].pen, r.pen) << r.node;
    }
}

class BoardPensTest : public BoardingWallFixture {
protected:
    // The colour state of the job's boards after boarding a wall 2.4 x 3.0 without studs
    // (boards A (0, 0), B (0, 2.7), C (1.2, 0), D (1.2, 2.7)): "use:red" each.
    std::string Colours(const std::string& pens, const char* boards = "<board width='1.2' height='2.7' id='G'/>")
    {
        std::string xml = BoardingWallElements("studs='none'", boards, "",
                                               "<newelemboard><objparam name='iRed'>77</objparam></newelemboard>" +
                                                   pens);
        xml.replace(xml.find("</elem>"), 0,
                    "<panelings><paneling thickness='0.02' height='0.1' id='P'><panel thickness='0.02' height='0.1' "
                    "x1='0' x2='0.1' y1='0' y2='0.02'><profile><point xym='0 0 15'/><point xym='0.1 0 15'/>"
                    "<point xym='0.1 0.02 15'/><point xym='0 0.02 -1'/></profile></panel></paneling></panelings>");
        UseElements(xml);
        wall_ = Wall(Rect(0, 0, 2.4, 3.0));
        const std::string lines = Board(wall_);
        std::string out;
        size_t at = 0;
        while ((at = lines.find("rgb ", at)) != std::string::npos) {
            at += 4;
            double use = 0, red = 0;
            std::sscanf(lines.c_str() + at, "%lf %lf", &use, &red);
            out += (out.empty() ? "" : " ") + std::to_string(int(use)) + ":" + std::to_string(int(red));
        }
        return out;
    }

    API_Guid wall_ = APINULLGuid;
};

TEST_F(BoardPensTest, ColoursByNeighbours)
{
    // Boards A (0, 0), B (0, 2.7) and C (1.2, 0), 3.0 high: the narrower second column takes
    // the board 3.0 high.
    const char* lShape = "<board width='1.2' height='2.7' id='G'/><board width='1.2' height='3.0' cost='1' id='H'/>";
    // Boards A (0, 0), B (0, 2.7), C (1.2, 0) and D (1.2, 2.7).
    const char* square = "<board width='1.2' height='2.7' id='G'/>";
    struct Row {
        const char* name;
        const char* boards;
        std::string pens;
        const char* expected;
    } rows[] = {
        {"A 1; B over A 2; C beside A and B 3", lShape,
         "<boardpens><pen r='1'>1</pen><pen r='2'>2</pen><pen r='3'>3</pen></boardpens>", "1:1 1:2 1:3"},
        {"B and C meet at a corner, both 2; D beside B and C (A at a corner) 1", square,
         "<boardpens><pen r='1'>1</pen><pen r='2'>2</pen><pen r='3'>3</pen></boardpens>", "1:1 1:2 1:2 1:1"},
        {"two colours of one pen block each other", lShape,
         "<boardpens><pen r='1'>5</pen><pen r='2'>5</pen><pen r='3'>7</pen></boardpens>", "1:1 1:3 0:77"},
        {"a neighbour with pen 0 blocks nothing", lShape, "<boardpens><pen r='1'>0</pen><pen r='2'>4</pen></boardpens>",
         "1:1 1:1 1:1"},
        {"no free colour: off, the red kept", lShape, "<boardpens><pen r='1'>1</pen><pen r='2'>2</pen></boardpens>",
         "1:1 1:2 0:77"},
        {"no colours", lShape, "<boardpens/>", "0:77 0:77 0:77"},
        {"other children are no colours", lShape, "<boardpens><colour r='1'>1</colour></boardpens>", "0:77 0:77 0:77"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Colours(r.pens, r.boards), r.expected);
    }
    // Paneled boards keep their colour parameters.
    EXPECT_EQ(Colours("<boardpens><pen r='1'>1</pen></boardpens>", "<board width='1.2' height='2.7' panelingref='P'/>"),
              "0:77 0:77 0:77 0:77");
}

// The projection boards of a board get the pen of its colour when they show colours: the
// node's text, or the host pen most alike the colour (rpen alone: 200, 0, 0).
TEST_F(BoardPensTest, PensOfProjectionBoards)
{
    // Pen 20 exactly (200, 0, 0) as the table truncates it.
    hostapp::Attributes().Find(API_PenID, 20)->rec.pen.rgb = {200.5 / 255, 0, 0};
    for (const char* pens : {"<boardpens><pen r='1'>12</pen></boardpens>",
                             "<boardpens><pen r='1' rpen='1' gpen='0.5' bpen='0.5' colChar='1'>12</pen></boardpens>",
                             "<boardpens><pen r='1' rpen='1'/></boardpens>"}) {
        SCOPED_TRACE(pens);
        Colours(pens);
        const int16_t expected = std::string(pens).find(">12<") != std::string::npos ? 12 : 20;
        API_Guid shows = APINULLGuid, plain = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(wall_, true, nullptr, 0));
            CWoxElem* layer = LayerOfType(parent, "board");
            // The board at the corner (0, 0), the first to get a colour.
            CWoxBoardPanel* first = nullptr;
            for (CWoxBoardPanel* b : layer->Boarding()->BoardList().Boards())
                if (InLayer(*layer, *b).Box().xMin < 0.001 && InLayer(*layer, *b).Box().yMin < 0.001)
                    first = b;
            ASSERT_NE(first, nullptr);
            API_Guid made[2];
            for (int i = 0; i < 2; ++i) {
                auto* proj = new CWoxBoardPanel();
                ASSERT_TRUE(env.Container().Add(proj));
                proj->CreateNew(*layer);
                proj->SetFromElemLayer(*layer, Rect(0, 0, 0.5, 0.5));
                proj->GetParams().SetNum("iUseRgb3D", i == 0 ? 1 : 0);
                proj->Elem().object.pen = 3;
                proj->SaveElem(true, false);
                made[i] = proj->Guid();
                first->GetElemRefs().Add(kRefProjection, made[i]);
            }
            shows = made[0];
            plain = made[1];
            first->SaveElem(true, false);
            EXPECT_TRUE(layer->Boarding()->AssignBoardPens(*layer));
            EXPECT_TRUE(env.Close());
        });
        API_Element e{};
        e.header.guid = shows;
        ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
        EXPECT_EQ(e.object.pen, expected);
        e.header.guid = plain;
        ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
        EXPECT_EQ(e.object.pen, 3) << "shows no colour";
    }
}

// A job without boards assigns nothing.
TEST_F(BoardPensTest, NoBoards)
{
    UseElements(BoardingWallElements("studs='none'", ""));
    const API_Guid g = Wall(Rect(0, 0, 1.2, 2.7));
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
    CWoxElem* layer = LayerOfType(parent, "board");
    EXPECT_FALSE(layer->Boarding()->AssignBoardPens(*layer));
}

}  // namespace woxtest

namespace woxtest {

// The pen table: every pen, channels times 255 truncated.
TEST_F(BoardPensTest, PenTable)
{
    hostapp::Attributes().Find(API_PenID, 7)->rec.pen.rgb = {0.999, 0.5, 0.0};
    hostapp::Attributes().Find(API_PenID, 8)->rec.pen.rgb = {std::nan(""), 1.5, -0.5};
    const PenColorTable table = CollectPenColors();
    int32_t count = 0;
    ACAPI_Attribute_GetNum(API_PenID, &count);
    ASSERT_EQ(int32_t(table.size()), count);
    EXPECT_EQ(table[6].index, 7);
    EXPECT_EQ(table[6].red, 254);
    EXPECT_EQ(table[6].green, 127);
    EXPECT_EQ(table[6].blue, 0);
    // Channels outside 0 to 1 held at its ends, one that is no number 0.
    EXPECT_EQ(table[7].red, 0);
    EXPECT_EQ(table[7].green, 255);
    EXPECT_EQ(table[7].blue, 0);
}

}  // namespace woxtest
