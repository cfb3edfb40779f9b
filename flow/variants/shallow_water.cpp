// Explicit shallow-water equations on the depth-averaged 2D block (letter L):
// a limited two-step predictor at every face, a conservative update of every
// cell with Manning-Strickler friction, the top point levels set to the new
// depths and the geometry recomputed after every step. A channel reach with
// a fixed inflow on the west edge and free outflow on the east edge.
#include "flow/variants/shallow_water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "common/log.h"
#include "flow/variants/variants.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

constexpr double kHalfGravity = 0.5 * kGravity;
constexpr double kStartVelocity = 0.2;     // m/s, every cell at the start
constexpr double kCorrectionShare = 0.05;  // the predictor's correction, at most this share of the average
constexpr double kOutflowMinLevel = 0.2;   // m, top points of the east edge
constexpr double kMinLevel = 0.1;          // m, every top point
constexpr int kPausePoint = 3;
constexpr double kBedTolerance = 1e-6;     // m, a bed point this close to z = 0 lies on it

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

// A face on the block's edge. The west surface of its cell is the inflow and
// keeps its fixed values; the east surface is the free outflow and carries
// on what the cell's west surface holds; the other sides carry the cell's
// flux vectors projected on their normal.
void boundaryFace(int s) {
  const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
  if (c <= 0 || s == Csurfw[c]) return;
  if (s == Csurfe[c]) {
    const int w = Csurfw[c];
    for (int k = 0; k < 3; ++k) {
      FswFluxX[k][s] = FswFluxX[k][w];
      FswFluxY[k][s] = FswFluxY[k][w];
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      FswFluxX[k][s] = FvecX[s] * CswFluxX[k][c];
      FswFluxY[k][s] = FvecY[s] * CswFluxY[k][c];
    }
  }
  FswFluxX[3][s] = CswState[0][c];
}

bool isInnerFace(int s) { return Fcell1[s] > 0 && Fcell2[s] > 0; }

// The inner faces first, so that an outflow face takes this step's values of
// its cell's west face whatever the surface numbering.
void faceValues(const ShallowWaterRange& r, double dt) {
  for (int s = r.firstSurface; s <= r.lastSurface; ++s)
    if (isInnerFace(s)) predictInnerFace(s, dt);
  for (int s = r.firstSurface; s <= r.lastSurface; ++s)
    if (!isInnerFace(s)) boundaryFace(s);
}

// --- Cell update ----------------------------------------------------------------

// The side areas include the face depth; the x fluxes are per unit width and
// depth-integrated, so both are divided by the face depth once.
double volumeFlux(int f) { return FswFluxX[0][f] * Fareax[f] / FswFluxX[3][f] + Fareay[f] * FswFluxY[0][f]; }
double momentumFlux(int f) { return Fareax[f] * FswFluxX[1][f] / FswFluxX[3][f]; }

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
  const double huMoved = hu - dt * netOutflow(c, momentumFlux) / area;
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

void placeCellLevels(int c) {
  const int s = Ccells[c], e = Ccelle[c], n = Ccelln[c], w = Ccellw[c];
  Pz[Cpoint5[c]] = cornerDepth(c, s, w, through(Ccellw, Ccells, c), through(Ccells, Ccellw, c));
  Pz[Cpoint6[c]] = cornerDepth(c, s, e, through(Ccelle, Ccells, c), through(Ccells, Ccelle, c));
  Pz[Cpoint7[c]] = cornerDepth(c, n, e, through(Ccelle, Ccelln, c), through(Ccelln, Ccelle, c));
  Pz[Cpoint8[c]] = cornerDepth(c, n, w, through(Ccellw, Ccelln, c), through(Ccelln, Ccellw, c));
  for (const Vec1<int>* p : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) {
    double& z = Pz[(*p)[c]];
    if (e == 0) z = std::max(z, kOutflowMinLevel);
    z = std::max(z, kMinLevel);
  }
}

void placeInflowLevels(int c) { Pz[Cpoint5[c]] = Pz[Cpoint8[c]] = kInflowDepth; }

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

// The solver sets the top points to depths, so it takes the bed at z = 0; a
// bed elsewhere gives depths that are not the water's, which the log says.
void warnOfBedLevels(const ShallowWaterRange& r) {
  double lowest = 0, highest = 0;
  for (int c = r.firstCell; c <= r.lastCell; ++c)
    for (const Vec1<int>* p : {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4}) {
      lowest = std::min(lowest, Pz[(*p)[c]]);
      highest = std::max(highest, Pz[(*p)[c]]);
    }
  if (lowest < -kBedTolerance || highest > kBedTolerance)
    logWrite("Shallow Water Equations: the bed of the 2D block is taken at z = 0, but its bed points lie between "
             "%g and %g\n",
             lowest, highest);
}

void reportFault(int step, const ShallowWaterFault& f) {
  const char* text =
      "Error in computation of Shallow Water Equations: step %d, cell %d: depth %g, unit discharge %g; "
      "Courant number %g at the start of the step\n";
  sharedLogWrite(text, step, f.cell, f.depth, f.discharge, f.courant);
  logWrite(text, step, f.cell, f.depth, f.discharge, f.courant);
}

}  // namespace

// --- Pure rules ---------------------------------------------------------------

std::array<double, 3> shallowWaterFluxX(double h, double u) { return {u * h, kHalfGravity * h * h + u * u * h, 0}; }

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
  const std::array<double, 3> inflowX = shallowWaterFluxX(kInflowDepth, kInflowVelocity);
  for (int c = r.firstCell; c <= r.lastCell; ++c) {
    if (!isInflowCell(c)) continue;
    placeInflowLevels(c);
    setFaceFluxes(Csurfw[c], inflowX, fluxY(kInflowDepth), kInflowDepth);
    for (int k = 0; k < 3; ++k) CswFluxX[k][c] = inflowX[k];
  }
}

ShallowWaterFault stepShallowWater(const ShallowWaterRange& r, double dt, double strickler) {
  faceValues(r, dt);
  ShallowWaterFault fault;
  for (int c = r.firstCell; c <= r.lastCell; ++c)
    if (!updateCell(c, dt, strickler, fault)) break;
  return fault;
}

void placeDepthLevels(const ShallowWaterRange& r) {
  for (int c = r.firstCell; c <= r.lastCell; ++c) placeCellLevels(c);
}

void placeShallowWaterLevels(const ShallowWaterRange& r) {
  placeDepthLevels(r);
  for (int c = r.firstCell; c <= r.lastCell; ++c)
    if (isInflowCell(c)) placeInflowLevels(c);
}

int solveShallowWater() {
  if (Layer2DFlag == kLayer2DNone) {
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

  warnOfBedLevels(r);
  startShallowWater(r, 2 * Ckdist[FirstCell]);
  bool pauseLogged = false;
  for (int step = 0; step < iterGlobalMax; ++step) {
    const ShallowWaterFault fault = stepShallowWater(r, TimeStep, StricklerCoef);
    if (fault.cell != 0) {
      reportFault(step, fault);
      return kShallowWaterStopped;
    }
    placeShallowWaterLevels(r);
    metric();
    sharedLogWrite("Iter %d\n", step);
    passPause(pauseLogged);
  }
  return 0;
}

}  // namespace quelm
