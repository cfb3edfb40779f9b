// Coupling of the pressure across the interfaces of the process chain, each
// way chosen by one value of BlockCouplingMode, and the limit of pressures
// far above the reference pressure.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "common/constants.h"
#include "common/process.h"
#include "flow/flow.h"
#include "flow/block_coupling/interface_lines.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int kTagNeighbourPressure = 41;
constexpr int kTagInterfacePressure = 44;
constexpr int kTagPressureBeyond = 45;
constexpr int kTagChainLevel = 46;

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

double component(const Vec1<double>& x, int s) { return isSurface(s) ? x[s] : 0.0; }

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

// Each block keeps its own pressure level, so the two copies of a shared
// interface line differ by the difference of the levels even where the flow
// agrees. That difference is the mean over the line of the neighbour's
// pressure (`received`) minus this block's, in the shared cells.
double levelDifference(const int* cells, const double* received, int n) {
  double sum = 0;
  int counted = 0;
  for (int i = 0; i < n; ++i) {
    if (!isCell(cells[i])) continue;
    sum += received[i] - Pres[cells[i]];
    ++counted;
  }
  return counted > 0 ? sum / counted : 0.0;
}

void exchangeBoth(const char* routine, int tag, int nUp, int nDown) {
  const int up = upstreamRank(), down = downstreamRank();
  const int fromDown = exchangeLineValues(routine, SendUp, nUp, up, FromDown, down, tag);
  const int fromUp = exchangeLineValues(routine, SendDown, nDown, down, FromUp, up, tag);
  checkLineCount(routine, fromDown, nDown, down, tag);
  checkLineCount(routine, fromUp, nUp, up, tag);
}

// What each side sends of an interface cell c, whose inner neighbour lies on
// `inner` (Ccelle upstream, Ccellw downstream): that neighbour's pressure and
// centre height and c's own pressure; a flag 0 where there is no neighbour.
constexpr int kBeyondValues = 4;
double SendBeyondUp[kBeyondValues * MaxInterfaceCells];
double SendBeyondDown[kBeyondValues * MaxInterfaceCells];
double FromBeyondUp[kBeyondValues * MaxInterfaceCells];
double FromBeyondDown[kBeyondValues * MaxInterfaceCells];
// The pressure and centre height beyond each interface cell, in the order of
// UpstreamCells and DownstreamCells; flag 0 where there is none.
double BeyondUpPres[MaxInterfaceCells], BeyondUpZ[MaxInterfaceCells], BeyondUpFlag[MaxInterfaceCells];
double BeyondDownPres[MaxInterfaceCells], BeyondDownZ[MaxInterfaceCells], BeyondDownFlag[MaxInterfaceCells];
int BeyondUpCount = 0, BeyondDownCount = 0;
// The level difference of each line (levelDifference) at the exchange.
double BeyondUpLevel = 0, BeyondDownLevel = 0;
// Per cell: 0, or i + 1 for entry i of the downstream line, -(i + 1) of the
// upstream line.
std::vector<int> BeyondEntry;

void packBeyond(const int* cells, int n, const Vec1<int>& inner, double* into) {
  for (int i = 0; i < n; ++i) {
    const int c = cells[i];
    const int m = isCell(c) ? inner[c] : 0;
    double* v = into + kBeyondValues * i;
    v[0] = isCell(m) ? Pres[m] : 0.0;
    v[1] = isCell(m) ? Czcenter[m] : 0.0;
    v[2] = isCell(c) ? Pres[c] : 0.0;
    v[3] = isCell(m) ? 1.0 : 0.0;
  }
}

// Each block keeps its own pressure level: the neighbour's pressure beyond
// the line is moved by the difference of the two blocks' pressures in the
// shared cell itself.
int unpackBeyond(const int* cells, int n, const double* from, int got, double* pres, double* z, double* flag) {
  const int entries = std::min(n, got / kBeyondValues);
  for (int i = 0; i < n; ++i) {
    const double* v = from + kBeyondValues * i;
    const bool ok = i < entries && isCell(cells[i]) && v[3] > 0.5;
    pres[i] = ok ? v[0] + (Pres[cells[i]] - v[2]) : 0.0;
    z[i] = ok ? v[1] : 0.0;
    flag[i] = ok ? 1.0 : 0.0;
  }
  return entries;
}

void markBeyond(const int* cells, int n, int sign) {
  for (int i = 0; i < n; ++i)
    if (cells[i] >= 1 && static_cast<std::size_t>(cells[i]) < BeyondEntry.size()) BeyondEntry[cells[i]] = sign * (i + 1);
}

}  // namespace

void exchangePressureBeyondInterfaces() {
  BeyondUpCount = BeyondDownCount = 0;
  BeyondUpLevel = BeyondDownLevel = 0;
  BeyondEntry.assign(BeyondEntry.size(), 0);
  if (NoProcesses < 2) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = interfaceLength(NoUpstreamCells, up);
  const int nDown = interfaceLength(NoDownstreamCells, down);
  packBeyond(UpstreamCells, nUp, Ccelle, SendBeyondUp);
  packBeyond(DownstreamCells, nDown, Ccellw, SendBeyondDown);
  const char* routine = "the pressure beyond the joins";
  const int capacity = kBeyondValues * MaxInterfaceCells;
  const int fromDown = chainExchange(SendBeyondUp, kBeyondValues * nUp, up, FromBeyondDown, capacity, down,
                                     kTagPressureBeyond, MPI_DOUBLE);
  const int fromUp = chainExchange(SendBeyondDown, kBeyondValues * nDown, down, FromBeyondUp, capacity, up,
                                   kTagPressureBeyond, MPI_DOUBLE);
  if (fromDown < 0 || fromUp < 0)
    stopRun(-1, "Error in %s: process %d sent more than %d interface values with tag %d\n", routine,
            (fromDown < 0 ? down : up) + 1, capacity, kTagPressureBeyond);
  checkLineCount(routine, fromDown, kBeyondValues * nDown, down, kTagPressureBeyond);
  checkLineCount(routine, fromUp, kBeyondValues * nUp, up, kTagPressureBeyond);
  // The shared cells' pressures of the neighbour, for the lines' level differences.
  double sharedUp[MaxInterfaceCells], sharedDown[MaxInterfaceCells];
  for (int i = 0; i < nUp; ++i) sharedUp[i] = i < fromUp / kBeyondValues ? FromBeyondUp[kBeyondValues * i + 2] : 0.0;
  for (int i = 0; i < nDown; ++i)
    sharedDown[i] = i < fromDown / kBeyondValues ? FromBeyondDown[kBeyondValues * i + 2] : 0.0;
  BeyondUpLevel = levelDifference(UpstreamCells, sharedUp, std::min(nUp, fromUp / kBeyondValues));
  BeyondDownLevel = levelDifference(DownstreamCells, sharedDown, std::min(nDown, fromDown / kBeyondValues));
  BeyondUpCount = unpackBeyond(UpstreamCells, nUp, FromBeyondUp, fromUp, BeyondUpPres, BeyondUpZ, BeyondUpFlag);
  BeyondDownCount =
      unpackBeyond(DownstreamCells, nDown, FromBeyondDown, fromDown, BeyondDownPres, BeyondDownZ, BeyondDownFlag);
  BeyondEntry.assign(static_cast<std::size_t>(std::max(NoCells, 0)) + 2, 0);
  markBeyond(UpstreamCells, BeyondUpCount, -1);
  markBeyond(DownstreamCells, BeyondDownCount, 1);
}

bool pressureBeyondJoin(int c, int side, double& pressure, double& height) {
  if (c < 1 || static_cast<std::size_t>(c) >= BeyondEntry.size()) return false;
  const int entry = BeyondEntry[c];
  if (entry == 0 || (entry > 0) != (side > 0)) return false;
  const int i = std::abs(entry) - 1;
  // Values of a grid that has since been built again are not used.
  const int* cells = entry > 0 ? DownstreamCells : UpstreamCells;
  const int count = entry > 0 ? NoDownstreamCells : NoUpstreamCells;
  if (i >= count || cells[i] != c) return false;
  const double* flag = entry > 0 ? BeyondDownFlag : BeyondUpFlag;
  if (!(flag[i] > 0.5)) return false;
  pressure = entry > 0 ? BeyondDownPres[i] : BeyondUpPres[i];
  height = entry > 0 ? BeyondDownZ[i] : BeyondUpZ[i];
  return true;
}

void forEachPressureBeyondInterface(const PressureBeyondVisit& visit) {
  for (int i = 0; i < std::min(BeyondUpCount, NoUpstreamCells); ++i)
    if (BeyondUpFlag[i] > 0.5) visit(UpstreamCells[i], -1, BeyondUpPres[i], BeyondUpZ[i]);
  for (int i = 0; i < std::min(BeyondDownCount, NoDownstreamCells); ++i)
    if (BeyondDownFlag[i] > 0.5) visit(DownstreamCells[i], 1, BeyondDownPres[i], BeyondDownZ[i]);
}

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
  // The neighbour's pressures at this block's level, from the level
  // difference of the shared cells at the last exchange beyond the joins
  // (the pressure has not changed since): the term then vanishes where the
  // pressure runs on across the join as inside one block.
  for (int i = 0; i < nUp; ++i) {
    const int c = UpstreamCells[i];
    if (!isCell(c)) continue;
    const double from = FromUp[i] - BeyondUpLevel;
    add(c, isCell(Ccellw[c]) ? 0.5 * (from - Pres[Ccellw[c]]) : from - Pres[c]);
  }
  for (int i = 0; i < nDown; ++i) {
    const int c = DownstreamCells[i];
    if (!isCell(c)) continue;
    const double from = FromDown[i] - BeyondDownLevel;
    add(c, isCell(Ccelle[c]) ? 0.5 * (Pres[Ccelle[c]] - from) : Pres[c] - from);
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
  // The differences are taken at one pressure level: the term vanishes
  // where the two copies of the line agree, as they do inside one block.
  const double levelUp = levelDifference(UpstreamCells, FromUp, nUp);
  const double levelDown = levelDifference(DownstreamCells, FromDown, nDown);
  for (int i = 0; i < nUp; ++i)
    if (isCell(UpstreamCells[i])) add(UpstreamCells[i], FromUp[i] - levelUp - Pres[UpstreamCells[i]]);
  for (int i = 0; i < nDown; ++i)
    if (isCell(DownstreamCells[i])) add(DownstreamCells[i], Pres[DownstreamCells[i]] - (FromDown[i] - levelDown));
}

void exchangeBoundaryPressure() {
  if (NoProcesses < 2) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = interfaceLength(NoUpstreamCells, up);
  const int nDown = interfaceLength(NoDownstreamCells, down);
  for (int i = 0; i < nDown; ++i) SendDown[i] = pressureOf(DownstreamCells[i]);
  const int got = exchangeLineValues("exchangeBoundaryPressure", SendDown, nDown, down, FromUp, up, kTagInterfacePressure);
  checkLineCount("exchangeBoundaryPressure", got, nUp, up, kTagInterfacePressure);
  // The previous process's pressures brought to this block's level first:
  // the blend moves only the shape of the line, not its level.
  const double level = levelDifference(UpstreamCells, FromUp, nUp);
  for (int i = 0; i < nUp; ++i) {
    const int c = UpstreamCells[i];
    if (isCell(c)) Pres[c] = 0.8 * Pres[c] + 0.2 * (FromUp[i] - level);
  }
}

double chainLevelShift(const std::vector<double>& steps, int rank) {
  double shift = 0;
  for (std::size_t r = static_cast<std::size_t>(std::max(rank, 0)); r < steps.size(); ++r) shift += steps[r];
  return shift;
}

void alignChainPressureLevel(bool held) {
  if (MpiBlock <= 0 || NoProcesses < 2 || mpiFinished()) return;
  const int up = upstreamRank(), down = downstreamRank();
  const int nUp = interfaceLength(NoUpstreamCells, up);
  const int nDown = interfaceLength(NoDownstreamCells, down);
  for (int i = 0; i < nUp; ++i) SendUp[i] = pressureOf(UpstreamCells[i]);
  const char* routine = "the chain's pressure level";
  const int got = exchangeLineValues(routine, SendUp, nUp, up, FromDown, down, kTagChainLevel);
  checkLineCount(routine, got, nDown, down, kTagChainLevel);
  // Measured before any process moves, so each join's difference counts once.
  const double step = levelDifference(DownstreamCells, FromDown, nDown);
  std::vector<double> steps(static_cast<std::size_t>(NoProcesses), 0.0);
  MPI_Allgather(&step, 1, MPI_DOUBLE, steps.data(), 1, MPI_DOUBLE, MPI_COMM_WORLD);
  if (!held) return;
  const double shift = chainLevelShift(steps, MpiRank);
  if (shift == 0) return;
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) Pres[c] += shift;
}

void limitPressureToReference() {
  const int slot = MpiRank + 1;
  const int j = slot >= 0 && slot < ProcessTableSize ? FSets.PresRefJ[slot] : 0;
  if (j == 0 || NoBlocks < 1) return;
  // Without a cell in the reference column there is no reference pressure.
  const int reference = columnFirstCell(Blocks[1].iFirst, j);
  if (!reference) return;
  const double pRef = Pres[reference];
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c)
    if (Pres[c] > pRef + kSpecificWeight) Pres[c] = pRef;
}

}  // namespace quelm
