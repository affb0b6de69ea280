#pragma once
// Small helpers of the machining tests.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "GeometryTestUtils.h"
#include "machining/McBase.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The sine and cosine of 30 degrees.
const double kS30 = 0.5, kC30 = std::sqrt(3.0) / 2.0;

using McPtr = std::unique_ptr<CWoxMcBase>;

// A machining of the code with par1, par2, ... set from the values.
inline McPtr MakeMc(int32_t code, std::initializer_list<double> values = {})
{
    McPtr mc(McCreate(code));
    int i = 1;
    for (double v : values)
        mc->par[i++] = v;
    return mc;
}

inline McPtr MakeMc(int32_t code, const std::vector<double>& values)
{
    McPtr mc(McCreate(code));
    for (size_t i = 0; i < values.size(); ++i)
        mc->par[i + 1] = values[i];
    return mc;
}

// A copy of the machining of its own class.
inline McPtr CloneMc(const CWoxMcBase& mc) { return McPtr(mc.Clone()); }

// The world point of (x, y) on the face of the side (1..6).
inline Vector3D FacePoint(const CWoxPlankBody& body, int side, double x, double y)
{
    Vector3D p;
    body.faces[side - 1].ToWorld(x, y, p);
    return p;
}

// The point mirrored across the piece's middle plane along its length (the plane through
// the bottom line whose normal is the width direction).
inline Vector3D MirrorAcrossPiece(const CWoxBottomLine3D& bl, const Vector3D& p)
{
    const double d = (p - bl.p0).Dot(bl.yDir);
    return p - bl.yDir * (2.0 * d);
}

// The same piece seen from its other end.
inline CWoxBottomLine3D Reversed(const CWoxBottomLine3D& bl)
{
    CWoxBottomLine3D r = bl;
    r.Reverse();
    return r;
}

inline void ExpectPlaneNear(const PlaneEq& a, const PlaneEq& b, double tol)
{
    EXPECT_NEAR(a.a, b.a, tol);
    EXPECT_NEAR(a.b, b.b, tol);
    EXPECT_NEAR(a.c, b.c, tol);
    EXPECT_NEAR(a.d, b.d, tol);
}

// The plane through the point with the normal.
inline PlaneEq PlaneAt(const Vector3D& point, const Vector3D& normal) { return MakePlane(point, normal); }

// A machining from its code and par1, par2, ..., with its text.
struct McDef {
    int32_t code;
    std::vector<double> values;
    const char16_t* text = u"";

    McPtr Make() const
    {
        McPtr mc(McCreate(code));
        for (size_t i = 0; i < values.size(); ++i)
            mc->par[i + 1] = values[i];
        mc->text = GS::UniString(text);
        return mc;
    }
};

}  // namespace woxtest
