// The horizontal momentum equations of the depth-averaged solutions: on the
// layer block, each layer cell taking the boundary terms and buoyancy
// forces of its whole water column (mode 2), or on the three-dimensional
// cells under a pressure already fixed by the layer (mode 3).
#include <algorithm>
#include <cstdio>

#include "common/constants.h"
#include "common/log.h"
#include "flow/discretisation/boundary.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/columns.h"
#include "flow/turbulence/turbulence.h"
#include "flow/variants/depth_averaged.h"
#include "flow/variants/variants.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "solver/solver.h"

namespace quelm {

namespace {

// The callers pass 2 for the layer and 3 for the three-dimensional cells; the code compares with 2
// alone, so every other value takes the three-dimensional path.
constexpr int kLayerMode = 2;
// Lower limit of a centre coefficient that may still be inverted. Negative coefficients fall below
// it too and end the solution in the same way.
constexpr double kSmallestCap = 1e-30;
constexpr double kWindStressFactor = 0.0012;  // air density times drag coefficient scale
constexpr double kNoWind = 1e-10;

// Calls visit for each cell of the blocks before the layer with nest level 0 and block type 0, the
// blocks whose columns the layer carries. The range is clamped to 1..NoCells, so an empty block
// gives no calls, and neither does a grid without a layer block (index 0).
template <class Visit>
void forCarriedCells(Visit visit) {
  const int layer = depthAveragedLayerBlock();
  for (int b = 1; b < layer; ++b) {
    const Block& k = Blocks[b];
    if (k.nestLevel != 0 || k.blockType != 0) continue;
    for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c) visit(c);
  }
}

// Mode 2: each layer cell takes the centre coefficients and sources that the
// boundary conditions gave the cells of its column.
void sumColumnsIntoLayer() {
  // A column whose links are broken comes back as an empty list and adds nothing to its layer
  // cell.
  for (const LayerColumn& col : layerColumns())
    for (int c : columnFromTop(col.topCell)) {
      Cap[col.layerCell] += Cap[c];
      Csource[col.layerCell] += Csource[c];
    }
}

void addCoriolis() {
  for (int c = FirstCell; c <= LastCell; ++c)
    Csource[c] += coriolisSource(Equation, U[c], V[c], FSets.CoriolisParameter, Cvol[c]);
}

// wind[0] is the speed that sets the drag factor; wind[1] and wind[2] are the direction components
// for U and V. Only cells with no cell above them take the stress, over the area of their top
// face.
void addWind() {
  const std::array<double, 3> wind = windAtTime(Time);
  const double f = windDragFactor(wind[0]);
  const double direction = Equation == 1 ? wind[1] : wind[2];
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Ccellt[c] == 0) Csource[c] += f * kWindStressFactor * direction * Fareas[Csurft[c]];
}

void addBuoyancy(int mode) {
  if (mode == kLayerMode) {
    // The forces of a column act on its one layer cell, so their sum goes there; the
    // three-dimensional cells keep their sources unchanged in this mode.
    for (const LayerColumn& col : layerColumns()) {
      double sum = 0;
      for (double force : columnBuoyancyForces(columnFromTop(col.topCell), Equation)) sum += force;
      Csource[col.layerCell] += sum;
    }
    return;
  }
  for (int top = FirstCell; top <= LastCell; ++top) {
    // A cell without a cell above starts a column, so each column is walked once, from its top,
    // and forces[m] belongs to column[m].
    if (Ccellt[top] != 0) continue;
    const std::vector<int> column = columnFromTop(top);
    const std::vector<double> forces = columnBuoyancyForces(column, Equation);
    for (size_t m = 0; m < column.size(); ++m) Csource[column[m]] += forces[m];
  }
}

// Cap of each cell plus its neighbour coefficients: the second neighbours
// when the U scheme (whose coefficients serve U and V) is second order, the
// neighbour lists once, and once more when the equation's scheme is.
void addNeighbourCoefficients() {
  const bool second = secondOrderStencil(1) && Caee.allocated();
  const bool lists = multiNeighbourGrid() && CcelleNo.allocated() && CaeList.allocated();
  const int passes = secondOrderStencil(Equation) ? 2 : 1;
  for (int c = FirstCell; c <= LastCell; ++c) {
    Cap[c] += Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    if (second) Cap[c] += Caee[c] + Caww[c] + Cann[c] + Cass[c] + Catt[c] + Cabb[c];
    if (!lists) continue;
    for (int pass = 0; pass < passes; ++pass) {
      for (int m = 0; m < CcelleNo[c]; ++m) Cap[c] += CaeList[c][m];
      for (int m = 0; m < CcellwNo[c]; ++m) Cap[c] += CawList[c][m];
      for (int m = 0; m < CcellnNo[c]; ++m) Cap[c] += CanList[c][m];
      for (int m = 0; m < CcellsNo[c]; ++m) Cap[c] += CasList[c][m];
    }
  }
}

// The record of a U equation whose centre coefficient vanished, in the
// shared log, and the error flag; the computation goes on.
void reportVanishingCap(int c) {
  sharedLogWrite("Error 4, Cap(%d) = %e\n", c, Cap[c]);
  sharedLogWrite("Velocities: %e %e %e\n", U[c], V[c], W[c]);
  sharedLogWrite("Volume = %e\n", Cvol[c]);
  sharedLogWrite("Neighbour indexes: %d %d %d %d %d %d\n", Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c],
                 Ccells[c]);
  const int bottom = bottomCellOf(c), top = topCellOf(c);
  sharedLogWrite("Bed level: %e", Czcenter[bottom] - Ckdist[bottom]);
  const int bed = Cbed.allocated() ? Cbed[bottom] : 0;
  // The bed index is checked against the size of Bkooi before use, so the report itself cannot
  // read outside the table.
  if (bed >= 1 && Bkooi.allocated() && static_cast<size_t>(bed) < Bkooi.size())
    sharedLogWrite("b = %d, i = %d, j = %d\n", bed, Bkooi[bed], Bkooj[bed]);
  sharedLogWrite("Water level: %e", Czcenter[top] + Ckdist[top]);
  std::snprintf(StatusText, sizeof StatusText, "Error, Cap(%d) = %e\n", c, Cap[c]);
  ErrorFlag = 1;
  updateStatus();
}

// CinvAp of the U equation; false (after the report) at the first cell
// whose centre coefficient has vanished.
bool setInverseCentres() {
  // Stops at the first bad cell: the cells before it already hold new inverses, those after it the
  // old ones. The caller must then give up the step.
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Cap[c] < kSmallestCap) {
      reportVanishingCap(c);
      return false;
    }
    CinvAp[c] = 1.0 / Cap[c];
  }
  return true;
}

void blendWithParents() {
  if (NoNestBoundSurf < 1 || FSets.ParentBlendWeight <= 1e-8 || !CnestParent.allocated()) return;
  const double w = FSets.ParentBlendWeight;
  for (int c = 1; c <= NoCells; ++c) {
    const int parent = CnestParent[c];
    if (isCell(parent)) Cf[c] = w * Cf[parent] + (1 - w) * Cf[c];
  }
}

}  // namespace

std::array<double, 3> windAtTime(double time) {
  const int n = std::min<long>(NoTimeiSteps, static_cast<long>(TimeiWind.rows()));
  if (NoTimeiSteps == 0 || n <= 0 || !TimeiTime.allocated()) return {FSets.Wind[0], FSets.Wind[1], FSets.Wind[2]};
  if (n == 1) return {TimeiWind[0][0], TimeiWind[0][1], TimeiWind[0][2]};
  const auto [j, a] = seriesPointAt(n, time);
  std::array<double, 3> wind{};
  // a is the weight of the earlier entry, j counting from 1: with a = 0.25 and entries of 4 and 8
  // the result is 0.25 * 4 + 0.75 * 8 = 7.
  for (int i = 0; i < 3; ++i) wind[i] = a * TimeiWind[j - 1][i] + (1 - a) * TimeiWind[j][i];
  return wind;
}

// The opposite signs make the two forces do no net work: u times the first plus v times the second
// is zero for equal u and v.
double coriolisSource(int equation, double u, double v, double f, double volume) {
  if (equation == 1) return v * f * kWaterDensity * volume;
  if (equation == 2) return -u * f * kWaterDensity * volume;
  return 0;
}

std::vector<double> columnBuoyancyForces(const std::vector<int>& column, int equation) {
  const Vec1<double>& area = equation == 1 ? Fareax : Fareay;
  auto R = [](int x) { return isCell(x) ? waterDensity(Ccomp[0][x]) * Ckdist[x] : 0.0; };
  auto A = [&area](int s) { return isSurface(s) ? area[s] : 0.0; };
  // E, Wv, N, Sv and M hold density times height between the centre above and the present centre,
  // for the neighbours and the cell itself; X and Y add up the side differences on the way down.
  // With half-cell values of 10, 12 and 15, M becomes 10, then 10 + 12 = 22, then 12 + 15 = 27.
  double E = 0, Wv = 0, N = 0, Sv = 0, M = 0, X = 0, Y = 0;
  std::vector<double> forces;
  for (int c : column) {
    const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
    E += R(e), N += R(n), Wv += R(w), Sv += R(s), M += R(c);
    X += sideDifference(isCell(w), isCell(e), Wv, M, E);
    Y += sideDifference(isCell(s), isCell(n), Sv, M, N);
    forces.push_back(-baroclinicForce(A(Csurfw[c]), A(Csurfe[c]), A(Csurfs[c]), A(Csurfn[c]), X, Y));
    // The lower half of this cell starts the next step, so the sums are set here, not added to.
    E = R(e), N = R(n), Wv = R(w), Sv = R(s), M = R(c);
  }
  return forces;
}

void solveMomentumColumns(int mode) {
  const bool layer = mode == kLayerMode;
  const bool transient = isTransient();
  for (int n = 1; n <= 2; ++n) {
    // The helpers below read the global Equation to choose their component, so it must be set
    // before them.
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    addWallAndPressureTerms(FirstCell, LastCell);
    // boundary() adds to the column cells, which lie outside the layer range. Without this
    // clearing, the sums taken into the layer would include what an earlier equation left there.
    if (layer) forCarriedCells([](int c) { Cap[c] = Csource[c] = 0; });
    boundary();
    if (layer) sumColumnsIntoLayer();
    if (FSets.CoriolisFlag == kCoriolisOn) addCoriolis();
    if (FSets.Wind[0] > kNoWind) addWind();
    if (FSets.TemperatureFlag == kTemperatureComponent && FSets.BuoyancyFactor > 0 && Ccomp.allocated()) addBuoyancy(mode);
    if (transient && FSets.TransientAfterRelaxFlag == kTransientAfterRelaxation) addTransientTerm(FirstCell, LastCell);
    addNeighbourCoefficients();
    Vec1<double>& phi = velocity(n);
    relaxVelocity(FirstCell, LastCell, phi);
    if (transient && FSets.TransientAfterRelaxFlag != kTransientAfterRelaxation) addTransientTerm(FirstCell, LastCell);
    // CinvAp is taken from U only, after relaxation and the transient term have changed Cap. A
    // failure also skips the V equation, with ErrorFlag set.
    if (n == 1 && !setInverseCentres()) return;
    // Cf is left pointing at a velocity on return; the callers restore it before the pressure
    // correction.
    Cf = viewOf(phi);
    MaxResidual[n] = 0;
    computeResidual(FirstCell, LastCell);
    solveEquation();
    blendWithParents();
  }
}

}  // namespace quelm
