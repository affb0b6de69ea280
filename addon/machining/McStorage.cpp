// The machining list in a piece's parameters (iMc, one row of reals per machining, and
// iMcStr, its text), and the text form of one machining that copy and paste carry.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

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

// What the two tables hold, cell by cell, to tell whether writing them changed anything.
struct McTables {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<double> numbers;
    std::vector<std::u16string> texts;

    McTables(vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr) : rows(iMc.RowCount()), columns(iMc.ColCount())
    {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                numbers.push_back(iMc.GetCell(r, c));
        for (int32_t r = 0; r < iMcStr.RowCount(); ++r)
            for (int32_t c = 0; c < iMcStr.ColCount(); ++c)
                texts.emplace_back(iMcStr.GetCell(r, c));
    }
    // The same rows and texts, and numbers that differ by rounding only: a machining made
    // again from a piece it already cut comes out a few units in the last place apart.
    bool SameAs(const McTables& other) const
    {
        if (rows != other.rows || columns != other.columns || texts != other.texts)
            return false;
        for (size_t i = 0; i < numbers.size(); ++i)
            if (std::fabs(numbers[i] - other.numbers[i]) > 1e-12 * std::max(1.0, std::fabs(other.numbers[i])))
                return false;
        return true;
    }
    void WriteNumbers(vx::CParamNumArray& iMc) const
    {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                iMc.SetCell(r, c, numbers[size_t(r) * size_t(columns) + size_t(c)]);
    }
};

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
    const McTables before(iMc, iMcStr);
    const bool changedBefore = params.IsChanged();
    int32_t rows = 0;
    for (const auto& mc : items_)
        rows += mc->legacy == 0 ? 1 : 0;
    if (!iMc.SetRowCount(rows + 1) || !iMcStr.SetRowCount(rows + 1))
        throw std::runtime_error("CWoxMcList::SaveToParams: iMc and iMcStr cannot be sized");
    int32_t k = 0;
    for (const auto& mc : items_) {
        if (mc->legacy != 0)
            continue;
        if (shift != 0.0 && OnLongFace(*mc)) {
            const McOwned moved(mc->Clone());
            moved->Move(-shift, 0.0);
            McToParamRow(*moved, iMc, iMcStr, k++);
        } else {
            McToParamRow(*mc, iMc, iMcStr, k++);
        }
    }
    for (int32_t c = 0; c < McColumns(iMc); ++c)
        iMc.SetCell(k, c, 0.0);
    iMcStr.SetCellW(k, 0, u"");
    // Writing a cell marks the parameters changed, whatever it wrote. Rows that come out as
    // they were stored keep their stored values exactly.
    if (McTables(iMc, iMcStr).SameAs(before)) {
        before.WriteNumbers(iMc);
        if (!changedBefore)
            params.ClearChanged();
    } else {
        params.SetChanged();
    }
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
