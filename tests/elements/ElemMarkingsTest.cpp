// Element markings against the simulated host: a stud wall element made from a host wall
// (0, 0)-(6, 0), 2.7 high, with a window 1.2 wide on a 0.9 sill centred at 2.0 (the layer's
// hole (1.4, 0.9)-(2.6, 2.1)). Its core layer (0.145 thick) gets plates along the bottom and
// top (0.045 high), studs every 0.6 (0.045 wide) and a sill and a header at the window. The
// markings node is handed to the layer through an element script ("elem_domarkings"); the
// markings of the plates are checked against positions worked out by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "Preferences.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemMarkings.h"
#include "elements/ElemOutline.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {
namespace {

using hostapp::Application;
using hostapp::ElementRec;

class ElemMarkingsTest : public HostFixture {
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
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='xy'/></plank>"
                      "<presettings><markings id='M1'><bottomwood><stud id='2'/></bottomwood></markings>"
                      "</presettings></settings><elemtypes>\n"
                      "<elemtype id='T'><layers><layer type='core' thickness='0.145'>"
                      "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
                      "<planks axis='y' group='S' spacing='0.6' opening_parallel='1' opening_normal='1'>"
                      "<material id='STUD'/><opening_bot><material id='STUD'/></opening_bot>"
                      "<opening_top><material id='STUD'/></opening_top></planks>"
                      "</layer></layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
        GetElemDoc().Reset();

        Application& app = Application::Get();
        ElementRec* w = app.FindElement(app.AddElement(API_WallID));
        w->rec.wall.begC = {0, 0};
        w->rec.wall.endC = {6, 0};
        w->rec.wall.thickness = 0.145;
        w->rec.wall.height = 2.7;
        wall_ = w->rec.header.guid;
        ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
        o->rec.window.owner = wall_;
        o->rec.window.objLoc = 2.0;
        o->rec.window.lower = 0.9;
        o->rec.window.openingBase.width = 1.2;
        o->rec.window.openingBase.height = 1.2;
        o->idText = "F1";
        window_ = o->rec.header.guid;

        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            CWoxElemSettings record;
            record.wallAnchor = 1;
            parent.CreateFromType("T", record);
            parent.SetFromSources({wall_});
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            layer_ = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            EXPECT_TRUE(parent.Open(layer_, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            layer.Planks()->RecreatePlanks(nullptr);
            layer.Planks()->WritePlanks();
            layer.Save();
            layer.Planks()->Save(true);
            EXPECT_TRUE(env.Close());
        });
    }

    // Runs the script on the layer in one command; before runs first inside it. The
    // script's error, else "".
    std::string Run(const std::string& code, const std::function<void(CWoxElem&)>& before = nullptr)
    {
        std::string error;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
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
            EXPECT_TRUE(env.Close());
        });
        return error;
    }

    std::string Mark(const std::string& xml, const std::function<void(CWoxElem&)>& before = nullptr)
    {
        return Run("qp_request('elem_domarkings', [==[" + xml + "]==])", before);
    }

    // The plank entry of the layer: the first of the group whose box starts within 1e-3 of
    // (x, y0) when x is given, else whose box bottom lies in [y0, y1].
    static CWoxElemPlankDef* Find(CWoxElem& layer, const char* group, double y0, double y1, double x = -1.0)
    {
        for (const auto& e : layer.Planks()->Entries()) {
            if (e->plank == nullptr || e->groupText != group)
                continue;
            const Box2DData b = e->GetBox();
            if (x >= 0.0 ? std::fabs(b.xMin - x) < 1e-3 && std::fabs(b.yMin - y0) < 1e-3
                         : b.yMin >= y0 && b.yMin <= y1)
                return e.get();
        }
        return nullptr;
    }

    // Moves the plank's bottom line ends by the vectors and turns its up direction, as an edit.
    static void Reshape(CWoxElem& layer, CWoxElemPlankDef* e, const Vector3D& d0, const Vector3D& d1,
                        const Vector3D* up = nullptr)
    {
        ASSERT_NE(e, nullptr);
        auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(e->plank);
        ASSERT_NE(plank, nullptr);
        const CWoxPlankBody body(plank);
        plank->SetGeometry(body.bottomLine.p0 + d0, body.bottomLine.p1 + d1, up != nullptr ? *up : body.bottomLine.zDir,
                           WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
        e->Measure(layer);
    }

    // The second element: along +y from (6.145, -0.145), 3 long, lying over x 6.0 to 6.145,
    // so that the first element (y -0.145 to 0) ends on its face: an L corner. atBegin: along
    // -y from (-0.145, 2.855), lying over x -0.145 to 0, the first element beginning on it.
    void MakeNeighbour(bool atBegin = false)
    {
        InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("T", record);
            PolyShape p;
            p.AddVertex(0, 0);
            p.AddVertex(3, 0);
            p.AddVertex(3, 2.7);
            p.AddVertex(0, 2.7);
            p.CloseContour();
            p.Finish();
            for (auto& l : parent.Layers()) {
                if (atBegin)
                    l->Outline().SetFromLine(record, {-0.145, 2.855}, {-0.145, -0.145}, 1.5707963267948966);
                else
                    l->Outline().SetFromLine(record, {6.145, -0.145}, {6.145, 2.855}, 1.5707963267948966);
                l->Outline().SetSinglePoly(p);
            }
            parent.GetMasterElemX().Params().SetElemIdText("W2");
            parent.SaveAll();
            EXPECT_TRUE(env.Close());
        });
    }

    struct Plates {
        std::vector<std::string> bottom, top;
        int bottomCnc = -1, topCnc = -1;
    };

    // The markings of the bottom plate (the plate "P_x" whose box starts below 1) and the top
    // plate, in list order, and their iCnc.
    Plates ReadPlates()
    {
        Plates out;
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
        CWoxElem& layer = parent.GetMasterElemX();
        for (int side = 0; side < 2; ++side) {
            CWoxElemPlankDef* e = side == 0 ? Find(layer, "P_x", -1.0, 1.0) : Find(layer, "P_x", 2.0, 3.0);
            if (e == nullptr)
                continue;
            double cnc = -1;
            e->plank->GetParams().GetNum("iCnc", cnc);
            (side == 0 ? out.bottomCnc : out.topCnc) = int(cnc);
            CWoxMcList& list = e->plank->GetMcList();
            for (size_t i = 0; i < list.Size(); ++i) {
                const CWoxMcBase& mc = list.At(i);
                char buf[512];
                std::snprintf(buf, sizeof buf, "%d %.4f %.4f %.4f %.4f %g %g %g %g %g '%s'", mc.GetCode(), mc.par[1],
                              mc.par[2], mc.par[3], mc.par[4], mc.par[5], mc.par[6], mc.par[7], mc.par[8], mc.par[10],
                              mc.text.ToCP1252().c_str());
                (side == 0 ? out.bottom : out.top).push_back(buf);
            }
        }
        env.End();
        return out;
    }

    API_Guid wall_, window_, layer_;
};

// What a case changes before the markings run, inside their command.
enum class MarkSetup {
    kNone,
    kPlateFlat,        // the bottom plate turned to lie flat (0.145 up, 0.045 across the wall)
    kPlateRaised,      // the bottom plate moved up by 0.3
    kCrossedBelow,     // ... and the sill moved down under it (0.1 to 0.145)
    kEndStudOut,       // the last stud moved 0.02 beyond the plate's end (5.975 to 6.02)
    kOldMarks,         // a hand-made and an automatic marking on the bottom plate
    kOldMarksCrossed,  // kCrossedBelow with both markings on the bottom plate
    kNoIds,            // the fixture's ids, numbered again by the save
    kNeighbour,        // the L corner's second element (made before the command)
    kNeighbourShort,   // ... and the bottom plate ending 0.3 short of the element's end
    kNeighbourBegin,   // the second element at the first one's begin
};

struct MarkCase {
    const char* name;
    MarkSetup setup;
    const char* xml;
    // The markings of the bottom and the top plate (one line each) in list order (by
    // position), and each plate's iCnc (both set to 0 before).
    std::vector<std::string> bottom;
    std::vector<std::string> top;
    int bottomCnc;
    int topCnc;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

// The studs standing on the plates, their x ranges (0.045 wide): the studs at the ends, the
// spacing studs every 0.6, the window's supports (1.355 to 1.4 and 2.6 to 2.645) and the short
// studs at 1.8 and 2.4 under the sill (bottom) or over the header (top). The cases give the
// studs ids by hand: full-height ones W1-S01, short ones W1-C01 under the sill, W1-D01 over
// the header.
struct StudAt {
    double a, b;
    bool shortOne;
};
const StudAt kMarkStuds[] = {{0, 0.045, false},      {0.5775, 0.6225, false}, {1.1775, 1.2225, false},
                             {1.355, 1.4, false},     {1.7775, 1.8225, true},  {2.3775, 2.4225, true},
                             {2.6, 2.645, false},     {2.9775, 3.0225, false}, {3.5775, 3.6225, false},
                             {4.1775, 4.2225, false}, {4.7775, 4.8225, false}, {5.3775, 5.4225, false},
                             {5.955, 6.0, false}};

std::string MarkLine(double x1, double y1, double x2, double y2, double size, int face, int flags,
                     const std::string& text)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "303 %.4f %.4f %.4f %.4f 2 2 %g %d %d '%s'", x1, y1, x2, y2, size, face, flags,
                  text.c_str());
    return buf;
}

// The line marks of the studs across a plate face 0.145 wide: line 1 at a stud's left side,
// line 2 at its right side, each when `line` has its bit; the id text on line `textLine` (0
// none): "W1-00n", or its part after the dash with shortIds. skipLast leaves the last stud out.
std::vector<std::string> StudLines(int face, int line, int textLine, bool shortIds, bool skipLast = false)
{
    std::vector<std::string> out;
    const size_t n = sizeof kMarkStuds / sizeof kMarkStuds[0] - (skipLast ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const StudAt& s = kMarkStuds[i];
        const std::string number = s.shortOne ? (face == 2 ? "C01" : "D01") : "S01";
        const std::string id = shortIds ? number : "W1-" + number;
        for (int k = 1; k <= 2; ++k)
            if ((line & k) != 0) {
                const double x = k == 1 ? s.a : s.b;
                out.push_back(MarkLine(x, 0, x, 0.145, 0, face, 11, k == textLine ? id : ""));
            }
    }
    return out;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> InsertAt(std::vector<std::string> a, size_t at, const std::string& line)
{
    a.insert(a.begin() + long(at), line);
    return a;
}

// The top plate's id texts of idline 3: each 0.028 wide ((3 + 1) x 0.007), wanted from the
// stud's middle, slid left of the stud's used interval (its sides widened by 0.015): start
// a - 0.043, middle a - 0.029. The first would start at -0.043, below the plate: it is pushed
// right past its stud's interval (to 0.06, middle 0.074).
std::vector<std::string> TopIdTexts()
{
    std::vector<std::string> out;
    for (const StudAt& s : kMarkStuds) {
        const double mid = s.a == 0 ? 0.074 : s.a - 0.029;
        out.push_back(MarkLine(mid, 0, mid, 0.145, 0, 4, 15, s.shortOne ? "D01" : "S01"));
    }
    return out;
}

// The window's mark: the text's width, (characters + 1) x 0.007, centred under the window's
// middle (2.0), at half the face's height (0.0725).
const char* const kWindowMark = "303 1.9300 0.0725 2.0700 0.0725 2 2 0 2 11 'Opening 1.200x1.200'";
const char* const kHandMark = "303 3.0000 0.0000 3.0000 0.1450 2 2 0 2 0 'hand'";

std::string Joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v)
        out += s + "\n";
    return out;
}

class ElemMarkingsCases : public ElemMarkingsTest, public ::testing::WithParamInterface<MarkCase> {
protected:
    void Prepare(CWoxElem& layer, MarkSetup setup)
    {
        const CWoxElemOutline& o = layer.GetRotatedOutline();
        const Vector3D none(0, 0, 0);
        CWoxElemPlankDef* bottom = Find(layer, "P_x", -1.0, 1.0);
        CWoxElemPlankDef* top = Find(layer, "P_x", 2.0, 3.0);
        ASSERT_NE(bottom, nullptr);
        ASSERT_NE(top, nullptr);
        for (CWoxElemPlankDef* e : {bottom, top})
            e->plank->GetParams().SetNumIfChanged("iCnc", 0.0);
        switch (setup) {
        case MarkSetup::kPlateFlat: {
            const Vector3D up = o.yAxis;
            Reshape(layer, bottom, none, none, &up);
            break;
        }
        case MarkSetup::kPlateRaised:
        case MarkSetup::kCrossedBelow:
        case MarkSetup::kOldMarksCrossed:
            Reshape(layer, bottom, o.yAxis * 0.3, o.yAxis * 0.3);
            if (setup != MarkSetup::kPlateRaised)
                Reshape(layer, Find(layer, "S_x", 0.85, 0.86), o.yAxis * -0.755, o.yAxis * -0.755);
            break;
        case MarkSetup::kEndStudOut:
            Reshape(layer, Find(layer, "S_y", 0.0, 0.0, 5.955), o.xAxis * 0.02, o.xAxis * 0.02);
            break;
        case MarkSetup::kNeighbourShort:
            Reshape(layer, bottom, none, o.xAxis * -0.3);
            break;
        default:
            break;
        }
        // Ids of our own, kept (no renumbering when the layer's plank ids are set by hand).
        if (setup != MarkSetup::kNoIds) {
            layer.Params().SetNumIfChanged("iManualPlankId", 1.0);
            for (const auto& e : layer.Planks()->Entries()) {
                const Box2DData b = e->GetBox();
                if (e->groupText == "S_y" || e->groupText == "S_spacing")
                    e->plank->SetElemId(b.yMax < 1.0 ? "W1-C01" : (b.yMin > 2.0 ? "W1-D01" : "W1-S01"));
            }
        }
        if (setup == MarkSetup::kOldMarks || setup == MarkSetup::kOldMarksCrossed) {
            CWoxMcList& list = bottom->plank->GetMcList();
            auto hand = std::make_unique<CWoxMcMarking>(GS::UniString::FromCP1252("hand"), 3.0, 0.0, 3.0, 0.145, 2.0,
                                                        2.0, 0.0, 2, 0.0);
            hand->par[10] = 0;
            list.Add(std::move(hand), 2);
            auto old = std::make_unique<CWoxMcMarking>(GS::UniString::FromCP1252("old"), 4.0, 0.0, 4.0, 0.145, 2.0,
                                                       2.0, 0.0, 2, 0.0);
            old->par[10] = 11;
            list.Add(std::move(old), 2);
        }
    }
};

// Each case's markings node through "elem_domarkings"; the plates' markings and CNC flags.
TEST_P(ElemMarkingsCases, Plates)
{
    const MarkCase& c = GetParam();
    if (c.setup == MarkSetup::kNeighbour || c.setup == MarkSetup::kNeighbourShort ||
        c.setup == MarkSetup::kNeighbourBegin)
        MakeNeighbour(c.setup == MarkSetup::kNeighbourBegin);
    EXPECT_EQ(Mark(c.xml, [&](CWoxElem& layer) { Prepare(layer, c.setup); }), "");
    const Plates p = ReadPlates();
    EXPECT_EQ(Joined(p.bottom), Joined(c.bottom));
    EXPECT_EQ(Joined(p.top), Joined(c.top));
    EXPECT_EQ(p.bottomCnc, c.bottomCnc);
    EXPECT_EQ(p.topCnc, c.topCnc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElemMarkingsCases,
    ::testing::Values(
        // The window's mark alone, on the bottom plate's upper face (face 2); no top node.
        MarkCase{"WindowOverBottomPlate", MarkSetup::kNone, "<markings><bottomwood><opening/></bottomwood></markings>",
                 {kWindowMark}, {}, 1, 0},
        // A template, no line, size 2: "W F1 1.200", (10 + 1) x 2 x 0.007 = 0.154 wide.
        MarkCase{"WindowTextTemplate", MarkSetup::kNone,
                 "<markings><bottomwood><opening windowtext='W [id] [width]' line='0' marksize='2'/></bottomwood>"
                 "</markings>",
                 {"303 1.9230 0.0725 2.0770 0.0725 2 2 2 2 15 'W F1 1.200'"}, {}, 1, 0},
        // Both sides of every stud; the id on line 1.
        MarkCase{"StudLinesWithIds", MarkSetup::kNone, "<markings><bottomwood><stud id='1'/></bottomwood></markings>",
                 StudLines(2, 3, 1, false), {}, 1, 0},
        // The markings node of a preset: id 2 (after the last dash).
        MarkCase{"PresetByRef", MarkSetup::kNone, "<markings ref='M1'/>", StudLines(2, 3, 1, true), {}, 1, 0},
        // line 2: the second side only; the id wanted on line 2 goes there.
        MarkCase{"SecondLineOnly", MarkSetup::kNone,
                 "<markings><topwood><stud line='2' id='2' idline='2'/></topwood></markings>", {},
                 StudLines(4, 2, 2, true), 0, 1},
        // line 2 with the id on line 1: line 1 is not marked, so no text.
        MarkCase{"IdOnUnmarkedLine", MarkSetup::kNone,
                 "<markings><bottomwood><stud line='2' id='1'/></bottomwood></markings>", StudLines(2, 2, 0, false),
                 {}, 1, 0},
        // idline 2, the last stud cut by one side face only (its right side at 6.02 misses the
        // plate): its id goes on the single line at 5.975.
        MarkCase{"IdLine2SingleLine", MarkSetup::kEndStudOut,
                 "<markings><bottomwood><stud id='1' idline='2'/></bottomwood></markings>",
                 Concat(StudLines(2, 3, 2, false, true), {MarkLine(5.975, 0, 5.975, 0.145, 0, 2, 11, "W1-S01")}), {},
                 1, 0},
        // line 0 with idline 3: the id texts alone, text-only marks across the face.
        MarkCase{"IdTextsOnly", MarkSetup::kNone,
                 "<markings><topwood><stud line='0' id='2' idline='3'/></topwood></markings>", {}, TopIdTexts(), 0, 1},
        // A plate lying flat is no plate; the top plate is marked.
        MarkCase{"FlatPlankIsNoPlate", MarkSetup::kPlateFlat,
                 "<markings><bottomwood><stud/></bottomwood><topwood><stud/></topwood></markings>", {},
                 StudLines(4, 3, 0, false), 0, 1},
        // The bottom plate 0.3 up still carries the studs...
        MarkCase{"RaisedPlate", MarkSetup::kPlateRaised, "<markings><bottomwood><stud/></bottomwood></markings>",
                 StudLines(2, 3, 0, false), {}, 1, 0},
        // ... but not with the sill lying under it.
        MarkCase{"PlateCrossedBelow", MarkSetup::kCrossedBelow,
                 "<markings><bottomwood><stud/></bottomwood></markings>", {}, {}, 0, 0},
        // Hand-made markings stay, automatic ones go.
        MarkCase{"HandMadeKept", MarkSetup::kOldMarks, "<markings><bottomwood><opening/></bottomwood></markings>",
                 {kWindowMark, kHandMark}, {}, 1, 0},
        // ... also on a plate that then gets no marks.
        MarkCase{"AutoMarksGoWithoutNewOnes", MarkSetup::kOldMarksCrossed,
                 "<markings><bottomwood><opening/></bottomwood></markings>", {kHandMark}, {}, 0, 0},
        // setcnc "1" switches the flag on, other values leave it.
        MarkCase{"SetCncOne", MarkSetup::kNone, "<markings><bottomwood setcnc='1'><opening/></bottomwood></markings>",
                 {kWindowMark}, {}, 1, 0},
        MarkCase{"SetCncZero", MarkSetup::kNone, "<markings><bottomwood setcnc='0'><opening/></bottomwood></markings>",
                 {kWindowMark}, {}, 0, 0},
        MarkCase{"SetCncOther", MarkSetup::kNone,
                 "<markings><bottomwood setcnc='yes'><opening/></bottomwood></markings>", {kWindowMark}, {}, 0, 0},
        // The L corner: the second element at this element's end. "to W2" is (5 + 1) x 0.0084
        // = 0.0504 wide; from the plate's end (6.0) it walks past the last stud's interval
        // (5.94 to 6.015): 5.8896 to 5.94, 0.0011 above the face's middle.
        MarkCase{"NeighbourAtTheEnd", MarkSetup::kNeighbour,
                 "<markings><bottomwood><stud/><neighbour endtext='to [id]'/></bottomwood></markings>",
                 Concat(Concat(StudLines(2, 3, 0, false, true), {"303 5.8896 0.0736 5.9400 0.0736 2 2 0 2 15 'to W2'"}),
                        {MarkLine(5.955, 0, 5.955, 0.145, 0, 2, 11, ""), MarkLine(6.0, 0, 6.0, 0.145, 0, 2, 11, "")}),
                 {}, 1, 0},
        // The second element at the begin: "from W2", 8 x 0.0084 = 0.0672 wide, walks from the
        // plate's start past the first stud's interval (-0.015 to 0.06): 0.06 to 0.1272. No
        // end text without a neighbour there.
        MarkCase{"NeighbourAtTheBegin", MarkSetup::kNeighbourBegin,
                 "<markings><bottomwood><stud/><neighbour begtext='from [id]' endtext='to [id]'/></bottomwood>"
                 "</markings>",
                 InsertAt(StudLines(2, 3, 0, false), 2, "303 0.0600 0.0736 0.1272 0.0736 2 2 0 2 15 'from W2'"), {},
                 1, 0},
        // Without a template the list itself, 0.0252 wide, at the plate's end.
        MarkCase{"NeighbourIdAlone", MarkSetup::kNeighbour, "<markings><bottomwood><neighbour/></bottomwood></markings>",
                 {"303 5.9748 0.0736 6.0000 0.0736 2 2 0 2 15 'W2'"}, {}, 1, 0},
        // A plate ending 0.3 short of the element's end gets no neighbour text.
        MarkCase{"NeighbourPlateShort", MarkSetup::kNeighbourShort,
                 "<markings><bottomwood><neighbour/></bottomwood></markings>", {}, {}, 0, 0}));

// The window's mark meeting a stud's used interval: marksize 3 makes it 0.42 wide (1.79 to
// 2.21), over the short stud at 1.8 (used 1.7625 to 1.8375). Slid left it would end at
// 1.1625 (middle 0.9525), slid right it starts at 1.8375 (middle 2.0475, nearer 2.0, inside the
// window's 1.4 to 2.6): it goes right. At marksize 5 (0.7 wide, 1.65 to 2.35) neither free
// place lies within the window: the mark stays centred.
TEST_F(ElemMarkingsTest, WindowMarkSlidOffTheStuds)
{
    ASSERT_EQ(Mark("<markings><bottomwood><stud/><opening marksize='3'/></bottomwood></markings>"), "");
    std::string lines;
    for (const std::string& l : ReadPlates().bottom)
        lines += l + "\n";
    EXPECT_THAT(lines, ::testing::HasSubstr("303 1.8375 0.0725 2.2575 0.0725 2 2 3 2 11 'Opening 1.200x1.200'\n"));
    ASSERT_EQ(Mark("<markings><bottomwood><stud/><opening marksize='5'/></bottomwood></markings>"), "");
    lines.clear();
    for (const std::string& l : ReadPlates().bottom)
        lines += l + "\n";
    EXPECT_THAT(lines, ::testing::HasSubstr("303 1.6500 0.0725 2.3500 0.0725 2 2 5 2 11 'Opening 1.200x1.200'\n"));
}

// A second window overlapping the first by more than half (1.5 to 2.7 against 1.4 to 2.6) is
// taken as the same opening met again: one mark. One far off (4.2 to 4.8) gets its own.
TEST_F(ElemMarkingsTest, OpeningMetTwiceMarkedOnce)
{
    Application& app = Application::Get();
    ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    o->rec.window.owner = wall_;
    o->rec.window.objLoc = 2.1;
    o->rec.window.lower = 0.9;
    o->rec.window.openingBase.width = 1.2;
    o->rec.window.openingBase.height = 1.2;
    o->idText = "F2";
    ASSERT_EQ(Mark("<markings><bottomwood><opening windowtext='[id]'/></bottomwood></markings>"), "");
    // "F1": (2 + 1) x 0.007 = 0.021 wide.
    EXPECT_EQ(Joined(ReadPlates().bottom), "303 1.9895 0.0725 2.0105 0.0725 2 2 0 2 11 'F1'\n");
    o = app.FindElement(o->rec.header.guid);
    o->rec.window.objLoc = 4.5;
    o->rec.window.openingBase.width = 0.6;
    ASSERT_EQ(Mark("<markings><bottomwood><opening windowtext='[id]'/></bottomwood></markings>"), "");
    EXPECT_EQ(Joined(ReadPlates().bottom), "303 1.9895 0.0725 2.0105 0.0725 2 2 0 2 11 'F1'\n"
                                           "303 4.4895 0.0725 4.5105 0.0725 2 2 0 2 11 'F2'\n");
}

// The opening's sizes in the host's dimension units.
TEST_F(ElemMarkingsTest, OpeningTextInTheHostsUnits)
{
    API_UnitPrefs& units = *hostapp::UnitPrefs(APIPrefs_DimensionID);
    units.lengthUnit = APIUnit_Centimeter + 1;
    units.lengthDecimals = 1;
    ASSERT_EQ(Mark("<markings><bottomwood><opening/></bottomwood></markings>"), "");
    // "Opening 120.0x120.0": 20 x 0.007 = 0.14 wide.
    EXPECT_EQ(Joined(ReadPlates().bottom), "303 1.9300 0.0725 2.0700 0.0725 2 2 0 2 11 'Opening 120.0x120.0'\n");
}

// A second run replaces the automatic markings of the first: the same marks, once.
TEST_F(ElemMarkingsTest, SecondRunReplacesTheMarks)
{
    const char* xml = "<markings><bottomwood><stud/><opening/></bottomwood><topwood><stud/></topwood></markings>";
    ASSERT_EQ(Mark(xml), "");
    const Plates once = ReadPlates();
    EXPECT_EQ(once.bottom.size(), 27u);
    EXPECT_EQ(once.top.size(), 26u);
    ASSERT_EQ(Mark(xml), "");
    const Plates twice = ReadPlates();
    EXPECT_EQ(Joined(twice.bottom), Joined(once.bottom));
    EXPECT_EQ(Joined(twice.top), Joined(once.top));
}

// Planks without ids: the first pass marks empty texts, the save after it numbers the planks,
// and the next pass marks every stud with its new id.
TEST_F(ElemMarkingsTest, StudIdsFromTheSaveBetweenPasses)
{
    ASSERT_EQ(Mark("<markings><bottomwood><stud line='1' id='1'/></bottomwood></markings>",
                   [](CWoxElem& layer) {
                       for (const auto& e : layer.Planks()->Entries())
                           e->plank->SetElemId("");
                   }),
              "");
    std::map<long, std::string> ids;  // stud's left side in 0.1 mm -> its id
    {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
        for (const auto& e : parent.GetMasterElemX().Planks()->Entries())
            if ((e->groupText == "S_y" || e->groupText == "S_spacing") && e->GetBox().yMin < 0.5)
                ids[std::lround(e->GetBox().xMin * 1e4)] = e->plank->GetElemId();
        env.End();
    }
    const Plates p = ReadPlates();
    ASSERT_EQ(p.bottom.size(), 13u);
    for (const std::string& line : p.bottom) {
        double x = 0;
        char text[64] = "";
        ASSERT_EQ(std::sscanf(line.c_str(), "303 %lf %*f %*f %*f %*f %*f %*f %*f %*f '%63[^']'", &x, text), 2) << line;
        EXPECT_NE(std::string(text), "");
        EXPECT_EQ(text, ids[std::lround(x * 1e4)]) << line;
    }
}

// The bottom plates: the plate along the outline's bottom edge (0 to 6 at 0), not the sill
// over the window's lower edge; none once the plate is lifted off the edge.
TEST_F(ElemMarkingsTest, BottomPlates)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
    CWoxElem& layer = parent.GetMasterElemX();
    std::vector<CWoxElemPlankDef*> plates;
    ASSERT_TRUE(FindBottomPlates(layer, plates));
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0], Find(layer, "P_x", -0.001, 0.001));
    Reshape(layer, plates[0], layer.GetRotatedOutline().yAxis * 0.3, layer.GetRotatedOutline().yAxis * 0.3);
    EXPECT_FALSE(FindBottomPlates(layer, plates));
    EXPECT_TRUE(plates.empty());
    env.End();
}

// A markings node naming a preset that does not exist.
TEST_F(ElemMarkingsTest, MissingPreset)
{
    EXPECT_THAT(Mark("<markings ref='NONE'/>"),
                ::testing::HasSubstr("Path elem/settings/presettings/markings[@id='NONE'] is missing."));
    // An id with a quote cannot be looked up; the text names the path all the same.
    EXPECT_THAT(Mark("<markings ref=\"a'b\"/>"),
                ::testing::HasSubstr("Path elem/settings/presettings/markings[@id='a'b'] is missing."));
}

// Text placement along a plate 1.0 long with a used interval 0.4 to 0.5.
TEST(ElemMarkTexts, Placement)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> texts;  // wanted start, width
        std::vector<double> starts;                    // placed
    };
    const Case cases[] = {
        {"free places kept", {{0.1, 0.1}, {0.6, 0.1}}, {0.1, 0.6}},
        {"overlapping: the second after the first", {{0.1, 0.2}, {0.2, 0.1}}, {0.1, 0.3}},
        {"into the used interval: past it", {{0.35, 0.1}}, {0.5}},
        {"beyond the end: back to end at 1.0", {{0.95, 0.1}}, {0.9}},
        {"two beyond the end: stacked back", {{0.9, 0.1}, {0.95, 0.1}}, {0.8, 0.9}},
        {"below the start: from -0.001", {{-0.05, 0.1}}, {-0.001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalSet used(1e-5);
        used.Add(0.4, 0.5);
        std::vector<ElemMarkText> texts;
        for (const auto& t : c.texts)
            texts.push_back({t.first, t.second, false});
        PlaceMarkTexts(texts, used, 1.0);
        ASSERT_EQ(texts.size(), c.starts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_NEAR(texts[i].start, c.starts[i], 1e-9) << i;
        // Every text joined the used intervals.
        for (const ElemMarkText& t : texts)
            EXPECT_GE(used.FindInterval(t.start + t.width / 2, false), 0);
    }
}

// The marking machining the marks are made of: code 303, a clone with the same values and
// text, and its position: -1000 on face 5, 1000 on face 6, else the smaller x of its line.
TEST(ElemMarkTexts, MarkingMachining)
{
    CWoxMcMarking mark(GS::UniString::FromCP1252("W1-S01"), 0.7, 0.0, 0.6, 0.145, 2, 2, 0, 2, 0);
    mark.par[10] = 11;
    EXPECT_EQ(mark.GetCode(), 303);
    std::unique_ptr<CWoxMcBase> copy(mark.Clone());
    ASSERT_NE(dynamic_cast<CWoxMcMarking*>(copy.get()), nullptr);
    EXPECT_EQ(copy->text.ToCP1252(), "W1-S01");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(copy->par[i], mark.par[i]) << i;
    EXPECT_DOUBLE_EQ(mark.GetPos(), 0.6);
    mark.par[8] = 5;
    EXPECT_DOUBLE_EQ(mark.GetPos(), -1000.0);
    mark.par[8] = 6;
    EXPECT_DOUBLE_EQ(mark.GetPos(), 1000.0);
}

// Texts that cannot all fit stay within the plate.
TEST(ElemMarkTexts, TooManyStayOnThePlate)
{
    IntervalSet used(1e-5);
    std::vector<ElemMarkText> texts;
    for (int i = 0; i < 8; ++i)
        texts.push_back({0.1 * i, 0.3, false});
    PlaceMarkTexts(texts, used, 1.0);
    for (const ElemMarkText& t : texts) {
        EXPECT_GE(t.start, -0.001 - 1e-12);
        EXPECT_LE(t.start + t.width, 1.0 + 0.001 + 1e-12);
    }
}

}  // namespace
}  // namespace woxtest
