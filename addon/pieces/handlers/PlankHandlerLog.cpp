/*
 * Presents a log object as a piece: its measures come from the library part's parameters, and its
 * machinings move between a CWoxMcList and the tables stored in the part. GetMcTblInt merges the
 * machining table with the old tables and marks what came from the old ones as legacy; PutMcTbl
 * uses that mark to send each machining back to its table. Positions are shifted by the begin and
 * half offsets when old rows are read and shifted back when they are written, so the two
 * directions must stay exact opposites. Comparing and saving flush the list first, because they
 * work on the parameters.
 */
#include "pieces/handlers/PlankHandlerLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"
#include "pieces/ElemToPlank.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PieceHandlerHelpers.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

using mc::Deg;
using mc::Rad;

constexpr uint32_t kGeneralError = 0x81060001u;

// Either stored spelling counts, whatever its case; any other shape leaves the tongue out of the
// end offset.
bool IsWindowTongue(const std::string& shape)
{
    return StrCmpNoCase(shape.c_str(), "Window tongue") == 0 || StrCmpNoCase(shape.c_str(), "Ikkunareuna") == 0;
}

void CopyText(char* buffer, int32_t size, const std::string& text)
{
    // A text longer than the buffer is cut and still ends in a zero; a null buffer or a size of 0
    // writes nothing.
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

bool IsShoe(int32_t code) { return code == 111 || code == 211; }
// The old text holds the count as a single digit, so 0 to 9 is the whole range it can carry.
bool ShoeCountFits(const CWoxMcBase& shoe)
{
    const int32_t count = McValueToInt(shoe.par[10]);
    return count >= 0 && count <= 9;
}

// Every side but 2, 4 and 5 gives '6', so the caller must have refused other sides before.
char SideLetter(int32_t side) { return side == 2 ? 'F' : side == 4 ? 'B' : side == 5 ? '5' : '6'; }

// The code of a "sal" row: small values are stored in thousandths.
int32_t SalCode(double v)
{
    // Both 0.25 and 250 give 250, and -0.006 gives -6. The 0.1 keeps a product that lands just
    // under a whole number, such as 5.9999, from being floored to the code below.
    const double a = std::fabs(v);
    const double w = a < 0.9 ? a * 1000.0 : a;
    const double code = std::floor(w + 0.1);
    return int32_t(v < 0.0 ? -code : code);
}

// Sizes both tables to the rows, in edit mode only when the count changes.
void SizeOldTables(vx::CParamHandler& params, vx::CParamNumArray& table, vx::CParamStrArray& texts, int32_t rows)
{
    // Tables that already have the size return here, so a save that changes no row count does not
    // ask for edit mode.
    if (table.RowCount() == rows && texts.RowCount() == rows)
        return;
    if (!params.NeedEdit() || !table.SetRowCount(rows) || !texts.SetRowCount(rows))
        throw std::runtime_error("CWoxPlankHandlerLog::PutMcTbl: the old machining table cannot be sized");
}

void WriteRow(vx::CParamNumArray& table, int32_t row, const double (&values)[kLogOldColumns])
{
    // Values beyond the table's last column are dropped, the counterpart of the reader taking 0
    // for them.
    for (int32_t c = 0; c < kLogOldColumns && c < table.ColCount(); ++c)
        table.SetCellIfChanged(row, c, values[c]);
}

}  // namespace

// --- construction

CWoxPlankHandlerLog::CWoxPlankHandlerLog(const API_Element* elem)
{
    KindFlags() = kElemKindLog;
    Open(elem, nullptr);
}

// --- the log's measures

LogHalfOffsets CWoxPlankHandlerLog::GetHalfOffsets()
{
    vx::CParamHandler& params = GetParams();
    // The comparison is with the CP1252 text that ParamText gives, hence the \xE4 in the last
    // name. For a height of 0.2 an upper half gives up 0.1 and a lower half down -0.1; any other
    // text is a whole log with both at 0.
    const std::string half = ParamText(params, "puolitus");
    const double h = ParamNumOr(params, "zzyzx");
    LogHalfOffsets o;
    if (half == "Upper half log" || half == "Alapuoli pois")
        o.up = h / 2.0;
    else if (half == "Lower half log" || half == "Yl\xE4puoli pois")
        o.down = -h / 2.0;
    return o;
}

double CWoxPlankHandlerLog::EndOffset(const char* shapeName, const char* extraName)
{
    vx::CParamHandler& params = GetParams();
    // The tongue length counts against the extension: with karap 0.05 and an extension of 0.2 the
    // offset is 0.15.
    const double tongue = IsWindowTongue(ParamText(params, shapeName)) ? -params.GetNumX("karap") : 0.0;
    return tongue + params.GetNumX(extraName);
}

double CWoxPlankHandlerLog::GetBegOffset() { return EndOffset("aptyyppi", "alkuextra"); }

double CWoxPlankHandlerLog::GetEndOffset() { return EndOffset("lptyyppi", "loppuextra"); }

void CWoxPlankHandlerLog::GetBottomLine3D(CWoxBottomLine3D& line, int32_t)
{
    vx::CParamHandler& params = GetParams();
    const API_ObjectType& o = Elem().object;
    const LogHalfOffsets half = GetHalfOffsets();
    const double height = ParamNumOr(params, "zzyzx");
    // The object offsets are added along the plan axes as they are, not turned by the log's angle.
    const double x = o.pos.x + ParamNumOr(params, "iXoffObj");
    const double y = o.pos.y + ParamNumOr(params, "iYoffObj");
    const double z = ElemStoryLevel(o.head.floorInd) + o.level + half.up;
    // This is the length without the end offsets, which go to Build separately. The object's own
    // ratios stand in for a part without A or B.
    const double length = ParamNumOr(params, "A", o.xRatio);
    const double width = ParamNumOr(params, "B", o.yRatio);
    CWoxBottomLine3D::Build(line, x, y, z, length, GetBegOffset(), GetEndOffset(), o.angle, 0.0, 0.0, width,
                            height - half.up + half.down);
}

// --- properties

bool CWoxPlankHandlerLog::GetNumProp(int32_t kind, double& value)
{
    vx::CParamHandler& params = GetParams();
    // Set before the switch, so that kind 3 answers 0 and an unknown kind leaves 0 behind together
    // with false.
    value = 0.0;
    switch (kind) {
    case 0: value = 10.0; return true;
    case 1: value = ParamNumOr(params, "iProjType"); return true;
    case 2: value = ParamNumOr(params, "iForceUpdateProj"); return true;
    case 3: return true;
    // The lowest bit of iFlags is turned round: set gives 0, clear gives 1. ProjInit sets that
    // bit, so a projection piece answers 0.
    case 4: value = (McValueToInt(ParamNumOr(params, "iFlags")) & 1) != 0 ? 0.0 : 1.0; return true;
    case 5: value = GetBegOffset(); return true;
    default: return false;
    }
}

bool CWoxPlankHandlerLog::SetNumProp(int32_t kind, double value)
{
    // Kind 2 is the only number that can be written; the others are refused without touching the
    // parameters.
    if (kind != 2)
        return false;
    return GetParams().SetNumIfChanged("iForceUpdateProj", value);
}

bool CWoxPlankHandlerLog::GetTextProp(int32_t kind, char* buffer, int32_t size)
{
    vx::CParamHandler& params = GetParams();
    switch (kind) {
    case 0: CopyText(buffer, size, ParamText(params, "iQuality")); return true;
    case 1:
    case 2: CopyText(buffer, size, ParamText(params, "hirsityyppi")); return true;
    case 3: CopyText(buffer, size, ""); return true;
    default: CopyText(buffer, size, ""); return false;
    }
}

double CWoxPlankHandlerLog::GetTolerance(int32_t kind)
{
    // Only kinds 0 and 2 have an extra offset on top of the common 0.01.
    return 0.01 + (kind == 0 || kind == 2 ? GetExtraOffset(kind, nullptr) : 0.0);
}

// --- end changes

void CWoxPlankHandlerLog::MoveBegEnd(CWoxPlankBody&, double begDelta, double endDelta)
{
    vx::CParamHandler& params = GetParams();
    // The change goes into the extension alone and leaves the end shape as it is: an extension of
    // 0.1 and a delta of 0.05 give 0.15. A zero delta does not touch the parameter.
    if (begDelta != 0.0)
        params.SetNumIfChanged("alkuextra", params.GetNumX("alkuextra") + begDelta);
    if (endDelta != 0.0)
        params.SetNumIfChanged("loppuextra", params.GetNumX("loppuextra") + endDelta);
}

void CWoxPlankHandlerLog::ResetEndShape(bool atBegin)
{
    vx::CParamHandler& params = GetParams();
    const char* shape = atBegin ? "aptyyppi" : "lptyyppi";
    const char* extra = atBegin ? "alkuextra" : "loppuextra";
    // The end keeps its place: what the tongue took off the log is now taken by the extension.
    params.SetNumIfChanged(extra, EndOffset(shape, extra));
    // Must come after the extension is set, since EndOffset reads the shape. With karap 0.05 and
    // an extension of 0.2 the extension becomes 0.15 and a straight end keeps that offset; in the
    // other order it would stay 0.2 and the end would move by 0.05.
    params.SetStrIfChanged(shape, "Straight");
}

// --- the machinings

void CWoxPlankHandlerLog::GetMcTbl(CWoxMcList& list) { GetMcTblInt(list); }

void CWoxPlankHandlerLog::GetMcTblInt(CWoxMcList& list)
{
    vx::CParamHandler& params = GetParams();
    // 1.
    vx::CParamNumArray table;
    vx::CParamStrArray texts;
    // Both old parameters are required even when the part also has the machining table; one
    // missing stops the reading before the list is filled.
    for (const char* name : {"machining", "machiningstr"})
        if (!HasParam(params, name))
            ThrowMissingParam(params, Guid(), "CWoxPlankHandlerLog::GetMcTblInt", name);
    if (!params.GetArray("machining", table) || !params.GetArray("machiningstr", texts))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxPlankHandlerLog::GetMcTblInt: %s",
                           params.GetErrContext());
    // 2.
    const double begOffset = GetBegOffset();
    list.LoadFromParams(this, begOffset);
    // 3. and 4.
    const LogHalfOffsets half = GetHalfOffsets();
    for (int32_t row = 0; row < table.RowCount(); ++row) {
        // A null is a row of code 0. It is skipped and does not end the reading, so rows after it
        // still count.
        std::unique_ptr<CWoxMcBase> mc = FromOldRow(table, texts, row, half, begOffset);
        if (mc == nullptr)
            continue;
        // The mark tells PutMcTbl to write this machining back to the old tables rather than leave
        // it to the machining table.
        mc->legacy = 1;
        mc->legacyRow = row;
        list.Add(std::move(mc), 0);
    }
    // Sorted only once both sources are in, since each brings rows from anywhere along the log.
    list.SortByPos();
}

std::unique_ptr<CWoxMcBase> CWoxPlankHandlerLog::FromOldRow(vx::CParamNumArray& table, vx::CParamStrArray& texts,
                                                             int32_t row, const LogHalfOffsets& half,
                                                             double begOffset)
{
    return LogMcFromOldRow(table, texts, row, half, begOffset);
}

void CWoxPlankHandlerLog::PutMcTbl(CWoxMcList& list)
{
    vx::CParamHandler& params = GetParams();
    const double begOffset = GetBegOffset();
    const LogHalfOffsets half = GetHalfOffsets();
    // Decides where machinings go. With both parameters the old tables get only those marked
    // legacy; without them the old tables are the only store and take the whole list.
    const bool hasMcTable = HasParam(params, "iMc") && HasParam(params, "iMcStr");
    // 1.
    if (hasMcTable) {
        // A shoe count the old text cannot hold would read back as another shoe: such a shoe
        // moves to the machining table, which holds any count.
        for (size_t i = 0; i < list.Size(); ++i) {
            // Clearing the mark also keeps the shoe out of the rows picked in step 3, so it is not
            // refused there by PutOldRow.
            CWoxMcBase& mc = list.At(i);
            if (mc.legacy != 0 && IsShoe(mc.GetCode()) && !ShoeCountFits(mc))
                mc.legacy = 0;
        }
        list.SaveToParams(this, begOffset);
    } else {
        list.SortByPos();
    }
    // 2.
    for (const char* name : {"machining", "machiningstr"})
        if (!HasParam(params, name))
            ThrowMissingParam(params, Guid(), "CWoxPlankHandlerLog::PutMcTbl", name);
    vx::CParamNumArray table;
    vx::CParamStrArray texts;
    if (!params.GetArray("machining", table) || !params.GetArray("machiningstr", texts))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxPlankHandlerLog::PutMcTbl: %s", params.GetErrContext());
    // 3.
    std::vector<const CWoxMcBase*> rows;
    // The rows point into the list itself, so the list must not change until the last one is
    // written.
    for (size_t i = 0; i < list.Size(); ++i)
        if (!hasMcTable || list.At(i).legacy != 0)
            rows.push_back(&list.At(i));
    // Room for every row and the closing one, before it is known which rows PutOldRow will turn
    // down. Three machinings of which one is refused size the tables to 4, write rows 0 and 1,
    // then cut to 3 with row 2 as the end.
    SizeOldTables(params, table, texts, int32_t(rows.size()) + 1);
    // 4.
    int32_t k = 0;
    // The row number moves on only after a row was written, so a refused machining leaves no gap.
    for (const CWoxMcBase* mc : rows)
        if (PutOldRow(*mc, table, texts, k, half, begOffset))
            ++k;
    // 5. The row after the last one ends the table.
    SizeOldTables(params, table, texts, k + 1);
    const double zero[kLogOldColumns] = {};
    WriteRow(table, k, zero);
    texts.SetCellIfChanged(k, 0, u"");
}

bool CWoxPlankHandlerLog::PutOldRow(const CWoxMcBase& mc, vx::CParamNumArray& table, vx::CParamStrArray& texts,
                                    int32_t k, const LogHalfOffsets& half, double begOffset)
{
    // Writes one machining to row k in the old form, or returns false with the row untouched when
    // it belongs elsewhere or cannot be expressed there. Each branch undoes the shifts that
    // LogMcFromOldRow makes for the same code.
    const int32_t code = mc.GetCode();
    const double* p = mc.par;
    // The text now in row k, perhaps from another machining. It is kept only if it reads as what
    // is to be written, so a "TX" that reads like "TS" is not rewritten.
    const char16_t* stored = k < texts.RowCount() ? texts.GetCell(k, 0) : u"";
    std::u16string text;
    double v[kLogOldColumns] = {};
    if (code == 301) {
        // The shifts are made on a clone, because the machining in the list must keep its position
        // on the log as cut.
        std::unique_ptr<CWoxMcBase> groove(mc.Clone());
        const int32_t face = McValueToInt(groove->par[8]);
        // Items 1 and 3 are the x of the two ends, each followed by its y. On face 2 with a begin
        // offset of 0.1 and half.up 0.1, the point 0.5, 0.05 is written as 0.4, 0.15.
        for (int i : {1, 3}) {
            if (LogGrooveXWithoutOffset(face))
                groove->par[i] -= begOffset;
            if (LogGrooveYOnWholeLog(face))
                groove->par[i + 1] += half.up;
        }
        // Tried after the shifts, so "sal" gets x measured from the object. A groove taken there
        // must not get an old row as well.
        if (GrooveToSal(*groove))
            return false;
        // A groove has code 301 in the list but 4 in the old table.
        v[0] = 4;
        for (int i = 1; i <= 9; ++i)
            v[i] = groove->par[i];
        text = mc.text.Str();
    } else if (code == 110 || code == 210) {
        // Kind p[8] and radius p[5] have no column and go into the text, which is why p[6] and
        // p[7] move down to columns 5 and 6.
        const double values[kLogOldColumns] = {p[0], p[1], p[2] - half.down, p[3] + half.up, p[4], p[6], p[7],
                                            0.0,  0.0,  p[11]};
        std::memcpy(v, values, sizeof v);
        const int32_t kind = McValueToInt(p[8]) == 2 ? 2 : 1;
        // Only whether there is a radius is stored: 0.03 is written as 'R' and reads back as
        // 0.0225.
        const bool round = p[5] > 0.001;
        int32_t storedKind = 0;
        double storedRadius = 0.0;
        LogOldText::ReadEnding(stored, storedKind, storedRadius);
        // A stored text that already reads as this ending stays as it is.
        if (storedKind == kind && (storedRadius != 0.0) == round)
            text = stored;
        else
            text = {char16_t(kind == 2 ? u'D' : u'T'), char16_t(round ? u'R' : u'S')};
    } else if (IsShoe(code)) {
        const int32_t count = McValueToInt(p[10]);
        // Where the part has a machining table, PutMcTbl has already moved such a shoe there; this
        // refusal is for parts without one.
        if (count < 0 || count > 9) {
            WoxSettings().LogElemPrintf(&Guid(), "CWoxPlankHandlerLog::PutMcTbl: Shoe count must be 0 to 9, is %d",
                                        count);
            return false;
        }
        for (int i = 0; i <= 9; ++i)
            v[i] = p[i];
        int32_t storedCount = 0;
        std::u16string storedName;
        LogOldText::ReadShoe(stored, storedCount, storedName);
        // An empty text reads as 3 shoes without a name, so such a shoe keeps its empty text
        // instead of getting "3".
        if (storedCount == count && storedName == mc.text.Str())
            text = stored;
        else
            text = char16_t(u'0' + count) + mc.text.Str();
    } else if (code == 400) {
        const int32_t side = McValueToInt(p[9]);
        // The text has a letter for these four sides only; another side would read back as a
        // different one.
        if (side != 2 && side != 4 && side != 5 && side != 6) {
            WoxSettings().LogElemPrintf(&Guid(),
                                        "CWoxPlankHandlerLog::PutMcTbl: Tenon/Dove side must be front or back, is %d",
                                        side);
            return false;
        }
        // Every side is written without the begin offset, the way it is read, so that a load
        // and a save leave the tenon where it was.
        const bool oldForm = McValueToInt(p[12]) % 2 == 0;
        // In the old form p[6] and p[7] are folded into columns 3 and 4. Columns 6 and 7 must then
        // be 0, because the reader adds them on again.
        const double values[kLogOldColumns] = {400.0,
                                            p[1] - begOffset,
                                            half.up + p[2],
                                            p[3] + (oldForm ? p[6] : 0.0),
                                            p[4] + (oldForm ? p[7] : 0.0),
                                            p[5],
                                            0.0,
                                            0.0,
                                            p[11],
                                            0.0};
        std::memcpy(v, values, sizeof v);
        const int32_t kind = McValueToInt(p[10]) == 2 ? 2 : 1;
        const bool round = p[8] > 0.001;
        if (mc.state != 0 && !round && kind == 1) {
            // A new square tenon that reaches the top or starts at the bottom of the log
            // keeps to the log's wood.
            const double h = ParamNumOr(GetParams(), "zzyzx");
            // On a lower half of a 0.2 high log (down -0.1), a tenon from 0.05 with height 0.15
            // reaches the old top; its height becomes 0.05, so it ends at the new top, 0.1.
            if (std::fabs(v[2] + v[5] - h) <= 0.001)
                v[5] = half.down + h - v[2];
            // On an upper half (up 0.1), a tenon from 0 with height 0.15 becomes one from 0.1 with
            // height 0.05: the bottom rises and the top stays at 0.15.
            if (std::fabs(v[2]) <= 0.001) {
                v[5] += v[2] - half.up;
                v[2] = half.up;
            }
        }
        int32_t storedKind = 0, storedSide = 0;
        double storedRadius = 0.0;
        LogOldText::ReadTenon(stored, storedKind, storedSide, storedRadius);
        if (storedKind == kind && storedSide == side && (storedRadius != 0.0) == round)
            text = stored;
        else
            text = {char16_t(kind == 2 ? u'D' : u'T'), char16_t(SideLetter(side)), char16_t(round ? u'R' : u'S')};
    } else if (code == 401) {
        // The offsets are taken out again as for the other codes; the four columns not given stay
        // 0.
        const double values[kLogOldColumns] = {401.0, p[1] - begOffset, p[2], p[3] - half.down, half.up + p[4], p[5]};
        std::memcpy(v, values, sizeof v);
        text = mc.text.Str();
    } else if (dynamic_cast<const CWoxMcUnknown*>(&mc) != nullptr) {
        // The values of an unknown machining go back as they stand, without shifts, since nothing
        // says which of them are positions.
        for (int i = 0; i < kLogOldColumns; ++i)
            v[i] = p[i];
        text = mc.text.Str();
    } else {
        // The log of the plank handler has always named this line.
        WoxSettings().LogElemPrintf(&Guid(), "CWoxPlankHandlerPlank::PutMcTbl: Unknown machining (%d) - skipped",
                                    code);
        return false;
    }
    WriteRow(table, k, v);
    texts.SetCellIfChanged(k, 0, text.c_str());
    return true;
}

bool CWoxPlankHandlerLog::GrooveToSal(const CWoxMcBase& groove)
{
    // Moves a new or changed cross groove into the "sal" table, for one manufacturer setting only.
    // False means the groove does not qualify and PutOldRow writes it as an ordinary row; true
    // means it now stands in "sal".
    if (groove.state == 0 || StrCmpNoCase(GetManufacturer(WoxSettings().BlocksXml()).c_str(), "tolvaro") != 0)
        return false;
    const double* p = groove.par;
    const int32_t face = McValueToInt(p[8]);
    // Only faces 2 and 4 have a code in "sal"; 0 stands for no code and also marks a free row
    // below.
    const int32_t code = face == 2 ? 250 : face == 4 ? 6 : 0;
    if (code == 0)
        return false;
    const double width = p[6], depth = p[5];
    // The groove must run straight across, x equal at both ends, and be about 0.05 long or more.
    // The limits here and below leave 5e-4 of play, so a width of exactly 0.08 or 0.3 still
    // passes.
    const bool across = std::fabs(p[1] - p[3]) <= 5e-4 && std::fabs(p[4] - p[2]) > 0.0495;
    const bool sized = width > 0.0795 && width < 0.3005 &&
                       (std::fabs(depth - 0.004) <= 5e-4 || std::fabs(depth - 0.03) <= 5e-4);
    const bool square = std::fabs(p[7]) < 1.0 && std::fabs(p[9]) < 1.0;
    if (!across || !sized || !square)
        return false;
    vx::CParamHandler& params = GetParams();
    vx::CParamNumArray sal;
    if (!HasParam(params, "sal"))
        ThrowMissingParam(params, Guid(), "CWoxPlankHandlerLog/ReplaceSal", "sal");
    if (!params.GetArray("sal", sal))
        ThrowAcadErrorElem(params.GetErrCode(), Guid(), "CWoxPlankHandlerLog/ReplaceSal: %s", params.GetErrContext());
    // "sal" keeps the edge of the groove, not its middle: a groove at 0.5 with width 0.1 is stored
    // at 0.45.
    const double x = p[1] - width / 2.0;
    int32_t row = -1;
    // A row of the same code at the same place is overwritten, so saving again does not add a
    // second one. Failing that, the first free row is used, and only then is the table extended.
    for (int32_t r = 0; r < sal.RowCount() && row < 0; ++r)
        if (SalCode(sal.GetCell(r, 3)) == code && std::fabs(sal.GetCell(r, 0) - x) <= 0.001)
            row = r;
    for (int32_t r = 0; r < sal.RowCount() && row < 0; ++r)
        if (SalCode(sal.GetCell(r, 3)) == 0 && sal.GetCell(r, 1) < 0.001)
            row = r;
    if (row < 0) {
        row = sal.RowCount();
        if (!params.NeedEdit() || !sal.SetRowCount(row + 1))
            throw std::runtime_error("CWoxPlankHandlerLog/ReplaceSal: sal cannot be sized");
    }
    // The code is written whole, as 250 or 6; SalCode takes values from 0.9 up as they are and
    // finds the row again.
    const double values[6] = {x, width, 0.0, double(code), depth, 0.0};
    for (int32_t c = 0; c < 6 && c < sal.ColCount(); ++c)
        sal.SetCellIfChanged(row, c, values[c]);
    return true;
}

// --- comparing

int32_t CWoxPlankHandlerLog::ComparePiece(IWoxPlankHandler& otherPiece, bool)
{
    // A piece of another kind compares as equal here.
    auto* other = dynamic_cast<CWoxPlankHandlerLog*>(&otherPiece);
    if (other == nullptr)
        return 0;
    // What follows reads parameters, so both pieces must first have their machining lists written
    // there.
    FlushMcList();
    other->FlushMcList();
    if (const int size = CompareSize(*other, 5e-4); size != 0)
        return size;
    vx::CParamHandler& mine = GetParams();
    vx::CParamHandler& theirs = other->GetParams();
    // The order of the names is the order of the listing: the first difference decides, and the
    // tables count only when the texts agree.
    return CompareTextsThenArrays({"hirsityyppi", "usage", "iQuality", "aptyyppi", "lptyyppi", "puolitus"},
                                  {"machining", "machiningstr", "auk", "iMc", "iMcStr"}, mine, theirs);
}

// --- saving, copies and projections

bool CWoxPlankHandlerLog::BeforeSave(bool, bool)
{
    // Writes the machining list into the parameters before they are saved.
    FlushMcList();
    return true;
}

CWoxElemBase* CWoxPlankHandlerLog::Duplicate(CWoxElemBase* target, int32_t)
{
    // A copy of a copy names the first original as its source.
    CWoxElemBase& source = SourceWrapper() != nullptr ? *SourceWrapper() : *this;
    // The function at the end is called only without a target, so copying into a given piece needs
    // no environment.
    return DuplicatePiece<CWoxPlankHandlerLog>(*this, target, source, "CWoxPlankHandlerLog::Duplicate", [] {
        CWoxEnv* env = GetWoxEnv();
        if (env == nullptr)
            throw std::runtime_error("CWoxPlankHandlerLog::Duplicate: no environment");
        return env->CreateLogHandler(nullptr);
    });
}

bool CWoxPlankHandlerLog::ProjInit(const WoxProjRecord& record, CWoxElemBase*, int16_t)
{
    // Refused before anything is set, so the piece is unchanged when this is raised.
    if (record.type == 10)
        ThrowAcadErrorElem(int32_t(kGeneralError), Guid(), "%s",
                           "Log object does not support this projection type (cannot be part of an element)");
    vx::CParamHandler& params = GetParams();
    params.SetNum("iProjType", record.type);
    params.SetStr("kaato", "Log side projection");
    // Sets the three lowest bits and keeps the others, so 8 becomes 15.
    params.SetNum("iFlags", double(McValueToInt(ParamNumOr(params, "iFlags")) | 7));
    params.SetNum("naytaMuu", 99999);
    for (const char* name : {"XS", "YS", "kierto"})
        params.SetNum(name, 0.0);
    PlaceAsProjection(*this);
    return true;
}
