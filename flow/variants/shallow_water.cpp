// Explicit shallow-water equations on the depth-averaged 2D block (letter L):
// a limited two-step predictor at every face, a conservative update of every
// cell with the bed slope and Manning-Strickler friction, the top point
// levels set to the bed plus the new depths and the geometry recomputed
// after every step. A channel reach with the inflow discharge on the west
// edge and free outflow on the east edge.
#include "flow/variants/shallow_water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/variants/variants.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

constexpr double kHalfGravity = 0.5 * kGravity;
constexpr double kStartVelocity = 0.2;     // m/s, every cell at the start
constexpr double kCorrectionShare = 0.05;  // the predictor's correction, at most this share of the average
constexpr double kOutflowMinLevel = 0.2;   // m, top points of the east edge
constexpr double kMinLevel = 0.1;          // m, every top point
constexpr int kPausePoint = 3;

// The y flux vector (hv, huv, g/2 h^2 + hv^2) of depth h with v = 0.
std::array<double, 3> fluxY(double h) { return {0, 0, kHalfGravity * h * h}; }

void setCellState(int c, double h, double hu) {
  CswState[0][c] = h;
  CswState[1][c] = hu;
  CswState[2][c] = 0;
  const std::array<double, 3> f = shallowWaterFluxX(h, hu / h), g = fluxY(h);
  for (int k = 0; k < 3; ++k) {
    CswFluxX[k][c] = f[k];
    CswFluxY[k][c] = g[k];
  }
}

void setFaceFluxes(int s, const std::array<double, 3>& f, const std::array<double, 3>& g, double depth) {
  for (int k = 0; k < 3; ++k) {
    FswFluxX[k][s] = f[k];
    FswFluxY[k][s] = g[k];
  }
  FswFluxX[3][s] = depth;
}

bool isInflowCell(int c) { return Ccellw[c] == 0; }

// --- Face values --------------------------------------------------------------

// The bed slope dz/dx of cell c, the mean of those of its south (points 1
// and 2) and north (points 4 and 3) bed edges; 0 along an edge without
// length in x.
double bedSlopeX(int c) {
  auto edge = [](int west, int east) {
    const double dx = Px[east] - Px[west];
    return std::fabs(dx) > 0 ? (Pz[east] - Pz[west]) / dx : 0.0;
  };
  return 0.5 * (edge(Cpoint1[c], Cpoint2[c]) + edge(Cpoint4[c], Cpoint3[c]));
}

// An inner face: the y flux the mean of its cells', the x flux that of the
// predicted face state, the cells' mean less the limited half-step change of
// their x fluxes.
void predictInnerFace(int s, double dt) {
  const int c1 = Fcell1[s], c2 = Fcell2[s];
  const double halfStep = dt / (2 * (Fdist1[s] + Fdist2[s]));
  std::array<double, 3> face{};
  for (int k = 0; k < 3; ++k) {
    FswFluxY[k][s] = 0.5 * (CswFluxY[k][c1] + CswFluxY[k][c2]);
    const double average = 0.5 * (CswState[k][c1] + CswState[k][c2]);
    const double correction = (CswFluxX[k][c2] - CswFluxX[k][c1]) * halfStep;
    face[k] = average - limitFaceCorrection(correction, average);
  }
  const std::array<double, 3> f = shallowWaterFluxX(face[0], face[1] / face[0]);
  for (int k = 0; k < 3; ++k) FswFluxX[k][s] = f[k];
  FswFluxX[3][s] = face[0];
}

// A face on the block's edge. In a channel reach the west surface of its
// cell is the inflow, the inflow's discharge at the cell's depth, and the
// east surface the free outflow, the cell's discharge at the outflow depth
// (friction coefficient `strickler`); an open edge keeps the west surface as
// it is and passes the cell's own values out through the east surface. The
// other sides carry the cell's flux vectors projected on their normal.
void boundaryFace(int s, ReachEdges edges, double strickler) {
  const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
  if (c <= 0) return;
  const bool channel = edges == ReachEdges::Channel;
  const double h = CswState[0][c], q = CswState[1][c];
  if (s == Csurfw[c]) {
    if (channel) setFaceFluxes(s, inflowFluxX(h), fluxY(h), h);
    return;
  }
  if (s == Csurfe[c]) {
    const double depth = channel ? outflowDepth(h, q, bedSlopeX(c), strickler) : h;
    setFaceFluxes(s, shallowWaterFluxX(depth, q / depth), fluxY(depth), depth);
    return;
  } else {
    for (int k = 0; k < 3; ++k) {
      FswFluxX[k][s] = FvecX[s] * CswFluxX[k][c];
      FswFluxY[k][s] = FvecY[s] * CswFluxY[k][c];
    }
  }
  FswFluxX[3][s] = CswState[0][c];
}

bool isInnerFace(int s) { return Fcell1[s] > 0 && Fcell2[s] > 0; }

void faceValues(const ShallowWaterRange& r, double dt, ReachEdges edges, double strickler) {
  for (int s = r.firstSurface; s <= r.lastSurface; ++s) {
    if (isInnerFace(s))
      predictInnerFace(s, dt);
    else
      boundaryFace(s, edges, strickler);
  }
}

// --- Cell update ----------------------------------------------------------------

// The x fluxes are per metre of width and integrated over the depth: they
// act on the face's width across x. The width is taken from the face's
// corners, not from its area over a depth, as the top points stand at a
// least depth where the water is shallower.
double widthAcrossX(int f) {
  const int p[4] = {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]};
  double width = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) width = std::max(width, std::hypot(Px[p[a]] - Px[p[b]], Py[p[a]] - Py[p[b]]));
  return Fareas[f] > 0 ? width * Fareax[f] / Fareas[f] : 0.0;
}
double volumeFlux(int f) { return shallowWaterVolumeFlux(f); }
double momentumFlux(int f) { return shallowWaterMomentumFlux(f); }

template <class Flux>
double netOutflow(int c, Flux flux) {
  return flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]);
}

double cellLength(int c) { return 2 * Cidist[c]; }


// Updates cell c; false (and nothing written) when the new state is no
// state: a depth at or below 0 or a value that is not a number.
bool updateCell(int c, double dt, double strickler, ShallowWaterFault& fault) {
  const double h = CswState[0][c], hu = CswState[1][c];
  const double area = Fareaz[Csurfb[c]];
  const double hNew = h - dt * netOutflow(c, volumeFlux) / area;
  const double huMoved = hu - dt * (netOutflow(c, momentumFlux) / area + kGravity * h * bedSlopeX(c));
  const double huNew = frictionDischarge(huMoved, h, dt, strickler);
  if (!(hNew > 0) || !std::isfinite(hNew) || !std::isfinite(huNew)) {
    fault = {c, hNew, huNew, courantNumber(h, hu, dt, cellLength(c))};
    return false;
  }
  setCellState(c, hNew, huNew);
  U[c] = huNew / hNew;
  V[c] = 0;
  return true;
}

// --- Top point levels -----------------------------------------------------------

// The mean new depth of cell c and those of the three further cells that
// exist around one of its top points: two side neighbours and the diagonal
// cell, found through the first side neighbour, else through the second.
double cornerDepth(int c, int side1, int side2, int diagonal1, int diagonal2) {
  const int diagonal = diagonal1 > 0 ? diagonal1 : diagonal2;
  double sum = CswState[0][c];
  int count = 1;
  for (int n : {side1, side2, diagonal})
    if (n > 0) sum += CswState[0][n], ++count;
  return sum / count;
}

// The diagonal neighbour through a side neighbour: 0 when that is missing.
int through(const Vec1<int>& first, const Vec1<int>& second, int c) { return first[c] > 0 ? second[first[c]] : 0; }

// The depths around the top points 5 to 8 of cell c.
std::array<double, 4> topCornerDepths(int c) {
  const int s = Ccells[c], e = Ccelle[c], n = Ccelln[c], w = Ccellw[c];
  return {cornerDepth(c, s, w, through(Ccellw, Ccells, c), through(Ccells, Ccellw, c)),
          cornerDepth(c, s, e, through(Ccelle, Ccells, c), through(Ccells, Ccelle, c)),
          cornerDepth(c, n, e, through(Ccelle, Ccelln, c), through(Ccelln, Ccelle, c)),
          cornerDepth(c, n, w, through(Ccellw, Ccelln, c), through(Ccelln, Ccellw, c))};
}

// Each top point stands at the bed point below it plus the depth around it.
void placeCellLevels(int c) {
  const int e = Ccelle[c];
  const std::array<double, 4> depth = topCornerDepths(c);
  const Vec1<int>* top[4] = {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  const Vec1<int>* bed[4] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
  for (int k = 0; k < 4; ++k) {
    double d = depth[k];
    if (e == 0) d = std::max(d, kOutflowMinLevel);
    Pz[(*top[k])[c]] = Pz[(*bed[k])[c]] + std::max(d, kMinLevel);
  }
}

// --- The task ----------------------------------------------------------------------

// Whether the last block is the 2D block with cells.
bool has2DBlock() {
  if (NoBlocks < 1 || NoBlocks >= MaxBlocks) return false;
  const Block& b = Blocks[NoBlocks];
  return b.blockType == 1 && b.firstCell >= 1 && b.firstCell <= b.lastCell && b.lastCell <= NoCells &&
         b.firstSurface >= 1 && b.lastSurface <= NoSurface;
}

// Each step asks for a pause (PauseFlag 3) and waits until it is lifted.
// Nothing in a batch run lifts it, so the pause is passed at once, logged
// once, and lifted: left at 3 it would stop the later pause points of the
// run (the flow solver's logs every inner iteration at 3).
void passPause(bool& logged) {
  if (logged) return;
  logged = true;
  std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d", kPausePoint);
  logWrite("PauseFlag = %d: pause passed in a batch run\n", kPausePoint);
}

void reportFault(int step, const ShallowWaterFault& f) {
  const char* text =
      "Error in computation of Shallow Water Equations: step %d, cell %d: depth %g, unit discharge %g; "
      "Courant number %g at the start of the step (a time step F 17 that keeps it well below 1 is needed)\n";
  sharedLogWrite(text, step, f.cell, f.depth, f.discharge, f.courant);
  logWrite(text, step, f.cell, f.depth, f.discharge, f.courant);
}

}  // namespace

// --- Pure rules ---------------------------------------------------------------

std::array<double, 3> shallowWaterFluxX(double h, double u) { return {u * h, kHalfGravity * h * h + u * u * h, 0}; }

double normalDepth(double q, double slope, double strickler) {
  if (!(q > 0) || !(slope > 0) || !(strickler > 0)) return 0;
  return std::pow(q / (strickler * std::sqrt(slope)), 0.6);
}

double criticalDepth(double q) { return std::cbrt(q * q / kGravity); }

double outflowDepth(double h, double q, double bedSlope, double strickler) {
  if (!(q > 0) || !(strickler > 0) || q / h >= std::sqrt(kGravity * h)) return h;
  return std::max(normalDepth(q, -bedSlope, strickler), criticalDepth(q));
}

double shallowWaterVolumeFlux(int f) { return FswFluxX[0][f] * widthAcrossX(f) + Fareay[f] * FswFluxY[0][f]; }

double shallowWaterMomentumFlux(int f) { return FswFluxX[1][f] * widthAcrossX(f); }

std::array<double, 3> inflowFluxX(double h) { return shallowWaterFluxX(h, kInflowDepth * kInflowVelocity / h); }

double limitFaceCorrection(double correction, double average) {
  const double bound = kCorrectionShare * std::fabs(average);
  return std::clamp(correction, -bound, bound);
}

double frictionDischarge(double hu, double h, double dt, double strickler) {
  const double u = hu / h;
  return hu - kGravity * h * dt * u * std::fabs(u) / (strickler * strickler * std::pow(h, 4.0 / 3.0));
}

double courantNumber(double h, double hu, double dt, double length) {
  return (std::fabs(hu / h) + std::sqrt(kGravity * h)) * dt / length;
}

// --- Pieces -------------------------------------------------------------------

void startShallowWater(const ShallowWaterRange& r, double h0) {
  for (int c = r.firstCell; c <= r.lastCell; ++c) setCellState(c, h0, kStartVelocity * h0);
  for (int c = r.firstCell; c <= r.lastCell; ++c)
    if (isInflowCell(c)) setFaceFluxes(Csurfw[c], inflowFluxX(h0), fluxY(h0), h0);
}

ShallowWaterFault stepShallowWater(const ShallowWaterRange& r, double dt, double strickler, ReachEdges edges) {
  faceValues(r, dt, edges, strickler);
  ShallowWaterFault fault;
  for (int c = r.firstCell; c <= r.lastCell; ++c)
    if (!updateCell(c, dt, strickler, fault)) break;
  return fault;
}

void placeDepthLevels(const ShallowWaterRange& r) {
  for (int c = r.firstCell; c <= r.lastCell; ++c) placeCellLevels(c);
}

namespace {

// The reach takes a fixed inflow of its own: a user who gave discharges
// must learn that they do not reach it.
void sayOwnInflow() {
  logWrite("Letter L: the shallow-water reach takes its own fixed inflow, %.2f m of water at %.2f m/s through its "
           "west edge (%.3f m2/s per metre of width), and leaves through its east edge at the normal depth of its "
           "bed; the discharges of F 237 and the discharge groups are not used by it\n",
           kInflowDepth, kInflowVelocity, kInflowDepth * kInflowVelocity);
}

// The reach's water as the three-dimensional grid is to hold it: the depth
// and the unit discharges of the layer cell of each column of block 1.
struct ColumnReach {
  int i, j;
  double h, hu, hv;
};

std::vector<ColumnReach> reachColumns(const Block& layer) {
  std::vector<ColumnReach> columns;
  const Block& b = Blocks[1];
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      const int l = GridCell[i][j][1];
      if (l < layer.firstCell || l > layer.lastCell || !(CswState[0][l] > 0)) continue;
      columns.push_back({i, j, CswState[0][l], CswState[1][l], CswState[2][l]});
    }
  return columns;
}

// The water level of each grid line of block 1: its bed plus the depth of
// the layer cells around it, as the layer's top points take it but without
// their least depths (0.2 m at the outflow edge, 0.1 m everywhere), which
// would give the grid water the reach does not hold. Top point 5 of column
// (i, j) stands on line (i - 1, j - 1), 6 on (i, j - 1), 7 on (i, j), 8 on
// (i - 1, j).
void setGridLevelsFromLayer(const Block& layer) {
  const Block& b = Blocks[1];
  const int top = GSets.NoGridK;
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      const int l = GridCell[i][j][1];
      if (l < layer.firstCell || l > layer.lastCell) continue;
      const std::array<double, 4> depth = topCornerDepths(l);
      const int lineI[4] = {i - 1, i, i, i - 1}, lineJ[4] = {j - 1, j - 1, j, j};
      for (int k = 0; k < 4; ++k) GridZ[lineI[k]][lineJ[k]][top] = GridZ[lineI[k]][lineJ[k]][1] + depth[k];
    }
}

// The grid and the results written after the letter hold what the reach
// computed: the cells of every column are rebuilt up to the layer's levels
// and carry its unit discharges (U = hu / height, V = hv / height, W = 0).
// Only the velocities moved with the reach, the cells kept the depth of
// the start, and the written files carried the reach's unit discharge times
// the start depth over the computed one.
// A layer with no generated grid below it (the layer the only block) has
// nothing to carry it to. The letter leaves the computation range on the
// layer, as it was during the steps.
void carryReachToGrid(const Block& layer) {
  if (NoBlocks < 2 || !GridZ.allocated() || !GridCell.allocated()) return;
  const std::vector<ColumnReach> columns = reachColumns(layer);
  setGridLevelsFromLayer(layer);
  regenerateGridAfter(RegridOrigin::Surface);
  for (const ColumnReach& r : columns) {
    // The column's height is the mean of its corners' depths, which stands
    // a little apart from the layer cell's own depth where the depth changes
    // fast (towards an overfall): the velocity over the column's height
    // carries the reach's unit discharge.
    const double height = columnHeightFrom(columnFirstCell(r.i, r.j));
    const double depth = height > 0 ? height : r.h;
    const double u = r.hu / depth, v = r.hv / depth;
    forEachColumnCell(r.i, r.j, [&](int c) { U[c] = u, V[c] = v, W[c] = 0; });
    const int l = GridCell[r.i][r.j][1];
    if (l >= 1 && l <= NoCells) U[l] = r.hu / r.h, V[l] = r.hv / r.h, W[l] = 0;
  }
  computeFluxes(1, NoSurface);
  const Block& rebuilt = Blocks[NoBlocks];
  FirstCell = rebuilt.firstCell, LastCell = rebuilt.lastCell;
  FirstSurface = rebuilt.firstSurface, LastSurface = rebuilt.lastSurface;
}

}  // namespace

int solveShallowWater() {
  if (FSets.Layer2DFlag == kLayer2DNone) {
    sharedLogWrite("The F 311 data set has to be used in the control file when computing the \n");
    sharedLogWrite("Shallow-Water equations\n\n");
    return kShallowWaterNotComputed;
  }
  if (!has2DBlock()) {
    sharedLogWrite("Error in computation of Shallow Water Equations: 2D block not correctly made\n");
    return kShallowWaterNotComputed;
  }
  const Block& b = Blocks[NoBlocks];
  FirstCell = b.firstCell, LastCell = b.lastCell;
  FirstSurface = b.firstSurface, LastSurface = b.lastSurface;
  const ShallowWaterRange r{FirstCell, LastCell, FirstSurface, LastSurface};

  sayOwnInflow();
  startShallowWater(r, 2 * Ckdist[FirstCell]);
  // The reach's clock starts with its own steps, as its step count does: a
  // transient flow before it left its own end time behind.
  Time = 0;
  bool pauseLogged = false;
  for (int step = 0; step < KSets.iterGlobalMax; ++step) {
    const ShallowWaterFault fault = stepShallowWater(r, TimeStep, WSets.StricklerCoef);
    if (fault.cell != 0) {
      reportFault(step, fault);
      return kShallowWaterStopped;
    }
    placeDepthLevels(r);
    metric();
    // The clock and the step count of the result written after the letter.
    Time += TimeStep;
    Iter = step + 1;
    sharedLogWrite("Iter %d\n", step);
    passPause(pauseLogged);
  }
  carryReachToGrid(b);
  return 0;
}

}  // namespace quelm
