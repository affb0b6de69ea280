// The machining list in a piece's parameters (iMc, one row of reals per machining, and
// iMcStr, its text), and the text form of one machining that copy and paste carry.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/BlocksXml.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ParamHandler.h"

namespace {

// Columns beyond the sixteenth belong to nobody here; fewer leave the rest 0.
int32_t McColumns(const vx::CParamNumArray& iMc) { return std::min<int32_t>(16, iMc.ColCount()); }

// Differ only by rounding: a machining made again from a piece it already cut comes out a
// few units in the last place apart. A NaN is the same as a NaN only.
bool McSameNumber(double now, double stored)
{
    if (std::isnan(now) || std::isnan(stored))
        return std::isnan(now) && std::isnan(stored);
    return std::fabs(now - stored) <= 1e-12 * std::max(1.0, std::fabs(stored));
}

// Long-face machinings are stored moved by the piece's shift.
bool OnLongFace(const CWoxMcBase& mc)
{
    const int32_t side = mc.GetSide();
    return side >= 1 && side <= 4;
}

// The outlines of the grooves of the list, face by face, for the machinings that are cut
// away with a groove.
void FillGrooveOutlines(const CWoxMcList& list, McClipData& clip)
{
    clip.lists.assign(6, PolyShapeList());
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        if (mc.GetCode() != 301 || McIsDamaged(mc))
            continue;
        const CWoxMcGroove::SParams groove = static_cast<const CWoxMcGroove&>(mc).Params();
        const int32_t face = McValueToInt(groove.face());
        PolyShape outline;
        if (face >= 1 && face <= 6 && groove.GetOutline(outline))
            clip.lists[size_t(face - 1)].items.push_back(outline);
    }
}

}  // namespace

double MinPlankLength(vx::CParamHandler& params)
{
    const XmlNode node = WoxSettings().BlocksXml().GetElemSettings("plankdefaults", false, &params);
    return XmlFindAttrNum(node, "plankminlen", 0.001);
}

namespace {

// Whether the two tables (a numeric one and a text one) hold every cell they count: 8-byte
// cells and terminated texts. Only such tables are written in one pass; others cell by
// cell, as the accessors read and write them.
bool McTablesWhole(const vx::CParamNumArray& iMc, const vx::CParamNumArray& iMcStr)
{
    const API_AddParType* num = iMc.Record();
    const API_AddParType* text = iMcStr.Record();
    const size_t numCells = size_t(std::max(num->dim1, 0)) * size_t(iMc.ColCount());
    if (numCells > 0 && (num->value.array == nullptr ||
                         size_t(BMGetHandleSize(num->value.array)) < numCells * sizeof(double)))
        return false;
    const size_t textCells = size_t(std::max(text->dim1, 0)) * size_t(iMcStr.ColCount());
    if (textCells == 0)
        return true;
    if (text->value.array == nullptr)
        return false;
    const size_t units = size_t(BMGetHandleSize(text->value.array)) / sizeof(char16_t);
    const char16_t* s = reinterpret_cast<const char16_t*>(*text->value.array);
    size_t ends = 0;
    for (size_t i = 0; i < units && ends < textCells; ++i)
        ends += s[i] == 0 ? 1 : 0;
    return ends >= textCells;
}

bool McSameText(const char16_t* a, const char16_t* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The rows, then the zero row, read and written straight in the tables' cells. Nothing is
// written when every row is as stored (texts equal, numbers equal but for rounding), so that
// the stored values stay exactly as they were and the parameters unchanged.
void WriteRowsInOnePass(const std::vector<const CWoxMcBase*>& out, vx::CParamHandler& params,
                        vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr)
{
    static const double kZeroRow[16] = {};
    const int32_t rows = int32_t(out.size()) + 1;
    const size_t columns = size_t(iMc.ColCount());
    const size_t used = size_t(McColumns(iMc));
    auto values = [&](int32_t r) { return r + 1 < rows ? out[size_t(r)]->par : kZeroRow; };
    auto text = [&](int32_t r) { return r + 1 < rows ? out[size_t(r)]->text.ToUStr() : u""; };

    bool same = iMc.RowCount() == rows && iMcStr.RowCount() == rows;
    if (same) {
        const double* cells = reinterpret_cast<const double*>(*iMc.Record()->value.array);
        for (int32_t r = 0; r < rows && same; ++r) {
            const double* want = values(r);
            const double* have = cells + size_t(r) * columns;
            for (size_t c = 0; c < used && same; ++c)
                same = McSameNumber(want[c], have[c]);
            same = same && McSameText(text(r), iMcStr.GetCell(r, 0));
        }
    }
    if (same)
        return;

    if (!iMc.SetRowCount(rows) || !iMcStr.SetRowCount(rows))
        throw std::runtime_error("CWoxMcList::SaveToParams: iMc and iMcStr cannot be sized");
    const API_AddParType* num = iMc.Record();
    params.BeforeValueWrite(num);
    double* cells = reinterpret_cast<double*>(*num->value.array);
    for (int32_t r = 0; r < rows; ++r)
        std::copy_n(values(r), used, cells + size_t(r) * columns);
    for (int32_t r = 0; r < rows; ++r)
        if (!McSameText(text(r), iMcStr.GetCell(r, 0)))
            iMcStr.SetCellW(r, 0, text(r));
    params.SetChanged();
}

// The same, cell by cell through the accessors, for tables that do not hold all their cells:
// sizing them makes them whole, which is a change whatever the cells then hold.
void WriteRowsCellByCell(const std::vector<const CWoxMcBase*>& out, vx::CParamHandler& params,
                         vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr)
{
    const int32_t rows = int32_t(out.size());
    if (!iMc.SetRowCount(rows + 1) || !iMcStr.SetRowCount(rows + 1))
        throw std::runtime_error("CWoxMcList::SaveToParams: iMc and iMcStr cannot be sized");
    static const double kZeroRow[16] = {};
    const int32_t used = McColumns(iMc);
    bool written = true;
    for (int32_t k = 0; k <= rows; ++k) {
        const double* values = k < rows ? out[size_t(k)]->par : kZeroRow;
        for (int32_t c = 0; c < used; ++c)
            written = iMc.SetCell(k, c, values[c]) && written;
        written = iMcStr.SetCellW(k, 0, k < rows ? out[size_t(k)]->text.ToUStr() : u"") && written;
    }
    if (!written)
        throw std::runtime_error("CWoxMcList::SaveToParams: iMc and iMcStr cannot be written");
    params.SetChanged();
}

}  // namespace

void McWriteRows(const std::vector<const CWoxMcBase*>& rows, vx::CParamHandler& params, vx::CParamNumArray& iMc,
                 vx::CParamStrArray& iMcStr)
{
    const API_AddParType* num = iMc.Record();
    const API_AddParType* text = iMcStr.Record();
    if (num == nullptr || text == nullptr || num->typeID == APIParT_Undef || num->typeID == APIParT_CString ||
        num->typeID == APIParT_Separator || num->typeID == APIParT_Title || text->typeID != APIParT_CString)
        throw std::runtime_error("CWoxMcList::SaveToParams: iMc holds no numbers or iMcStr no texts");
    if (McTablesWhole(iMc, iMcStr))
        WriteRowsInOnePass(rows, params, iMc, iMcStr);
    else
        WriteRowsCellByCell(rows, params, iMc, iMcStr);
}

McOwned McFromParamRow(vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr, int32_t row)
{
    McOwned mc(McCreate(McValueToInt(iMc.GetCell(row, 0))));
    if (mc == nullptr)
        return nullptr;
    const int32_t columns = McColumns(iMc);
    for (int32_t c = 0; c < columns; ++c)
        mc->par[c] = iMc.GetCell(row, c);
    mc->text = GS::UniString(iMcStr.GetCell(row, 0));
    return mc;
}

void McToParamRow(const CWoxMcBase& mc, vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr, int32_t row)
{
    const int32_t columns = McColumns(iMc);
    for (int32_t c = 0; c < columns; ++c)
        iMc.SetCell(row, c, mc.par[c]);
    iMcStr.SetCellW(row, 0, mc.text.ToUStr());
}

void CWoxMcList::LoadFromParams(IWoxPlankHandler* owner, double shift)
{
    // 1. and 2.
    Clear();
    owner_ = owner;
    vx::CParamHandler& params = owner->GetParams();
    vx::CParamNumArray iMc;
    vx::CParamStrArray iMcStr;
    if (!params.GetArray("iMc", iMc) || !params.GetArray("iMcStr", iMcStr))
        return;
    // 3. Every row that names a machining. A damaged row (McIsDamaged) is kept as it came
    // and said once.
    for (int32_t row = 0; row < iMc.RowCount(); ++row) {
        McOwned mc = McFromParamRow(iMc, iMcStr, row);
        if (mc == nullptr)
            continue;
        if (McIsDamaged(*mc))
            WoxSettings().LogElemPrintf(&owner->Guid(), "Machining row %d (type %d) is damaged: kept as stored",
                                        row + 1, mc->GetCode());
        if (shift != 0.0 && OnLongFace(*mc))
            mc->Move(shift, 0.0);
        mc->state = 0;
        items_.push_back(std::move(mc));
    }
    // 4.
    SortByPos();
}

bool CWoxMcList::SaveToParams(IWoxPlankHandler* owner, double shift)
{
    // 1. and 2.
    owner_ = owner;
    // The plank's kept body, read in place: nothing below moves the plank, so it stays as it
    // is handed out. Copying its faces read them all from memory, once more for each plank.
    CWoxPlankBody own;
    const CWoxPlankBody& body = owner->PlainBodyOr(own);
    vx::CParamHandler& params = owner->GetParams();
    SortByPos();
    // 3. A piece too short to keep is deleted when the command ends.
    if ((body.bottomLine.p1 - body.bottomLine.p0).Length() < MinPlankLength(params)) {
        owner->MarkForDelete(false);
        return false;
    }
    // 4.
    vx::CParamNumArray iMc;
    vx::CParamStrArray iMcStr;
    if (!params.GetArray("iMc", iMc) || !params.GetArray("iMcStr", iMcStr))
        return true;
    if (!params.NeedEdit())
        throw std::runtime_error("CWoxMcList::SaveToParams: the piece's parameters cannot be written");
    // 5. Loaded machinings made by hand merge into others where they can.
    for (size_t i = 0; i < items_.size();) {
        const CWoxMcBase& mc = *items_[i];
        const long j = mc.state == 0 && McValueToInt(mc.par[15]) == 0 ? FindAbsorber(mc, i, false) : -1;
        if (j >= 0)
            RemoveAt(i, true);
        else
            ++i;
    }
    // 6. Everything is clipped to the piece before a row is written: a machining that
    // splits while clipped appends its pieces to this list, which the rows must then hold.
    McClipData clip;
    clip.list = this;
    FillGrooveOutlines(*this, clip);
    for (size_t i = 0; i < items_.size();) {
        if (items_[i]->legacy != 0 || McIsDamaged(*items_[i])) {
            ++i;
            continue;
        }
        if (items_[i]->ClipToPlank(body, clip))
            ++i;
        else
            RemoveAt(i, false);
    }
    clip.Clear();
    // 7. and 8. The rows in order, then the zero row. A list written back as it was stored
    //    leaves the parameters unchanged, so that a piece with nothing new has nothing to save.
    std::vector<const CWoxMcBase*> out;
    std::vector<McOwned> moved;
    out.reserve(items_.size());
    for (const auto& mc : items_) {
        if (mc->legacy != 0)
            continue;
        if (shift != 0.0 && OnLongFace(*mc)) {
            moved.emplace_back(mc->Clone());
            moved.back()->Move(-shift, 0.0);
            out.push_back(moved.back().get());
        } else {
            out.push_back(mc.get());
        }
    }
    McWriteRows(out, params, iMc, iMcStr);
    return true;
}

void McToXmlText(const CWoxMcBase& mc, std::string& out)
{
    out = "<mc";
    char value[64];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(value, sizeof value, " par%d=\"%.17g\"", i, mc.par[i]);
        out += value;
    }
    out += '>';
    std::string text = mc.text.ToCP1252();
    if (text.size() > 1023)
        text.resize(1023);
    std::string escaped(XmlEscape(text.c_str(), nullptr, 0) + 1, '\0');
    escaped.resize(XmlEscape(text.c_str(), escaped.data(), escaped.size()));
    // A reader of XML turns a carriage return in a text into a line feed; as a character
    // reference it reads back as it was.
    for (char c : escaped) {
        if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    out += "</mc>\n";
}

McOwned McFromXml(const XmlNode& node)
{
    McOwned mc(McCreate(McValueToInt(XmlGetAttrNum(node, "par0"))));
    if (mc == nullptr)
        return nullptr;
    mc->Reset();
    char name[16];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "par%d", i);
        mc->par[i] = XmlGetAttrNum(node, name);
    }
    if (const char* text = XmlGetText(node, nullptr, false))
        mc->text = GS::UniString::FromCP1252(text);
    return mc;
}
