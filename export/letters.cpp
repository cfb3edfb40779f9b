// Values of the G 24 output letters. Every value is computed afresh from the
// flow, sediment and grid arrays; the column walks are bounded by the cell
// count so that a broken link cannot loop. Arrays that exist only under an
// option are read through checked accessors: a run that did not allocate
// them gets 0 and the writer is told, instead of a read through nothing.
#include "export/letters.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "export/plan_points.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// ---- Checked reads of the optional arrays --------------------------------------

bool inside(long i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; }

double read(const Vec1<double>& a, long i, bool& missing) {
  if (!inside(i, a.size())) {
    missing = true;
    return 0;
  }
  return a[i];
}

double read(const Table2<double>& t, long row, long i, bool& missing) {
  if (!inside(row, t.rows()) || !inside(i, t.cols())) {
    missing = true;
    return 0;
  }
  return t[row][i];
}

double read(Table3<double>& t, long i0, long i1, long i2, bool& missing) {
  if (!inside(i0, t.size0()) || !inside(i1, t.size1()) || !inside(i2, t.size2())) {
    missing = true;
    return 0;
  }
  return t[i0][i1][i2];
}

// ---- Column walks -----------------------------------------------------------------

// Calls visit(d) for c and every cell above it. Cell 0 is visited once, so
// that a letter of no cell reads element 0 as the table expects.
template <class Visit>
void fromCellUp(int c, Visit visit) {
  for (int steps = 0; steps <= NoCells; ++steps) {
    visit(c);
    if (!isCell(Ccellt[c])) return;
    c = Ccellt[c];
  }
}

double speed(int c) { return std::sqrt(U[c] * U[c] + V[c] * V[c]); }

struct ColumnSums {
  double depth = 0;  // h: sum of the cell heights
  double speeds = 0;  // S: sum of the cell speeds
  int cells = 0;      // n
};

ColumnSums columnSums(int c) {
  ColumnSums s;
  fromCellUp(bottomCellOf(c), [&](int d) {
    s.depth += 2 * Ckdist[d];
    s.speeds += speed(d);
    ++s.cells;
  });
  return s;
}

// ---- Column quantities ----------------------------------------------------------

double reynoldsNumber(int c) {
  const ColumnSums s = columnSums(c);
  // Depth times mean speed over a kinematic viscosity of 1e-6 m2/s.
  return s.depth * (s.speeds * 1e6 / (1e-20 + s.cells));
}

double froudeNumber(int c) {
  const ColumnSums s = columnSums(c);
  return (s.speeds / (1e-20 + s.cells)) / std::sqrt(1e-20 + kGravity * s.depth);
}

double depthAveragedSpeed(int c) {
  double weighted = 0, heights = 0;
  fromCellUp(bottomCellOf(c), [&](int d) {
    weighted += Ckdist[d] * speed(d);
    heights += Ckdist[d];
  });
  return weighted / (heights + 1e-20);
}

// Round-off can put a cosine or sine a hair beyond 1, where the angle is
// still defined.
double clampUnit(double x) { return std::clamp(x, -1.0, 1.0); }

double bedSlopeAngle(int c) { return PlotDegreeFactor * std::acos(clampUnit(FvecZ[Csurfb[bottomCellOf(c)]])); }

// The turning of the horizontal velocity from the bottom to the top cell.
double secondaryCurrentAngle(int c) {
  const int b = bottomCellOf(c), t = topCellOf(c);
  const double ub = U[b], vb = V[b], ut = U[t], vt = V[t];
  const double sine = (ub * vt - ut * vb) / std::sqrt(1e-20 + (ub * ub + vb * vb) * (ut * ut + vt * vt));
  return PlotDegreeFactor * std::asin(clampUnit(sine));
}

double largestKineticEnergy(int c) {
  double largest = 0;
  fromCellUp(c, [&](int d) { largest = std::max(largest, Ck[d]); });
  return largest;
}

double heightFromCellUp(int c) {
  double h = 0;
  fromCellUp(c, [&](int d) { h += 2 * Ckdist[d]; });
  return h;
}

int cellsFromCellUp(int c) {
  int n = 0;
  fromCellUp(c, [&](int) { ++n; });
  return n;
}

// Weighted temperatures (component 0) down from the top cell: the vertical
// gradient stencils of the 12- and 20-level grids. Other grids have none.
double temperatureGradient(int c, bool& missing) {
  static constexpr double Weights12[] = {-0.222, -0.639, 0.444, 0.417};
  static constexpr double Weights20[] = {-0.1667, -0.5, -0.3333, 0.4167, 0.0833, 0.4167, 0.0833};
  const double* weights = nullptr;
  int count = 0;
  int d = topCellOf(c);
  if (GSets.NoGridK == 12) {
    weights = Weights12;
    count = 4;
  } else if (GSets.NoGridK == 20) {
    weights = Weights20;
    count = 7;
    d = Ccellb[d];  // the top cell itself is not used
  } else {
    return 0;
  }
  double sum = 0;
  for (int n = 0; n < count; ++n) {
    sum += weights[n] * read(Ccomp, 0, d, missing);
    d = Ccellb[d];  // below the bottom cell: cell 0, whose term is 0
  }
  return sum;
}

double bedSedimentThickness(int b, bool& missing) {
  double sum = 0;
  for (int layer = 0; layer < FSets.NoBedLayers; ++layer) sum += read(BSedDistrib, layer, 0, b, missing);
  return sum;
}

}  // namespace

double LetterValues::grainSizeAtFraction(int b) {
  auto fraction = [&](int s) { return read(BSedDistrib, PlotLayer, s, b, missing); };
  const double F = FSets.DxxFraction;
  // Cumulative fraction from the finest size (NoSizes) towards the coarsest
  // (1), taken at the mid-point of each size.
  double C = 0;
  int s = GSets.NoSizes;
  while (s > 0) {
    C += fraction(s) / 2;
    if (C > F || s == 1) break;
    C += fraction(s) / 2;
    --s;
  }
  if (GSets.NoSizes <= 1 || s == GSets.NoSizes) return SSets.SedDiameter[std::max(GSets.NoSizes, 0)];
  if (C < F) return SSets.SedDiameter[1];
  const double w = std::clamp(2 * (C - F) / (fraction(s) + fraction(s + 1) + 1e-20), 0.0, 1.0);
  return w * SSets.SedDiameter[s + 1] + (1 - w) * SSets.SedDiameter[s];
}

double LetterValues::atBedCell(char letter, int b, int size) {
  switch (letter) {
    case 'L': return read(BSedDistrib, PlotLayer, 0, b, missing);
    case 'N': return read(BSolidFraction, PlotLayer, b, missing);
    case 'O': return read(Bconc, size, b, missing);
    case 'a': return grainSizeAtFraction(b);
    case 'b': return read(Bformheight, b, missing);
    case 'f': return read(BSedDistrib, PlotLayer, size, b, missing);
    case 'l': return bedSedimentThickness(b, missing);
    case 'r': return read(Broughness, b, missing);
    default: return 0;
  }
}

double LetterValues::atCell(char letter, int c) {
  const int b = Cbed[c];
  switch (letter) {
    case 'A': return reynoldsNumber(c);
    case 'B': return bedSlopeAngle(c);
    case 'C': return secondaryCurrentAngle(c);
    case 'D': return depthAveragedSpeed(c);
    case 'E': return read(Ceps_res, c, missing);
    case 'F': return froudeNumber(c);
    case 'G': return read(Cyield, c, missing);
    case 'H': {
      const double u = read(Cu_res, c, missing), v = read(Cv_res, c, missing);
      return std::sqrt(u * u + v * v);
    }
    case 'I': return CgammaVert[c];
    case 'J': return largestKineticEnergy(c);
    case 'K': return read(Ck_res, c, missing);
    case 'L':
    case 'N':
    case 'O':
    case 'a':
    case 'b':
    case 'f':
    case 'l': return atBedCell(letter, b, OutputSize);
    case 'P': return read(Cporosity, c, missing);
    case 'R': return read(Cpres_res, c, missing);
    case 'T': return read(Cforces, 0, c, missing);
    case 'V':
    case 'u': return speed(c);
    case 'W': return read(Cw_res, c, missing);
    case 'c': return read(conc, OutputSize, c, missing);
    case 'd': return Cgamma[c];
    case 'e': return Ceps[c];
    case 'h': return read(Broughness, b, missing) / (1e-20 + heightFromCellUp(c));
    case 'i': return cellsFromCellUp(c);
    case 'k': return Ck[c];
    case 'm': return 300 * Ck[c];
    case 'p': return Pres[c];
    case 'q': return read(Ccomp, OutputSize, c, missing);
    case 'r': {
      const double r = atBedCell('r', b, 0);
      return r < 1e-15 ? Croughness[c] : r;
    }
    case 'w': return W[c];
    case 'x': return temperatureGradient(c, missing);
    default: return 0;
  }
}

double LetterValues::atGridPoint(char letter, int i, int j) {
  switch (letter) {
    case 's': return read(Grid2D, grid2d::bedMovement, i, j, missing);
    case 't': return read(GridZ, i, j, 1, missing) - read(Grid2D, grid2d::nonErodibleLevel, i, j, missing);
    case 'v': return read(GridZ, i, j, GSets.NoGridK, missing);
    case 'y': return read(GridZ, i, j, GSets.NoGridK, missing) - read(GridZ, i, j, 1, missing);
    case 'z': return read(GridZ, i, j, 1, missing);
    case 'M': return read(Grid2D, grid2d::slideMovement, i, j, missing);
    default: return 0;
  }
}

bool isGridLetter(char letter) {
  return letter == 's' || letter == 't' || letter == 'v' || letter == 'y' || letter == 'z';
}

bool isBedLetter(char letter) {
  return letter == 'm' || letter == 'N' || letter == 'L' || letter == 'a' || letter == 'f';
}

int cellAtLevel(int i, int j, int level) {
  int c = columnFirstCell(i, j);
  if (c == 0) return 0;
  for (int k = 1; isCell(Ccellt[c]) && k < level; ++k) c = Ccellt[c];
  return c;
}

namespace {

// Whether (x, y) lies in the plan of column (i, j), its sides included
// within `tolerance`; `distance` gets the squared distance to its centre.
bool columnCovers(int i, int j, double x, double y, double tolerance, double& distance) {
  const double xs[4] = {GridX[i - 1][j - 1], GridX[i][j - 1], GridX[i][j], GridX[i - 1][j]};
  const double ys[4] = {GridY[i - 1][j - 1], GridY[i][j - 1], GridY[i][j], GridY[i - 1][j]};
  // The corners go round the column; the point is inside when it lies on
  // one side of every edge (either turn of the corners).
  int left = 0, right = 0;
  for (int n = 0; n < 4; ++n) {
    const int m = (n + 1) % 4;
    const double ex = xs[m] - xs[n], ey = ys[m] - ys[n];
    const double length = std::sqrt(ex * ex + ey * ey);
    const double cross = (ex * (y - ys[n]) - ey * (x - xs[n])) / (length > 0 ? length : 1);
    if (cross > tolerance) ++left;
    if (cross < -tolerance) ++right;
  }
  if (left > 0 && right > 0) return false;
  const double cx = 0.25 * (xs[0] + xs[1] + xs[2] + xs[3]), cy = 0.25 * (ys[0] + ys[1] + ys[2] + ys[3]);
  distance = (x - cx) * (x - cx) + (y - cy) * (y - cy);
  return true;
}

bool blockFits(const Block& k) {
  return k.iFirst >= 1 && k.jFirst >= 1 && k.iFirst <= k.iLast && k.jFirst <= k.jLast &&
         static_cast<std::size_t>(k.iLast) < GridX.rows() && static_cast<std::size_t>(k.jLast) < GridX.cols();
}

// Whether (x, y) may lie in block k: inside the box of its outline, which
// holds the whole block.
bool blockMayCover(const Block& k, double x, double y) {
  double x0 = GridX[k.iFirst - 1][k.jFirst - 1], x1 = x0, y0 = GridY[k.iFirst - 1][k.jFirst - 1], y1 = y0;
  auto take = [&](int i, int j) {
    x0 = std::min(x0, GridX[i][j]);
    x1 = std::max(x1, GridX[i][j]);
    y0 = std::min(y0, GridY[i][j]);
    y1 = std::max(y1, GridY[i][j]);
  };
  for (int i = k.iFirst - 1; i <= k.iLast; ++i) take(i, k.jFirst - 1), take(i, k.jLast);
  for (int j = k.jFirst - 1; j <= k.jLast; ++j) take(k.iFirst - 1, j), take(k.iLast, j);
  const double margin = 1e-6 * (x1 - x0 + y1 - y0);
  return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
}

}  // namespace

int planCell(int shown, const PlanPoint& p, int level) {
  const int own = cellAtLevel(p.i.column, p.j.column, level);
  if (own != 0 || shown < 1 || shown > NoBlocks) return own;
  const double x = cornerMean(p, [](int i, int j) { return GridX[i][j]; });
  const double y = cornerMean(p, [](int i, int j) { return GridY[i][j]; });
  // Only blocks nested in one another overlap in plan: a dry column of a
  // plain block is searched for in nothing.
  const bool shownNested = Blocks[shown].nestLevel > 0;
  int best = 0;
  double bestDistance = 0;
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) {
    const Block& k = Blocks[b];
    if (b == shown || !(shownNested || k.nestLevel > 0) || !blockFits(k) || !blockMayCover(k, x, y)) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i)
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        const double scale = std::fabs(GridX[i][j] - GridX[i - 1][j - 1]) + std::fabs(GridY[i][j] - GridY[i - 1][j - 1]);
        double distance = 0;
        if (!columnCovers(i, j, x, y, 1e-6 * scale, distance)) continue;
        const int c = cellAtLevel(i, j, level);
        if (c == 0 || (best != 0 && distance >= bestDistance)) continue;
        best = c;
        bestDistance = distance;
      }
  }
  return best;
}

int dxxPercent() { return static_cast<int>(100 * FSets.DxxFraction); }

}  // namespace quelm
