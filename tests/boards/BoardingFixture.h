#pragma once
// The fixture of the boarding tests: a fresh host with the shipped library parts and the
// boarding wall's materials, walls made and boarded, and the boards read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BoardingWall.h"
#include "HostFixture.h"
#include "elements/ElemOutline.h"
#include "shell/host/ParamHandler.h"

namespace woxtest {

inline PolyShape Rect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

inline double Num(CWoxBoardPanel& board, const char* name)
{
    double v = -12345;
    board.GetParams().GetNum(name, v);
    return v;
}

inline std::string Text(CWoxBoardPanel& board, const char* name)
{
    char buffer[256] = "";
    board.GetParams().GetStr(name, buffer, sizeof buffer);
    return buffer;
}

// The board's outline in the layer's plane.
inline PolyShape InLayer(CWoxElem& layer, CWoxBoardPanel& board)
{
    PolyShape out;
    MapPolygonToPlane(layer.GetRotatedOutline().placement, board.Face(), out, false, true, nullptr, false);
    return out;
}

// The job's boards in order, one line each: box in the layer's plane, material, size and
// colour.
inline std::string BoardLines(CWoxElem& layer)
{
    std::string out;
    for (CWoxBoardPanel* b : layer.Boarding()->BoardList().Boards()) {
        const PolyShape p = InLayer(layer, *b);
        char line[256];
        std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %s %.3f %.3f rgb %g %g %g %g\n", p.Box().xMin,
                      p.Box().yMin, p.Box().xMax, p.Box().yMax, Text(*b, "iMatId").c_str(), Num(*b, "iWidth"),
                      Num(*b, "iHeight"), Num(*b, "iUseRgb3D"), Num(*b, "iRed"), Num(*b, "iGreen"), Num(*b, "iBlue"));
        out += line;
    }
    return out;
}

class BoardingWallFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", BoardingWallMaterials());
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    void UseElements(const std::string& xml)
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", xml);
        GetElemDoc().Reset();
    }

    // A new wall 2.4 long and 2.7 high without pieces, its layers stacked as the type puts
    // them (one undo step); the master's GUID.
    API_Guid NewStackedWall()
    {
        API_Guid g = APINULLGuid;
        bool closed = false;
        InUndoStep([&] { g = MakeBoardingWallInStep(0, 0, 2.4, Rect(0, 0, 2.4, 2.7), true, &closed); });
        EXPECT_TRUE(closed);
        return g;
    }

    // A wall with the outline, its core planks made.
    API_Guid Wall(const PolyShape& outline)
    {
        API_Guid g = APINULLGuid;
        InUndoStep([&] { g = MakeBoardingWallInStep(0, 0, outline.Box().xMax - outline.Box().xMin, outline); });
        InUndoStep([&] { EXPECT_TRUE(MakeCorePlanksInStep(g)); });
        return g;
    }

    // Boards the wall; the boarding layer's board lines as the run left them.
    std::string Board(const API_Guid& g)
    {
        std::string lines;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem* layer = LayerOfType(parent, "board");
            XmlNode entry;
            ASSERT_NE(layer->GetBoardingKind(&entry), 0);
            layer->RunBoarding(entry);
            lines = BoardLines(*layer);
            ElemBoardList& list = layer->Boarding()->BoardList();
            std::vector<CWoxBoardPanel*> made;
            for (CWoxBoardPanel* b : list.Boards())
                if (b->Guid() == APINULLGuid)
                    made.push_back(b);
            if (!list.Boards().empty())
                list.AttachToElement(*layer, layer->Refs().Refs());
            for (CWoxBoardPanel* b : made) {
                EXPECT_NE(b->Guid(), APINULLGuid);
                EXPECT_EQ(b->HighestSaveResult(), 2) << "saved once, as new";
            }
            WoxCutPlaneSettings cut;
            for (CWoxBoardPanel* b : list.Boards())
                b->SetCutPlane(cut, false);
            layer->Save();
            EXPECT_TRUE(env.Close());
        });
        return lines;
    }

    // The x positions of the core layer's vertical studs.
    std::vector<double> StudXs(const API_Guid& g)
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        std::vector<double> xs;
        for (const auto& e : LayerOfType(parent, "core")->Planks()->Entries())
            if (std::fabs(e->line.P1.x - e->line.P2.x) < 1e-6)
                xs.push_back(e->line.P1.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

}  // namespace woxtest
