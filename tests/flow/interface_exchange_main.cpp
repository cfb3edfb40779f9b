// Three processes of a chain, each with its own block 1 of equal shape, the
// last column line of one lying on the first column line of the next. Each
// assembles a made-up equation and calls boundary(); the interface cells
// must take the neighbour's coefficient times the neighbour's value one line
// inside. Run as
//   mpiexec -n 3 interface_exchange chain|silent|long
// chain: U with its coefficients, then V and W with the coefficients of U,
//   k and epsilon each with its own, the pressure correction without any
//   exchange, W again with those of U (not those k and epsilon passed), and
//   U again with new coefficients.
// silent: the middle process has no interface cells and sends nothing; no
//   process changes any cell, and none waits for values that do not come.
// long: interface lines of 1200 cells, longer than the message layer sends
//   without a matching receive.
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/discretisation/boundary.h"
#include "flow/flow_variables.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/chain_start.h"

using namespace quelm;

namespace {

double value(int rank, int eq, int c) { return 100.0 * rank + 10.0 * eq + 0.01 * c; }
double coefWest(int rank, int round, int c) { return 1.0 + rank + 0.5 * round + 0.001 * c; }
double coefEast(int rank, int round, int c) { return 2.0 + rank + 0.5 * round + 0.002 * c; }

// Every cell: Cap 1, Csource 0, the variable and the coefficients of this
// process and round.
void assemble(int eq, int round) {
  Vec1<double>* variable = flowVariableOf(eq);
  for (int c = 1; c <= NoCells; ++c) {
    if (variable) (*variable)[c] = value(MpiRank, eq, c);
    Caw[c] = coefWest(MpiRank, round, c);
    Cae[c] = coefEast(MpiRank, round, c);
    Cap[c] = 1;
    Csource[c] = 0;
  }
  Equation = eq;
}

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "process %d: %s\n", MpiRank + 1, what.c_str());
  ++failures;
}

// Compares every cell with the expected result of the exchange: the
// coefficients of round `coefRound` (those of the latest U, or k and epsilon
// their own) and the values of `eq`.
// The neighbours' grids are numbered alike, so the neighbour's cell at
// position k of its list is this process's cell at position k of the same list.
void verify(const char* what, int eq, int coefRound, bool exchanged) {
  std::vector<double> cap(NoCells + 1, 1.0), source(NoCells + 1, 0.0);
  if (exchanged && MpiRank > 0) {
    for (int k = 0; k < NoUpstreamCells; ++k) {
      const int c = UpstreamCells[k], theirs = DownstreamCells[k];
      const double a = coefWest(MpiRank - 1, coefRound, theirs);
      cap[c] += a;
      source[c] += a * value(MpiRank - 1, eq, Ccellw[theirs]);
    }
  }
  if (exchanged && MpiRank < NoProcesses - 1) {
    for (int k = 0; k < NoDownstreamCells; ++k) {
      const int c = DownstreamCells[k], theirs = UpstreamCells[k];
      const double a = coefEast(MpiRank + 1, coefRound, theirs);
      cap[c] += a;
      source[c] += a * value(MpiRank + 1, eq, Ccelle[theirs]);
    }
  }
  int wrong = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (std::fabs(Cap[c] - cap[c]) > 1e-9 * std::fabs(cap[c]) ||
        std::fabs(Csource[c] - source[c]) > 1e-9 * (1 + std::fabs(source[c]))) {
      if (++wrong <= 3)
        fail(std::string(what) + ": cell " + std::to_string(c) + " Cap " + std::to_string(Cap[c]) + " expected " +
             std::to_string(cap[c]) + ", Csource " + std::to_string(Csource[c]) + " expected " +
             std::to_string(source[c]));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = test::startChainTest(argc, argv, "interface-exchange", "chain");

  const bool long_ = mode == "long";
  const int nJ = long_ ? 120 : 2, nK = long_ ? 10 : 2;
  test::SmallModel model{.gridI = 8, .gridJ = nJ + 4, .gridK = nK + 2};
  if (long_) model.maxCells = 4000, model.maxSurfaces = 16000, model.maxPoints = 8000;
  test::allocateSmallModel(model);
  MpiBlock = MpiRank + 1;
  if (!test::buildBox(test::BoxBlock{.nI = 3, .nJ = nJ, .nK = nK, .x0 = 2.0 * MpiRank}))
    MPI_Abort(MPI_COMM_WORLD, 3);
  metric();

  const int lineCells = nJ * nK;
  if ((MpiRank > 0 && NoUpstreamCells != lineCells) || (MpiRank < NoProcesses - 1 && NoDownstreamCells != lineCells))
    fail("the interface lists do not hold the cells of the interface lines");

  if (mode == "silent") {
    if (MpiRank == 1) NoUpstreamCells = NoDownstreamCells = 0;
    for (int eq : {1, 2}) {
      assemble(eq, 0);
      boundary();
      verify("silent middle process", eq, 0, false);
    }
  } else {
    assemble(1, 0);
    boundary();
    verify("U", 1, 0, true);
    // V and W use the coefficients of U, k and epsilon their own.
    for (int eq : {2, 3}) {
      assemble(eq, 1);
      boundary();
      verify(("equation " + std::to_string(eq)).c_str(), eq, 0, true);
    }
    for (int eq : {5, 6}) {
      assemble(eq, eq - 2);
      boundary();
      verify(("equation " + std::to_string(eq)).c_str(), eq, eq - 2, true);
    }
    assemble(4, 1);
    boundary();
    verify("pressure correction", 4, 0, false);
    assemble(3, 1);
    boundary();
    verify("W after k and epsilon", 3, 0, true);
    assemble(1, 2);
    boundary();
    verify("second U", 1, 2, true);
  }

  int all = 0;
  MPI_Allreduce(&failures, &all, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  MPI_Finalize();
  return all == 0 ? 0 : 1;
}
