// The surveyed bed points of the geodata file, held for every step that
// interpolates or tests against them.
#pragma once

#include "common/arrays.h"

namespace quelm {

// The points of the file in file order, index 0 .. NoGeoPoints - 1, x, y, z
// scaled by F 225. Read once per process by the first task that finds
// NoGeoPoints 0.
inline Vec1<double> GeoX, GeoY, GeoZ;

}  // namespace quelm
