// The machining table of a piece (iMc, one row of reals per machining, and iMcStr, its text)
// on arbitrary cells and texts. Every row is read into its machining class as a piece's list
// reads it (a row of code 0 is none), and the machinings are written back as the list writes
// them: each row comes back byte for byte in the columns the table has (at most sixteen) with
// its text, damaged rows included. Then each machining goes through its operations on a plank
// body: a damaged nail row (its side names no side 1..6) is kept by clipping as it is and
// compares with nothing, any damaged row stays as it is while the list moves and turns the
// piece and merges with nothing, and nail rows take any value without stopping. Another machining whose measures the polygon engine cannot take may
// stop an operation with an exception, as a command reports it; nothing may be undefined.
//
// Input: a byte of columns less one (a part may declare fewer than sixteen), a byte of rows
// (taken modulo 16),
// the cells as little-endian doubles row by row, then the texts as UTF-16 units, each ended
// by a 0 unit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "FuzzParams.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/ParamHandler.h"

namespace {

void CheckAt(bool cond, const char* what, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_mctable.cpp:%d: %s does not hold\n", line, what);
        std::abort();
    }
}
#define Check(cond) CheckAt((cond), #cond, __LINE__)

bool SameBits(const CWoxMcBase& a, const CWoxMcBase& b)
{
    return std::memcmp(a.par, b.par, sizeof a.par) == 0 && a.text == b.text;
}

// The plank every machining is tried on: 4 long, 0.1 wide, 0.2 high.
const CWoxPlankBody& Body()
{
    static const CWoxPlankBody body = [] {
        CWoxBottomLine3D line;
        CWoxBottomLine3D::Build(line, 0, 0, 0, 4.0, 0, 0, 0, 0, 0, 0.1, 0.2);
        CWoxPlankBody b;
        Check(b.BuildFaces(line, PlankBodyOffsets()));
        return b;
    }();
    return body;
}

template <class F>
void MayThrow(F f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

// The machining's answers of its own (a sound one's end planes too); a damaged nail row also
// through the operations that shape it on a plank, none of which may change it or reach the
// polygon engine. (The operations of
// sound rows on a body are the unit tests' and cost the search too much here.)
void Operate(const CWoxMcBase& mc, const CWoxMcBase* previous)
{
    const CWoxPlankBody& body = Body();
    McInfo info{};
    mc.GetInfo(info);
    mc.GetPos();
    mc.IsSymmetricAcross();
    // The end planes of a damaged row are never asked for: the list keeps it out of every
    // end's geometry.
    if (!McIsDamaged(mc)) {
        PlaneEq plane{};
        MayThrow([&] {
            mc.GetEndPlane(body, plane, true);
            mc.GetEndFacePlane(body, plane);
        });
        return;
    }
    const int32_t code = mc.GetCode();
    if (code != 306 && code != 307)
        return;
    if (previous != nullptr)
        Check(mc.Compare(*previous) == 0);
    CWoxMcList pieces(nullptr);
    McClipData data;
    data.list = &pieces;
    data.lists.assign(6, PolyShapeList());
    McOwned clipped(mc.Clone());
    Check(clipped->ClipToPlank(body, data) && SameBits(*clipped, mc) && pieces.Size() == 0);
    data.Clear();
    McOwned moved(mc.Clone());
    moved->Move(0.1, 0.05);
    moved->MirrorLength(body);
    moved->MirrorAcross(body);
    if (McValueToInt(mc.par[code == 306 ? 10 : 7]) < 1 || McValueToInt(mc.par[code == 306 ? 10 : 7]) > 6)
        Check(SameBits(*moved, mc));
}

std::vector<std::u16string> Texts(const uint8_t* data, size_t size, int32_t rows)
{
    std::vector<std::u16string> texts(static_cast<size_t>(rows));
    size_t row = 0;
    for (size_t i = 0; i + 1 < size && row < texts.size(); i += 2) {
        const char16_t u = char16_t(data[i] | (data[i + 1] << 8));
        if (u == 0)
            ++row;
        else
            texts[row] += u;
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    const int32_t columns = 1 + data[0] % 16, rows = data[1] % 16;
    const size_t cellBytes = std::min(size - 2, size_t(rows) * size_t(columns) * sizeof(double));
    std::vector<double> cells(size_t(rows) * size_t(columns), 0.0);
    if (cellBytes > 0)
        std::memcpy(cells.data(), data + 2, cellBytes);
    const std::vector<std::u16string> texts = Texts(data + 2 + cellBytes, size - 2 - cellBytes, rows);

    // 1. The rows as a piece's list reads them.
    FuzzParamList stored;
    stored.AddNumArray("iMc", rows, columns, cells);
    stored.AddTextArray("iMcStr", texts);
    vx::CParamHandler params;
    Check(stored.Open(params));
    vx::CParamNumArray iMc;
    vx::CParamStrArray iMcStr;
    Check(params.GetArray("iMc", iMc) && params.GetArray("iMcStr", iMcStr));
    const int32_t used = std::min(16, columns);
    std::vector<McOwned> read;
    std::vector<int32_t> readRows;
    for (int32_t r = 0; r < rows; ++r) {
        McOwned mc = McFromParamRow(iMc, iMcStr, r);
        const double* row = &cells[size_t(r) * size_t(columns)];
        Check((mc == nullptr) == (McValueToInt(row[0]) == 0));
        if (mc == nullptr)
            continue;
        Check(std::memcmp(mc->par, row, size_t(used) * sizeof(double)) == 0);
        // Beyond the table's columns a machining keeps what its class starts with.
        const McOwned fresh(McCreate(mc->GetCode()));
        for (int32_t c = used; c < 16; ++c)
            Check(std::memcmp(&mc->par[c], &fresh->par[c], sizeof(double)) == 0);
        read.push_back(std::move(mc));
        readRows.push_back(r);
    }

    // 2. Written back, then the zero row: each row as it was stored.
    FuzzParamList written;
    written.AddNumArray("iMc", 1, columns, {});
    written.AddTextArray("iMcStr", {u""});
    vx::CParamHandler out;
    Check(written.Open(out));
    vx::CParamNumArray outMc;
    vx::CParamStrArray outStr;
    Check(out.GetArray("iMc", outMc) && out.GetArray("iMcStr", outStr));
    const int32_t count = int32_t(read.size());
    Check(outMc.SetRowCount(count + 1) && outStr.SetRowCount(count + 1));
    for (int32_t k = 0; k < count; ++k)
        McToParamRow(*read[size_t(k)], outMc, outStr, k);
    for (int32_t k = 0; k < count; ++k) {
        const double* row = &cells[size_t(readRows[size_t(k)]) * size_t(columns)];
        for (int32_t c = 0; c < used; ++c) {
            const double v = outMc.GetCell(k, c);
            Check(std::memcmp(&v, &row[c], sizeof v) == 0);
        }
        Check(std::u16string(outStr.GetCell(k, 0)) == std::u16string(iMcStr.GetCell(readRows[size_t(k)], 0)));
    }

    // 3. Each machining's operations; then the list's, which leave damaged rows as they are.
    for (size_t i = 0; i < read.size(); ++i)
        Operate(*read[i], i > 0 ? read[i - 1].get() : nullptr);
    CWoxMcList list(nullptr);
    std::vector<McOwned> copies;
    for (const McOwned& mc : read) {
        copies.emplace_back(mc->Clone());
        list.Add(McOwned(mc->Clone()), 0);
    }
    list.SortByPos();
    // A damaged row neither absorbs another nor is absorbed.
    for (size_t i = 0; i < list.Size(); ++i)
        if (McIsDamaged(list.At(i)))
            Check(list.MergeEntry(i, false) == nullptr);
    MayThrow([&] {
        list.MoveAll(0.1, 0.05);
        list.MirrorLength(Body());
        list.MirrorAcross(Body());
    });
    for (size_t i = 0; i < list.Size(); ++i) {
        if (!McIsDamaged(list.At(i)))
            continue;
        bool found = false;
        for (const McOwned& c : copies)
            found = found || SameBits(*c, list.At(i));
        Check(found);
    }
    return 0;
}
