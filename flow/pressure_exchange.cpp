// Coupling of the pressure across the interfaces of the process chain, each
// way chosen by one value of BlockCouplingMode, and the limit of pressures
// far above the reference pressure.
#include <mpi.h>

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/flow.h"
#include "flow/interface_lines.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int kTagNeighbourPressure = 41;
constexpr int kTagInterfacePressure = 44;

double SendUp[MaxInterfaceCells];
double SendDown[MaxInterfaceCells];
double FromUp[MaxInterfaceCells];
double FromDown[MaxInterfaceCells];

double pressureOf(int c) { return isCell(c) ? Pres[c] : 0.0; }

// The area component of the current momentum equation (x for U, y for V)
// of surface s; null for the other equations.
const Vec1<double>* areaComponent() {
  if (Equation == 1) return &Fareax;
  if (Equation == 2) return &Fareay;
  return nullptr;
}

double component(const Vec1<double>& x, int s) { return s >= 1 && s <= NoSurface ? x[s] : 0.0; }

// The neighbour of interface cell c on the side `side` (Ccelle or Ccellw):
// its own, that of the cell below, of the cell above, of the column's bottom
// cell, or c itself when none of them has one.
int besideInterface(const Vec1<int>& side, int c) {
  for (int candidate : {c, Ccellb[c], Ccellt[c], bottomCellOf(c)})
    if (isCell(candidate) && isCell(side[candidate])) return side[candidate];
  return c;
}

// The pressure difference across cell c along j.
double differenceAlongJ(int c) {
  const int s = Ccells[c], n = Ccelln[c];
  if (isCell(s) && isCell(n)) return 0.5 * (Pres[n] - Pres[s]);
  if (isCell(n)) return Pres[n] - Pres[c];
  if (isCell(s)) return Pres[c] - Pres[s];
  return 0;
}

void exchangeBoth(const char* routine, int tag, int nUp, int nDown) {
  const int up = upstreamRank(), down = downstreamRank();
  const int fromDown = exchangeLineValues(routine, SendUp, nUp, up, FromDown, down, tag);
  const int fromUp = exchangeLineValues(routine, SendDown, nDown, down, FromUp, up, tag);
  checkLineCount(routine, fromDown, nDown, down, tag);
  checkLineCount(routine, fromUp, nUp, up, tag);
}

}  // namespace

void exchangeBoundaryPressureSource() {
  if (NoProcesses < 2) return;
  const int nUp = interfaceLength(NoUpstreamCells, upstreamRank());
  const int nDown = interfaceLength(NoDownstreamCells, downstreamRank());
  for (int i = 0; i < nUp; ++i) {
    const int c = UpstreamCells[i];
    SendUp[i] = isCell(c) ? Pres[besideInterface(Ccelle, c)] : 0.0;
  }
  for (int i = 0; i < nDown; ++i) {
    const int c = DownstreamCells[i];
    SendDown[i] = isCell(c) ? Pres[besideInterface(Ccellw, c)] : 0.0;
  }
  exchangeBoth("exchangeBoundaryPressureSource", kTagNeighbourPressure, nUp, nDown);

  const Vec1<double>* x = areaComponent();
  if (!x) return;
  const auto add = [x](int c, double dx) {
    const double area = component(*x, Csurfw[c]) + component(*x, Csurfe[c]);
    const double areaJ = component(*x, Csurfs[c]) + component(*x, Csurfn[c]);
    Csource[c] += -0.5 * (area * dx + areaJ * differenceAlongJ(c)) * 0.001;
  };
  for (int i = 0; i < nUp; ++i) {
    const int c = UpstreamCells[i];
    if (!isCell(c)) continue;
    add(c, isCell(Ccellw[c]) ? 0.5 * (FromUp[i] - Pres[Ccellw[c]]) : FromUp[i] - Pres[c]);
  }
  for (int i = 0; i < nDown; ++i) {
    const int c = DownstreamCells[i];
    if (!isCell(c)) continue;
    add(c, isCell(Ccelle[c]) ? 0.5 * (Pres[Ccelle[c]] - FromDown[i]) : Pres[c] - FromDown[i]);
  }
}

void exchangeBoundaryPressureSource2() {
  if (NoProcesses < 2) return;
  const int nUp = interfaceLength(NoUpstreamCells, upstreamRank());
  const int nDown = interfaceLength(NoDownstreamCells, downstreamRank());
  for (int i = 0; i < nUp; ++i) SendUp[i] = pressureOf(UpstreamCells[i]);
  for (int i = 0; i < nDown; ++i) SendDown[i] = pressureOf(DownstreamCells[i]);
  exchangeBoth("exchangeBoundaryPressureSource2", kTagInterfacePressure, nUp, nDown);

  const Vec1<double>* x = areaComponent();
  if (!x) return;
  const auto add = [x](int c, double dp) {
    Csource[c] += (component(*x, Csurfw[c]) + component(*x, Csurfe[c])) * dp * (-0.5) * 0.3;
  };
  for (int i = 0; i < nUp; ++i)
    if (isCell(UpstreamCells[i])) add(UpstreamCells[i], FromUp[i] - Pres[UpstreamCells[i]]);
  for (int i = 0; i < nDown; ++i)
    if (isCell(DownstreamCells[i])) add(DownstreamCells[i], Pres[DownstreamCells[i]] - FromDown[i]);
}

void exchangeBoundaryPressure() {
  if (NoProcesses < 2) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = interfaceLength(NoUpstreamCells, up);
  const int nDown = interfaceLength(NoDownstreamCells, down);
  for (int i = 0; i < nDown; ++i) SendDown[i] = pressureOf(DownstreamCells[i]);
  const int got = exchangeLineValues("exchangeBoundaryPressure", SendDown, nDown, down, FromUp, up, kTagInterfacePressure);
  checkLineCount("exchangeBoundaryPressure", got, nUp, up, kTagInterfacePressure);
  for (int i = 0; i < nUp; ++i) {
    const int c = UpstreamCells[i];
    if (isCell(c)) Pres[c] = 0.8 * Pres[c] + 0.2 * FromUp[i];
  }
}

void limitPressureToReference() {
  const int slot = MpiRank + 1;
  const int j = slot >= 0 && slot < ProcessTableSize ? PresRefJ[slot] : 0;
  if (j == 0 || NoBlocks < 1) return;
  // Without a cell in the reference column there is no reference pressure.
  const int reference = columnFirstCell(Blocks[1].iFirst, j);
  if (!reference) return;
  const double pRef = Pres[reference];
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c)
    if (Pres[c] > pRef + kSpecificWeight) Pres[c] = pRef;
}

}  // namespace quelm
