// The exchange of the sediment inflow boundary on a chain of processes,
// each with its own block 1 of 3 x 120 columns of 10 cells: interface lines
// of 1200 cells, longer than the message layer sends without a matching
// receive. Run as
//   mpiexec -n 2|3 sediment_inflow_chain one|sizes|mismatch
// one: with one size every interface line gets the coefficient and the
//   coefficient x concentration of its neighbour's matching line, both ways.
// sizes: with two sizes both ways, size by size; what comes from upstream
//   is booked as inflow of the size, what comes from downstream is not.
// Both: concentrations changed between two sediment iterations are sent
//   again, and the lines' sources (and the inflow booked) take the change
//   only, the coefficients staying as the step set them.
// mismatch: the second process lists one interface cell less and stops
//   with an error instead of pairing the wrong cells.
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "support/box_grid.h"
#include "support/chain_start.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

constexpr int kColumnsJ = 120, kCellsK = 10, kLine = kColumnsJ * kCellsK;

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "process %d: %s\n", MpiRank + 1, what.c_str());
  ++failures;
}

void expectNear(double value, double expected, const std::string& what) {
  if (!(std::fabs(value - expected) <= 1e-12 * (1 + std::fabs(expected))))
    fail(what + ": " + std::to_string(value) + ", expected " + std::to_string(expected));
}

bool hasUpstream() { return MpiRank > 0; }
bool hasDownstream() { return MpiRank < NoProcesses - 1; }

// Values each process gives the k-th cell of its lines: the west
// coefficients of the last line, the east ones of the first, and one
// concentration per process and size.
double westCoef(int rank, int k) { return 10 + rank + 0.01 * k; }
double eastCoef(int rank, int k) { return 20 + rank + 0.01 * k; }
double concentration(int rank, int size) { return 0.001 * (rank + 1) * size; }

void setFields(int sizes) {
  GSets.NoSizes = sizes;
  for (Table2<double>* t : {&conc, &CapSize, &CsourceVar}) {
    t->reset();
    t->allocate(sizes + 1, FSets.MaxCeller + 2);
  }
  for (int c = 0; c <= NoCells; ++c) {
    Cap[c] = Csource[c] = Caw[c] = Cae[c] = 0;
    for (int g = 1; g <= sizes; ++g) conc[g][c] = concentration(MpiRank, g);
  }
  for (int k = 0; k < NoDownstreamCells; ++k) Caw[DownstreamCells[k]] = westCoef(MpiRank, k);
  for (int k = 0; k < NoUpstreamCells; ++k) Cae[UpstreamCells[k]] = eastCoef(MpiRank, k);
  for (DischargeGroup& group : DischargeGroups) group.surfaceCount = 0;
  TimeStep = 2;
  FSets.SedDensity = 2.65;
  SedInflowTotal = 0;
  for (double& m : SedInflowSize) m = 0;
}

void oneSize() {
  setFields(1);
  setSedimentInflowOneSize();
  for (int k = 0; hasUpstream() && k < NoUpstreamCells; ++k) {
    const int c = UpstreamCells[k];
    expectNear(Cap[c], westCoef(MpiRank - 1, k), "upstream line Cap");
    expectNear(Csource[c], westCoef(MpiRank - 1, k) * concentration(MpiRank - 1, 1), "upstream line Csource");
  }
  for (int k = 0; hasDownstream() && k < NoDownstreamCells; ++k) {
    const int c = DownstreamCells[k];
    expectNear(Cap[c], eastCoef(MpiRank + 1, k), "downstream line Cap");
    expectNear(Csource[c], eastCoef(MpiRank + 1, k) * concentration(MpiRank + 1, 1), "downstream line Csource");
  }
  double other = 0;
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellw[c] != 0 && Ccelle[c] != 0) other += std::fabs(Cap[c]) + std::fabs(Csource[c]);
  if (other != 0) fail("cells inside the block received values");

  for (int c = 1; c <= NoCells; ++c) conc[1][c] = 3 * concentration(MpiRank, 1);
  refreshSedimentJoins(0);
  for (int k = 0; hasUpstream() && k < NoUpstreamCells; ++k) {
    const int c = UpstreamCells[k];
    expectNear(Cap[c], westCoef(MpiRank - 1, k), "upstream line Cap after the refresh");
    expectNear(Csource[c], westCoef(MpiRank - 1, k) * 3 * concentration(MpiRank - 1, 1),
               "upstream line Csource after the refresh");
  }
  for (int k = 0; hasDownstream() && k < NoDownstreamCells; ++k)
    expectNear(Csource[DownstreamCells[k]], eastCoef(MpiRank + 1, k) * 3 * concentration(MpiRank + 1, 1),
               "downstream line Csource after the refresh");
}

void sizes() {
  setFields(2);
  for (int g = 1; g <= 2; ++g) setSedimentInflow(g);
  double expectedInflow[3] = {0, 0, 0};
  for (int k = 0; hasUpstream() && k < NoUpstreamCells; ++k)
    for (int g = 1; g <= 2; ++g) {
      const int c = UpstreamCells[k];
      const double flux = westCoef(MpiRank - 1, k) * concentration(MpiRank - 1, g);
      expectNear(CapSize[g][c], westCoef(MpiRank - 1, k), "upstream line CapSize");
      expectNear(CsourceVar[g][c], flux, "upstream line CsourceVar");
      expectNear(Cap[c], 0, "upstream line Cap");
      expectedInflow[g] += flux * TimeStep * FSets.SedDensity;
    }
  for (int g = 1; g <= 2; ++g) expectNear(SedInflowSize[g], expectedInflow[g], "inflow booked");
  expectNear(SedInflowTotal, expectedInflow[1] + expectedInflow[2], "inflow total");
  for (int k = 0; hasDownstream() && k < NoDownstreamCells; ++k)
    for (int g = 1; g <= 2; ++g) {
      const int c = DownstreamCells[k];
      expectNear(CapSize[g][c], eastCoef(MpiRank + 1, k), "downstream line CapSize");
      expectNear(CsourceVar[g][c], eastCoef(MpiRank + 1, k) * concentration(MpiRank + 1, g),
                 "downstream line CsourceVar");
    }

  // The second size's concentrations halve before the next iteration.
  for (int c = 1; c <= NoCells; ++c) conc[2][c] = 0.5 * concentration(MpiRank, 2);
  for (int g = 1; g <= 2; ++g) refreshSedimentJoins(g);
  for (int k = 0; hasUpstream() && k < NoUpstreamCells; ++k) {
    const int c = UpstreamCells[k];
    expectNear(CapSize[2][c], westCoef(MpiRank - 1, k), "upstream line CapSize after the refresh");
    expectNear(CsourceVar[2][c], westCoef(MpiRank - 1, k) * 0.5 * concentration(MpiRank - 1, 2),
               "upstream line CsourceVar after the refresh");
  }
  for (int k = 0; hasDownstream() && k < NoDownstreamCells; ++k)
    expectNear(CsourceVar[2][DownstreamCells[k]], eastCoef(MpiRank + 1, k) * 0.5 * concentration(MpiRank + 1, 2),
               "downstream line CsourceVar after the refresh");
  expectNear(SedInflowSize[1], expectedInflow[1], "inflow of the unchanged size after the refresh");
  expectNear(SedInflowSize[2], 0.5 * expectedInflow[2], "inflow booked after the refresh");
}

}  // namespace

int runMain(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "sediment-inflow-chain", "one");

  if (!test::buildChainBlock(kColumnsJ, kCellsK, 3.0))
    fail("the interface lists do not hold the cells of the interface lines");

  if (mode == "mismatch") {
    if (MpiRank == 1) --NoUpstreamCells;
    oneSize();
    fail("a mismatched interface was not refused");
  } else if (mode.starts_with("sizes")) {
    sizes();
  } else {
    oneSize();
  }

  int all = 0;
  MPI_Allreduce(&failures, &all, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  MPI_Finalize();
  return all == 0 ? 0 : 1;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
