// A piece's machining list written over its stored tables (iMc, one row of reals per
// machining, and iMcStr, its text) as the list's save writes them (McWriteRows), the tables as
// a library part may hold them, damaged or not: any row and column counts (negative ones
// too), cell handles shorter or longer than the cells they count or none, texts that end
// fewer times than the cells they count, and tables of another kind. The list is made of the
// input or is the table's own rows read as a piece reads them.
//
// Tables of the right kinds (iMc numeric, iMcStr text) are written: read back they hold the
// list's rows, each in the columns the table has (at most sixteen) with its text, then the
// zero row, and hold every cell they count. Parameters left unchanged mean tables left as
// they were, byte for byte, and rows equal to the list's but for rounding. Tables of another
// kind refuse with std::runtime_error. No crash, no sanitizer report, no hang.
//
// Input: a byte of kinds (bits 0-1 iMc's type: a real, an integer, a text, a length; bits
// 2-3 iMcStr's: a text, a text, a real, a text; bit 4 iMc without a cell handle, bit 5 iMcStr
// without one, bit 6 the list read from the table), iMc's rows (a signed byte) and columns (a
// byte, taken modulo 21), the number of doubles its handle holds (a byte), iMcStr's rows (a
// signed byte) and columns (a byte, taken modulo 3), the list's row count (a byte, taken
// modulo 16), the number of UTF-16 units iMcStr's handle holds (a byte); then iMc's cells as
// little-endian doubles, iMcStr's units, the list's rows (sixteen doubles each, par0 the
// code) and the list's texts as UTF-16 units, each ended by a 0 unit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzParams.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "shell/host/ParamHandler.h"

namespace {

void CheckAt(bool cond, const char* what, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_mcwrite.cpp:%d: %s does not hold\n", line, what);
        std::abort();
    }
}
#define Check(cond) CheckAt((cond), #cond, __LINE__)

// The input read front to back; what is missing reads as zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> out(n, 0);
        const size_t have = std::min(n, size_ - at_);
        if (have > 0)
            std::memcpy(out.data(), data_ + at_, have);
        at_ += have;
        return out;
    }
    double Double()
    {
        const std::vector<uint8_t> b = Bytes(sizeof(double));
        double d;
        std::memcpy(&d, b.data(), sizeof d);
        return d;
    }
    std::u16string Text()
    {
        std::u16string t;
        while (at_ + 1 < size_) {
            const char16_t u = char16_t(data_[at_] | (data_[at_ + 1] << 8));
            at_ += 2;
            if (u == 0)
                break;
            t += u;
        }
        return t;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct StoredTable {
    int32_t rows = 0, columns = 0;
    bool hasHandle = false;
    std::vector<uint8_t> bytes;
};

StoredTable Snapshot(const API_AddParType* rec)
{
    StoredTable t;
    t.rows = rec->dim1;
    t.columns = rec->dim2;
    t.hasHandle = rec->value.array != nullptr;
    if (t.hasHandle) {
        const size_t n = size_t(BMGetHandleSize(rec->value.array));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*rec->value.array);
        t.bytes.assign(p, p + n);
    }
    return t;
}

bool operator==(const StoredTable& a, const StoredTable& b)
{
    return a.rows == b.rows && a.columns == b.columns && a.hasHandle == b.hasHandle && a.bytes == b.bytes;
}

// Equal but for rounding; a NaN equals only a NaN.
bool SameNumber(double now, double stored)
{
    if (std::isnan(now) || std::isnan(stored))
        return std::isnan(now) && std::isnan(stored);
    return std::fabs(now - stored) <= 1e-12 * std::max(1.0, std::fabs(stored));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const API_AddParID kNumKinds[4] = {APIParT_RealNum, APIParT_Integer, APIParT_CString, APIParT_Length};
const API_AddParID kTextKinds[4] = {APIParT_CString, APIParT_CString, APIParT_RealNum, APIParT_CString};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 16384)
        return 0;
    Reader in(data, size);
    const uint8_t kinds = in.Byte();
    const int32_t numRows = int8_t(in.Byte()), numColumns = in.Byte() % 21;
    const size_t numCells = in.Byte();
    const int32_t textRows = int8_t(in.Byte()), textColumns = in.Byte() % 3;
    const int32_t listRows = in.Byte() % 16;
    const size_t textUnits = in.Byte();
    const API_AddParID numKind = kNumKinds[kinds & 3], textKind = kTextKinds[(kinds >> 2) & 3];
    const std::vector<uint8_t> numBytes = in.Bytes(numCells * sizeof(double));
    const std::vector<uint8_t> textBytes = in.Bytes(textUnits * sizeof(char16_t));

    FuzzParamList stored;
    stored.AddRawArray("iMc", numKind, numRows, numColumns, numBytes.data(), numBytes.size(), (kinds & 0x10) != 0);
    stored.AddRawArray("iMcStr", textKind, textRows, textColumns, textBytes.data(), textBytes.size(),
                       (kinds & 0x20) != 0);
    vx::CParamHandler params;
    Check(stored.Open(params));
    params.ClearChanged();
    vx::CParamNumArray iMc;
    vx::CParamStrArray iMcStr;
    Check(params.GetArray("iMc", iMc) && params.GetArray("iMcStr", iMcStr));

    // The list: the table's own rows as a piece reads them, or rows of the input.
    std::vector<McOwned> list;
    if ((kinds & 0x40) != 0) {
        for (int32_t r = 0; r < std::min(iMc.RowCount(), 64); ++r)
            if (McOwned mc = McFromParamRow(iMc, iMcStr, r))
                list.push_back(std::move(mc));
    } else {
        for (int32_t r = 0; r < listRows; ++r) {
            double par[16];
            for (double& p : par)
                p = in.Double();
            McOwned mc(McCreate(McValueToInt(par[0])));
            if (mc == nullptr)
                continue;
            std::copy_n(par, 16, mc->par);
            list.push_back(std::move(mc));
        }
        for (McOwned& mc : list)
            mc->text = GS::UniString(in.Text().c_str());
    }
    std::vector<const CWoxMcBase*> rows;
    for (const McOwned& mc : list)
        rows.push_back(mc.get());

    const StoredTable numBefore = Snapshot(iMc.Record()), textBefore = Snapshot(iMcStr.Record());
    const bool rightKinds = numKind != APIParT_CString && textKind == APIParT_CString;
    try {
        McWriteRows(rows, params, iMc, iMcStr);
    } catch (const std::runtime_error&) {
        Check(!rightKinds);
        return 0;
    }
    Check(rightKinds);

    // Read back through accessors of their own.
    vx::CParamNumArray outMc;
    vx::CParamStrArray outStr;
    Check(params.GetArray("iMc", outMc) && params.GetArray("iMcStr", outStr));
    const int32_t count = int32_t(rows.size());
    Check(outMc.RowCount() == count + 1 && outStr.RowCount() == count + 1);
    const int32_t columns = outMc.ColCount(), used = std::min(16, columns);
    const API_AddParType* num = outMc.Record();
    const API_AddParType* text = outStr.Record();
    Check(num->value.array != nullptr &&
          size_t(BMGetHandleSize(num->value.array)) >= size_t(count + 1) * size_t(columns) * sizeof(double));
    const size_t units = size_t(BMGetHandleSize(text->value.array)) / sizeof(char16_t);
    const char16_t* s = text->value.array != nullptr ? reinterpret_cast<const char16_t*>(*text->value.array) : nullptr;
    size_t ends = 0;
    for (size_t i = 0; i < units; ++i)
        ends += s[i] == 0 ? 1 : 0;
    Check(ends >= size_t(count + 1) * size_t(outStr.ColCount()));

    const bool changed = params.IsChanged();
    if (!changed)
        Check(Snapshot(num) == numBefore && Snapshot(text) == textBefore);
    static const double kZero[16] = {};
    for (int32_t k = 0; k <= count; ++k) {
        const double* want = k < count ? rows[size_t(k)]->par : kZero;
        for (int32_t c = 0; c < used; ++c) {
            const double have = outMc.GetCell(k, c);
            Check(changed ? SameBits(have, want[c]) : SameNumber(want[c], have));
        }
        const std::u16string wantText = k < count ? std::u16string(rows[size_t(k)]->text.ToUStr()) : std::u16string();
        Check(std::u16string(outStr.GetCell(k, 0)) == wantText);
    }
    return 0;
}
