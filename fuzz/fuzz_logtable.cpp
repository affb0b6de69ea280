// A log's old machining table ("machining", ten reals a row, and "machiningstr", a text a
// row) on arbitrary cells and texts, for a whole log and for half logs with a begin offset:
// every row reads into its machining class or, for code 0, into none, without stopping; a
// row of a code without an old form of its own reads as the machining table reads it; the
// kinds the texts carry read as they always have. The machinings then answer their position
// and side.
//
// Input: a byte choosing the log's cut and begin offset, a byte of columns less one, a byte of
// rows, the cells as little-endian doubles row by row, then the texts as UTF-16 units, each
// ended by a 0 unit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzParams.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/handlers/LogOldRows.h"
#include "shell/host/ParamHandler.h"

namespace {

void CheckAt(bool cond, const char* what, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_logtable.cpp:%d: %s does not hold\n", line, what);
        std::abort();
    }
}
#define Check(cond) CheckAt((cond), #cond, __LINE__)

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
    if (size < 3 || size > 8192)
        return 0;
    LogHalfOffsets half;
    if ((data[0] & 3) == 1)
        half.up = 0.1;
    else if ((data[0] & 3) == 2)
        half.down = -0.1;
    const double begOffset = (data[0] & 4) != 0 ? -0.05 : 0.0;
    const int32_t columns = 1 + data[1] % 16, rows = data[2] % 16;
    const size_t cellBytes = std::min(size - 3, size_t(rows) * size_t(columns) * sizeof(double));
    std::vector<double> cells(size_t(rows) * size_t(columns), 0.0);
    if (cellBytes > 0)
        std::memcpy(cells.data(), data + 3, cellBytes);
    const std::vector<std::u16string> texts = Texts(data + 3 + cellBytes, size - 3 - cellBytes, rows);

    FuzzParamList stored;
    stored.AddNumArray("machining", rows, columns, cells);
    stored.AddTextArray("machiningstr", texts);
    vx::CParamHandler params;
    Check(stored.Open(params));
    vx::CParamNumArray table;
    vx::CParamStrArray strings;
    Check(params.GetArray("machining", table) && params.GetArray("machiningstr", strings));
    for (int32_t r = 0; r < rows; ++r) {
        const McOwned mc = LogMcFromOldRow(table, strings, r, half, begOffset);
        const int32_t code = McValueToInt(cells[size_t(r) * size_t(columns)]);
        Check((mc == nullptr) == (code == 0));
        if (mc == nullptr)
            continue;
        // The old groove row (code 4) is a groove; every other row keeps its code.
        Check(mc->GetCode() == (code == 4 ? 301 : code));
        McInfo info{};
        mc->GetInfo(info);
        McIsDamaged(*mc);
        std::string text;
        McToXmlText(*mc, text);
    }
    // The texts on their own, as the kinds are read from them.
    for (const std::u16string& t : texts) {
        int32_t kind = 0, side = 0, count = 0;
        double radius = 0.0;
        std::u16string name;
        LogOldText::ReadEnding(t.c_str(), kind, radius);
        Check(kind == 1 || kind == 2);
        LogOldText::ReadShoe(t.c_str(), count, name);
        Check(count >= 0 && count <= 9);
        LogOldText::ReadTenon(t.c_str(), kind, side, radius);
        Check(side == 2 || side == 4 || side == 5 || side == 6);
    }
    return 0;
}
