// Suspended sand carried between the columns with the water the surface
// update moves (see column_sand.h).
#include "sediment/column_sand.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "common/log.h"
#include "common/process.h"
#include "flow/discretisation/surface_storage.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/column_contents.h"

namespace quelm {

std::array<double, 4> cornerVolumeShares(const std::array<double, 4>& x, const std::array<double, 4>& y) {
  // x = a0 + a1 s + a2 t + a3 s t over s, t in [-1, 1], the corners at
  // (-1,-1), (1,-1), (1,1), (-1,1); the Jacobian is J0 + J1 s + J2 t, and
  // corner k's share the integral of its shape function times it.
  const double a1 = (-x[0] + x[1] + x[2] - x[3]) / 4, a2 = (-x[0] - x[1] + x[2] + x[3]) / 4,
               a3 = (x[0] - x[1] + x[2] - x[3]) / 4;
  const double b1 = (-y[0] + y[1] + y[2] - y[3]) / 4, b2 = (-y[0] - y[1] + y[2] + y[3]) / 4,
               b3 = (y[0] - y[1] + y[2] - y[3]) / 4;
  const double j0 = a1 * b2 - a2 * b1, j1 = a1 * b3 - a3 * b1, j2 = a3 * b2 - a2 * b3;
  const double s[4] = {-1, 1, 1, -1}, t[4] = {-1, -1, 1, 1};
  std::array<double, 4> share{};
  for (int k = 0; k < 4; ++k) share[k] = j0 + (j1 * s[k] + j2 * t[k]) / 3;
  return share;
}

namespace {

// The columns as the step leaves them, by column (i, j).
struct Columns {
  bool taken = false;
  long regenerations = 0;                 // the grid's rebuilds when taken
  std::size_t ni = 0, nj = 0;
  std::vector<char> present;
  std::vector<double> water;               // m3 the fluxes leave, the store included
  std::vector<std::vector<double>> mass;   // per size 1..: concentration times m3
  std::vector<std::vector<double>> top;    // per size 1..: the top cell's concentration
  std::vector<double> bed;                 // the bed level of each grid point
};
Columns held;

// The stores of the step's start, by bed cell.
std::vector<double> startStore;

std::size_t at(std::size_t i, std::size_t j) { return i * held.nj + j; }

int sizes() { return std::clamp<int>(GSets.NoSizes, 0, static_cast<int>(conc.rows()) - 1); }

int bedOfTopCell(int c) {
  if (!isCell(c) || Ccellt[c] != 0 || !Cbed.allocated()) return 0;
  return Cbed[bottomCellOf(c)];
}

// The water (m3) of column (i, j)'s rebuilt cells and the store its top
// cell now holds, and the column's sand of size g in them.
double columnWater(int i, int j) {
  double water = 0;
  forEachColumnCell(i, j, [&](int c) { water += Cvol[c] + storedCellWater(c); });
  return water;
}

double columnSand(int g, int i, int j) {
  double sand = 0;
  forEachColumnCell(i, j, [&](int c) { sand += conc[g][c] * (Cvol[c] + storedCellWater(c)); });
  return sand;
}

// The water the bed's move gave column (i, j) (m3; negative where the bed
// rose): its corners' fall times their shares of the plan area.
double waterFromBed(std::size_t i, std::size_t j) {
  const std::array<double, 4> x{GridX[i - 1][j - 1], GridX[i][j - 1], GridX[i][j], GridX[i - 1][j]};
  const std::array<double, 4> y{GridY[i - 1][j - 1], GridY[i][j - 1], GridY[i][j], GridY[i - 1][j]};
  const std::array<double, 4> share = cornerVolumeShares(x, y);
  const std::size_t ci[4] = {i - 1, i, i, i - 1}, cj[4] = {j - 1, j - 1, j, j};
  // Corners that go round the other way give negative shares.
  const double sign = share[0] + share[1] + share[2] + share[3] < 0 ? -1 : 1;
  double water = 0;
  for (int k = 0; k < 4; ++k) water += sign * share[k] * (held.bed[at(ci[k], cj[k])] - GridZ[ci[k]][cj[k]][1]);
  return water;
}

// Scales the cells of column (i, j) so that they and its store hold `sand`
// of size g; a column that holds none takes it evenly.
void setColumnSand(int g, int i, int j, double sand, double water) {
  const double now = columnSand(g, i, j);
  if (now > 1e-14 * std::max(sand, 0.0) && now > 0) {
    const double factor = sand / now;
    forEachColumnCell(i, j, [&](int c) { conc[g][c] *= factor; });
  } else if (water > 0) {
    forEachColumnCell(i, j, [&](int c) { conc[g][c] = std::max(sand, 0.0) / water; });
  }
}

// The sand of the grid's cells (m3), all sizes.
double gridSand() {
  double sand = 0;
  for (int g = 1; g <= sizes(); ++g)
    for (int c = FirstCell; c <= LastCell; ++c) sand += conc[g][c] * Cvol[c];
  return sand;
}

// Each size's sand of the grid and its stores brought to the total the step
// recorded, which the columns that vanished or appeared may have moved.
void keepRecordedTotals() {
  for (int g = 1; g <= sizes() && g < static_cast<int>(std::size(SuspVolumeStart)); ++g) {
    double now = 0;
    for (int c = FirstCell; c <= LastCell; ++c) now += conc[g][c] * (Cvol[c] + storedCellWater(c));
    if (!(now > 0) || !(SuspVolumeStart[g] > 0)) continue;
    const double factor = SuspVolumeStart[g] / now;
    for (int c = FirstCell; c <= LastCell; ++c) conc[g][c] *= factor;
  }
}

}  // namespace

bool carriesColumnSand() {
  return transientSediment() && surfaceStorageInPressureCorrection() && MpiBlock == 0 && NoProcesses <= 1 &&
         FSets.GridUpdateInterval == 1 && FSets.SedimentBlock == kSedimentAllCells && GSets.NoSizes >= 1 && conc.allocated() && GridZ.allocated() &&
         GridX.allocated() && Cbed.allocated();
}

void takeStoresOfStepStart() {
  startStore.clear();
  if (!carriesColumnSand()) return;
  startStore.assign(static_cast<std::size_t>(NoBedCells) + 1, 0.0);
  for (int c = FirstCell; c <= LastCell; ++c) {
    const int bed = bedOfTopCell(c);
    if (bed >= 1 && static_cast<std::size_t>(bed) < startStore.size()) startStore[bed] = storedCellWater(c);
  }
}

double storedSandWater(int c) {
  const int bed = startStore.empty() ? 0 : bedOfTopCell(c);
  return bed >= 1 && static_cast<std::size_t>(bed) < startStore.size() ? startStore[bed] : 0;
}

void takeColumnSand(const std::vector<double>& water) {
  held.taken = false;
  if (!carriesColumnSand()) return;
  held.ni = GridZ.size0();
  held.nj = GridZ.size1();
  const std::size_t columns = held.ni * held.nj;
  const int n = sizes();
  held.present.assign(columns, 0);
  held.water.assign(columns, 0.0);
  held.mass.assign(static_cast<std::size_t>(n) + 1, std::vector<double>(columns, 0.0));
  held.top.assign(static_cast<std::size_t>(n) + 1, std::vector<double>(columns, 0.0));
  held.bed.assign(columns, 0.0);
  for (std::size_t i = 0; i < held.ni; ++i)
    for (std::size_t j = 0; j < held.nj; ++j) {
      held.bed[at(i, j)] = GridZ[i][j][1];
      if (i == 0 || j == 0) continue;
      const int first = columnFirstCell(static_cast<int>(i), static_cast<int>(j));
      if (!first) continue;
      const std::size_t k = at(i, j);
      held.present[k] = 1;
      forEachCellFrom(first, Ccellt, [&](int c) {
        const std::size_t w = static_cast<std::size_t>(c - FirstCell);
        const double v = c >= FirstCell && w < water.size() ? water[w] : Cvol[c];
        held.water[k] += v;
        for (int g = 1; g <= n; ++g) {
          held.mass[g][k] += conc[g][c] * v;
          held.top[g][k] = conc[g][c];
        }
      });
    }
  held.regenerations = GridRegenerations;
  held.taken = true;
}

void placeColumnSand() {
  if (!held.taken || GridRegenerations == held.regenerations || !carriesColumnSand() ||
      GridZ.size0() != held.ni || GridZ.size1() != held.nj || static_cast<int>(held.mass.size()) != sizes() + 1) {
    held.taken = false;
    return;
  }
  held.taken = false;
  // The columns that hold cells before and after, numbered 0.. in order.
  std::vector<int> number(held.ni * held.nj, -1);
  std::vector<std::size_t> place;
  for (std::size_t i = 1; i < held.ni; ++i)
    for (std::size_t j = 1; j < held.nj; ++j)
      if (held.present[at(i, j)] && columnFirstCell(static_cast<int>(i), static_cast<int>(j))) {
        number[at(i, j)] = static_cast<int>(place.size());
        place.push_back(at(i, j));
      }
  const std::size_t n = place.size();
  ColumnLinks links(n);
  std::vector<double> gain(n, 0.0), water(n, 0.0);
  for (std::size_t m = 0; m < n; ++m) {
    const std::size_t i = place[m] / held.nj, j = place[m] % held.nj;
    water[m] = columnWater(static_cast<int>(i), static_cast<int>(j));
    gain[m] = water[m] - held.water[place[m]] - waterFromBed(i, j);
    const std::pair<long, long> beside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& [di, dj] : beside) {
      const long ii = static_cast<long>(i) + di, jj = static_cast<long>(j) + dj;
      if (ii < 0 || jj < 0 || ii >= static_cast<long>(held.ni) || jj >= static_cast<long>(held.nj)) continue;
      const int other = number[at(static_cast<std::size_t>(ii), static_cast<std::size_t>(jj))];
      if (other >= 0) links[m].push_back(other);
    }
  }
  const std::vector<double> psi = exchangePotential(links, gain);
  const double before = gridSand();
  for (int g = 1; g <= sizes(); ++g) {
    std::vector<double> mass(n), top(n);
    for (std::size_t m = 0; m < n; ++m) mass[m] = held.mass[g][place[m]], top[m] = held.top[g][place[m]];
    const std::vector<double> after = massAfterExchange(links, psi, mass, top);
    if (FSets.DebugLetter == 'D') {
      // How far the grid's interpolation left each column's sand from where
      // the water took it.
      double moved = 0, total = 0, worst = 0;
      for (std::size_t m = 0; m < n; ++m) {
        const double now = columnSand(g, static_cast<int>(place[m] / held.nj), static_cast<int>(place[m] % held.nj));
        moved += std::fabs(now - after[m]);
        total += after[m];
        if (after[m] > 0) worst = std::max(worst, std::fabs(now - after[m]) / after[m]);
      }
      logWrite("Suspended sand of size %d by columns: the rebuilt grid held %.6g %% of it in other columns than the "
               "water carried it to (a column at most %.6g %% of its own); placed with the water\n",
               g, total > 0 ? 50 * moved / total : 0.0, 100 * worst);
    }
    for (std::size_t m = 0; m < n; ++m)
      setColumnSand(g, static_cast<int>(place[m] / held.nj), static_cast<int>(place[m] % held.nj), after[m],
                    water[m]);
  }
  keepRecordedTotals();
  // The log's change of the suspended sand by the grid's rebuild counts the
  // grid's cells as they now stand; the sand of the stores is no change.
  SuspVolumeDefect += (before - gridSand()) * 1000 * FSets.SedDensity;
}

}  // namespace quelm
