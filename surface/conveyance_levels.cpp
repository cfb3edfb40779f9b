// The conveyance level equation of F 36 = 9: the water level of every
// column solved from the exchange of water with its four neighbours through
// a linearised Manning-Strickler conveyance, the group discharges as
// sources, the reference columns held at the reference level, optional
// storage of the previous level and a momentum term (F 322); each corner
// then takes the mean level of its columns.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "surface/level_change.h"
#include "surface/surface.h"

namespace quelm {

namespace {

// Depth below which a side still couples its columns.
constexpr double kSideDepthFloor = 1e-5;
// Speed below which the conveyance of a side is not raised further.
constexpr double kSpeedFloor = 0.001;

double cornerDepth(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }
double cornerLevel(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }

// The plan area of the bottom surface of cell c; 0 for a cell without one.
double planArea(int c) {
  const int b = Csurfb[c];
  return b > 0 ? Fareaz[b] : 0;
}

// Coefficient per plan area of cell c; nothing for a cell without plan area.
double perPlanArea(double value, int c) {
  const double area = planArea(c);
  return area > 0 ? value / area : 0;
}

// One side of a column towards its west or south neighbour.
struct Side {
  const Vec1<int>& link;       // Ccellw or Ccells
  const Vec1<int>& surface;    // Csurfw or Csurfs
  const Vec1<double>& extent;  // Cidist or Cjdist
  Vec1<double>& rowCoefficient;        // Caw or Cas of the column
  Vec1<double>& neighbourCoefficient;  // Cae or Can of the neighbour
  int di1, dj1, di2, dj2;              // its two corners relative to (i, j)
};

Side westSide() { return {Ccellw, Csurfw, Cidist, Caw, Cae, -1, -1, -1, 0}; }
Side southSide() { return {Ccells, Csurfs, Cjdist, Cas, Can, -1, -1, 0, -1}; }

double sideDepth(const Side& side, int i, int j) {
  return 0.5 * (cornerDepth(i + side.di1, j + side.dj1) + cornerDepth(i + side.di2, j + side.dj2));
}

// The conveyance of one side of column (i, j), row r, with the neighbour w.
void assembleSide(const Side& side, int i, int j, int r) {
  const int w = side.link[r];
  if (w <= 0) {
    side.rowCoefficient[r] = 0;
    return;
  }
  double Q = 0, A = 0;
  forEachColumnCell(i, j, [&](int c) {
    const int s = side.surface[c];
    if (s <= 0) return;
    Q += Fflux[s];
    A += Fareas[s];
  });
  const double K = sideConveyance(WSets.StricklerCoef, Q, A, sideDepth(side, i, j), side.extent[w] + side.extent[r]);
  side.rowCoefficient[r] = perPlanArea(K, r);
  side.neighbourCoefficient[w] = perPlanArea(K, w);
}

// The velocity-difference term of one side of column (i, j), row r.
void addSideMomentum(const Side& side, int i, int j, int r) {
  const int w = side.link[r];
  if (w <= 0) return;
  double A = 0, uc = 0, uw = 0;
  int n = 0;
  forEachColumnCell(i, j, [&](int c) {
    const int s = side.surface[c], nb = side.link[c];
    if (nb <= 0 || s <= 0) return;
    ++n;
    A += Fareas[s];
    uc += U[c] * FvecX[s] + V[c] * FvecY[s];
    uw += U[nb] * FvecX[s] + V[nb] * FvecY[s];
  });
  if (n == 0) return;
  const double T = momentumTransfer(A, sideDepth(side, i, j), uc / n, uw / n, side.extent[w] + side.extent[r]);
  Csource[r] -= perPlanArea(T, r);
  Csource[w] += perPlanArea(T, w);
}

// Calls visit(i, j, r) for every wet column of the level blocks (its own
// columns only) with its row cell r, the stored bottom cell: the solver and
// the reference holding address the bottom cells, whichever cell
// ColumnWalkUp walks to.
template <class Visit>
void forEachConveyanceColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j)
        if (const int r = columnFirstCell(i, j)) visit(i, j, r);
  }
}

}  // namespace

double sideConveyance(double M, double Q, double A, double h, double L) {
  // A side without area carries nothing, and a side of no length has no
  // gradient to carry it by.
  if (!(A > 0) || !(L > 0)) return 0;
  const double speed = std::max(0.001 * std::fabs(Q) / A, kSpeedFloor);
  return M * A * M * std::pow(std::max(h, kSideDepthFloor), 1.33333) / (L * speed);
}

double momentumTransfer(double A, double h, double uc, double un, double L) {
  if (!(L > 0)) return 0;
  const double T = A * h * (uc - un) / L;
  return uc + un < 0 ? -T : T;
}

void assembleSurfaceConveyance() {
  for (int c = FirstCell; c <= LastCell; ++c) Caw[c] = Cas[c] = Can[c] = Cae[c] = Cat[c] = Cab[c] = Csource[c] = Cap[c] = Cf[c] = 0;
  forEachConveyanceColumn([](int i, int j, int r) {
    assembleSide(westSide(), i, j, r);
    if (Ccelle[r] <= 0) Cae[r] = 0;
    assembleSide(southSide(), i, j, r);
    if (Ccelln[r] <= 0) Can[r] = 0;
  });
  // Storage of the previous level needs a time step to divide by.
  const bool storage = FSets.ConveyanceStorageFlag == kSurfaceSwitchOn && TimeStep > 0;
  forEachConveyanceColumn([storage](int i, int j, int r) {
    Cap[r] = Cae[r] + Caw[r] + Can[r] + Cas[r];
    Cf[r] = 0.25 * (cornerLevel(i - 1, j - 1) + cornerLevel(i - 1, j) + cornerLevel(i, j - 1) + cornerLevel(i, j));
    if (!storage) return;
    Csource[r] = Cf[r] / TimeStep;
    Cap[r] += 1 / TimeStep;
  });
}

void addSurfaceMomentumTerm() {
  forEachConveyanceColumn([](int i, int j, int r) {
    addSideMomentum(westSide(), i, j, r);
    addSideMomentum(southSide(), i, j, r);
  });
}

void changeLevelsByConveyance() {
  assembleSurfaceConveyance();
  if (FSets.ConveyanceAdvectionFlag == kSurfaceSwitchOn) addSurfaceMomentumTerm();
  setSurfaceEquationBoundaries();
  solveSurfaceEquation(SurfaceSolveFivePoint);
  if (FSets.DebugLetter == 'D' || FSets.DebugLetter == 'E') reportStrangeSurfaceValues();
  Cf[0] = 0;
  applySurfaceSolution();
}

}  // namespace quelm
