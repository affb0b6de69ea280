// Panelings: boards made of profiled panels. The paneling XML (elements file, elem/panelings)
// and its compact form in a board, the one-column table "iPanelProf" of triples: header
// triples with negative codes (-101 height and thickness, -102 y1 and y2, -103 x1 and x2),
// the profile's points (x, y, m) and the end triple (0, 0, -100), panel after panel.
//
// Numbers are read and written with a decimal point whatever the user's locale.

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "boards/BoardPanel.h"
#include "elements/ElemDoc.h"
#include "shell/Messages.h"
#include "shell/host/ParamHandler.h"

namespace {

constexpr double kPanelingDegree = 0.017453292519943295;
constexpr double kPanelingRadian = 57.29577951308232;
constexpr int32_t kPanelingFirstRows = 128;

// Skips blanks, then reads one real from the text with a decimal point; the rest of the text
// after it in rest. False when no number starts there.
bool ReadRealC(const char* text, double& value, const char** rest)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    const char* end = text + std::strlen(text);
    const std::from_chars_result r = std::from_chars(text, end, value);
    if (r.ec != std::errc())
        return false;
    if (rest != nullptr)
        *rest = r.ptr;
    return true;
}

// A required attribute as a real: its leading number, 0 when it starts with none.
double PanelingAttrNum(const XmlNode& node, const char* name)
{
    const std::string text = XmlGetAttr(node, name);
    double v = 0.0;
    return ReadRealC(text.c_str(), v, nullptr) ? v : 0.0;
}

std::string FixedC(double value, int precision)
{
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

std::string EscapeXmlAttr(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The rows of the table appended one by one.
struct PanelingRows {
    vx::CParamNumArray& table;
    int32_t count = 0;
    void Add(double a, double b, double code)
    {
        for (const double v : {a, b, code})
            table.SetCell(count++, 0, v);
    }
};

}  // namespace

void CWoxBoardPanel::ReadPaneling(const XmlNode& node)
{
    vx::CParamHandler& params = GetParams();
    // 1. Parameters the part does not have are passed over.
    params.NeedEdit();
    params.SetNumIfChanged("iPanelProfDX", PanelingAttrNum(node, "height"));
    params.SetNumIfChanged("iUseRgb3D", 0.0);
    const std::string rot = XmlFindAttr(node, "rot");
    if (!rot.empty()) {
        double degrees = 0.0;
        ReadRealC(rot.c_str(), degrees, nullptr);
        params.SetNumIfChanged("iPanelRot", degrees * kPanelingDegree);
    }
    if (params.LookUpParam("iMatId") != nullptr)
        params.SetStrIfChanged("iMatId", XmlFindAttr(node, "id").c_str());
    // 2.
    vx::CParamNumArray table;
    if (!params.GetArray("iPanelProf", table))
        return;
    table.grow = true;
    table.SetRowCount(kPanelingFirstRows);
    PanelingRows rows{table};
    // 3.
    double largest = -1e10;
    XmlChildIter it(node);
    for (XmlNode panel; it.Get(panel); it.Next()) {
        if (std::strcmp(panel.Name(), "panel") != 0)
            continue;
        rows.Add(PanelingAttrNum(panel, "height"), PanelingAttrNum(panel, "thickness"), -101.0);
        const double y1 = PanelingAttrNum(panel, "y1"), y2 = PanelingAttrNum(panel, "y2");
        rows.Add(y1, y2, -102.0);
        if (y1 > y2)
            ThrowXmlException(node, "Attribute y1 must be smaller than y2");
        rows.Add(PanelingAttrNum(panel, "x1"), PanelingAttrNum(panel, "x2"), -103.0);
        largest = std::max(largest, std::max(y1, y2));
        XmlChildIter points(XmlFindPath(panel, "profile"));
        for (XmlNode point; points.Get(point); points.Next()) {
            if (std::strcmp(point.Name(), "point") != 0)
                continue;
            const std::string xym = XmlFindAttr(point, "xym");
            double x = 0.0, y = 0.0, m = 0.0;
            const char* p = xym.c_str();
            if (ReadRealC(p, x, &p) && ReadRealC(p, y, &p) && ReadRealC(p, m, &p))
                rows.Add(x, y, m);
        }
        rows.Add(0.0, 0.0, -100.0);
    }
    // 4.
    if (largest < 0.001)
        ThrowXmlException(node, "Thickness must be > 1 mm, is %f", largest);
    // 5.
    params.SetNumIfChanged("iThickness", PanelingAttrNum(node, "thickness"));
    table.SetRowCount(std::max(rows.count, 1));
}

bool CWoxBoardPanel::WritePaneling(XmlNode& out)
{
    vx::CParamHandler& params = GetParams();
    // 1.
    const double D = NumParam("iPanelProfDX");
    if (D < 0.0005)
        return false;
    // 2.
    char matId[256] = {0};
    params.GetStr("iMatId", matId, int32_t(sizeof matId));
    std::string text = "<paneling thickness=\"" + FixedC(NumParam("iThickness"), 4) + "\" height=\"" + FixedC(D, 4) +
                       "\" rot=\"" + FixedC(NumParam("iPanelRot") * kPanelingRadian, 1) + "\" id=\"" +
                       EscapeXmlAttr(matId) + "\" name=\"\">\n";
    // 3.
    XmlNode source;
    if (XmlIsSafePathValue(matId)) {
        const std::string path = std::string("elem/panelings/paneling[@id='") + matId + "']";
        source = XmlFindPath(GetElemDoc().Tree(), path.c_str());
    }
    // 4.
    vx::CParamNumArray table;
    const int32_t rows = params.GetArray("iPanelProf", table) ? table.RowCount() : 0;
    const int32_t triples = rows / 3;
    int32_t t = 0;
    for (int32_t k = 1; rows >= 3 && t < triples; ++k) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, height = 0, thickness = 0;
        while (t < triples && table.GetCell(t * 3 + 2, 0) < 0.0 && table.GetCell(t * 3 + 2, 0) != -100.0) {
            const double a = table.GetCell(t * 3, 0), b = table.GetCell(t * 3 + 1, 0);
            const int32_t code = int32_t(table.GetCell(t * 3 + 2, 0));
            if (code == -103) {
                x1 = a;
                x2 = b;
            } else if (code == -102) {
                y1 = a;
                y2 = b;
            } else if (code == -101) {
                height = a;
                thickness = b;
            } else {
                LogPrintf("Unknown profile code %d skipped\n", int(code));
            }
            ++t;
        }
        // 5.
        std::string id;
        const XmlNode panel = source.IsEmpty() ? XmlNode() : XmlFindPath(source, ("panel[" + std::to_string(k) + "]").c_str());
        const std::string panelId = XmlFindAttr(panel, "id");
        if (!panelId.empty())
            id = "id=\"" + EscapeXmlAttr(panelId) + "\" ";
        text += "<panel " + id + "thickness=\"" + FixedC(thickness, 4) + "\" height=\"" + FixedC(height, 4) +
                "\" x1=\"" + FixedC(x1, 4) + "\" x2=\"" + FixedC(x2, 4) + "\" y1=\"" + FixedC(y1, 4) + "\" y2=\"" +
                FixedC(y2, 4) + "\">\n<profile>\n";
        // 6.
        int32_t first = t, end = t;
        while (end < triples && table.GetCell(end * 3 + 2, 0) != -100.0)
            ++end;
        if (first >= triples || end - first < 3) {
            LogPrintf("Error: Profile has less than three points\n");
            return false;
        }
        for (int32_t i = first; i < end; ++i)
            text += "<point xym=\"" + FixedC(table.GetCell(i * 3, 0), 6) + " " + FixedC(table.GetCell(i * 3 + 1, 0), 6) +
                    " " + std::to_string(int(table.GetCell(i * 3 + 2, 0))) + "\"></point>\n";
        text += "</profile>\n</panel>\n";
        // 7.
        t = end + 1;
    }
    text += "</paneling>\n";
    XmlParseError error;
    XmlNode parsed = XmlParseText(text, "paneling", &error);
    if (parsed.IsEmpty())
        ThrowXmlException(XmlNode(), "Bad xml: %s", text.c_str());
    out = parsed;
    return true;
}
