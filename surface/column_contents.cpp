// What the columns hold of the water-quality components across a surface
// update of the column volume balance in time (see column_contents.h).
#include "surface/column_contents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "common/constants.h"
#include "common/process.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Each connected set of columns, by a number per column.
std::vector<int> connectedSets(const ColumnLinks& links) {
  std::vector<int> set(links.size(), -1);
  int sets = 0;
  for (std::size_t start = 0; start < links.size(); ++start) {
    if (set[start] >= 0) continue;
    std::vector<int> open{static_cast<int>(start)};
    set[start] = sets;
    while (!open.empty()) {
      const int m = open.back();
      open.pop_back();
      for (const int n : links[m])
        if (set[n] < 0) set[n] = sets, open.push_back(n);
    }
    ++sets;
  }
  return set;
}

// x less its mean over each connected set.
void removeSetMeans(std::vector<double>& x, const std::vector<int>& set) {
  const int sets = set.empty() ? 0 : *std::max_element(set.begin(), set.end()) + 1;
  std::vector<double> sum(sets, 0.0), count(sets, 0.0);
  for (std::size_t m = 0; m < x.size(); ++m) sum[set[m]] += x[m], count[set[m]] += 1;
  for (std::size_t m = 0; m < x.size(); ++m) x[m] -= sum[set[m]] / count[set[m]];
}

// The Laplacian of the columns: (L x)[m] = sum over the neighbours n of
// x[m] - x[n].
std::vector<double> laplacian(const ColumnLinks& links, const std::vector<double>& x) {
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t m = 0; m < links.size(); ++m)
    for (const int n : links[m]) y[m] += x[m] - x[n];
  return y;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (std::size_t m = 0; m < a.size(); ++m) s += a[m] * b[m];
  return s;
}

double largest(const std::vector<double>& a) {
  double s = 0;
  for (const double v : a) s = std::max(s, std::fabs(v));
  return s;
}

}  // namespace

std::vector<double> exchangePotential(const ColumnLinks& links, const std::vector<double>& gain, double tolerance) {
  const std::size_t n = links.size();
  std::vector<double> psi(n, 0.0);
  if (n == 0 || gain.size() != n) return psi;
  const std::vector<int> set = connectedSets(links);
  // The net inflow -(L psi) meets the gains: L psi = -gain.
  std::vector<double> r(n);
  for (std::size_t m = 0; m < n; ++m) r[m] = -gain[m];
  removeSetMeans(r, set);
  const double limit = tolerance * std::max(largest(gain), 1e-300);
  std::vector<double> p = r;
  double rr = dot(r, r);
  for (std::size_t k = 0; k < 4 * n + 100 && largest(r) > limit; ++k) {
    const std::vector<double> lp = laplacian(links, p);
    const double plp = dot(p, lp);
    if (!(plp > 0)) break;
    const double alpha = rr / plp;
    for (std::size_t m = 0; m < n; ++m) psi[m] += alpha * p[m], r[m] -= alpha * lp[m];
    removeSetMeans(r, set);
    const double next = dot(r, r);
    for (std::size_t m = 0; m < n; ++m) p[m] = r[m] + next / rr * p[m];
    rr = next;
  }
  return psi;
}

std::vector<double> massAfterExchange(const ColumnLinks& links, const std::vector<double>& psi,
                                      const std::vector<double>& mass, const std::vector<double>& top) {
  std::vector<double> after = mass;
  for (std::size_t m = 0; m < links.size(); ++m)
    for (const int n : links[m]) {
      const double in = psi[n] - psi[m];  // m3 from n into m
      after[m] += in * (in > 0 ? top[n] : top[m]);
    }
  return after;
}

namespace {

// The contents taken before the update, by column (i, j).
struct Contents {
  bool taken = false;
  std::size_t ni = 0, nj = 0;
  std::vector<double> water;               // m3 the fluxes of the step leave in each column
  std::vector<std::vector<double>> mass;   // per component: value times m3
  std::vector<std::vector<double>> top;    // per component: the value of the top cell
  std::vector<char> present;
};
Contents held;

bool carriesContents() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  return (m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside) &&
         surfaceStorageInPressureCorrection() && FSets.NoComponents > 0 && Ccomp.allocated() && GridZ.allocated();
}

std::size_t at(std::size_t i, std::size_t j) { return i * held.nj + j; }

}  // namespace

void takeColumnContents() {
  held.taken = false;
  if (!carriesContents()) return;
  held.ni = GridZ.size0();
  held.nj = GridZ.size1();
  const std::size_t columns = held.ni * held.nj;
  const int components = FSets.NoComponents;
  held.water.assign(columns, 0.0);
  held.present.assign(columns, 0);
  held.mass.assign(components, std::vector<double>(columns, 0.0));
  held.top.assign(components, std::vector<double>(columns, 0.0));
  // Csource: the water each cell gains over the step (kg/s), the storage of
  // its top included.
  computeContinuitySource(ContinuityTerms::WaterBalance);
  for (std::size_t i = 0; i < held.ni; ++i)
    for (std::size_t j = 0; j < held.nj; ++j) {
      const int first = columnFirstCell(static_cast<int>(i), static_cast<int>(j));
      if (!first) continue;
      const std::size_t k = at(i, j);
      held.present[k] = 1;
      forEachCellFrom(first, Ccellt, [&](int c) {
        const double volume = Cvol[c] + Csource[c] * TimeStep / kWaterDensity;
        held.water[k] += volume;
        for (int n = 0; n < components; ++n) {
          held.mass[n][k] += Ccomp[n][c] * volume;
          held.top[n][k] = Ccomp[n][c];
        }
      });
      // The water of the steps since the previous update (F 105 above 1),
      // which the grid has not yet taken, at the top cell's values.
      const double stored = storedColumnGain(first) / kWaterDensity;
      held.water[k] += stored;
      for (int n = 0; n < components; ++n) held.mass[n][k] += held.top[n][k] * stored;
    }
  held.taken = true;
}

void carryColumnContents() {
  if (!held.taken || !carriesContents() || GridZ.size0() != held.ni || GridZ.size1() != held.nj ||
      static_cast<int>(held.mass.size()) != FSets.NoComponents) {
    held.taken = false;
    return;
  }
  held.taken = false;
  // The columns that hold cells before and after, numbered 0.. in order.
  std::vector<int> number(held.ni * held.nj, -1);
  std::vector<std::size_t> place;
  for (std::size_t i = 0; i < held.ni; ++i)
    for (std::size_t j = 0; j < held.nj; ++j)
      if (held.present[at(i, j)] && columnFirstCell(static_cast<int>(i), static_cast<int>(j))) {
        number[at(i, j)] = static_cast<int>(place.size());
        place.push_back(at(i, j));
      }
  const std::size_t n = place.size();
  ColumnLinks links(n);
  std::vector<double> gain(n, 0.0), water(n, 0.0);
  // In a chain of blocks the update moves water across a join too, which
  // this block sees as a gain of its own columns alone: the columns of a
  // join line exchange it with the block beyond, at their own values.
  const bool chain = MpiBlock > 0 && NoProcesses > 1;
  std::size_t firstLine = held.ni, lastLine = 0;
  for (const std::size_t k : place) firstLine = std::min(firstLine, k / held.nj), lastLine = std::max(lastLine, k / held.nj);
  auto atJoin = [&](std::size_t i) {
    return chain && ((i == firstLine && MpiRank > 0) || (i == lastLine && MpiRank < NoProcesses - 1));
  };
  for (std::size_t m = 0; m < n; ++m) {
    const std::size_t i = place[m] / held.nj, j = place[m] % held.nj;
    forEachColumnCell(static_cast<int>(i), static_cast<int>(j), [&](int c) { water[m] += Cvol[c]; });
    gain[m] = water[m] - held.water[place[m]];
    const std::pair<long, long> beside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& [di, dj] : beside) {
      const long ii = static_cast<long>(i) + di, jj = static_cast<long>(j) + dj;
      if (ii < 0 || jj < 0 || ii >= static_cast<long>(held.ni) || jj >= static_cast<long>(held.nj)) continue;
      const int other = number[at(static_cast<std::size_t>(ii), static_cast<std::size_t>(jj))];
      if (other >= 0) links[m].push_back(other);
    }
  }
  ColumnLinks joined = links;
  std::vector<double> joinedGain = gain;
  std::vector<std::size_t> joinColumns;
  for (std::size_t m = 0; m < n; ++m)
    if (atJoin(place[m] / held.nj)) joinColumns.push_back(m);
  if (!joinColumns.empty()) {
    joined.emplace_back();
    double sum = 0;
    for (const double g : gain) sum += g;
    joinedGain.push_back(-sum);
    for (const std::size_t m : joinColumns) {
      joined[m].push_back(static_cast<int>(n));
      joined[n].push_back(static_cast<int>(m));
    }
  }
  const std::vector<double> psi = exchangePotential(joined, joinedGain);
  for (int comp = 0; comp < FSets.NoComponents; ++comp) {
    std::vector<double> mass(n), top(n);
    for (std::size_t m = 0; m < n; ++m) mass[m] = held.mass[comp][place[m]], top[m] = held.top[comp][place[m]];
    std::vector<double> after = massAfterExchange(links, psi, mass, top);
    for (const std::size_t m : joinColumns) after[m] += (psi[n] - psi[m]) * top[m];
    for (std::size_t m = 0; m < n; ++m) {
      if (!(water[m] > 0)) continue;
      const int i = static_cast<int>(place[m] / held.nj), j = static_cast<int>(place[m] % held.nj);
      double now = 0;
      forEachColumnCell(i, j, [&](int c) { now += Ccomp[comp][c] * Cvol[c]; });
      const double shift = (after[m] - now) / water[m];
      forEachColumnCell(i, j, [&](int c) { Ccomp[comp][c] += shift; });
    }
  }
}

}  // namespace quelm
