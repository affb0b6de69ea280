/*
 * Turns one row of the old log table into a machining object. LogMcFromOldRow copies the row's ten
 * cells, picks the class by the code in column 0 and, where the code calls for it, moves positions
 * from the stored whole log to the log as cut. What has no column of its own, such as kind, side,
 * radius or shoe count, comes from the row's text through the LogOldText readers. PutOldRow of the
 * log handler does the reverse, so a shift changed here must change there too.
 */
#include "pieces/handlers/LogOldRows.h"

#include <string>

#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"
#include "shell/host/ParamHandler.h"

namespace {

using mc::Rad;

// A cell of the old table; a table narrower than the row form reads 0 beyond its columns.
double Cell(vx::CParamNumArray& table, int32_t row, int32_t col)
{
    return col < table.ColCount() ? table.GetCell(row, col) : 0.0;
}

}  // namespace

// --- the old table's texts

void LogOldText::ReadEnding(const char16_t* text, int32_t& kind, double& radius)
{
    // "DR" gives kind 2 and radius 0.0225. A first letter other than D counts as kind 1, a second
    // other than R as square.
    const std::u16string t = text != nullptr ? text : u"";
    kind = 1;
    radius = 0.0;
    if (t.size() < 2)
        return;
    kind = t[0] == u'D' ? 2 : 1;
    radius = t[1] == u'R' ? 0.0225 : 0.0;
}

void LogOldText::ReadShoe(const char16_t* text, int32_t& count, std::u16string& name)
{
    // "2AB" is 2 shoes named AB and "X12" is 0 shoes named 12: the first letter is used up even
    // when it is no digit.
    const std::u16string t = text != nullptr ? text : u"";
    name.clear();
    if (t.empty()) {
        count = 3;
        return;
    }
    count = t[0] >= u'0' && t[0] <= u'9' ? int32_t(t[0] - u'0') : 0;
    name = t.substr(1);
}

void LogOldText::ReadTenon(const char16_t* text, int32_t& kind, int32_t& side, double& radius)
{
    const std::u16string t = text != nullptr ? text : u"";
    kind = 1;
    side = 2;
    radius = 0.0;
    if (t.size() < 3)
        return;
    // "DBR" is kind 2 on side 4, rounded; "TXS" is kind 1, square, and falls to side 2 because X
    // names no side.
    kind = t[0] == u'D' ? 2 : 1;
    switch (t[1]) {
    case u'B': side = 4; break;
    case u'5': side = 5; break;
    case u'6': side = 6; break;
    default: side = 2; break;
    }
    radius = t[2] == u'R' ? 0.0225 : 0.0;
}

std::unique_ptr<CWoxMcBase> LogMcFromOldRow(vx::CParamNumArray& table, vx::CParamStrArray& texts, int32_t row,
                                            const LogHalfOffsets& half, double begOffset)
{
    double c[kLogOldColumns];
    for (int32_t i = 0; i < kLogOldColumns; ++i)
        c[i] = Cell(table, row, i);
    const int32_t code = McValueToInt(c[0]);
    // A row beyond the end of the text table reads as one with an empty text, which the readers
    // turn into their defaults.
    const char16_t* text = row < texts.RowCount() ? texts.GetCell(row, 0) : u"";
    switch (code) {
    case 0: return nullptr;
    case 4: {
        const int32_t face = McValueToInt(c[8]);
        // With half.up 0.1 a stored y of 0.15 on face 2 becomes 0.05, counted from the raised
        // bottom.
        const double dx = LogGrooveXWithoutOffset(face) ? begOffset : 0.0;
        const double dy = LogGrooveYOnWholeLog(face) ? -half.up : 0.0;
        auto groove = std::make_unique<CWoxMcGroove>(c[1] + dx, c[2] + dy, c[3] + dx, c[4] + dy, c[5], c[6],
                                                     Rad(c[7]), Rad(c[9]), face);
        groove->text = GS::UniString(text);
        return groove;
    }
    case 110:
    case 210: {
        int32_t kind = 1;
        double radius = 0.0;
        LogOldText::ReadEnding(text, kind, radius);
        return std::make_unique<CWoxMcAngledEndingTenonOld>(code, kind, Rad(c[5]), Rad(c[6]), c[1],
                                                            c[2] + half.down, c[3] - half.up, c[4], radius,
                                                            Rad(c[9]));
    }
    case 111:
    case 211: {
        int32_t count = 3;
        std::u16string name;
        LogOldText::ReadShoe(text, count, name);
        auto shoe = std::make_unique<CWoxMcHiddenShoeEnding>(code, nullptr, c[1], c[2], c[3], c[4], c[5], c[6],
                                                             c[7], c[8], c[9], count, 0, 0.0);
        shoe->text = GS::UniString(name);
        return shoe;
    }
    case 400: {
        // Column 7 adds to column 3, and column 6 counts twice on top of column 4; rows written by
        // PutOldRow hold 0 in both.
        int32_t kind = 1, side = 2;
        double radius = 0.0;
        LogOldText::ReadTenon(text, kind, side, radius);
        // The position reads with the begin offset on every side, as stored rows always have.
        return std::make_unique<CWoxMcTenonSide>(kind, side - 1, c[1] + begOffset, c[2] - half.up, c[7] + c[3],
                                                 c[4] + 2.0 * c[6], c[5], radius, Rad(c[8]), 0.0);
    }
    case 401: {
        auto joint = std::make_unique<CWoxMcBalkJoint>(c[1] + begOffset, c[2], c[3] + half.down, c[4] - half.up,
                                                       c[5]);
        joint->text = GS::UniString(text);
        return joint;
    }
    default: return McFromParamRow(table, texts, row);
    }
}
