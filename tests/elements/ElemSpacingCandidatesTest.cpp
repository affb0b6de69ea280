// Which candidate layout the spacing studs of a wall layer take when no grid decides: each
// fixed stud lays the rows from its own face, and the layout with the fewest segments wins;
// of two with as many, the one of the stud that sorts first across the layer (the left end
// stud) stays.
//
// Oracle, worked out by hand: a core layer with end studs (STUD, 0.045 thick, centred 0.0225
// inside the wall's ends) and spacing 0.6, the wall 2.9 long and 2.7 high. The left stud lays
// its rows from its face on the wall's end x = 0: 0.6, 1.2, 1.8 and 2.4 (the row at 0 would
// leave the wall, the next, 3.0, lies past its end). The right one lays them from x = 2.9:
// 2.3, 1.7, 1.1 and 0.5 (2.9 would leave the wall, -0.1 lies before it). Four rows each: a
// tie. An opening splits a row it crosses into the parts below and above it, and each part is
// a segment of its own: an opening from 1.15 to 1.3 splits the left stud's row at 1.2 (the
// stud 1.1775 to 1.2225) and none of the right one's, so the right layout lays 4 segments to
// the left one's 5; one from 1.05 to 1.15 splits the right one's 1.1 (1.0775 to 1.1225) and
// none of the left one's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

// One spacing stud or end stud: group text and its line, lower end first, rounded to 0.1 mm.
struct CandidateStud {
    std::string group;
    double x1, y1, x2, y2;
};

std::string ShowCandidateStuds(const std::vector<CandidateStud>& studs)
{
    std::string out;
    char buf[160];
    for (const CandidateStud& s : studs) {
        std::snprintf(buf, sizeof buf, "  %s (%.4f, %.4f) - (%.4f, %.4f)\n", s.group.c_str(), s.x1, s.y1, s.x2, s.y2);
        out += buf;
    }
    return out;
}

void SortCandidateStuds(std::vector<CandidateStud>& studs)
{
    for (CandidateStud& s : studs)
        if (s.y2 < s.y1) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
    std::sort(studs.begin(), studs.end(), [](const CandidateStud& a, const CandidateStud& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (std::fabs(a.x1 - b.x1) > 0.00005)
            return a.x1 < b.x1;
        return a.y1 < b.y1;
    });
}

bool SameCandidateStuds(std::vector<CandidateStud> got, std::vector<CandidateStud> want)
{
    SortCandidateStuds(got);
    SortCandidateStuds(want);
    if (got.size() != want.size())
        return false;
    auto near = [](double u, double v) { return std::fabs(u - v) < 0.0001; };
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].group != want[i].group || !near(got[i].x1, want[i].x1) || !near(got[i].y1, want[i].y1) ||
            !near(got[i].x2, want[i].x2) || !near(got[i].y2, want[i].y2))
            return false;
    return true;
}

const char* const kCandidateMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "</materials></woxbuilder>";

const char* const kCandidateElements =
    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank></settings>"
    "<elemtypes>\n<elemtype id='T'><layers><layer type='core' thickness='0.145'>"
    "<planks axis='y' group='G' spacing='0.6'><material id='STUD'/></planks>"
    "</layer></layers></elemtype>\n</elemtypes></elem></woxbuilder>\n";

constexpr double kCandidateWallLength = 2.9;
constexpr double kCandidateWallHeight = 2.7;

}  // namespace

class ElemSpacingCandidates : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kCandidateMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kCandidateElements);
        GetElemDoc().Reset();
    }

    // A wall element of type T along (0, 0)-(2.9, 0), 2.7 high, with the opening (x1, y1,
    // x2, y2) in its outline when one is given; the studs its layer's planks make.
    std::vector<CandidateStud> Studs(const std::vector<double>& opening)
    {
        PolyShape outline;
        for (const auto& v : {std::make_pair(0.0, 0.0), std::make_pair(kCandidateWallLength, 0.0),
                              std::make_pair(kCandidateWallLength, kCandidateWallHeight),
                              std::make_pair(0.0, kCandidateWallHeight)})
            outline.AddVertex(v.first, v.second);
        outline.CloseContour();
        if (opening.size() == 4) {
            outline.AddVertex(opening[0], opening[1]);
            outline.AddVertex(opening[0], opening[3]);
            outline.AddVertex(opening[2], opening[3]);
            outline.AddVertex(opening[2], opening[1]);
            outline.CloseContour();
        }
        outline.Finish();
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = kCandidateWallHeight;
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("T", record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(record, {0, 0}, {kCandidateWallLength, 0}, 1.5707963267948966);
                l->Outline().SetSinglePoly(outline);
            }
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        std::vector<CandidateStud> studs;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(guid, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElemPlanks& set = *parent.GetMasterElemX().Planks();
            set.RecreatePlanks(nullptr);
            for (const auto& e : set.Entries())
                if (!e->IsMarkedForDeletion())
                    studs.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y});
            env.End();
        });
        return studs;
    }
};

TEST_F(ElemSpacingCandidates, FewestSegmentsWinAndTheFirstStudsOnATie)
{
    const double in = 0.0225, h = kCandidateWallHeight, right = kCandidateWallLength - in;
    const std::vector<CandidateStud> ends = {{"G_y", in, 0, in, h}, {"G_y", right, 0, right, h}};
    auto column = [h](double x) { return CandidateStud{"G_spacing", x, 0, x, h}; };
    auto with = [&](std::vector<std::vector<CandidateStud>> parts) {
        std::vector<CandidateStud> all = ends;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Row {
        const char* name;
        std::vector<double> opening;
        std::vector<CandidateStud> want;
    };
    const Row rows[] = {
        {"a tie: 4 segments each, the left stud's rows", {},
         with({{column(0.6), column(1.2), column(1.8), column(2.4)}})},
        {"the opening splits the left stud's 1.2: the right stud's 4 segments win", {1.15, 1, 1.3, 2},
         with({{column(0.5), column(1.1), column(1.7), column(2.3)}})},
        {"the opening splits the right stud's 1.1: the left stud's 4 segments win", {1.05, 1, 1.15, 2},
         with({{column(0.6), column(1.2), column(1.8), column(2.4)}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<CandidateStud> got = Studs(r.opening);
        EXPECT_TRUE(SameCandidateStuds(got, r.want))
            << "got:\n" << ShowCandidateStuds(got) << "want:\n" << ShowCandidateStuds(r.want);
    }
}

}  // namespace woxtest
