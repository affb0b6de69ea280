// Lintels against the simulated host: a stud wall element 6 m long and 2.7 m high (the stud
// wall type of StudWall.h) with a window 2.0 m wide (1.0 to 3.0, 0.9 to 2.1) and one 1.0 m
// wide (4.0 to 5.0, 0.9 to 2.1); its core layer has plates, studs beside the openings
// (0.045 wide), headers over them (TOP, lying 0.045 high from 2.1) and spacing studs. An
// element script asks for lintels with one table per case; the new planks (group "lintel"),
// the studs and the headers are checked against coordinates worked out by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "GSGuid.h"
#include "StudWall.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemLintels.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "HostEdits.h"
#include <ostream>

namespace woxtest {

namespace {

PolyShape LintelWallOutline(bool door)
{
    PolyShape p;
    const double outer[4][2] = {{0}, {6}, {6, 2.7}, {0, 2.7}};
    for (const auto& v : outer)
        p.AddVertex(v[0], v[1]);
    p.CloseContour();
    std::vector<std::array<double, 4>> holes = {{1.0, 0.9, 3.0, 2.1}, {4.0, 0.9, 5.0, 2.1}};
    if (door)
        holes = {{2.0, 0.001, 3.0, 2.699}};
    for (const auto& h : holes) {
        p.AddVertex(h[0], h[1]);
        p.AddVertex(h[0], h[3]);
        p.AddVertex(h[2], h[3]);
        p.AddVertex(h[2], h[1]);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

// One plank as the cases compare it: group, 2D line in the layer's plane, the footprint's box
// and where its body lies along the layer's normal (min, max).
struct LintelPlank {
    std::string group;
    double x1, y1, x2, y2;
    double bx1, by1, bx2, by2;
    double n1, n2;
};

std::string ShowLintelPlanks(const std::vector<LintelPlank>& rows)
{
    std::string out;
    char buf[256];
    for (const LintelPlank& r : rows) {
        std::snprintf(buf, sizeof buf, "%s %.4f %.4f %.4f %.4f | %.4f %.4f %.4f %.4f | %.4f %.4f\n", r.group.c_str(),
                      r.x1, r.y1, r.x2, r.y2, r.bx1, r.by1, r.bx2, r.by2, r.n1, r.n2);
        out += buf;
    }
    return out;
}

}  // namespace

class ElemLintelsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "<material id='BOT' name='sill' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "<material id='TOP' name='header' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
                      "<material id='BATTEN' name='batten' type='plank' shape='rect' thickness='0.045' height='0.045'/>"
                      "<material id='LIN' name='lintel' type='plank' shape='rect' thickness='0.045' height='0.195'/>"
                      "<material id='FREE' name='free' type='plank' shape='rect' thickness='0' height='0'/>"
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", StudWallElements());
        GetElemDoc().Reset();
    }

    // The wall made and its planks generated; its master layer's GUID.
    API_Guid MakeWall(bool door = false)
    {
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("SW", record);
            const PolyShape outline = LintelWallOutline(door);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(record, {0}, {6}, 1.5707963267948966);
                l->Outline().SetSinglePoly(outline);
            }
            parent.GetMasterElemX().Params().SetElemIdText("L1");
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] { EXPECT_TRUE(GenerateStudWallInStep(guid)); });
        return guid;
    }

    // Runs the script on the core layer in one command (the layer's planks written and saved
    // after it); before runs first inside the command. The script's error, else "".
    std::string RunLintels(const API_Guid& g, const std::string& code,
                           const std::function<void(CWoxElem&)>& before = nullptr)
    {
        std::string error;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks));
            CWoxElem& layer = parent.GetMasterElemX();
            if (before)
                before(layer);
            CWoxElemParentLua lua;
            lua.SetCurElem(&layer);
            const XmlNode node = XmlParseText("<t><![CDATA[" + code + "]]></t>", nullptr, nullptr);
            try {
                lua.RunFromXml(node);
            } catch (const std::exception& ex) {
                error = ex.what();
            }
            lua.SetCurElem(nullptr);
            layer.Planks()->DropDeleted(nullptr, nullptr);
            layer.Planks()->WritePlanks();
            layer.Save();
            EXPECT_TRUE(env.Close());
        });
        return error;
    }

    // The core layer's planks of the groups as they are now.
    static std::vector<LintelPlank> Planks(const API_Guid& g, const std::vector<std::string>& groups)
    {
        std::vector<LintelPlank> rows;
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks));
        CWoxElem& layer = parent.GetMasterElemX();
        const CWoxElemOutline& o = layer.GetRotatedOutline();
        for (const auto& e : layer.Planks()->Entries()) {
            if (e->plank == nullptr || e->IsMarkedForDeletion())
                continue;
            if (std::find(groups.begin(), groups.end(), e->groupText) == groups.end())
                continue;
            const CWoxPlankBody body(e->plank);
            double n1 = 1e9, n2 = -1e9;
            for (const Vector3D& b : {body.bottomLine.p0, body.bottomLine.p1})
                for (int c = 0; c < 4; ++c) {
                    Vector3D p;
                    body.bottomLine.CornerPoint(b, c, p);
                    n1 = std::min(n1, (p - o.origin).Dot(o.normal));
                    n2 = std::max(n2, (p - o.origin).Dot(o.normal));
                }
            const Box2DData box = e->GetBox();
            rows.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y, box.xMin, box.yMin,
                            box.xMax, box.yMax, n1, n2});
        }
        env.End();
        std::sort(rows.begin(), rows.end(), [](const LintelPlank& a, const LintelPlank& b) {
            if (a.group != b.group)
                return a.group < b.group;
            if (std::fabs(a.bx1 - b.bx1) > 1e-4)
                return a.bx1 < b.bx1;
            if (std::fabs(a.by1 - b.by1) > 1e-4)
                return a.by1 < b.by1;
            return a.n1 < b.n1;
        });
        return rows;
    }
};

namespace {

// What a case does before the script, inside its command.
enum class LintelSetup { kNone, kTopPlate, kSelectLayer, kSelectHeader, kCripplesOnHeaders, kSupportsIntoTopPlate };

struct LintelCase {
    const char* name;
    bool door;
    LintelSetup setup;
    const char* table;
    std::string lintels;               // the "lintel" planks
    std::vector<std::string> present;  // lines of the other planks that must be there
    std::vector<std::string> absent;   // ... and must not
};

void PrintTo(const LintelCase& c, std::ostream* os) { *os << c.name; }

// The axes of the studs beside the windows (0.045 wide): the supports of the headers.
const double kLintelSupportAxes[] = {0.9775, 3.0225, 3.9775, 5.0225};

const char* const kTwoWindows =
    "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.2900 | 0.0000 0.0450\n"
    "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0000 0.0450\n";

// Lintels of the header's own section (0.045 x 0.145) on both headers.
const char* const kHeaderSectionLintels =
    "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.2900 | 0.0000 0.0450\n"
    "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.2900 | 0.0000 0.0450\n";

}  // namespace

class ElemLintelsCases : public ElemLintelsTest, public ::testing::WithParamInterface<LintelCase> {};

// Each case: the lintel planks, and the other planks that must or must not be there.
TEST_P(ElemLintelsCases, Lintels)
{
    const LintelCase& c = GetParam();
    const API_Guid g = MakeWall(c.door);
    const std::string error = RunLintels(g, std::string("qp_request('lintels', ") + c.table + ")", [&](CWoxElem& layer) {
        for (const auto& e : layer.Planks()->Entries()) {
            if (c.setup == LintelSetup::kTopPlate && e->groupText == "P_x" && e->line.P1.y > 2.6) {
                e->plank->GetParams().SetStrIfChanged("iElemGroup", "top_x");
                e->groupText = "top_x";
            }
            if (c.setup == LintelSetup::kSelectHeader && e->groupText == "S_x" && e->line.P1.x > 3.9 &&
                e->line.P1.y > 2.0)
                hostapp::HostEdits::Get().Select({e->plank->Guid()}, true);
        }
        // The studs over the headers made to stand on them (from 2.145) instead of reaching
        // into them.
        if (c.setup == LintelSetup::kCripplesOnHeaders)
            for (const auto& e : layer.Planks()->Entries())
                if (e->groupText == "S_spacing" && std::fabs(e->line.P1.y - 2.1) < 1e-4) {
                    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(e->plank);
                    ASSERT_NE(plank, nullptr);
                    const CWoxPlankBody body(plank);
                    const Vector3D up = layer.GetRotatedOutline().yAxis * 0.045;
                    plank->SetGeometry(body.bottomLine.p0 + up, body.bottomLine.p1, body.bottomLine.zDir,
                                       WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
                    e->Measure(layer);
                }
        // The supports beside the windows made to end at 2.68, inside the top plate (2.655 to
        // 2.7), so that the top plate is the plank above them.
        if (c.setup == LintelSetup::kSupportsIntoTopPlate)
            for (const auto& e : layer.Planks()->Entries()) {
                const double u = e->line.P1.x;
                if (e->groupText != "S_y" || std::fabs(e->line.P2.y - 2.7) > 1e-4 ||
                    std::none_of(std::begin(kLintelSupportAxes), std::end(kLintelSupportAxes),
                                 [u](double a) { return std::fabs(u - a) < 1e-4; }))
                    continue;
                auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(e->plank);
                ASSERT_NE(plank, nullptr);
                const CWoxPlankBody body(plank);
                const Vector3D down = layer.GetRotatedOutline().yAxis * 0.02;
                plank->SetGeometry(body.bottomLine.p0, body.bottomLine.p1 - down, body.bottomLine.zDir,
                                   WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
                e->Measure(layer);
            }
        if (c.setup == LintelSetup::kSelectLayer)
            hostapp::HostEdits::Get().Select({layer.Guid()}, true);
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(ShowLintelPlanks(Planks(g, {"lintel"})), c.lintels);
    const std::string others = ShowLintelPlanks(Planks(g, {"S_x", "S_y", "S_spacing"}));
    for (const std::string& line : c.present)
        EXPECT_THAT(others, ::testing::HasSubstr(line)) << others;
    for (const std::string& line : c.absent)
        EXPECT_THAT(others, ::testing::Not(::testing::HasSubstr(line))) << others;
}

// The supports of the 2.0 m window stand at 0.955 to 1.0 and 3.0 to 3.045, those of the
// 1.0 m window at 3.955 to 4.0 and 5.0 to 5.045; the headers lie from 2.1 to 2.145. A lintel
// without material takes the header's section (0.045 across, 0.145 high): it stands on edge
// 0.0225 from the front face (0 to 0.045 along the normal); LIN (0.045 x 0.195) likewise.
// Without extra studs each lintel runs over both supports.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElemLintelsCases,
    ::testing::Values(
        // The 2.0 m header takes the first row (no material), the 1.0 m one the second (LIN).
        LintelCase{"RowsInTableOrder", false, LintelSetup::kNone,
                   "{{minwidth=1.8, mat='', front=1, back=0, delorg=0, studs=0},"
                   " {minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0}}",
                   kTwoWindows, {"S_x 1.0000 2.1225 3.0000 2.1225"}, {}},
        // The other way round every header takes the 0.0 row.
        LintelCase{"RowsReversed", false, LintelSetup::kNone,
                   "{{minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0},"
                   " {minwidth=1.8, mat='', front=1, back=0, delorg=0, studs=0}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0000 0.0450\n",
                   {}, {}},
        // Two copies of each support outwards, 0.045 apart; the lintel spans the support and
        // the inner copy on each side; the inner copies and the supports are cut under it
        // (2.145), the outer copies stand whole.
        LintelCase{"TwoExtraStuds", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=2}}",
                   "lintel 0.9100 2.1450 3.0900 2.1450 | 0.9100 2.1450 3.0900 2.2900 | 0.0000 0.0450\n"
                   "lintel 3.9100 2.1450 5.0900 2.1450 | 3.9100 2.1450 5.0900 2.2900 | 0.0000 0.0450\n",
                   {"S_y 0.8875 0.0000 0.8875 2.7000", "S_y 0.9325 0.0000 0.9325 2.1450",
                    "S_y 0.9775 0.0000 0.9775 2.1450", "S_y 3.0225 0.0000 3.0225 2.1450",
                    "S_y 3.0675 0.0000 3.0675 2.1450", "S_y 3.1125 0.0000 3.1125 2.7000",
                    "S_y 5.1125 0.0000 5.1125 2.7000"},
                   {"S_y 0.9775 0.0000 0.9775 2.7000"}},
        // Two LIN lintels side by side from the front face: 0 to 0.045 and 0.045 to 0.09.
        LintelCase{"TwoFrontLintels", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='LIN', front=2, back=0, delorg=0, studs=0}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0000 0.0450\n"
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0450 0.0900\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0450 0.0900\n",
                   {}, {}},
        // A material of no size of its own takes the row's: 0.06 across, 0.2 high, on edge.
        LintelCase{"MaterialSizedByTheRow", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='FREE', thickness=0.06, height=0.2, front=1, back=0, delorg=0, studs=0}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3450 | 0.0000 0.0600\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3450 | 0.0000 0.0600\n",
                   {}, {}},
        // One lintel on the back: from the back face (0.145) inwards.
        LintelCase{"BackLintel", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='LIN', front=0, back=1, delorg=0, studs=0}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.1000 0.1450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.1000 0.1450\n",
                   {}, {}},
        // The lintels sit at the header's bottom (2.1) and the headers are gone.
        LintelCase{"InPlaceOfTheHeader", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=1, studs=0}}",
                   "lintel 0.9550 2.1000 3.0450 2.1000 | 0.9550 2.1000 3.0450 2.2450 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1000 5.0450 2.1000 | 3.9550 2.1000 5.0450 2.2450 | 0.0000 0.0450\n",
                   {"S_x 1.0000 0.8775 3.0000 0.8775"}, {"S_x 1.0000 2.1225", "S_x 4.0000 2.1225"}},
        // Studs standing on the headers (cripples, moved to begin at 2.145 first): in place of
        // the header the lintel lies from 2.1 to 2.245; the cripples are joined to it to its far
        // face (toend), so they reach down through it to 2.1.
        LintelCase{"CripplesCutToTheLintel", false, LintelSetup::kCripplesOnHeaders,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=1, studs=0}}",
                   "lintel 0.9550 2.1000 3.0450 2.1000 | 0.9550 2.1000 3.0450 2.2450 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1000 5.0450 2.1000 | 3.9550 2.1000 5.0450 2.2450 | 0.0000 0.0450\n",
                   {"S_spacing 1.6000 2.1000 1.6000 2.7000", "S_spacing 2.2000 2.1000 2.2000 2.7000",
                    "S_spacing 2.8000 2.1000 2.8000 2.7000", "S_spacing 4.6000 2.1000 4.6000 2.7000"},
                   {"S_spacing 1.6000 2.1450", "S_x 1.0000 2.1225", "S_x 4.0000 2.1225"}},
        // The same studs where no row applies (every header shorter than 9): nothing is made
        // and they stay as moved.
        LintelCase{"NoRowApplies", false, LintelSetup::kCripplesOnHeaders,
                   "{{minwidth=9, mat='', front=1, back=0, delorg=1, studs=0}}", "",
                   {"S_spacing 1.6000 2.1450 1.6000 2.7000", "S_x 1.0000 2.1225 3.0000 2.1225"}, {}},
        // Under the top plate (its bottom at 2.655): a 0.195 high lintel from 2.46.
        LintelCase{"UpToTheTopPlate", false, LintelSetup::kTopPlate,
                   "{{minwidth=0, mat='LIN', front=1, back=0, delorg=0, studs=0, totop=1}}",
                   "lintel 0.9550 2.4600 3.0450 2.4600 | 0.9550 2.4600 3.0450 2.6550 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.4600 5.0450 2.4600 | 3.9550 2.4600 5.0450 2.6550 | 0.0000 0.0450\n",
                   {}, {}},
        // cutabove: the same lintels (no cripple stud stands on these headers).
        LintelCase{"CutAbove", false, LintelSetup::kNone,
                   "{{minwidth=1.8, mat='', front=1, back=0, delorg=0, studs=0, cutabove=1},"
                   " {minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0, cutabove=1}}",
                   kTwoWindows, {}, {}},
        // One extra stud a side: it is the outermost, standing whole; the lintel spans the
        // support and stops at it (1.0 - 0.045, 3.0 + 0.045); the supports are cut under it.
        LintelCase{"OneExtraStud", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=1}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.2900 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.2900 | 0.0000 0.0450\n",
                   {"S_y 0.9325 0.0000 0.9325 2.7000", "S_y 0.9775 0.0000 0.9775 2.1450",
                    "S_y 3.0675 0.0000 3.0675 2.7000", "S_y 3.0225 0.0000 3.0225 2.1450"},
                   {}},
        // The supports end inside the top plate (2.68): the plank above each is the top plate,
        // so each outer extra stud (a copy of its support) is cut at the plate's bottom face
        // (2.655); the supports are cut under the lintel as before.
        LintelCase{"OuterStudJoinedToThePlankAbove", false, LintelSetup::kSupportsIntoTopPlate,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=1}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.2900 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.2900 | 0.0000 0.0450\n",
                   {"S_y 0.9325 0.0000 0.9325 2.6550", "S_y 3.0675 0.0000 3.0675 2.6550",
                    "S_y 3.9325 0.0000 3.9325 2.6550", "S_y 5.0675 0.0000 5.0675 2.6550",
                    "S_y 0.9775 0.0000 0.9775 2.1450", "S_y 3.0225 0.0000 3.0225 2.1450"},
                   {"S_y 0.9325 0.0000 0.9325 2.68", "S_y 3.0675 0.0000 3.0675 2.68"}},
        // A selection without any plank of the layer: the headers are searched.
        LintelCase{"SelectionWithoutLayerPlank", false, LintelSetup::kSelectLayer,
                   "{{minwidth=1.8, mat='', front=1, back=0, delorg=0, studs=0},"
                   " {minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0}}",
                   kTwoWindows, {}, {}},
        // The selected header only.
        LintelCase{"SelectedHeader", false, LintelSetup::kSelectHeader,
                   "{{minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0}}",
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0000 0.0450\n", {}, {}},
        // Without extra studs the lintel spans the supports (0.955 to 3.045): they run on to
        // 2.7, grooved for the lintel (ElemLintelStacks).
        LintelCase{"SupportsRunOnWithoutExtraStuds", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=0}}", kHeaderSectionLintels,
                   {"S_y 0.9775 0.0000 0.9775 2.7000", "S_y 3.0225 0.0000 3.0225 2.7000",
                    "S_y 3.9775 0.0000 3.9775 2.7000", "S_y 5.0225 0.0000 5.0225 2.7000"},
                   {"S_y 0.9775 0.0000 0.9775 2.1450", "S_y 3.0225 0.0000 3.0225 2.1450"}},
        // With cutabove no groove lets the lintel in: the supports it spans are cut under it
        // (2.145), not left standing through it to 2.7.
        LintelCase{"SupportsCutWithCutAbove", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=0, cutabove=1}}", kHeaderSectionLintels,
                   {"S_y 0.9775 0.0000 0.9775 2.1450", "S_y 3.0225 0.0000 3.0225 2.1450",
                    "S_y 3.9775 0.0000 3.9775 2.1450", "S_y 5.0225 0.0000 5.0225 2.1450"},
                   {"S_y 0.9775 0.0000 0.9775 2.7000", "S_y 3.0225 0.0000 3.0225 2.7000"}},
        // extorg with one extra stud a side: the header is lengthened over the supports to the
        // outer studs (0.955 to 3.045, 3.955 to 5.045); the supports end under it (2.1), the
        // outer studs stand whole; the lintel lies on the header over the same span.
        LintelCase{"HeaderExtendedToTheOuterStuds", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=1, extorg=1}}",
                   "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.2900 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.2900 | 0.0000 0.0450\n",
                   {"S_x 0.9550 2.1225 3.0450 2.1225", "S_x 3.9550 2.1225 5.0450 2.1225",
                    "S_y 0.9775 0.0000 0.9775 2.1000", "S_y 3.0225 0.0000 3.0225 2.1000",
                    "S_y 0.9325 0.0000 0.9325 2.7000", "S_y 3.0675 0.0000 3.0675 2.7000"},
                   {"S_x 1.0000 2.1225", "S_y 0.9775 0.0000 0.9775 2.7000"}},
        // extorg without extra studs: no outer stud to reach, the header stays between the
        // supports and they run on.
        LintelCase{"HeaderKeptWithoutOuterStuds", false, LintelSetup::kNone,
                   "{{minwidth=0, mat='', front=1, back=0, delorg=0, studs=0, extorg=1}}", kHeaderSectionLintels,
                   {"S_x 1.0000 2.1225 3.0000 2.1225", "S_y 0.9775 0.0000 0.9775 2.7000",
                    "S_y 3.0225 0.0000 3.0225 2.7000"},
                   {"S_x 0.9550", "S_y 0.9775 0.0000 0.9775 2.1000"}},
        // Up to the top plate with one extra stud a side: the lintel spans the supports; they
        // are cut at the top plate (2.655), running on past the lintel (2.46 to 2.655).
        LintelCase{"SupportsUpToTheTopPlate", false, LintelSetup::kTopPlate,
                   "{{minwidth=0, mat='LIN', front=1, back=0, delorg=0, studs=1, totop=1}}",
                   "lintel 0.9550 2.4600 3.0450 2.4600 | 0.9550 2.4600 3.0450 2.6550 | 0.0000 0.0450\n"
                   "lintel 3.9550 2.4600 5.0450 2.4600 | 3.9550 2.4600 5.0450 2.6550 | 0.0000 0.0450\n",
                   {"S_y 0.9775 0.0000 0.9775 2.6550", "S_y 3.0225 0.0000 3.0225 2.6550"},
                   {"S_y 0.9775 0.0000 0.9775 2.4600", "S_y 0.9775 0.0000 0.9775 2.7000"}},
        // A door whose hole spans the element: no lintel.
        LintelCase{"SpanningDoor", true, LintelSetup::kNone,
                   "{{minwidth=0.0, mat='LIN', front=1, back=0, delorg=0, studs=0}}", "", {}, {}}),
    [](const ::testing::TestParamInfo<LintelCase>& info) { return std::string(info.param.name); });

// Two LIN lintels (0.045 x 0.195, on edge) from the front face, on the headers, with studs
// standing on the headers (moved to begin at 2.145): each such stud gets one groove on its
// front face for the stack, 0.09 deep (two lintels) over the lintels' height (2.145 to 2.34);
// the lintels stay whole. The supports, which the lintels span and which run on to 2.7, get
// the same groove over the lintels' height (2.145 to 2.34 along them).
// The same from the back face: the lintels at 0.1 to 0.145 and 0.055 to 0.1, the grooves on
// the studs' back faces.
class ElemLintelStacks : public ElemLintelsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ElemLintelStacks, StudsGroovedForTheStack)
{
    const bool back = GetParam();
    const API_Guid g = MakeWall();
    const std::string table = back ? "{{minwidth=0, mat='LIN', front=0, back=2, delorg=0, studs=0}}"
                                   : "{{minwidth=0, mat='LIN', front=2, back=0, delorg=0, studs=0}}";
    EXPECT_EQ(RunLintels(g, "qp_request('lintels', " + table + ")",
                         [&](CWoxElem& layer) {
                             for (const auto& e : layer.Planks()->Entries())
                                 if (e->groupText == "S_spacing" && std::fabs(e->line.P1.y - 2.1) < 1e-4) {
                                     auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(e->plank);
                                     ASSERT_NE(plank, nullptr);
                                     const CWoxPlankBody body(plank);
                                     const Vector3D up = layer.GetRotatedOutline().yAxis * 0.045;
                                     plank->SetGeometry(body.bottomLine.p0 + up, body.bottomLine.p1,
                                                        body.bottomLine.zDir,
                                                        WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
                                     e->Measure(layer);
                                 }
                         }),
              "");
    EXPECT_EQ(ShowLintelPlanks(Planks(g, {"lintel"})),
              back ? "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0550 0.1000\n"
                     "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.1000 0.1450\n"
                     "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0550 0.1000\n"
                     "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.1000 0.1450\n"
                   : "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0000 0.0450\n"
                     "lintel 0.9550 2.1450 3.0450 2.1450 | 0.9550 2.1450 3.0450 2.3400 | 0.0450 0.0900\n"
                     "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0000 0.0450\n"
                     "lintel 3.9550 2.1450 5.0450 2.1450 | 3.9550 2.1450 5.0450 2.3400 | 0.0450 0.0900\n");
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks));
    CWoxElem& layer = parent.GetMasterElemX();
    // Every plank's grooves, by the plank's box; each on the plank's face on the lintels' side.
    std::vector<std::string> lines;
    const Vector3D front = layer.GetRotatedOutline().normal * (back ? 1.0 : -1.0);
    for (const auto& e : layer.Planks()->Entries()) {
        if (e->plank == nullptr || e->IsMarkedForDeletion())
            continue;
        const Box2DData b = e->GetBox();
        CWoxMcList& list = e->plank->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            if (mc.GetCode() != 301)
                continue;
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s %.4f %.4f: depth %.4f width %.4f from %.4f to %.4f\n",
                          e->groupText.c_str(), b.xMin, b.yMin, mc.par[5], mc.par[6], mc.par[1] - mc.par[6],
                          mc.par[1]);
            lines.push_back(buf);
            const CWoxPlankBody body(e->plank);
            const int face = McValueToInt(mc.par[8]);
            ASSERT_TRUE(face >= 1 && face <= 6);
            EXPECT_NEAR(PlaneNormal(body.faces[face - 1].plane).Dot(front), 1.0, 1e-6) << buf;
        }
        list.Clear();
    }
    env.End();
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines)
        all += l;
    // The studs over the headers (1.6, 2.2, 2.8 over the wide window, 4.6 over the other),
    // grooved from their begin (2.145) over 0.195 along them; the supports likewise from
    // 2.145 to 2.34.
    EXPECT_EQ(all,
              "S_spacing 1.5775 2.1450: depth 0.0900 width 0.1950 from 0.0000 to 0.1950\n"
              "S_spacing 2.1775 2.1450: depth 0.0900 width 0.1950 from 0.0000 to 0.1950\n"
              "S_spacing 2.7775 2.1450: depth 0.0900 width 0.1950 from 0.0000 to 0.1950\n"
              "S_spacing 4.5775 2.1450: depth 0.0900 width 0.1950 from 0.0000 to 0.1950\n"
              "S_y 0.9550 0.0000: depth 0.0900 width 0.1950 from 2.1450 to 2.3400\n"
              "S_y 3.0000 0.0000: depth 0.0900 width 0.1950 from 2.1450 to 2.3400\n"
              "S_y 3.9550 0.0000: depth 0.0900 width 0.1950 from 2.1450 to 2.3400\n"
              "S_y 5.0000 0.0000: depth 0.0900 width 0.1950 from 2.1450 to 2.3400\n");
}

INSTANTIATE_TEST_SUITE_P(Sides, ElemLintelStacks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Back" : "Front");
                         });

// The table and its rows: the errors a script sees.
TEST_F(ElemLintelsTest, TableErrors)
{
    const API_Guid g = MakeWall();
    const char* const row = "minwidth=0, mat='', front=1, back=0, delorg=0, studs=0";
    struct Row {
        std::string args;
        std::string want;
    } rows[] = {
        {"", "qp_request exception std::runtime_error: CWoxLintel::ParseLuaSettings: bad/missing lintel table"},
        {", 3", "qp_request exception std::runtime_error: CWoxLintel::ParseLuaSettings: bad/missing lintel table"},
        {", {3}", "qp_request exception std::runtime_error: CWoxLintel::ParseLuaSettings: bad/missing lintel table"},
        {", {{mat='', front=1, back=0, delorg=0, studs=0}}", "Lua table field minwidth missing"},
        {", {{minwidth=0, front=1, back=0, delorg=0, studs=0}}", "Lua table field mat missing"},
        {", {{minwidth=0, mat='', back=0, delorg=0, studs=0}}", "Lua table field front missing"},
        {", {{minwidth=0, mat='', front=1, delorg=0, studs=0}}", "Lua table field back missing"},
        {", {{minwidth=0, mat='', front=1, back=0, studs=0}}", "Lua table field delorg missing"},
        {", {{minwidth=0, mat='', front=1, back=0, delorg=0}}", "Lua table field studs missing"},
        {std::string(", {{") + row + "}}", "ok"},
    };
    for (const Row& r : rows) {
        const std::string code = "local ok, err = pcall(qp_request, 'lintels'" + r.args +
                                 ") if ok then err = 'ok' end error('[' .. tostring(err) .. ']')";
        const std::string got = RunLintels(g, code);
        EXPECT_THAT(got, ::testing::HasSubstr("[" + r.want)) << r.args;
    }
}

// The table's rows in Lua's traversal order, their fields, the material name cut to 31
// characters and counts truncated.
TEST_F(ElemLintelsTest, ParsedRows)
{
    const API_Guid g = MakeWall();
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks));
        CWoxElemParentLua lua;
        lua_State* L = lua.State();
        lua_settop(L, 0);
        lua_pushstring(L, "lintels");
        ASSERT_EQ(luaL_dostring(L, "return {{minwidth=1.8, mat=string.rep('m', 40), thickness=0.05, height=0.2,"
                                   " front=2.9, back=true, delorg=true, studs=1.5, cutabove=1, extorg=false,"
                                   " totop=0}}"),
                  0);
        CWoxLintel job(parent.GetMasterElemX());
        job.ParseLuaSettings(L);
        ASSERT_EQ(job.Settings().size(), 1u);
        const CWoxLintelSettings& s = job.Settings()[0];
        EXPECT_EQ(s.minwidth, 1.8);
        EXPECT_EQ(s.mat, std::string(31, 'm'));
        EXPECT_EQ(s.thickness, 0.05);
        EXPECT_EQ(s.height, 0.2);
        EXPECT_EQ(s.front, 2);
        EXPECT_EQ(s.back, 1);
        EXPECT_EQ(s.delorg, 1);
        EXPECT_EQ(s.studs, 1);
        EXPECT_EQ(s.cutabove, 1);
        EXPECT_EQ(s.extorg, 0);
        EXPECT_EQ(s.totop, 0);
        env.End();
    });
}

}  // namespace woxtest
