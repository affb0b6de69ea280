/*
 * Turns lengths in metres and angles in radians into display text for a chosen unit and precision.
 * DGDoubleToStringUnit picks the angle or length formatter, and both build on a fixed-decimal
 * helper that drops the sign of a value rounding to zero. Foot, fraction and degree-minute-second
 * forms format the magnitude and put the sign in front themselves. No state is kept between calls.
 */
#include "DGUnit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const double kUnitPi = 3.14159265358979323846;
const double kInch = 0.0254;

std::string Fixed(double v, int decimals)
{
    // Large values have hundreds of digits: the text is sized to hold them all.
    const int d = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    // The first snprintf only measures; its count leaves out the terminator, hence the size() + 1
    // in the second.
    std::string s(size_t(std::snprintf(nullptr, 0, "%.*f", d, v)), '\0');
    std::snprintf(&s[0], s.size() + 1, "%.*f", d, v);
    // A negative zero after rounding reads as zero.
    if (s[0] == '-' && std::strtod(s.c_str(), nullptr) == 0.0)
        s.erase(0, 1);
    return s;
}

// Inches to the nearest 1/2^precision as whole and fraction: 3 1/2.
std::string FractionInches(double inches, int precision)
{
    // The precision is held to 0 to 6, so the finest step is 1/64.
    int den = 1 << (precision < 0 ? 0 : precision > 6 ? 6 : precision);
    long long units = std::llround(inches * den);
    long long whole = units / den, num = units % den;
    std::string s = std::to_string(whole);
    if (num != 0) {
        // Reduces the fraction: 3.5 at precision 3 is 28/8, so whole 3 and 4/8, which becomes 1/2.
        while (num % 2 == 0 && den > 1) {
            num /= 2;
            den /= 2;
        }
        s += " " + std::to_string(num) + "/" + std::to_string(den);
    }
    return s;
}

std::string Length(const DGUnitData& u, double m)
{
    std::string sign = m < 0 ? "-" : "";
    double a = std::fabs(m);
    switch (u.lengthUnit) {
    case DG_UNIT_CENTIMETER:
        return Fixed(m * 100.0, u.lengthPrecision);
    case DG_UNIT_MILLIMETER:
        return Fixed(m * 1000.0, u.lengthPrecision);
    case DG_UNIT_DECIMAL_INCH:
        return Fixed(m / kInch, u.lengthPrecision);
    case DG_UNIT_FRACTION_INCH: {
        // Takes the magnitude because a negative count would put a minus on both parts, as in -3
        // -1/2.
        std::string s = FractionInches(a / kInch, u.lengthPrecision);
        return (s == "0" ? "" : sign) + s;
    }
    case DG_UNIT_FOOT_FRACTION_INCH:
    case DG_UNIT_FOOT_DECIMAL_INCH: {
        // Round the inches first, so that 11.9999" becomes the next foot.
        bool fraction = u.lengthUnit == DG_UNIT_FOOT_FRACTION_INCH;
        int p = u.lengthPrecision < 0 ? 0 : u.lengthPrecision;
        // Same limits as the helpers use, so this rounding and the printed digits agree.
        double scale = fraction ? double(1 << (p > 6 ? 6 : p)) : std::pow(10.0, p > 9 ? 9 : p);
        double inches = std::round(a / kInch * scale) / scale;
        long long feet = (long long)(inches / 12.0);
        inches -= double(feet) * 12.0;
        std::string in = fraction ? FractionInches(inches, u.lengthPrecision) : Fixed(inches, u.lengthPrecision);
        std::string s = std::to_string(feet) + "'-" + in + "\"";
        return (feet == 0 && inches == 0.0 ? "" : sign) + s;
    }
    case DG_UNIT_DECIMAL_FOOT:
        return Fixed(m / (12.0 * kInch), u.lengthPrecision) + "'";
    default:
        return Fixed(m, u.lengthPrecision);
    }
}

std::string Angle(const DGUnitData& u, double rad)
{
    switch (u.angleUnit) {
    case DG_UNIT_DEGREE_MIN_SEC: {
        std::string sign = rad < 0 ? "-" : "";
        // Rounding to whole seconds before splitting carries into minutes and degrees. Half a
        // degree below zero gives 1800 seconds, and the separate sign keeps the minus that zero
        // degrees would lose: -0°30'00". anglePrecision plays no part here.
        long long secs = std::llround(std::fabs(rad) * 180.0 / kUnitPi * 3600.0);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld\xc2\xb0%02lld'%02lld\"", secs / 3600, (secs / 60) % 60, secs % 60);
        return (secs == 0 ? "" : sign) + buf;
    }
    case DG_UNIT_GRAD:
        return Fixed(rad * 200.0 / kUnitPi, u.anglePrecision);
    case DG_UNIT_RADIAN:
        return Fixed(rad, u.anglePrecision);
    default:
        return Fixed(rad * 180.0 / kUnitPi, u.anglePrecision);
    }
}

}  // namespace

void DGGetUnit(DGUnitData* unit)
{
    if (unit != nullptr)
        *unit = DGUnitData();
}

GS::UniString DGDoubleToStringUnit(const DGUnitData* unit, double value, short kind)
{
    // A null unit means the defaults; every kind other than the angle one is formatted as a
    // length.
    DGUnitData u = unit != nullptr ? *unit : DGUnitData();
    return GS::UniString::FromUTF8(kind == DG_UNIT_KIND_ANGLE ? Angle(u, value) : Length(u, value));
}
