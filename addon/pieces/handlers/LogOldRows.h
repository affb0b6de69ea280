#pragma once
// The old machining table of a log ("machining", ten reals a row, with one text per row in
// "machiningstr"): its rows read into the machining classes, and the texts that carry a
// row's kind, as stored rows have always been read.

#include <cstdint>
#include <memory>
#include <string>

class CWoxMcBase;
namespace vx {
class CParamNumArray;
class CParamStrArray;
}  // namespace vx

// The columns of a row of the old table.
constexpr int32_t kLogOldColumns = 10;

// How far a half log is cut: its bottom is raised by up, and its height H becomes
// H - up + down.
struct LogHalfOffsets {
    double up = 0.0;
    double down = 0.0;
};

// The grooves of faces 1 to 4 are measured along the log from the object, without the begin
// offset; those of the faces whose y runs up the height on the whole log.
inline bool LogGrooveXWithoutOffset(int32_t face) { return face >= 1 && face <= 4; }
inline bool LogGrooveYOnWholeLog(int32_t face) { return face == 2 || face == 4 || face == 5 || face == 6; }

// What the old table's texts say, read the way stored rows have always been read.
struct LogOldText {
    // 110 / 210: "D" or "T" (the kind), then "R" or "S" (rounded or square).
    static void ReadEnding(const char16_t* text, int32_t& kind, double& radius);
    // 111 / 211: the first letter is the shoe count (0 for a letter that is no digit), the
    // rest the shoe's name; an empty text is 3 shoes without a name.
    static void ReadShoe(const char16_t* text, int32_t& count, std::u16string& name);
    // 400: the kind letter, the side letter ('F' 2, 'B' 4, '5', '6') and "R" or "S"; a text
    // of fewer than three letters is a square tenon on side 2.
    static void ReadTenon(const char16_t* text, int32_t& kind, int32_t& side, double& radius);
};

// The machining of row of the old table, for a log cut as half says whose begin lies
// begOffset from its object; null for a row of code 0. A row of a code the table has no form
// of its own for reads as a row of the machining table.
std::unique_ptr<CWoxMcBase> LogMcFromOldRow(vx::CParamNumArray& table, vx::CParamStrArray& texts, int32_t row,
                                            const LogHalfOffsets& half, double begOffset);
