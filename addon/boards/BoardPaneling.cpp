// Panelings: boards made of profiled panels. The paneling XML (elements file, elem/panelings)
// and its compact form in a board, the one-column table "iPanelProf" of triples: header
// triples with negative codes (-101 height and thickness, -102 y1 and y2, -103 x1 and x2),
// the profile's points (x, y, m) and the end triple (0, 0, -100), panel after panel.
//
// Numbers are read and written with a decimal point whatever the user's locale.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "boards/BoardPanel.h"
#include "boards/PanelingXml.h"
#include "elements/ElemDoc.h"
#include "shell/Messages.h"
#include "shell/host/ParamHandler.h"

namespace {

constexpr double kPanelingDegree = 0.017453292519943295;
constexpr double kPanelingRadian = 57.29577951308232;
constexpr int32_t kPanelingFirstRows = 128;

// The rows into the one-column table, which ends with as many rows as they fill.
void WritePanelingRows(vx::CParamHandler& params, vx::CParamNumArray& table, const std::vector<double>& rows)
{
    params.NeedEdit();
    table.grow = true;
    table.SetRowCount(std::max(kPanelingFirstRows, int32_t(rows.size())));
    for (size_t i = 0; i < rows.size(); ++i)
        table.SetCell(int32_t(i), 0, rows[i]);
}

}  // namespace

void CWoxBoardPanel::ReadPaneling(const XmlNode& node)
{
    vx::CParamHandler& params = GetParams();
    // 1. Parameters the part does not have are passed over.
    params.SetNumIfChanged("iPanelProfDX", PanelingAttrNum(node, "height"));
    params.SetNumIfChanged("iUseRgb3D", 0.0);
    const std::string rot = XmlFindAttr(node, "rot");
    if (!rot.empty()) {
        double degrees = 0.0;
        ReadPanelingReal(rot.c_str(), degrees, nullptr);
        params.SetNumIfChanged("iPanelRot", degrees * kPanelingDegree);
    }
    if (params.LookUpParam("iMatId") != nullptr)
        params.SetStrIfChanged("iMatId", XmlFindAttr(node, "id").c_str());
    // 2.
    vx::CParamNumArray table;
    if (!params.GetArray("iPanelProf", table))
        return;
    // 3. to 5. The rows read before a failure are written all the same, also when the
    // paneling's own thickness is missing.
    std::vector<double> rows;
    try {
        ReadPanelingRows(node, rows);
        params.SetNumIfChanged("iThickness", PanelingAttrNum(node, "thickness"));
    } catch (...) {
        WritePanelingRows(params, table, rows);
        throw;
    }
    WritePanelingRows(params, table, rows);
    table.SetRowCount(std::max(int32_t(rows.size()), 1));
}

bool CWoxBoardPanel::WritePaneling(XmlNode& out)
{
    vx::CParamHandler& params = GetParams();
    // 1.
    WoxPanelingHead head;
    head.repeat = NumParam("iPanelProfDX");
    if (head.repeat < 0.0005)
        return false;
    // 2.
    char matId[256] = {0};
    params.GetStr("iMatId", matId, int32_t(sizeof matId));
    head.id = matId;
    head.thickness = NumParam("iThickness");
    head.rotDegrees = NumParam("iPanelRot") * kPanelingRadian;
    // 3.
    XmlNode source;
    if (XmlIsSafePathValue(matId)) {
        GetElemDoc().LoadElemTypes(true);
        const std::string path = std::string("elem/panelings/paneling[@id='") + matId + "']";
        source = XmlFindPath(GetElemDoc().Tree(), path.c_str());
    }
    // 4. to 7.
    std::vector<double> rows;
    vx::CParamNumArray table;
    if (params.GetArray("iPanelProf", table))
        for (int32_t r = 0; r < table.RowCount(); ++r)
            rows.push_back(table.GetCell(r, 0));
    std::string text;
    std::vector<std::string> log;
    const bool written = WritePanelingText(head, rows, source, text, log);
    for (const std::string& line : log)
        LogPrintf("%s", line.c_str());
    if (!written)
        return false;
    XmlParseError error;
    XmlNode parsed = XmlParseText(text, "paneling", &error);
    if (parsed.IsEmpty())
        ThrowXmlException(XmlNode(), "Bad xml: %s", text.c_str());
    out = parsed;
    return true;
}
