// Board colours and the pens of their projection boards.

#include "boards/BoardPens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOutline.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

namespace {

// Colours the plain boards of a layer greedily, so that boards sharing an edge differ where the
// colours suffice. AssignBoardPens maps the boards into the layer's plane, sorts them and gives
// each in turn the first colour not found on an earlier neighbour. BoxesShareEdge tells neighbours
// from the outlines' boxes. SetPen records the choice in the entry, where later boards look it up,
// and passes it on to the projection boards.
bool BoxesShareEdge(const Box2DData& grown, const Box2DData& other)
{
    const double w = std::min(grown.xMax, other.xMax) - std::max(grown.xMin, other.xMin);
    const double h = std::min(grown.yMax, other.yMax) - std::max(grown.yMin, other.yMin);
    if (w < 0.0 || h < 0.0)
        return false;
    // One box comes grown by 0.01, so boxes meeting only at a corner overlap by 0.01 by 0.01, stay
    // under 0.0101 and are no neighbours; a common edge of 2.0 gives an overlap of 2.0.
    return w >= 0.0101 || h >= 0.0101;
}

double BoardNum(CWoxBoardPanel& board, const char* name)
{
    double v = 0.0;
    board.GetParams().GetNum(name, v);
    return v;
}

}  // namespace

void BoardPenEntry::SetPen(int32_t value)
{
    pen = value;
    for (CWoxBoardPanel* proj : projections) {
        if (BoardNum(*proj, "iUseRgb3D") <= 0.0)
            continue;
        API_Element& e = proj->Elem();
        if (e.object.pen == int16_t(value))
            continue;
        e.object.pen = int16_t(value);
        if (API_Element* mask = proj->GetElemMask())
            std::memset(static_cast<void*>(&mask->object.pen), 0xff, sizeof mask->object.pen);
    }
}

bool CWoxBoardingJob::AssignBoardPens(CWoxElem& layer)
{
    // 1.
    if (boards_.Boards().empty())
        return false;
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    // 2.
    std::vector<BoardPenEntry> entries;
    for (CWoxBoardPanel* board : boards_.Boards()) {
        if (BoardNum(*board, "iPanelProfDX") > 0.0005)
            continue;
        BoardPenEntry entry;
        entry.board = board;
        // A board whose face cannot be mapped gets no entry: it keeps its colour and rules out
        // none for the others.
        if (!MapPolygonToPlane(outline.placement, board->Face(), entry.outline, false, true, nullptr, false))
            continue;
        for (const CWoxElemRef& r : board->GetElemRefs().Refs()) {
            if (r.kind != kRefProjection)
                continue;
            CWoxElemBase* found = env->GetRootContainer().FindOrCreate(r.guid, kElemKindBoard);
            if (auto* proj = dynamic_cast<CWoxBoardPanel*>(found))
                entry.projections.push_back(proj);
        }
        entries.push_back(std::move(entry));
    }
    // 3.
    std::stable_sort(entries.begin(), entries.end(), [](const BoardPenEntry& a, const BoardPenEntry& b) {
        // Each board looks only at those sorted before it, so this order settles who chooses
        // first: by left edge, then by lower edge when the left ones differ by at most 0.0001.
        const Box2DData& p = a.outline.Box();
        const Box2DData& q = b.outline.Box();
        if (std::fabs(p.xMin - q.xMin) > 0.0001)
            return p.xMin < q.xMin;
        return p.yMin < q.yMin;
    });
    // 4.
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    const std::vector<BoardColour> colours = ReadBoardColours(doc.GetTagSafe("elem/settings/boardpens"), env->GetPenColors());
    // 5.
    for (size_t i = 0; i < entries.size(); ++i) {
        BoardPenEntry& entry = entries[i];
        Box2DData grown = entry.outline.Box();
        grown.xMin -= 0.01;
        grown.yMin -= 0.01;
        grown.xMax += 0.01;
        grown.yMax += 0.01;
        std::vector<uint8_t> used(colours.size(), 0);
        for (size_t j = 0; j < i; ++j) {
            if (!BoxesShareEdge(grown, entries[j].outline.Box()))
                continue;
            int32_t pen = entries[j].pen;
            // An earlier board that found no free colour still has -1; the pen of its first
            // projection board then counts instead, and without one nothing is ruled out.
            if (pen == -1)
                pen = entries[j].projections.empty() ? 0 : entries[j].projections.front()->Elem().object.pen;
            if (pen == 0)
                continue;
            // Colours are matched by pen, so two with the same pen are ruled out together. With
            // pens 3, 5 and 7 and neighbours at 3 and 5, the third is chosen.
            for (size_t c = 0; c < colours.size(); ++c)
                if (colours[c].pen == pen)
                    used[c] = 1;
        }
        const BoardColour* chosen = nullptr;
        for (size_t c = 0; c < colours.size() && chosen == nullptr; ++c)
            if (used[c] == 0)
                chosen = &colours[c];
        vx::CParamHandler& params = entry.board->GetParams();
        if (chosen != nullptr) {
            entry.SetPen(chosen->pen);
            params.SetNumIfChanged("iUseRgb3D", 1.0);
            params.SetNumIfChanged("iRed", XmlFindAttrNum(chosen->node, "r", 0.0));
            params.SetNumIfChanged("iGreen", XmlFindAttrNum(chosen->node, "g", 0.0));
            params.SetNumIfChanged("iBlue", XmlFindAttrNum(chosen->node, "b", 0.0));
        } else {
            // With no colour left only the switch goes off: the entry's pen stays -1 and the
            // projection boards keep theirs.
            params.SetNumIfChanged("iUseRgb3D", 0.0);
        }
    }
    // 6.
    return true;
}
