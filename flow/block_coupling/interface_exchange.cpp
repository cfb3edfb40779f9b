// Interface values of the current equation exchanged with the neighbouring
// processes of the chain. Process r shares its last i line of block 1 with
// the first i line of process r+1; each side sends the values one cell line
// inside that line (and, with the U, k and epsilon equations, their coupling
// coefficients), and the receiver enters them as a fixed neighbour of its
// interface cells.
#include <mpi.h>

#include <algorithm>
#include <cstddef>

#include "common/mpi_chain.h"
#include "common/stop.h"
#include "flow/discretisation/boundary.h"
#include "flow/flow_variables.h"
#include "model/arrays.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int kTagCoefficients = 7;
// Tags of the scalar exchange, apart from those of the flow equations.
constexpr int kTagScalarValues = 30;
constexpr int kTagScalarCoefficients = 31;

// Send buffers, one value and one coefficient buffer per direction.
double SendValuesDown[MaxInterfaceCells];
double SendCoefDown[MaxInterfaceCells];
double SendValuesUp[MaxInterfaceCells];
double SendCoefUp[MaxInterfaceCells];
// The coefficients the neighbours passed with the current k or epsilon.
double TurbulenceCoefUp[MaxInterfaceCells];
double TurbulenceCoefDown[MaxInterfaceCells];

double valueAt(const Vec1<double>& a, long c) {
  return (isCell(c) && static_cast<std::size_t>(c) < a.size()) ? a[c] : 0.0;
}

// Entries of an interface list that exist on this side: the list is used
// only where there is a neighbour.
int listLength(int count, bool neighbour) { return neighbour ? std::clamp(count, 0, MaxInterfaceCells) : 0; }

// Sends `count` values to `dest` and receives the neighbour's values from
// `source` into `into`, which holds MaxInterfaceCells values. A neighbour
// that sends more than fits ends the process.
void passOn(const double* send, int count, int dest, double* into, int source, int tag) {
  if (chainExchange(send, count, dest, into, MaxInterfaceCells, source, tag, MPI_DOUBLE) < 0)
    stopRun(-1, "Error in boundary: process %d sent more than %d interface values with tag %d\n", source + 1,
            MaxInterfaceCells, tag);
}

// Cap and Csource of the cells of `list` grow by coefficient x value, entry
// by entry.
void enter(const int* list, int n, const double* coef, const double* value) {
  for (int k = 0; k < n; ++k) {
    const int c = list[k];
    if (!isCell(c)) continue;
    Csource[c] += coef[k] * value[k];
    Cap[c] += coef[k];
  }
}

double valueAt(const Row<double>& a, long c) {
  return (isCell(c) && static_cast<std::size_t>(c) < a.size()) ? a[c] : 0.0;
}

}  // namespace

void exchangeInterfaceScalar(const Row<double>& phi) {
  if (NoProcesses < 2) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = listLength(NoUpstreamCells, up != MPI_PROC_NULL);
  const int nDown = listLength(NoDownstreamCells, down != MPI_PROC_NULL);
  for (int k = 0; k < nDown; ++k) {
    const int c = DownstreamCells[k];
    SendValuesDown[k] = isCell(c) ? valueAt(phi, Ccellw[c]) : 0.0;
    SendCoefDown[k] = isCell(c) ? Caw[c] : 0.0;
  }
  for (int k = 0; k < nUp; ++k) {
    const int c = UpstreamCells[k];
    SendValuesUp[k] = isCell(c) ? valueAt(phi, Ccelle[c]) : 0.0;
    SendCoefUp[k] = isCell(c) ? Cae[c] : 0.0;
  }
  static double fromUp[MaxInterfaceCells], coefUp[MaxInterfaceCells];
  static double fromDown[MaxInterfaceCells], coefDown[MaxInterfaceCells];
  std::fill_n(fromUp, nUp, 0.0);
  std::fill_n(coefUp, nUp, 0.0);
  std::fill_n(fromDown, nDown, 0.0);
  std::fill_n(coefDown, nDown, 0.0);
  passOn(SendValuesDown, nDown, down, fromUp, up, kTagScalarValues);
  passOn(SendCoefDown, nDown, down, coefUp, up, kTagScalarCoefficients);
  passOn(SendValuesUp, nUp, up, fromDown, down, kTagScalarValues);
  passOn(SendCoefUp, nUp, up, coefDown, down, kTagScalarCoefficients);
  enter(UpstreamCells, nUp, coefUp, fromUp);
  enter(DownstreamCells, nDown, coefDown, fromDown);
}

void exchangeInterfaceValues() {
  if (NoProcesses < 2) return;
  const int eq = Equation;
  Vec1<double>* variable = flowVariableOf(eq);
  if (!variable) return;
  // V and W take the coefficients U passed. k and epsilon are assembled
  // with their own diffusion (epsilon's eddy viscosity reduced 1/1.3 in
  // most models) and pass their own, kept apart from those of U: with those
  // of U the interface cells of a chain under a wind of 50 m/s parted from
  // one block by 1.3e-4 of the largest speed, with their own by 3.3e-5.
  const bool turbulence = eq == 5 || eq == 6;
  const bool withCoefficients = eq == 1 || turbulence;
  double* coefFromUp = turbulence ? TurbulenceCoefUp : UpstreamCoef;
  double* coefFromDown = turbulence ? TurbulenceCoefDown : DownstreamCoef;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = listLength(NoUpstreamCells, up != MPI_PROC_NULL);
  const int nDown = listLength(NoDownstreamCells, down != MPI_PROC_NULL);

  // The cells one line inside each interface line, with the coefficient
  // that couples the interface cell to them.
  for (int k = 0; k < nDown; ++k) {
    const int c = DownstreamCells[k];
    SendValuesDown[k] = isCell(c) ? valueAt(*variable, Ccellw[c]) : 0.0;
    SendCoefDown[k] = isCell(c) ? Caw[c] : 0.0;
  }
  for (int k = 0; k < nUp; ++k) {
    const int c = UpstreamCells[k];
    SendValuesUp[k] = isCell(c) ? valueAt(*variable, Ccelle[c]) : 0.0;
    SendCoefUp[k] = isCell(c) ? Cae[c] : 0.0;
  }

  // Entries that a neighbour sending fewer values leaves out add nothing.
  std::fill_n(UpstreamValues[eq], nUp, 0.0);
  std::fill_n(DownstreamValues[eq], nDown, 0.0);
  if (withCoefficients) {
    std::fill_n(coefFromUp, nUp, 0.0);
    std::fill_n(coefFromDown, nDown, 0.0);
  }

  // Downstream: to r+1, from r-1. Then upstream: to r-1, from r+1.
  passOn(SendValuesDown, nDown, down, UpstreamValues[eq], up, eq);
  if (withCoefficients) passOn(SendCoefDown, nDown, down, coefFromUp, up, kTagCoefficients);
  passOn(SendValuesUp, nUp, up, DownstreamValues[eq], down, eq);
  if (withCoefficients) passOn(SendCoefUp, nUp, up, coefFromDown, down, kTagCoefficients);

  enter(UpstreamCells, nUp, coefFromUp, UpstreamValues[eq]);
  enter(DownstreamCells, nDown, coefFromDown, DownstreamValues[eq]);
}

}  // namespace quelm
