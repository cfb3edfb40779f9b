// Sediment inflow boundary of the suspended-sediment equation: every face of
// an inflow discharge group brings water at the group's discharge and
// sediment at the group's inflow concentration into the cell behind it, and
// the sediment that enters is booked in the continuity totals. On a chain of
// processes the coefficients that couple the cells of the shared grid lines
// are passed to the neighbours.
#include "sediment/inflow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "sediment/continuity.h"
#include "sediment/sediment.h"
#include "sediment/sediment_loop.h"

namespace quelm {

TimeTableWeight timeTableWeight(const double* t, int n, double time) {
  if (n < 2) return {0, 0, 0};
  int j = 1;
  while (j < n - 1 && !(t[j] > time)) ++j;
  const double w = std::max(t[j] - time, 0.0) / (t[j] - t[j - 1] + 1e-20);
  return {j - 1, j, std::min(w, 1.0)};
}

double inspaceConcentration(const double* b, double x, double y, double d) {
  return b[1] + b[2] * x + b[3] * y + b[4] * d + b[5] * x * x + b[6] * y * y + b[7] * d * d + b[8] * x * y +
         b[9] * d * x + b[10] * d * y;
}

bool acceptableInspaceConcentration(double c) { return c <= 1 && c >= -1e-7; }

double logProfileWeight(double height, double roughness) {
  const double f = std::log(30 * height / roughness);
  return f >= 1e-7 ? f : 1e-7;
}

namespace {

// Sizes the per-size exchange of a chain tells apart by its tags 10 + size;
// a single process exchanges nothing and takes every size.
constexpr int kMostExchangedSizes = 20;

// Where the additions of one size go: the single equation, or the per-size
// rows of several sizes.
struct InflowTarget {
  int size;
  Row<double> cap, source;
  bool marksBed;  // whether the inflow bed cells are marked in Boutflow
};

InflowTarget oneSizeTarget() {
  return {1, Row<double>(Cap.data(), Cap.size()), Row<double>(Csource.data(), Csource.size()), true};
}

InflowTarget sizeTarget(int size) { return {size, CapSize[size], CsourceVar[size], size == 1}; }

int cellBehind(int s) { return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]; }

bool isInflowGroup(const DischargeGroup& group) { return group.groupKind == 1 && group.surfaceCount > 0; }

// The faces of a group as far as its list holds them.
int listedFaces(const DischargeGroup& group) {
  return std::min<int>(group.surfaceCount, static_cast<int>(group.surfaceList.size()));
}

// Water flux F (kg/s) at concentration C into cell c through one face.
void enterFace(const InflowTarget& to, int c, double flux, double concentration) {
  if (c <= 0) return;
  to.cap[c] += flux;
  to.source[c] += flux * concentration;
  if (to.marksBed && Cbed[c] > 0 && Ccellb[c] == 0) Boutflow[Cbed[c]] += flux;
  const double mass = flux * TimeStep * concentration * FSets.SedDensity;
  SedInflowTotal += mass;
  SedInflowSize[to.size] += mass;
}

bool hasTimeSeries() { return TimeiPresent != 0 && NoTimeiSteps >= 2; }

// Slot `slot` of time-series entry `entry`, 0 where the table has none.
double seriesConcentration(int entry, int slot) {
  if (!TimeiConc.allocated() || entry < 0 || static_cast<std::size_t>(entry) >= TimeiConc.rows() || slot < 0 ||
      static_cast<std::size_t>(slot) >= TimeiConc.cols())
    return 0;
  return TimeiConc[entry][slot];
}

// Inflow concentration of every group for the size: the M data sets, the
// time series between its entries around Time, or entry 0 of the series.
void inflowConcentrations(int size, double* cin) {
  std::fill(cin, cin + MaxDischargeGroups, 0.0);
  if (!hasTimeSeries()) {
    for (int g = 1; g < MaxDischargeGroups; ++g)
      if (MSets.NoGroupInflowConc > 0)
        cin[g] = size < MaxInflowVariables ? MSets.GroupInflowConc[g].value[size] : 0;
      else
        cin[g] = seriesConcentration(0, size);
    return;
  }
  const TimeTableWeight w = timeTableWeight(TimeiTime.data(), NoTimeiSteps, Time);
  int k = 0;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (DischargeGroups[g].surfaceCount <= 0 || DischargeGroups[g].groupKind != 1) continue;
    const int slot = GSets.NoSizes * k + size;
    cin[g] = (1 - w.weight) * seriesConcentration(w.later, slot) + w.weight * seriesConcentration(w.earlier, slot);
    ++k;
  }
}

void uniformInflow(const InflowTarget& to, const double* cin) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (!isInflowGroup(group)) continue;
    const double q = GroupDischarge[g] / (group.totalArea + 1e-30);
    for (int k = 0; k < listedFaces(group); ++k) {
      const int s = group.surfaceList[k];
      enterFace(to, cellBehind(s), Fareas[s] * q, cin[g]);
    }
  }
}

// The water of each group spread along a logarithmic velocity profile over
// the heights of the faces' cells above the bed. F 202 = 2 measures each
// column from its own bed: walking the list from its end, the bed level
// follows every bottom cell met.
void logProfileInflow(const InflowTarget& to, const double* cin) {
  if (!(FSets.InflowRoughness > 0))
    stopRun(-1, "Error: the logarithmic sediment inflow profile of F 202 needs a roughness above 0, now %lf\n",
            FSets.InflowRoughness);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (!isInflowGroup(group)) continue;
    const int n = listedFaces(group);
    double lowestBed = 100000;
    for (int k = n - 1; k >= 0; --k) {
      const int c = cellBehind(group.surfaceList[k]);
      if (c > 0 && Ccellb[c] == 0) lowestBed = std::min(lowestBed, Czcenter[c] - Ckdist[c]);
    }
    auto walk = [&](auto visit) {
      double zb = lowestBed;
      for (int k = n - 1; k >= 0; --k) {
        const int s = group.surfaceList[k];
        const int c = cellBehind(s);
        if (c <= 0) continue;
        if (FSets.InflowProfileOption == kInflowProfileFromCellBed && Ccellb[c] == 0) zb = Czcenter[c] - Ckdist[c];
        visit(s, c, logProfileWeight(Czcenter[c] - zb, FSets.InflowRoughness));
      }
    };
    double sum = 0;
    walk([&](int s, int, double weight) { sum += Fareas[s] * weight; });
    const double q = GroupDischarge[g] / (sum + 1e-30);
    walk([&](int s, int c, double weight) { enterFace(to, c, Fareas[s] * q * weight, cin[g]); });
  }
}

// Coefficients B1..B10 of the polynomial of the size at Time.
void inspaceCoefficients(int size, double* b) {
  std::fill(b, b + 11, 0.0);
  if (size < 1 || size >= InspaceSizeRows) return;
  if (NoInspaceTimes <= 0 || !InspaceC.allocated() || !InspaceTime.allocated()) {
    for (int n = 1; n <= 10; ++n) b[n] = InspaceB[size][n];
    return;
  }
  const int times = std::min<int>(NoInspaceTimes, static_cast<int>(InspaceC.size0()));
  const TimeTableWeight w = timeTableWeight(InspaceTime.data(), times, Time);
  for (int n = 1; n <= 10; ++n)
    b[n] = (1 - w.weight) * InspaceC[w.later][size][n] + w.weight * InspaceC[w.earlier][size][n];
}

void refusePolynomialValue(int size, double value, int c, bool oneSize) {
  if (oneSize) {
    logWrite("Probable error in inspace file. Concentration for size 1 is %lg\n", value);
    logWrite("Location xyz coordinates: (%lf,%lf,%lf)", Cxcenter[c], Cycenter[c], Czcenter[c]);
  } else {
    sharedLogWrite("Probable error in inspace file. Concentration for size %d is %lg\n", size, value);
    sharedLogWrite("Location xyz coordinates: (%lf,%lf,%lf)", Cxcenter[c], Cycenter[c], Czcenter[c]);
  }
  stopRun(-1);
}

void polynomialInflow(const InflowTarget& to, bool oneSize) {
  double b[11];
  inspaceCoefficients(to.size, b);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (!isInflowGroup(group)) continue;
    const int n = listedFaces(group);
    const double q = GroupDischarge[g] / (group.totalArea + 1e-30);
    double top = -100000;
    for (int k = 0; k < n; ++k) top = std::max(top, Pz[Fpoint3[group.surfaceList[k]]]);
    for (int k = 0; k < n; ++k) {
      const int s = group.surfaceList[k];
      const int c = cellBehind(s);
      if (c <= 0) continue;
      const double value = inspaceConcentration(b, Cxcenter[c], Cycenter[c], top - Czcenter[c]);
      if (!acceptableInspaceConcentration(value)) refusePolynomialValue(to.size, value, c, oneSize);
      enterFace(to, c, Fareas[s] * q, value);
    }
  }
}

// --- Exchange with the neighbouring processes --------------------------------

// Sends `values` to `dest` and receives exactly `expected` values from
// `source` with `tag`; a neighbour whose line holds another number of
// cells ends the run rather than pairing the wrong cells.
std::vector<double> passOn(const std::vector<double>& values, int dest, int source, int expected, int tag) {
  std::vector<double> got(std::max(expected, 1));
  const int n = chainExchange(values.data(), static_cast<int>(values.size()), dest, got.data(), expected, source,
                              tag, MPI_DOUBLE);
  if (source != MPI_PROC_NULL && n != expected) {
    if (n < 0)
      stopRun(-1, "Error in the sediment inflow boundary: process %d sent more than %d values with tag %d\n",
              source + 1, expected, tag);
    stopRun(-1, "Error in the sediment inflow boundary: process %d sent %d values with tag %d, %d expected\n",
            source + 1, n, tag, expected);
  }
  got.resize(source == MPI_PROC_NULL ? 0 : expected);
  return got;
}

// coefficient[cell] and coefficient[cell] x conc of the cell beyond it,
// for the cells of a line.
void lineValues(const int* cells, int count, const Vec1<double>& coef, const Vec1<int>& beyond, Row<double> c,
                std::vector<double>& a, std::vector<double>& b) {
  a.resize(count), b.resize(count);
  for (int k = 0; k < count; ++k) {
    const int cell = cells[k];
    const int other = beyond[cell];
    a[k] = coef[cell];
    b[k] = coef[cell] * (other > 0 ? c[other] : 0.0);
  }
}

void addToLine(const int* cells, const std::vector<double>& a, const std::vector<double>& b, Row<double> cap,
               Row<double> source) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    cap[cells[k]] += a[k];
    source[cells[k]] += b[k];
  }
}

// The neighbours of this process and the cells of its lines towards them
// (none towards a missing neighbour).
struct ChainLines {
  int up, down, nUp, nDown;
};
ChainLines chainLines() {
  const int up = upstreamRank(), down = downstreamRank();
  return {up, down, up == MPI_PROC_NULL ? 0 : NoUpstreamCells, down == MPI_PROC_NULL ? 0 : NoDownstreamCells};
}

// What the neighbours sent into each line in the step so far: the
// coefficient times the concentration beyond the join, per line cell, for
// each size (row 0 for the one-size exchange). The sediment iterations send
// the concentrations anew and add only what changed, so that the two sides
// of a join solve with each other's current values, not those of the
// previous step.
struct JoinTerms {
  std::vector<double> fromUp, fromDown;
};
JoinTerms Joins[MaxSizes + 1];

// The additions `got` less what was added before go to the line cells'
// sources; a bottom cell's source is rebuilt from BErosionFlux in every
// iteration, so the change goes there too. Several sizes book what enters
// from upstream as inflow.
void addChange(const int* cells, const std::vector<double>& got, std::vector<double>& before, const InflowTarget& to,
               bool bookInflow) {
  before.resize(got.size(), 0.0);
  for (std::size_t k = 0; k < got.size(); ++k) {
    const double change = got[k] - before[k];
    before[k] = got[k];
    const int c = cells[k];
    to.source[c] += change;
    if (Cbed[c] > 0 && Ccellb[c] == 0 && static_cast<std::size_t>(to.size) < BErosionFlux.rows())
      BErosionFlux[to.size][Cbed[c]] += change;
    if (!bookInflow) continue;
    const double mass = change * TimeStep * FSets.SedDensity;
    SedInflowTotal += mass;
    SedInflowSize[to.size] += mass;
    SedJoinInflowSize[to.size] += mass;
  }
}

// One size: the last line's west coefficients go downstream and the first
// line's east coefficients upstream, each with the concentration of the
// cell beyond; each process adds what it receives to the cells of its
// matching line.
void exchangeOneSize(const InflowTarget& to) {
  if (NoProcesses <= 1) return;
  const auto [up, down, nUp, nDown] = chainLines();
  JoinTerms& joins = Joins[0];
  std::vector<double> a, b;
  lineValues(DownstreamCells, nDown, Caw, Ccellw, conc[1], a, b);
  std::vector<double> gotA = passOn(a, down, up, nUp, 10);
  std::vector<double> gotB = passOn(b, down, up, nUp, 11);
  addToLine(UpstreamCells, gotA, gotB, to.cap, to.source);
  joins.fromUp = gotB;
  lineValues(UpstreamCells, nUp, Cae, Ccelle, conc[1], a, b);
  gotA = passOn(a, up, down, nDown, 10);
  gotB = passOn(b, up, down, nDown, 11);
  addToLine(DownstreamCells, gotA, gotB, to.cap, to.source);
  joins.fromDown = gotB;
}

// The tags of the exchange of several sizes towards the upstream process,
// apart from those towards the downstream one (10 + size).
constexpr int kUpstreamTagBase = 60;

// Several sizes, size by size, in both directions as with one size. What
// arrives from upstream enters the first line like an inflow and is booked
// as one; what arrives from downstream reaches the last line, the shared
// column's upstream copy, which the downstream process owns in the books,
// so it is not booked. Neither marks the line's bed cells in Boutflow: the
// line between two processes is no open boundary of the model, and a mark
// would let the outflow-edge bed corrections reset its bed. Without the
// term from downstream the upstream copy of the shared column lacked the
// diffusion from the column beyond it, and its concentration parted from
// the downstream copy.
void exchangeSize(const InflowTarget& to) {
  if (NoProcesses <= 1) return;
  const auto [up, down, nUp, nDown] = chainLines();
  std::vector<double> a, b;
  lineValues(DownstreamCells, nDown, Caw, Ccellw, conc[to.size], a, b);
  std::vector<double> gotA = passOn(a, down, up, nUp, 10);
  std::vector<double> gotB = passOn(b, down, up, nUp, 10 + to.size);
  addToLine(UpstreamCells, gotA, std::vector<double>(gotA.size(), 0.0), to.cap, to.source);
  JoinTerms& joins = Joins[to.size];
  joins.fromUp.clear();
  addChange(UpstreamCells, gotB, joins.fromUp, to, true);
  lineValues(UpstreamCells, nUp, Cae, Ccelle, conc[to.size], a, b);
  gotA = passOn(a, up, down, nDown, kUpstreamTagBase + to.size);
  gotB = passOn(b, up, down, nDown, kUpstreamTagBase + to.size);
  addToLine(DownstreamCells, gotA, std::vector<double>(gotA.size(), 0.0), to.cap, to.source);
  joins.fromDown.clear();
  addChange(DownstreamCells, gotB, joins.fromDown, to, false);
}

// The concentrations beyond the joins sent again in both directions, their
// coefficients as the step began.
void refreshJoins(const InflowTarget& to, bool oneSize) {
  const auto [up, down, nUp, nDown] = chainLines();
  JoinTerms& joins = Joins[oneSize ? 0 : to.size];
  const int downTag = oneSize ? 11 : 10 + to.size;
  const int upTag = oneSize ? 11 : kUpstreamTagBase + to.size;
  std::vector<double> a, b;
  lineValues(DownstreamCells, nDown, Caw, Ccellw, conc[to.size], a, b);
  addChange(UpstreamCells, passOn(b, down, up, nUp, downTag), joins.fromUp, to, !oneSize);
  lineValues(UpstreamCells, nUp, Cae, Ccelle, conc[to.size], a, b);
  addChange(DownstreamCells, passOn(b, up, down, nDown, upTag), joins.fromDown, to, false);
}

}  // namespace

void setSedimentInflowOneSize() {
  const InflowTarget to = oneSizeTarget();
  if (InspaceA == 0) {
    setGroupDischarges(true);
    double cin[MaxDischargeGroups];
    inflowConcentrations(1, cin);
    if (logInflowProfile())
      logProfileInflow(to, cin);
    else
      uniformInflow(to, cin);
  } else if (InspaceA == 1) {
    polynomialInflow(to, true);
  }
  exchangeOneSize(to);
}

void setSedimentInflow(int size) {
  if (NoProcesses > 1 && GSets.NoSizes > kMostExchangedSizes)
    stopRun(-2, "Error in MPI boundary conditions: recompile for more than 20 sediment sizes\n\n");
  const InflowTarget to = sizeTarget(size);
  if (InspaceA == 0) {
    setGroupDischarges(true);
    double cin[MaxDischargeGroups];
    inflowConcentrations(size, cin);
    uniformInflow(to, cin);
  } else if (InspaceA == 1) {
    polynomialInflow(to, false);
  }
  exchangeSize(to);
}

void refreshSedimentJoins(int size) {
  if (NoProcesses <= 1 || mpiFinished()) return;
  if (size == 0)
    refreshJoins(oneSizeTarget(), true);
  else
    refreshJoins(sizeTarget(size), false);
}

}  // namespace quelm
