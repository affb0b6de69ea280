// The planks a planks node lays on an element layer, through RecreatePlanks against the
// simulated host: rows along the edges and openings, contour planks, forced planks, studs
// and spacing planks. Each case gives the outline and the node, and compares the planks made
// (group text, 2D line, material) with a table worked out by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "StudWall.h"
#include "shell/host/GridInfo.h"

namespace woxtest {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// One plank as a row of a table: group, line rounded to the millimetre, material id.
struct PlankRow {
    std::string group;
    double x1, y1, x2, y2;
    std::string material;
};

std::string Show(const std::vector<PlankRow>& rows)
{
    std::string out;
    char buf[200];
    for (const PlankRow& r : rows) {
        std::snprintf(buf, sizeof buf, "  {\"%s\", %.3f, %.3f, %.3f, %.3f, \"%s\"},\n", r.group.c_str(), r.x1, r.y1,
                      r.x2, r.y2, r.material.c_str());
        out += buf;
    }
    return out;
}

// Lines compare without their direction, within a millimetre.
bool SamePlank(const PlankRow& a, const PlankRow& b)
{
    auto near = [](double u, double v) { return std::fabs(u - v) < 0.0015; };
    const bool same = near(a.x1, b.x1) && near(a.y1, b.y1) && near(a.x2, b.x2) && near(a.y2, b.y2);
    const bool turned = near(a.x1, b.x2) && near(a.y1, b.y2) && near(a.x2, b.x1) && near(a.y2, b.y1);
    return a.group == b.group && a.material == b.material && (same || turned);
}

// Sorted by group, then by the line's lower-left end, for a comparison independent of order.
void SortRows(std::vector<PlankRow>& rows)
{
    for (PlankRow& r : rows)
        if (r.x2 < r.x1 - 0.0005 || (std::fabs(r.x2 - r.x1) <= 0.0005 && r.y2 < r.y1)) {
            std::swap(r.x1, r.x2);
            std::swap(r.y1, r.y2);
        }
    std::stable_sort(rows.begin(), rows.end(), [](const PlankRow& a, const PlankRow& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (std::fabs(a.x1 - b.x1) > 0.0005)
            return a.x1 < b.x1;
        return a.y1 < b.y1 - 0.0005;
    });
}

void ExpectPlanks(std::vector<PlankRow> got, std::vector<PlankRow> want)
{
    SortRows(got);
    SortRows(want);
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = SamePlank(got[i], want[i]);
    EXPECT_TRUE(same) << "got:\n" << Show(got) << "want:\n" << Show(want);
}

const char* const kMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='BOT' name='bottom' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='TOP' name='top' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
    "</materials></woxbuilder>";

}  // namespace

class ElemPlankRowsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    // The elements document with one element type "T" whose core layer holds the nodes.
    void UseLayer(const std::string& layerNodes, const char* misc = "<misc minlen='0.1' idstr='%s-001' sort='yx'/>")
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      std::string("<woxbuilder><elem><settings><plank>") + misc +
                          "</plank></settings><elemtypes>\n"
                          "<elemtype id='T'><layers><layer type='core' thickness='0.145'>" +
                          layerNodes + "</layer></layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
        GetElemDoc().Reset();
    }

    // The elements document with the element type "T" of the layers given.
    void UseLayers(const std::string& layers)
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      std::string("<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/>"
                                  "</plank></settings><elemtypes>\n<elemtype id='T'><layers>") +
                          layers + "</layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
        GetElemDoc().Reset();
    }

    // A new element of type T along (0, 0)-(length, 0), 2.7 high; with a polygon, that is
    // its outline. Its master layer's GUID.
    API_Guid MakeElement(const PolyShape* polygon = nullptr, double length = 3.0, bool useGrid = false)
    {
        CWoxElemSettings record;
        record.useGrid = useGrid ? 1 : 0;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("T", record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(record, {0, 0}, {length, 0}, kHalfPi);
                if (polygon != nullptr)
                    l->Outline().SetSinglePoly(*polygon);
            }
            parent.GetMasterElemX().Params().SetElemIdText("W12");
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return guid;
    }

    // Regenerates the layer's planks, writes them, and answers them as rows.
    std::vector<PlankRow> Generate(const API_Guid& g, bool* matchedToGrid = nullptr)
    {
        std::vector<PlankRow> rows;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            set.RecreatePlanks(nullptr);
            for (const auto& e : set.Entries()) {
                if (e->IsMarkedForDeletion())
                    continue;
                rows.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y,
                                e->material != nullptr ? e->material->Id() : std::string("?")});
            }
            if (matchedToGrid != nullptr)
                *matchedToGrid = env.GetElemOpEnvData().matchedToGrid;
            set.WritePlanks();
            layer.Save();
            EXPECT_TRUE(env.Close());
        });
        return rows;
    }

    // Planks of the material along the segments written into the element's layer, kept
    // whatever the tests say, with iElemLocked set; their GUIDs.
    std::vector<API_Guid> WritePlanks(const API_Guid& layerGuid, const std::vector<std::vector<double>>& segs,
                                      int locked, const char* material = "<material id='STUD'/>")
    {
        const XmlNode node = XmlParseText(material, "material", nullptr);
        std::vector<API_Guid> made;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layerGuid, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            CWoxElemPlanks& set = *layer.Planks();
            std::vector<CWoxElemPlankDef*> entries;
            for (const std::vector<double>& s : segs) {
                CWoxElemPlankArgs args;
                args.materialNode = node;
                args.force = 1;
                entries.push_back(set.CreatePlank(s[0], s[1], s[2], s[3], "kept", 0, args));
            }
            set.WritePlanks();
            layer.Save();
            for (CWoxElemPlankDef* e : entries)
                made.push_back(e->plank->Guid());
            EXPECT_TRUE(env.Close());
        });
        for (const API_Guid& g : made)
            for (hostapp::LibParam& p : PieceFixture::Model(g).params)
                if (p.name == "iElemLocked")
                    p.numbers = {static_cast<double>(locked)};
        return made;
    }

    // The layer's planks regenerated after prepare changed the opened layer for this run
    // only; nothing is written and the environment is left without committing.
    std::vector<PlankRow> GenerateUnsaved(const API_Guid& g, const std::function<void(CWoxElem&)>& prepare)
    {
        std::vector<PlankRow> rows;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            prepare(layer);
            CWoxElemPlanks& set = *layer.Planks();
            set.RecreatePlanks(nullptr);
            for (const auto& e : set.Entries())
                if (!e->IsMarkedForDeletion())
                    rows.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y,
                                    e->material != nullptr ? e->material->Id() : std::string("?")});
            env.End();
        });
        return rows;
    }

    static std::string Log()
    {
        std::string all;
        for (const std::string& l : hostapp::HostUi::Get().ReportLines())
            all += l + "\n";
        return all;
    }
};

namespace {

// A polygon from outer vertices (counter-clockwise) and holes.
PolyShape Outline(const std::vector<Point2D>& outer, const std::vector<std::vector<Point2D>>& holes = {})
{
    PolyShape p;
    for (const Point2D& v : outer)
        p.AddVertex(v.x, v.y);
    p.CloseContour();
    for (const auto& h : holes) {
        for (const Point2D& v : h)
            p.AddVertex(v.x, v.y);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

}  // namespace

// Rows along the edges and through the vertices, one outline and planks node per case.
TEST_F(ElemPlankRowsTest, RowsAlongEdgesAndOpenings)
{
    const PolyShape rect = Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}});
    const PolyShape gable = Outline({{0, 0}, {3, 0}, {3, 2}, {1.5, 2.7}, {0, 2}});
    const PolyShape notch = Outline({{0, 0}, {3, 0}, {3, 2.7}, {2, 2.7}, {2, 2.2}, {1, 2.2}, {1, 2.7}, {0, 2.7}});
    const PolyShape opening = Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    struct Row {
        const char* name;
        const PolyShape* outline;
        std::string node;
        std::vector<PlankRow> want;
    };
    // The lines are the planks' centre lines: a plate 0.045 thick along an edge lies 0.0225
    // inside it; vertex rows are centred on their lines.
    const double in = 0.0225;
    const Row rows[] = {
        {"a rectangle with line X: two plates, no vertex rows", &rect,
         "<planks axis='x' group='G'><material id='STUD'/></planks>",
         {{"G_x", 0, in, 3, in, "STUD"}, {"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"}}},
        {"a rectangle with line Y: the two vertical edges", &rect,
         "<planks axis='y' group='G'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2.7, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}}},
        {"a gable with line Y: the apex row from the bottom edge to the apex", &gable,
         "<planks axis='y' group='G'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2, "STUD"}, {"G_y", 1.5, 0, 1.5, 2.7, "STUD"}}},
        // The roof rises 0.7 over 1.5: at x = 1.2 and 1.8 it is 2.56 high. The spacing lays
        // its rows from the left end (the end stud's face on it) and drops those at 1.2 and
        // 1.8, which lie on fixed rows: 0.6 and 2.4, each 2 + 0.6 * 0.7 / 1.5 = 2.28 high.
        {"the gable split: two rows 0.3 either side of the apex", &gable,
         "<planks axis='y' group='G' gablehipsplit='1' spacing='0.6'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2, "STUD"},
          {"G_y", 3 - in, 0, 3 - in, 2, "STUD"},
          {"G_y", 1.2, 0, 1.2, 2.56, "STUD"},
          {"G_y", 1.8, 0, 1.8, 2.56, "STUD"},
          {"G_spacing", 0.6, 0, 0.6, 2.28, "STUD"},
          {"G_spacing", 2.4, 0, 2.4, 2.28, "STUD"}}},
        {"the gable with a spacing of 1e300: no split, and no spacing planks", &gable,
         "<planks axis='y' group='G' gablehipsplit='1' spacing='1e300'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2, "STUD"}, {"G_y", 1.5, 0, 1.5, 2.7, "STUD"}}},
        {"a notch: the two top edges make one row position, the notch's floor runs through", &notch,
         "<planks axis='x' group='G'><material id='STUD'/></planks>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 1, 2.7 - in, "STUD"},
          {"G_x", 2, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_x", 0, 2.2 - in, 3, 2.2 - in, "STUD"}}},
        {"extend 0: the rows are the edges, the vertex rows too", &gable,
         "<planks axis='y' group='G' extend='0'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2, "STUD"}, {"G_y", 1.5, 2.7, 0, 2, "STUD"}}},
        {"opening_parallel 1: the opening's edges extended through the wall", &opening,
         "<planks axis='x' group='G' opening_parallel='1'><material id='STUD'/></planks>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_x", 0, 1 - in, 3, 1 - in, "STUD"},
          {"G_x", 0, 2 + in, 3, 2 + in, "STUD"}}},
        {"opening_parallel 2: lengthened by the thickness", &opening,
         "<planks axis='x' group='G' opening_parallel='2'><material id='STUD'/></planks>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_x", 0.955, 1 - in, 2.045, 1 - in, "STUD"},
          {"G_x", 0.955, 2 + in, 2.045, 2 + in, "STUD"}}},
        // Turned up, the plank's line is its face on the edge and 0.145 of it lies in the wall.
        {"opening_parallel 2 with rotangle 90: lengthened by the height", &opening,
         "<planks axis='x' group='G' opening_parallel='2'><material id='STUD' rotangle='90'/></planks>",
         {{"G_x", 0, 0, 3, 0, "STUD"},
          {"G_x", 0, 2.555, 3, 2.555, "STUD"},
          {"G_x", 0.855, 0.855, 2.145, 0.855, "STUD"},
          {"G_x", 0.855, 2, 2.145, 2, "STUD"}}},
        {"opening_normal with line Y: bottom and top materials", &opening,
         "<planks axis='y' group='G' opening_normal='1'><material id='STUD'/>"
         "<opening_bot><material id='BOT'/></opening_bot><opening_top><material id='TOP'/></opening_top></planks>",
         {{"G_y", in, 0, in, 2.7, "STUD"},
          {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"},
          {"G_x", 1, 1 - in, 2, 1 - in, "BOT"},
          {"G_x", 1, 2 + in, 2, 2 + in, "TOP"}}},
        {"opening_normal with line X: the vertical edges keep the material", &opening,
         "<planks axis='x' group='G' opening_normal='1'><material id='STUD'/>"
         "<opening_bot><material id='BOT'/></opening_bot><opening_top><material id='TOP'/></opening_top></planks>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_y", 1 - in, 1, 1 - in, 2, "STUD"},
          {"G_y", 2 + in, 1, 2 + in, 2, "STUD"}}},
        {"skipaxis 1: no rows of the outer contour", &rect,
         "<planks axis='x' group='G' skipaxis='1'><material id='STUD'/></planks>", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(r.node);
        ExpectPlanks(Generate(MakeElement(r.outline)), r.want);
    }
}
}  // namespace woxtest

namespace woxtest {

namespace {

// The rectangle 3 x 2.7 and the same with an opening 1..2 x 1..2.
PolyShape WallRect() { return Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}}); }

}  // namespace

// Forced planks: the rule, the edges it takes and the strips beside the plank.
TEST_F(ElemPlankRowsTest, ForcedPlanks)
{
    const PolyShape rect = WallRect();
    const PolyShape notch = Outline({{0, 0}, {3, 0}, {3, 2.7}, {2, 2.7}, {2, 2.2}, {1, 2.2}, {1, 2.7}, {0, 2.7}});
    const double in = 0.0225;
    const std::vector<PlankRow> plates = {{"G_x", 0, in, 3, in, "STUD"}, {"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"}};
    auto with = [&](std::vector<PlankRow> more) {
        std::vector<PlankRow> all = plates;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Row {
        const char* name;
        const PolyShape* outline;
        std::string force;
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"x1off 0.9: the top edge, 0.9 below it", &rect, "<parallel x1off='0.9'/>",
         with({{"G_force", 0, 1.8, 3, 1.8, "STUD"}})},
        // Its line lies 0.9 below the bottom edge, and the plank there lies outside the wall
        // along its whole length: the protrusion test drops it.
        {"x2off 0.9: the bottom edge, the line 0.9 below it, outside the wall: no plank", &rect,
         "<parallel x2off='0.9'/>", with({})},
        {"x2off -0.9: 0.9 above the bottom edge", &rect, "<parallel x2off='-0.9'/>",
         with({{"G_force", 0, 0.9, 3, 0.9, "STUD"}})},
        {"a normal rule works on the vertical edges", &rect, "<normal x1off='0.9'/>",
         with({{"G_force", 2.1, 0, 2.1, 2.7, "STUD"}})},
        {"an offset written with the material's sizes", &rect,
         "<material id='NOG'/><parallel x1off='mat_height*10'/>", with({{"G_force", 0, 1.75, 3, 1.75, "NOG"}})},
        {"handleto1 -0.6 with planks1: the strip above filled with its own spacing", &rect,
         "<parallel x1off='0.9' handleto1='-0.6'><planks1 spacing='0.3' group='S'><material id='NOG'/></planks1>"
         "</parallel>",
         with({{"G_force", 0, 1.8, 3, 1.8, "STUD"}, {"S_spacing", 0, 2.1, 3, 2.1, "NOG"}})},
        {"a strip spacing of 1e-300 lays nothing in the strip", &rect,
         "<parallel x1off='0.9' handleto1='-0.6'><planks1 spacing='1e-300' group='S'><material id='NOG'/></planks1>"
         "</parallel>",
         with({{"G_force", 0, 1.8, 3, 1.8, "STUD"}})},
        // Cut at twice the reach of the wall (12), the strip is filled as far as the wall goes:
        // rows 0.3 apart from the plank line, at 2.1 and 2.4 (the one at 2.7 would leave the wall).
        {"a strip width of -1e300 ends beyond the wall", &rect,
         "<parallel x1off='0.9' handleto1='-1e300'><planks1 spacing='0.3' group='S'><material id='NOG'/></planks1>"
         "</parallel>",
         with({{"G_force", 0, 1.8, 3, 1.8, "STUD"}, {"S_spacing", 0, 2.1, 3, 2.1, "NOG"}, {"S_spacing", 0, 2.4, 3, 2.4, "NOG"}})},
        {"an offset of 1e300 puts the plank beyond the wall: nothing", &rect, "<parallel x1off='1e300'/>", with({})},
        {"handleto2 alone makes no strip", &rect,
         "<parallel x1off='0.9' handleto2='-0.6'><planks2 spacing='0.3'><material id='NOG'/></planks2></parallel>",
         with({{"G_force", 0, 1.8, 3, 1.8, "STUD"}})},
        // The notch's floor has the outside above it too; the planks at 2.2 replace the row
        // under the floor they overlap.
        {"a notch: the rule takes both top edges and the notch's floor", &notch, "<parallel x1off='0.5'/>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 1, 2.7 - in, "STUD"},
          {"G_x", 2, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_force", 0, 2.2, 1, 2.2, "STUD"},
          {"G_force", 2, 2.2, 3, 2.2, "STUD"},
          {"G_force", 1, 1.7, 2, 1.7, "STUD"}}},
        {"extend 1: a line in one piece runs to the outline, one in two stays", &notch,
         "<parallel x1off='0.3' extend='1'/>",
         {{"G_x", 0, in, 3, in, "STUD"},
          {"G_x", 0, 2.7 - in, 1, 2.7 - in, "STUD"},
          {"G_x", 2, 2.7 - in, 3, 2.7 - in, "STUD"},
          {"G_x", 0, 2.2 - in, 3, 2.2 - in, "STUD"},
          {"G_force", 0, 2.4, 1, 2.4, "STUD"},
          {"G_force", 2, 2.4, 3, 2.4, "STUD"},
          {"G_force", 0, 1.9, 3, 1.9, "STUD"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer("<planks axis='x' group='G'><material id='STUD'/><force>" + r.force + "</force></planks>");
        ExpectPlanks(Generate(MakeElement(r.outline)), r.want);
    }
}

// The faults of a force node: each with its exact message, nothing left behind.
TEST_F(ElemPlankRowsTest, ForcedPlankFaults)
{
    struct Row {
        const char* name;
        std::string force;
        const char* error;
    } rows[] = {
        {"a rule with neither offset", "<parallel/>", "Missing x1off or x2off attribute"},
        {"a bad formula", "<parallel x1off='0.9+'/>", "0.9+: "},
        {"a bad zoff fails the run", "<parallel x1off='0.9' zoff='2*'/>", "2*: "},
        {"planks1 without spacing", "<parallel x1off='0.9' handleto1='-0.6'><planks1><material id='NOG'/></planks1></parallel>",
         "XML-Attribute spacing missing."},
        {"planks1 without material", "<parallel x1off='0.9' handleto1='-0.6'><planks1 spacing='0.3'/></parallel>",
         "Path material is missing."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer("<planks axis='x' group='G'><material id='STUD'/><force>" + r.force + "</force></planks>");
        const API_Guid g = MakeElement();
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        try {
            parent.GetMasterElemX().Planks()->RecreatePlanks(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(r.error));
        }
    }
}

// Spacing planks of a rectangle with line Y. The fixed planks are the edge rows (centres
// 0.0225 and 2.9775); each lays its rows from its face on the wall's end (0 and 3), so both
// lay them at k 0.6 (the first, on the end, is no row: its plank would leave the wall).
TEST_F(ElemPlankRowsTest, SpacingPlanks)
{
    const PolyShape rect = WallRect();
    const PolyShape opening = Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    const double in = 0.0225;
    const std::vector<PlankRow> studs = {{"G_y", in, 0, in, 2.7, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}};
    auto with = [&](std::vector<PlankRow> more) {
        std::vector<PlankRow> all = studs;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    struct Row {
        const char* name;
        const PolyShape* outline;
        std::string attrs;
        std::vector<PlankRow> want;
        const char* log = "";
    };
    const Row rows[] = {
        {"two end studs, the left one's rows", &rect, "spacing='0.6'",
         with({column(0.6), column(1.2), column(1.8), column(2.4)})},
        {"spacing 0 lays no rows", &rect, "spacing='0'", studs},
        {"a negative spacing lays no rows", &rect, "spacing='-0.6'", studs},
        {"a spacing that reads as 0 lays no rows", &rect, "spacing='abc'", studs},
        {"a spacing of 1e-300 lays no rows", &rect, "spacing='1e-300'", studs},
        // 3 / 0.0029 is more than 1000 rows: none are laid, and the log says why.
        {"a spacing laying more than 1000 rows lays none", &rect, "spacing='0.0029'", studs,
         "Spacing 0.0029 would lay more than 1000 rows across 3: no spacing planks."},
        {"an opening splits a row", &opening, "spacing='0.6'",
         with({column(0.6),
               {"G_spacing", 1.2, 0, 1.2, 1, "STUD"},
               {"G_spacing", 1.2, 2, 1.2, 2.7, "STUD"},
               {"G_spacing", 1.8, 0, 1.8, 1, "STUD"},
               {"G_spacing", 1.8, 2, 1.8, 2.7, "STUD"},
               column(2.4)})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer("<planks axis='y' group='G' " + r.attrs + "><material id='STUD'/></planks>");
        ExpectPlanks(Generate(MakeElement(r.outline)), r.want);
        EXPECT_THAT(Log(), ::testing::HasSubstr(r.log));
    }
}

}  // namespace woxtest

namespace woxtest {

// Contour planks: a plank along every free edge, the corners of the triangle mitred: at each
// corner the two planks end on one plane (normals opposite), which is no square cut.
TEST_F(ElemPlankRowsTest, ContourPlanksMitred)
{
    UseLayer("<planks axis='unused' group='C'><material id='STUD'/></planks>");
    const PolyShape triangle = Outline({{0, 0}, {3, 0}, {1.5, 2}});
    const API_Guid g = MakeElement(&triangle);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
        set.RecreatePlanks(nullptr);
        // Centre lines 0.0225 inside the edges; the slopes rise 2 over 1.5 (0.6, 0.8 units).
        std::vector<PlankRow> rows;
        std::vector<PlaneEq> ends;  // begin and end of each plank
        for (const auto& e : set.Entries()) {
            rows.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y, e->material->Id()});
            const CWoxPlankBody body(e->plank);
            for (bool atBegin : {true, false}) {
                PlanePolygon face;
                body.GetEndFace(atBegin, face);
                ends.push_back(face.plane);
                const Vector3D axis = body.bottomLine.xDir;
                EXPECT_LT(std::fabs(face.plane.a * axis.x + face.plane.b * axis.y + face.plane.c * axis.z), 0.99)
                    << "a mitre, no square end";
            }
        }
        ExpectPlanks(rows, {{"C", 0, 0.0225, 3, 0.0225, "STUD"},
                            {"C", 0.018, -0.0135, 1.518, 1.9865, "STUD"},
                            {"C", 1.482, 1.9865, 2.982, -0.0135, "STUD"}});
        // Every end plane is shared by an end of another plank (the same plane, its normal
        // either way round: an end face's normal follows the face's axes).
        auto samePlane = [](const PlaneEq& p, const PlaneEq& q, double s) {
            return std::fabs(p.a - s * q.a) + std::fabs(p.b - s * q.b) + std::fabs(p.c - s * q.c) +
                       std::fabs(p.d - s * q.d) <
                   1e-6;
        };
        for (size_t i = 0; i < ends.size(); ++i) {
            int shared = 0;
            for (size_t j = 0; j < ends.size(); ++j)
                if (j / 2 != i / 2 && (samePlane(ends[i], ends[j], 1.0) || samePlane(ends[i], ends[j], -1.0)))
                    ++shared;
            EXPECT_EQ(shared, 1) << "end " << i;
        }
        EXPECT_TRUE(env.Close());
    });
}

// Planks the user locked drive runs of rows from their centres (a stud standing inside the
// wall, clear of its edges); the candidates fill the rest and leave the locked ranges alone.
TEST_F(ElemPlankRowsTest, LockedRuns)
{
    const double in = 0.0225;
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    auto kept = [](double x) { return PlankRow{"kept", x, 0, x, 2.7, "?"}; };
    struct Row {
        const char* name;
        std::vector<double> studs;
        int locked;
        std::vector<PlankRow> want;  // besides the two end studs
    };
    const Row rows[] = {
        // The run 1.6, 2.2, 2.8 up to the outline; the left stud's candidate keeps 0.6 only,
        // the rest lies in the locked range 1 to 3.
        {"one stud locked with 2 runs forward", {1.0}, 2,
         {kept(1.0), column(1.6), column(2.2), column(2.8), column(0.6)}},
        // The run 1.4, 0.8, 0.2 down to 0; the locked range is 0 to 2.
        {"one stud locked with 3 runs backward", {2.0}, 3,
         {kept(2.0), column(1.4), column(0.8), column(0.2), column(2.4)}},
        // Runs from 0.5 (to 1.5: rows 1.1 and 1.7, the last step passing it) and from 2.5
        // (none inside); the candidate of the stud at 0.5 wins with one row, 2.3 (its 2.9
        // lies in the range from 2.5).
        {"three studs locked with 2: two runs", {0.5, 1.5, 2.5}, 2,
         {kept(0.5), kept(1.5), kept(2.5), column(1.1), column(1.7), column(2.3)}},
        // Locked with 1 the stud is fixed only: no run. Its candidate lays 0.5, 1.1, 1.7, 2.3
        // and 2.9, one more than the end studs' 0.6, 1.2, 1.8 and 2.4.
        {"a stud locked with 1 is fixed only", {2.5}, 1,
         {kept(2.5), column(0.6), column(1.2), column(1.8), column(2.4)}},
    };
    const PolyShape rect = WallRect();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer("<planks axis='y' group='G' spacing='0.6'><material id='STUD'/></planks>");
        const API_Guid g = MakeElement(&rect);
        std::vector<std::vector<double>> segs;
        for (double x : r.studs)
            segs.push_back({x, 0, x, 2.7});
        WritePlanks(g, segs, r.locked);
        std::vector<PlankRow> want = {{"G_y", in, 0, in, 2.7, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}};
        want.insert(want.end(), r.want.begin(), r.want.end());
        ExpectPlanks(Generate(g), want);
    }
}


// A plate kept along an edge (locked) is that edge's row: its corners get no vertex rows. The
// rows without the extension would be the edges themselves, centred planks across the line
// along the wall's ends; with it, lines along the kept plate.
TEST_F(ElemPlankRowsTest, KeptPlateMakesNoVertexRows)
{
    const double in = 0.0225;
    const PolyShape rect = WallRect();
    struct Row {
        const char* name;
        const char* node;
        double keptY;        // the kept plate's centre line
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"top kept, extend 0", "<planks axis='x' group='G' extend='0'><material id='STUD'/></planks>", 2.7 - in,
         {{"G_x", 0, in, 3, in, "STUD"}}},
        {"bottom kept, extend 0", "<planks axis='x' group='G' extend='0'><material id='STUD'/></planks>", in,
         {{"G_x", 0, 2.7 - in, 3, 2.7 - in, "STUD"}}},
        {"top kept, extended", "<planks axis='x' group='G'><material id='STUD'/></planks>", 2.7 - in,
         {{"G_x", 0, in, 3, in, "STUD"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(r.node);
        const API_Guid g = MakeElement(&rect);
        WritePlanks(g, {{0, r.keptY, 3, r.keptY}}, 1);
        std::vector<PlankRow> want = {{"kept", 0, r.keptY, 3, r.keptY, "?"}};
        want.insert(want.end(), r.want.begin(), r.want.end());
        ExpectPlanks(Generate(g), want);
    }
}
}  // namespace woxtest

namespace woxtest {

// The spacing along the construction grid: rows on the grid lines when a grid axis runs
// across the wall with a step that is a multiple of the spacing; else the candidates.
TEST_F(ElemPlankRowsTest, SpacingAlongTheGrid)
{
    const double in = 0.0225;
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    const std::vector<PlankRow> candidates = {column(0.6), column(1.2), column(1.8), column(2.4)};
    const std::vector<PlankRow> onGrid = {column(0.1), column(0.7), column(1.3), column(1.9), column(2.5)};
    struct Row {
        const char* name;
        bool useGrid;
        double angle, stepX, stepY;
        bool rotated;
        bool matched;
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"grid step 1.2 for spacing 0.6: the grid's lines from x 0.1", true, 0, 1.2, 1.2, false, true, onGrid},
        {"grid step 1.0: ignored", true, 0, 1.0, 1.0, false, false, candidates},
        {"Use grid off", false, 0, 1.2, 1.2, false, false, candidates},
        {"a grid turned 90 degrees: its y axis, step 1.2, runs across", true, 90, 1.0, 1.2, true, true, onGrid},
        {"a grid turned 45 degrees: no axis across the wall", true, 45, 1.2, 1.2, true, false, candidates},
    };
    const PolyShape rect = WallRect();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        hostapp::GridSettings& grid = hostapp::Application::Get().Grid();
        grid.originX = 0.1;
        grid.originY = 0.0;
        grid.angle = r.angle;
        grid.stepX = r.stepX;
        grid.stepY = r.stepY;
        grid.rotated = r.rotated;
        UseLayer("<planks axis='y' group='G' spacing='0.6'><material id='STUD'/></planks>");
        bool matched = false;
        std::vector<PlankRow> want = {{"G_y", in, 0, in, 2.7, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}};
        want.insert(want.end(), r.want.begin(), r.want.end());
        ExpectPlanks(Generate(MakeElement(&rect, 3.0, r.useGrid), &matched), want);
        EXPECT_EQ(matched, r.matched);
    }
}

// The tolerance of rows near a fixed plank: a stud kept at 1.1725 (locked with 1; 1.15 to
// 1.195, its far side its right face). With 0.01 the end studs' row at 1.2 lies within the
// tolerance of that face and goes. With "0" only the overlap tests count: the row moves off
// the stud by the overlap of the two (0.0175) to 1.2175. The kept stud's own candidate lays
// 0.5725, 1.7725, 2.3725 and 2.9725 (moved off the right end stud, or with 0.01 taken out in
// it): never fewer rows than the end studs'. No row stands beside an end stud.
TEST_F(ElemPlankRowsTest, SpacingTolerance)
{
    const double in = 0.0225;
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    struct Row {
        const char* name;
        const char* attrs;
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"spacingtolerance 0.01", "spacingtolerance='0.01'", {column(0.6), column(1.8), column(2.4)}},
        {"the default is 0.01", "", {column(0.6), column(1.8), column(2.4)}},
        {"spacingtolerance 0", "spacingtolerance='0'", {column(0.6), column(1.2175), column(1.8), column(2.4)}},
    };
    const PolyShape rect = WallRect();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(std::string("<planks axis='y' group='G' spacing='0.6' ") + r.attrs + "><material id='STUD'/></planks>");
        const API_Guid g = MakeElement(&rect);
        WritePlanks(g, {{1.1725, 0, 1.1725, 2.7}}, 1);
        std::vector<PlankRow> want = {{"G_y", in, 0, in, 2.7, "STUD"},
                                      {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"},
                                      {"kept", 1.1725, 0, 1.1725, 2.7, "?"}};
        want.insert(want.end(), r.want.begin(), r.want.end());
        ExpectPlanks(Generate(g), want);
    }
}

}  // namespace woxtest

namespace woxtest {

// A forced plank replaces an unlocked plank made earlier in the run (the left end stud of the
// rows, at the same place), and is refused by a plank the user locked there.
TEST_F(ElemPlankRowsTest, ForcedPlankReplacesAnUnlockedStud)
{
    const double in = 0.0225;
    UseLayer("<planks axis='y' group='G'><material id='STUD'/><force><parallel x1off='0.0225'/></force></planks>");
    const PolyShape rect = WallRect();
    ExpectPlanks(Generate(MakeElement(&rect)), {{"G_force", in, 0, in, 2.7, "STUD"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}});
    const API_Guid g = MakeElement(&rect);
    WritePlanks(g, {{in, 0, in, 2.7}}, 1);
    ExpectPlanks(Generate(g), {{"kept", in, 0, in, 2.7, "?"}, {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}});
}

// A layer taking its studs from another: the copies line up with the core's planks that
// stand in its plane; planks lying flat copy nothing; an unknown layer type is logged.
TEST_F(ElemPlankRowsTest, StudsFromAnotherLayer)
{
    const double in = 0.0225;
    auto column = [](const char* g, double x) { return PlankRow{g, x, 0, x, 2.7, "STUD"}; };
    struct Row {
        const char* name;
        const char* coreMaterial;
        const char* studs;
        std::vector<PlankRow> want;  // of the outer layer
        const char* log;
    };
    const Row rows[] = {
        {"the core's studs lined up", "<material id='STUD'/>", "core",
         {column("O_spacing", in), column("O_spacing", 0.6), column("O_spacing", 1.2), column("O_spacing", 1.8),
          column("O_spacing", 2.4), column("O_spacing", 3 - in)},
         ""},
        {"planks lying flat copy nothing", "<material id='STUD' rotangle='90'/>", "core", {}, ""},
        {"an unknown layer type", "<material id='STUD'/>", "nosuch", {},
         "Cannot find referenced layer studs=\"nosuch\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayers(std::string("<layer type='core' thickness='0.145'><planks axis='y' group='G' spacing='0.6'>") +
                  r.coreMaterial + "</planks></layer><layer type='outer' thickness='0.045' studs='" + r.studs +
                  "'><planks axis='y' group='O' skipaxis='1' spacing='0'><material id='STUD'/></planks></layer>");
        const API_Guid g = MakeElement();
        std::vector<PlankRow> got;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            ASSERT_EQ(parent.Layers().size(), 2u);
            CWoxElem* outer = nullptr;
            for (const auto& l : parent.Layers())
                if (std::string(l->Settings().layerType) == "core")
                    l->Planks()->RecreatePlanks(nullptr);
                else
                    outer = l.get();
            ASSERT_NE(outer, nullptr);
            outer->Planks()->RecreatePlanks(nullptr);
            for (const auto& e : outer->Planks()->Entries())
                got.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y, e->material->Id()});
            EXPECT_TRUE(env.Close());
        });
        ExpectPlanks(got, r.want);
        EXPECT_THAT(Log(), ::testing::HasSubstr(r.log));
    }
}

}  // namespace woxtest

namespace woxtest {

namespace {

// The saved planks of the element's layers, one line each: layer type, id, group, line,
// material; by layer and id.
std::string StudWallDump(const API_Guid& g)
{
    std::vector<std::string> lines;
    CWoxOpEnv env;
    CWoxElemParent parent;
    if (!parent.Open(g, true, nullptr, 0))
        return "not opened";
    parent.LoadPlanks(false, false);
    for (const auto& l : parent.Layers())
        for (const auto& e : l->Planks()->Entries()) {
            const hostapp::ElementRec& m = PieceFixture::Model(e->plank->Guid());
            std::string group, material;
            for (const hostapp::LibParam& p : m.params) {
                if (p.name == "iElemGroup")
                    group = p.strings.empty() ? "" : p.strings[0];
                if (p.name == "iMatId")
                    material = p.strings.empty() ? "" : p.strings[0];
            }
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s %s %s %.4f %.4f %.4f %.4f %s", l->Settings().layerType,
                          m.idText.c_str(), group.c_str(), e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y,
                          material.c_str());
            lines.push_back(buf);
        }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

}  // namespace

// The stud wall: its saved planks equal the golden file (UPDATE_GOLDEN=1 writes it anew);
// generated again they come out the same with the same ids, and no two lie in one place. A
// stud the user locked and moved survives the regeneration and drives its run.
TEST_F(ElemPlankRowsTest, StudWall)
{
    WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", StudWallMaterials());
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", StudWallElements());
    GetElemDoc().Reset();
    API_Guid g = APINULLGuid;
    InUndoStep([&] { g = MakeStudWallInStep(0, 0, "W12"); });
    InUndoStep([&] { EXPECT_TRUE(GenerateStudWallInStep(g)); });
    const std::string first = StudWallDump(g);
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/elements/golden/stud_wall.txt";
    if (std::getenv("UPDATE_GOLDEN") != nullptr)
        WriteRealFile(path, first);
    EXPECT_EQ(first, ReadRealFile(path));
    // Values a reader checks by hand: the plates, the king studs beside the first window, a
    // stud of the spacing (laid from the door's left edge, the face of the stud at 0.9775 on
    // it: 1.0 - 0.6), the sill and header of the door and the nogging row 0.45 under the top.
    EXPECT_THAT(first, ::testing::HasSubstr("core W12-001 P_x 0.0000 0.0225 10.0000 0.0225 STUD\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_y 2.9775 0.0000 2.9775 2.7000 STUD\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_y 4.2225 0.0000 4.2225 2.7000 STUD\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_spacing 0.4000 0.0000 0.4000 2.7000 STUD\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_x 1.0000 0.1775 1.9000 0.1775 BOT\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_x 1.0000 2.1225 1.9000 2.1225 TOP\n"));
    EXPECT_THAT(first, ::testing::HasSubstr(" S_force 0.0000 2.2500 10.0000 2.2500 NOG\n"));
    EXPECT_THAT(first, ::testing::HasSubstr("outer -001 B_spacing 0.4000 0.0000 0.4000 2.7000 BATTEN\n"));

    size_t doubles = 99;
    InUndoStep([&] { EXPECT_TRUE(GenerateStudWallInStep(g, &doubles)); });
    EXPECT_EQ(StudWallDump(g), first) << "the same planks and ids";
    EXPECT_EQ(doubles, 0u);

    // A stud the user put at 4.9 and locked with 2: it stays, and the spacing runs from its
    // centre to the wall's end: 5.5, 6.1, ... 9.7, split by the window.
    WritePlanks(g, {{4.9, 0, 4.9, 2.7}}, 2);
    InUndoStep([&] { EXPECT_TRUE(GenerateStudWallInStep(g)); });
    const std::string locked = StudWallDump(g);
    EXPECT_THAT(locked, ::testing::HasSubstr(" kept 4.9000 0.0000 4.9000 2.7000 STUD\n"));
    for (const char* x : {"5.5000", "6.1000", "7.9000", "8.5000", "9.1000", "9.7000"})
        EXPECT_THAT(locked, ::testing::HasSubstr(std::string(" S_spacing ") + x + " 0.0000 " + x + " 2.7000 STUD\n"));
    EXPECT_THAT(locked, ::testing::HasSubstr(" S_spacing 6.7000 0.0000 6.7000 0.9000 STUD\n"));
    EXPECT_THAT(locked, ::testing::HasSubstr(" S_spacing 6.7000 2.1000 6.7000 2.7000 STUD\n"));
    EXPECT_THAT(locked, ::testing::Not(::testing::HasSubstr(" S_spacing 5.2000 ")));
}

}  // namespace woxtest

namespace woxtest {

// The grid snap: the point on the nearest grid crossing, and the step of the grid axis the
// direction runs along (within 1 degree), else 1.
TEST(GridSnap, Cases)
{
    struct Row {
        const char* name;
        API_GridType grid;
        Point2D point;
        double dx, dy;
        bool force;
        int result;
        Point2D snapped;
        double step;
    };
    auto grid = [](double sx, double sy, double angle, double ox, double oy, bool on, bool rotated) {
        API_GridType g{};
        g.snapSpaceX = sx;
        g.snapSpaceY = sy;
        g.angle = angle;
        g.origoX = ox;
        g.origoY = oy;
        g.snapOn = on;
        g.rotated = rotated;
        return g;
    };
    const Row rows[] = {
        {"snap off, not forced: nothing", grid(1.2, 1.2, 0, 0, 0, false, false), {0.5, 0.7}, 1, 0, false, 0, {0.5, 0.7}, 0},
        {"along x: the x step", grid(1.2, 1.0, 0, 0.1, 0, false, false), {0.5, 0.7}, 1, 0, true, 2, {0.1, 1.0}, 1.2},
        {"along y, turned round: the y step", grid(1.2, 1.0, 0, 0, 0, true, false), {0.5, 0.7}, 0, -1, false, 2, {0, 1.0}, 1.0},
        {"half a degree off x still counts", grid(1.2, 1.0, 0, 0, 0, true, false), {1.3, 0}, 1, 0.0087, false, 2, {1.2, 0}, 1.2},
        {"45 degrees: snapped only", grid(1.0, 1.0, 0, 0, 0, true, false), {0.4, 0.6}, 1, 1, false, 1, {0, 1}, 0},
        {"a grid turned 90 degrees: its y axis along world x", grid(1.0, 1.2, 90, 0.1, 0, true, true), {0, 0}, 1, 0, false,
         2, {0.1, 0}, 1.2},
        {"no step: nothing", grid(0, 0, 0, 0, 0, true, false), {0.5, 0.7}, 1, 0, true, 0, {0.5, 0.7}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Point2D p = r.point;
        double step = -1;
        EXPECT_EQ(SnapToGrid(r.grid, p, r.dx, r.dy, step, 0.0001, r.force), r.result);
        EXPECT_NEAR(p.x, r.snapped.x, 1e-9);
        EXPECT_NEAR(p.y, r.snapped.y, 1e-9);
        EXPECT_NEAR(step, r.step, 1e-12);
    }
}

}  // namespace woxtest

namespace woxtest {

// A contour plank meeting a plank kept from before (locked, centred on the edge, 0.045 thick):
// on the outer contour its end is cut at the kept plank's outer face (y -0.0225), in an
// opening at its inner face (y 1.0225, the face towards the plank's far end).
TEST_F(ElemPlankRowsTest, ContourPlankMeetingAKeptPlank)
{
    struct Row {
        const char* name;
        const char* node;
        const PolyShape outline;
        std::vector<double> kept;
        PlankRow left;  // the contour plank of the left edge; its mitred far end stays at the corner
    };
    const Row rows[] = {
        {"outer contour: the outer face", "<planks axis='unused' group='C'><material id='STUD'/></planks>", WallRect(),
         {0, 0, 3, 0}, {"C", 0.0225, 2.7, 0.0225, -0.0225, "STUD"}},
        {"an opening: the inner face",
         "<planks axis='unused' group='C' contour_unused='0' opening_unused='1'><material id='STUD'/></planks>",
         Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}}),
         {0.5, 1, 2.5, 1}, {"C_opening", 0.9775, 2, 0.9775, 1.0225, "STUD"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(r.node);
        const API_Guid g = MakeElement(&r.outline);
        WritePlanks(g, {r.kept}, 1);
        bool found = false;
        for (const PlankRow& p : Generate(g)) {
            const double midX = (p.x1 + p.x2) / 2;
            if (std::fabs(p.x1 - p.x2) < 1e-6 && std::fabs(midX - r.left.x1) < 0.001) {
                found = true;
                ExpectPlanks({p}, {r.left});
            }
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace woxtest

namespace woxtest {

// An outline of two separate pieces (two rectangles side by side, as a cut through the whole
// height leaves them): the planks node runs once per piece, each with edge tables of its own,
// so each piece gets the rows along its own edges and nothing runs across the gap.
TEST_F(ElemPlankRowsTest, OutlineOfTwoPieces)
{
    const PolyShape left = Outline({{0, 0}, {1.4, 0}, {1.4, 2.7}, {0, 2.7}});
    const PolyShape right = Outline({{1.6, 0}, {3, 0}, {3, 2.7}, {1.6, 2.7}});
    const double in = 0.0225;
    struct Row {
        const char* name;
        const char* node;
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"line X: the plates of each piece along its own edges",
         "<planks axis='x' group='G'><material id='STUD'/></planks>",
         {{"G_x", 0, in, 1.4, in, "STUD"},
          {"G_x", 0, 2.7 - in, 1.4, 2.7 - in, "STUD"},
          {"G_x", 1.6, in, 3, in, "STUD"},
          {"G_x", 1.6, 2.7 - in, 3, 2.7 - in, "STUD"}}},
        {"line Y: the end studs of each piece",
         "<planks axis='y' group='G'><material id='STUD'/></planks>",
         {{"G_y", in, 0, in, 2.7, "STUD"},
          {"G_y", 1.4 - in, 0, 1.4 - in, 2.7, "STUD"},
          {"G_y", 1.6 + in, 0, 1.6 + in, 2.7, "STUD"},
          {"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"}}},
    };
    const PolyShape whole = Outline({{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(r.node);
        const API_Guid g = MakeElement(&whole);
        const std::vector<PlankRow> got = GenerateUnsaved(g, [&](CWoxElem& layer) {
            // The two pieces for this run only: a stored outline holds one polygon.
            layer.Outline().polys.items = {left, right};
            layer.Outline().Normalize();
            layer.ClearRotatedOutline();
            ASSERT_EQ(layer.GetRotatedOutline().polys.items.size(), 2u);
        });
        ExpectPlanks(got, r.want);
    }
}

}  // namespace woxtest

namespace woxtest {

// Fixed planks of the spacing in a 3 m wall with line Y and spacing 0.6 (studs 0.045 wide,
// centred on their lines; the end studs lay their rows from the wall's ends, at k * 0.6).
// - A plank linked from elsewhere is not one of the layer's own: it fixes nothing, and the
//   rows are those of the wall without it (the kept plank at 1.1725 would else take out the
//   row at 1.2, see SpacingTolerance).
// - mindist 0.05 widens a fixed plank on both sides. A plank kept at 0.0225 and locked with 2
//   runs the spacing from its face on the wall's end (0) to the other end: rows at 0.6, 1.2,
//   1.8, 2.4. A plank kept at 1.125 (1.1025 to 1.1475, locked with 1) stands 0.03 left of the
//   row at 1.2 (1.1775 to 1.2225); widened to 1.1975 it overlaps the row by 0.02, so the row
//   moves right by that to 1.22, 0.05 clear of it. The candidates lay nothing: every row of
//   theirs lies in the locked range or off the wall (the edge row at 0.0225 gives way to the
//   kept plank there).
TEST_F(ElemPlankRowsTest, FixedPlanksOfTheSpacing)
{
    const double in = 0.0225;
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    auto kept = [](double x) { return PlankRow{"kept", x, 0, x, 2.7, "?"}; };
    const PlankRow left{"G_y", in, 0, in, 2.7, "STUD"}, right{"G_y", 3 - in, 0, 3 - in, 2.7, "STUD"};
    const PolyShape rect = WallRect();
    struct Kept {
        double x;
        int locked;
    };
    struct Row {
        const char* name;
        const char* misc;
        std::vector<Kept> planks;
        uint8_t linkFlags;
        std::vector<PlankRow> want;
    };
    const Row rows[] = {
        {"a linked plank fixes nothing", "<misc minlen='0.1' idstr='%s-001' sort='yx'/>", {{1.1725, 1}},
         kPlankLinkThroughLayer,
         {left, right, kept(1.1725), column(0.6), column(1.2), column(1.8), column(2.4)}},
        {"mindist keeps a row 0.05 clear on the plank's far side",
         "<misc minlen='0.1' mindist='0.05' idstr='%s-001' sort='yx'/>", {{in, 2}, {1.125, 1}}, 0,
         {kept(in), kept(1.125), right, column(0.6), column(1.22), column(1.8), column(2.4)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer("<planks axis='y' group='G' spacing='0.6'><material id='STUD'/></planks>", r.misc);
        const API_Guid g = MakeElement(&rect);
        for (const Kept& k : r.planks)
            WritePlanks(g, {{k.x, 0, k.x, 2.7}}, k.locked);
        ExpectPlanks(GenerateUnsaved(g,
                                     [&](CWoxElem& layer) {
                                         for (const auto& e : layer.Planks()->Entries())
                                             if (e->groupText == "kept")
                                                 e->linkFlags = r.linkFlags;
                                     }),
                     r.want);
    }
}

}  // namespace woxtest

namespace woxtest {

// Spacing rows beside the fixed planks, with line Y and spacing 0.6. A plank's far side is
// its face on the side its width points to (studs standing in the wall: their right face,
// half a width, 0.0225, right of the centre line). The end studs lay their rows from their
// faces on the wall's ends, so stud centres fall on whole multiples of the spacing from
// either end of a wall whose length is such a multiple.
// - A stud kept at 0.5 and locked with 2 runs the spacing from its centre: 1.1, 1.7, 2.3, 2.9.
//   A short plank kept at 1.715 (locked with 1, 0 to 1.0 high; 1.6925 to 1.7375) overlaps the
//   row at 1.7 (1.6775 to 1.7225) by 0.03: the row moves away from it by that, to 1.67, and
//   stands beside it over the whole height. The candidates lay nothing: their rows lie in the
//   locked range from 0.5 to the end.
// - spacingtolerance "0": the row on an end stud's face is no row beside the stud.
// - A wall of 4.8: the centres at 0.6, 1.2, ... 4.2 from its left end, where the joints of
//   boards 1.2 long fall.
TEST_F(ElemPlankRowsTest, SpacingBesideFixedPlanks)
{
    const double in = 0.0225;
    auto column = [](double x) { return PlankRow{"G_spacing", x, 0, x, 2.7, "STUD"}; };
    struct Kept {
        double x, top;
        int locked;
    };
    struct Row {
        const char* name;
        double length;
        const char* attrs;
        std::vector<Kept> kept;
        std::vector<PlankRow> want;  // besides the two end studs
        const char* material = "<material id='STUD'/>";
    };
    const Row rows[] = {
        {"a row overlapping a short fixed plank moves off it", 3.0, "", {{0.5, 2.7, 2}, {1.715, 1.0, 1}},
         {{"kept", 0.5, 0, 0.5, 2.7, "?"}, {"kept", 1.715, 0, 1.715, 1.0, "?"}, column(1.1), column(1.67),
          column(2.3), column(2.9)}},
        {"spacingtolerance 0: no row beside the end stud", 3.0, "spacingtolerance='0'", {},
         {column(0.6), column(1.2), column(1.8), column(2.4)}},
        {"a wall of 4.8: the centres on multiples of the spacing from its end", 4.8, "", {},
         {column(0.6), column(1.2), column(1.8), column(2.4), column(3.0), column(3.6), column(4.2)}},
        // Lying flat, a stud rises its whole height (0.145) from its line, one of its faces:
        // the end studs' lines lie at 0.145 and 2.855, their far sides on the wall's ends (0
        // and 3). The rows are centred on multiples of the spacing from there: their lines
        // (faces) lie half a height, 0.0725, before them.
        {"studs lying flat: the far side one height from the line", 3.0, "", {},
         {column(0.5275), column(1.1275), column(1.7275), column(2.3275)}, "<material id='STUD' rotangle='90'/>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UseLayer(std::string("<planks axis='y' group='G' spacing='0.6' ") + r.attrs + ">" + r.material + "</planks>");
        const PolyShape rect = Outline({{0, 0}, {r.length, 0}, {r.length, 2.7}, {0, 2.7}});
        const API_Guid g = MakeElement(&rect, r.length);
        for (const Kept& k : r.kept)
            WritePlanks(g, {{k.x, 0, k.x, k.top}}, k.locked);
        const bool flat = std::string(r.material).find("rotangle") != std::string::npos;
        const double left = flat ? 0.145 : in, right = flat ? r.length - 0.145 : r.length - in;
        std::vector<PlankRow> want = {{"G_y", left, 0, left, 2.7, "STUD"}, {"G_y", right, 0, right, 2.7, "STUD"}};
        want.insert(want.end(), r.want.begin(), r.want.end());
        ExpectPlanks(Generate(g), want);
    }
}

}  // namespace woxtest
