#include "geometry/GeomEps.h"

double GeomEps = 1e-5;
