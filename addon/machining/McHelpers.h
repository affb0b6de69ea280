#pragma once
// Small helpers the machining classes share.

#include <cmath>
#include <cstdint>

#include "machining/McBase.h"

namespace mc {

constexpr double kPi = 3.14159265358979323846;

inline double Deg(double radians) { return radians * 180.0 / kPi; }
inline double Rad(double degrees) { return degrees * kPi / 180.0; }
inline bool Within(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// Sides 2 and 4 swap, every other side stays.
inline double SwapSide24(double side)
{
    const int32_t s = McValueToInt(side);
    return s == 2 ? 4.0 : s == 4 ? 2.0 : side;
}
// Sides 5 and 6 swap, every other side stays.
inline double SwapSide56(double side)
{
    const int32_t s = McValueToInt(side);
    return s == 5 ? 6.0 : s == 6 ? 5.0 : side;
}
// A text position 1 and 3 swap, every other stays.
inline double SwapPos13(double pos)
{
    const int32_t s = McValueToInt(pos);
    return s == 1 ? 3.0 : s == 3 ? 1.0 : pos;
}

// An ending of the begin (1xx) becomes one of the end (2xx), and the reverse.
inline void SwapEndingCode(CWoxMcBase& m) { m.par[0] = m.GetCode() < 200 ? m.par[0] + 100.0 : m.par[0] - 100.0; }
inline bool IsBeginEnding(const CWoxMcBase& m) { return m.GetCode() < 200; }

// The position of a machining on a face: -1000 on the begin face, 1000 on the end face,
// else the given value.
inline double PosOnSide(int32_t side, double pos) { return side == 5 ? -1000.0 : side == 6 ? 1000.0 : pos; }

// The long-face rule of moving: x fields follow dx on sides up to 4, y fields follow dy on
// the faces whose y runs up the height (2, 4, 5 and 6).
inline bool MovesAlong(int32_t side) { return side <= 4; }
inline bool MovesUp(int32_t side) { return side == 2 || side == 4 || side == 5 || side == 6; }
// The rule on a machining at the point (par1, par2), or on the line from it to (par3, par4).
inline void MoveOnFace(CWoxMcBase& m, double dx, double dy, bool line)
{
    const int32_t side = m.GetSide();
    for (int i = 1; i <= (line ? 3 : 1); i += 2) {
        if (MovesAlong(side))
            m.par[i] += dx;
        if (MovesUp(side))
            m.par[i + 1] += dy;
    }
}

// The edit of a machining whose flags parameter (par[flags]) has a bit mask as its mask
// entry: bits outside the entry's bits keep their old values. The base's result.
inline bool ApplyEditKeepingBits(CWoxMcBase& m, const CWoxMcBase& edited, const double mask[kMcEditMaskSize],
                                 int flags)
{
    const int32_t old = McValueToInt(m.par[flags]);
    const bool any = m.CWoxMcBase::ApplyEdit(edited, mask);
    // An untouched flags parameter keeps its value as it is.
    if (mask[flags] == 0.0)
        return any;
    const int32_t bits = McValueToInt(mask[flags]);
    m.par[flags] = (old & ~bits) | (McValueToInt(edited.par[flags]) & bits);
    return any;
}

// The anchor side of a tenon/mortise ending: 1..4, any other value counting as 3.
inline int32_t TenonAnchorSide(double value)
{
    const int32_t s = McValueToInt(value);
    return s >= 1 && s <= 4 ? s : 3;
}

}  // namespace mc
