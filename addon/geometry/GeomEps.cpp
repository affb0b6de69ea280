/*
 * Defines the one adjustable tolerance, which starts at its default value.
 */
#include "geometry/GeomEps.h"

double GeomEps = kDefaultGeomEps;
