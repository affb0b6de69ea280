/*
 * Brackets a value between its two neighbouring step multiples, then picks one by tolerance first
 * and direction second.
 */
#include "shell/host/SnapToStep.h"

#include <cmath>

double SnapToStep(double a, double s, double d, double t)
{
    if (s < 1e-4)
        return a;
    double r = std::fabs(std::fmod(a, s));
    double sign = a < 0 ? -1.0 : 1.0;
    // For a = -7 and s = 5, r is 2, towardZero is -5 and awayFromZero is -10.
    double towardZero = a - sign * r;
    double awayFromZero = towardZero + sign * s;
    if (t > r)
        return towardZero;
    if (t > s - r)
        return awayFromZero;
    if (a >= 0)
        return d > 0 ? awayFromZero : towardZero;
    return d < 0 ? awayFromZero : towardZero;
}
