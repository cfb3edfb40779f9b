// Processes of a chain, each with its own block 1 of 3 x 120 columns of 10
// cells, the last column line of one lying on the first column line of the
// next: interface lines of 1200 cells, longer than the message layer sends
// without a matching receive. Run as
//   mpiexec -n 2 continuity_chain chain|mismatch
// chain: the interface fluxes of the continuity source are scaled to the
//   discharges of groups 1 and 2 (as received, limited, and spread by area
//   when they add up to nothing), and the three pressure couplings pair the
//   cells of both sides.
//   With three processes the levels of both joins add up.
// mismatch: the second process lists one interface cell less; the chain
//   stops with an error instead of pairing the wrong cells.
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/process.h"
#include "flow/flow.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/chain_start.h"

using namespace quelm;

namespace {

constexpr int kColumnsJ = 120, kCellsK = 10, kLine = kColumnsJ * kCellsK;

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "process %d: %s\n", MpiRank + 1, what.c_str());
  ++failures;
}

void expectNear(double value, double expected, double tolerance, const std::string& what) {
  if (!(std::fabs(value - expected) <= tolerance))
    fail(what + ": " + std::to_string(value) + ", expected " + std::to_string(expected));
}

bool hasUpstream() { return MpiRank > 0; }
bool hasDownstream() { return MpiRank < NoProcesses - 1; }

// The centre of surface s.
void surfaceCentre(int s, double& y, double& z) {
  const int points[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
  y = z = 0;
  for (int p : points) y += 0.25 * Py[p], z += 0.25 * Pz[p];
}

// Fluxes of a flow along x with the velocity u(y, z) at every face: no cell
// gains or loses water, and a face carries the same flux on every process.
void setFlow(const std::function<double(double, double)>& u) {
  for (int s = 1; s <= NoSurface; ++s) {
    double y, z;
    surfaceCentre(s, y, z);
    Fflux[s] = 1000 * Fareax[s] * u(y, z);
  }
}

// Discharges of groups 1 and 2 without faces on this process: only the
// interfaces carry them.
void setChainDischarge(double q) {
  for (int g = 1; g <= 2; ++g) {
    DischargeGroups[g].groupKind = g == 1;
    DischargeGroups[g].discharge = q;
    DischargeGroups[g].surfaceCount = 0;
  }
}

double sum(const double* v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s;
}

// The interface fluxes add up to the chain's discharge on both sides of
// every interface and are what the interface cells receive.
void checkInterfaceFluxes(const std::string& what, double q) {
  if (hasUpstream()) {
    expectNear(sum(UpstreamFlux, NoUpstreamCells), q, 1e-9 * (1 + q), what + ", upstream sum");
    for (int i = 0; i < NoUpstreamCells; ++i) {
      if (!std::isfinite(UpstreamFlux[i]) || UpstreamFlux[i] < 0) fail(what + ", upstream flux not positive");
      expectNear(Csource[UpstreamCells[i]], UpstreamFlux[i], 1e-9, what + ", upstream cell source");
    }
  }
  if (hasDownstream()) {
    expectNear(sum(DownstreamFlux, NoDownstreamCells), q, 1e-9 * (1 + q), what + ", downstream sum");
    for (int i = 0; i < NoDownstreamCells; ++i) {
      if (!std::isfinite(DownstreamFlux[i]) || DownstreamFlux[i] < 0) fail(what + ", downstream flux not positive");
      expectNear(Csource[DownstreamCells[i]], -DownstreamFlux[i], 1e-9, what + ", downstream cell source");
    }
  }
}

void interfaceFluxes() {
  // Sent as the flow gives them: each entry keeps its share of the sum.
  const auto profile = [](double y, double z) { return 0.2 + 0.05 * z + 0.01 * y; };
  setFlow(profile);
  double sent = 0;
  for (int i = 0; i < kLine; ++i) sent += Fflux[Csurfw[UpstreamCells[i]]];
  setChainDischarge(1.3 * sent);
  computeContinuitySource();
  checkInterfaceFluxes("fluxes in range", 1.3 * sent);
  if (hasUpstream())
    for (int i = 0; i < NoUpstreamCells; ++i)
      expectNear(UpstreamFlux[i], 1.3 * Fflux[Csurfw[UpstreamCells[i]]], 1e-9, "upstream share");

  // Far more than the discharge, with backflow near the bed: the backflow
  // is cut before the fluxes are scaled.
  setFlow([](double, double z) { return 0.3 * (z - 4); });
  setChainDischarge(250);
  computeContinuitySource();
  checkInterfaceFluxes("limited fluxes", 250);

  // No flow at all, and one upstream cell far above and one far below the
  // reference pressure: the limited fluxes cancel, so the discharge is
  // spread by area.
  setFlow([](double, double) { return 0.0; });
  for (int c = 1; c <= NoCells; ++c) Pres[c] = 20000, U[c] = 0;
  Pres[UpstreamCells[7]] = 0, U[UpstreamCells[7]] = 1;
  Pres[UpstreamCells[300]] = 60000;
  setChainDischarge(6);
  computeContinuitySource();
  checkInterfaceFluxes("zero flux sum", 6);
  if (hasUpstream()) expectNear(UpstreamFlux[500], 6.0 / kLine, 1e-12, "area share");

  // Neither flow nor discharge: nothing to add, and no number that is none.
  setChainDischarge(0);
  computeContinuitySource();
  for (int c = 1; c <= NoCells; ++c)
    if (Csource[c] != 0) fail("no discharge: cell " + std::to_string(c) + " has a source");
}

// Pressure linear along the chain, varying in y and z, and 100 Pa higher on
// each later process: the blocks' pressure levels differ, the flow agrees.
double pressureAt(int c) { return 1000 * Cxcenter[c] + 10 * Cycenter[c] + Czcenter[c] + 100 * MpiRank; }

bool interfaceCell(int c) { return (hasUpstream() && Ccellw[c] == 0) || (hasDownstream() && Ccelle[c] == 0); }

// The pressure of each later process's first shared cell raised by this
// much: the two copies of the line then differ in shape as well.
constexpr double kRaise = 10.0 * kLine;

void pressureCouplings() {
  for (int c = 1; c <= NoCells; ++c) Pres[c] = pressureAt(c), Csource[c] = 0;

  // Mode 1: each interface cell sees the pressure of the cell beyond it on
  // the neighbour, brought to its own level by the exchange beyond the
  // joins: 1000 Pa lower across the cell's 1 m2 faces, the 100 Pa of the
  // levels left out.
  exchangePressureBeyondInterfaces();
  for (int eq : {3, 1}) {
    Equation = eq;
    exchangeBoundaryPressureSource();
  }
  for (int c = 1; c <= NoCells; ++c) {
    expectNear(Csource[c], interfaceCell(c) ? 1.0 : 0, 1e-9, "mode 1, cell " + std::to_string(c));
    Csource[c] = 0;
  }

  // Mode 2: the shared cells' pressures differ by the 100 Pa of the levels
  // alone, so nothing is added.
  Equation = 1;
  exchangeBoundaryPressureSource2();
  for (int c = 1; c <= NoCells; ++c) expectNear(Csource[c], 0, 1e-9, "mode 2 at one level, cell " + std::to_string(c));

  // With one shared cell raised on the later process, both copies of that
  // cell are pushed by 0.3 of its difference from the line's shape, and
  // the other cells back by their share of it.
  if (hasUpstream()) Pres[UpstreamCells[0]] += kRaise;
  exchangeBoundaryPressureSource2();
  for (int c = 1; c <= NoCells; ++c) {
    const bool first = (hasUpstream() && c == UpstreamCells[0]) || (hasDownstream() && c == DownstreamCells[0]);
    const double expected = !interfaceCell(c) ? 0 : first ? 0.3 * kRaise * (1 - 1.0 / kLine) : -0.3 * kRaise / kLine;
    expectNear(Csource[c], expected, 1e-9, "mode 2, cell " + std::to_string(c));
  }
  if (hasUpstream()) Pres[UpstreamCells[0]] -= kRaise;

  // Mode 3 at one level: the upstream cells keep their pressures.
  exchangeBoundaryPressure();
  for (int c = 1; c <= NoCells; ++c) expectNear(Pres[c], pressureAt(c), 1e-9, "mode 3 at one level, cell " + std::to_string(c));

  // With the raised cell: it moves a fifth of the way back to the line's
  // shape, and the others a fifth of its share.
  if (hasUpstream()) Pres[UpstreamCells[0]] += kRaise;
  exchangeBoundaryPressure();
  for (int c = 1; c <= NoCells; ++c) {
    const bool moved = hasUpstream() && Ccellw[c] == 0;
    const bool first = hasUpstream() && c == UpstreamCells[0];
    const double expected = pressureAt(c) + (first ? kRaise - 0.2 * kRaise * (1 - 1.0 / kLine)
                                                   : moved ? 0.2 * kRaise / kLine : 0);
    expectNear(Pres[c], expected, 1e-9, "mode 3, cell " + std::to_string(c));
  }
}

// The chain's one pressure level: every process moves to the last one's
// (each join's 100 Pa added up from the process's own join downstream), so
// the two copies of every shared cell agree. With three, the middle one
// keeps its pressures (a level its surface holds) and the others still take
// the last one's.
void chainPressureLevel() {
  MpiBlock = MpiRank + 1;
  const int keeper = NoProcesses > 2 ? 1 : -1;
  for (int c = 1; c <= NoCells; ++c) Pres[c] = pressureAt(c);
  alignChainPressureLevel(MpiRank != keeper);
  const double lastLevel = 100.0 * (NoProcesses - 1);
  for (int c = 1; c <= NoCells; ++c) {
    const double expected = MpiRank == keeper ? pressureAt(c) : pressureAt(c) - 100.0 * MpiRank + lastLevel;
    expectNear(Pres[c], expected, 1e-9, "one level, cell " + std::to_string(c));
  }
  MpiBlock = 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "continuity-chain", "chain");

  if (!test::buildChainBlock(kColumnsJ, kCellsK, 2.0))
    fail("the interface lists do not hold the cells of the interface lines");

  if (mode == "mismatch") {
    if (MpiRank == 1) --NoUpstreamCells;
    computeContinuitySource();
    fail("a mismatched interface was not refused");
  } else {
    interfaceFluxes();
    pressureCouplings();
    chainPressureLevel();
  }

  int all = 0;
  MPI_Allreduce(&failures, &all, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  MPI_Finalize();
  return all == 0 ? 0 : 1;
}
