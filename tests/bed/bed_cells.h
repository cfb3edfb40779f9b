// Bed cells and sediment tables of the bed-update tests, on a small data
// model that test::allocateSmallModel has allocated.
#pragma once

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {

// conc and CatSize per cell, BSedDistrib, BexchangeCoef and BErosionFlux per
// bed cell, for `sizes` sizes and layers 0..`layers`; NoSizes and
// NoBedLayers follow.
inline void allocateSedimentTables(int sizes, int layers) {
  GSets.NoSizes = sizes;
  FSets.NoBedLayers = layers;
  const long cells = FSets.MaxCeller + 2L;
  const long bedCapacity = static_cast<long>(Bedmove.size());
  for (Table2<double>* t : {&conc, &CatSize}) {
    t->reset();
    t->allocate(sizes + 1L, cells);
  }
  BSedDistrib.reset();
  BSedDistrib.allocate(layers + 1L, sizes + 1L, bedCapacity);
  for (Table2<double>* t : {&BexchangeCoef, &BErosionFlux}) {
    t->reset();
    t->allocate(sizes + 1L, bedCapacity);
  }
}

// Bed cells 1..n of the range, bed cell r over bottom cell r with bottom
// surface r (horizontal area `area`), of area `area`, at column (r + 1, j);
// TimeStep 1 s, Iter 0, the bed-change counters zeroed.
inline void placeBedCells(int n, double area, int j) {
  FirstBedCell = 1;
  LastBedCell = n;
  for (int r = 1; r <= n; ++r) {
    Bcellt[r] = r;
    Csurfb[r] = r;
    Fareaz[r] = area;
    Barea[r] = area;
    Bkooi[r] = r + 1;
    Bkooj[r] = j;
  }
  TimeStep = 1;
  Iter = 0;
  ErosionDefect = 0;
  BedchangeTotal = 0;
  std::fill(std::begin(BedchangeSize), std::end(BedchangeSize), 0.0);
}

inline double uniform(std::mt19937& rng, double a, double b) {
  return std::uniform_real_distribution<double>(a, b)(rng);
}

// n random fractions, each at least 0.05 before they are scaled to sum 1.
inline std::vector<double> randomFractions(std::mt19937& rng, int n) {
  std::vector<double> f(n);
  double sum = 0;
  for (double& x : f) sum += (x = uniform(rng, 0.05, 1.0));
  for (double& x : f) x /= sum;
  return f;
}

}  // namespace quelm::test
