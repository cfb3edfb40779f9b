// Surveyed bed points (the geodata file) and the bed levels of the
// structured grid interpolated from them (task letter V).
#pragma once

#include "model/survey_points.h"

namespace quelm {

// Reads "geodata" ("geodata.mpi%d" in block mode) into GeoX, GeoY, GeoZ and
// sets NoGeoPoints (0 when the file is missing or holds no point); rewrites
// the diagnostic log "rezizo.bed". A point that is not a finite number ends
// the process with -4, arrays that cannot be allocated with -3.
void readGeodata();

// Reads the geodata points when none are held yet; without any, ends the
// process with -4 naming the letter and what it would have set ("bed
// levels", "bed roughness"), and the file that could not be opened or read.
void requireGeodataPoints(char letter, const char* what);

// The nearest point of each quadrant around a grid point, in the order
// NE, NW, SW, SE.
enum Quadrant { NE = 0, NW = 1, SW = 2, SE = 3 };
struct QuadrantPoints {
  int index[4] = {-1, -1, -1, -1};  // file index of the retained point, -1 none
  double distance[4] = {1e10, 1e10, 1e10, 1e10};
  double z[4] = {0, 0, 0, 0};
  bool found(int q) const { return index[q] >= 0; }
};

// Searches the n points for the nearest one in each quadrant of (x0, y0):
// NE takes x >= x0 and y >= y0, NW x < x0 and y >= y0, SW x < x0 and
// y < y0, SE x >= x0 and y < y0. A radius of 10000 or less keeps only the
// points of the open square of that half-width. Of equally near points the
// earlier one wins.
QuadrantPoints findQuadrantPoints(double x0, double y0, const double* x, const double* y, const double* z, int n,
                                  double radius);

// The level interpolated from the quadrant points, with the weight each
// quadrant got. `approximate` when neither diagonal pair (NE-SW, NW-SE) is
// complete (the mean of the points found), `empty` when no quadrant holds a
// point (the level is then meaningless).
struct BedEstimate {
  double z = 0;
  double weight[4] = {0, 0, 0, 0};
  bool approximate = false;
  bool empty = false;
};

// `method` 0 weights four points by inverse distance, 1 mixes the two
// diagonal pairs by their distances.
BedEstimate interpolateFromQuadrants(const QuadrantPoints& points, int method);

}  // namespace quelm
