// How far the water surface stands from where the pressures under it put it:
// the measure of a settled surface that every steady method must meet. The
// pressure of a column's top cell, as a head, less the level of its top is
// the same in every column of a surface that agrees with its pressures (the
// level the corner correction of F 36 = 0 and 2 comes to rest at, and where
// the face terms of F 36 = 4, 7 and 8 ask for no change); its departure from
// the median over the columns is how far that column's surface stands from
// the level the pressures give it. Columns whose level the method sets by a
// rule of its own (supercritical columns held at the depth the water from
// upstream gives them) are measured apart.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/records.h"
#include "model/state.h"
#include "surface/agreement.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

std::set<std::pair<int, int>> HeldColumns;

// The departure over the columns of `columns` whose held flag is `held`.
SurfaceDeparture largestDepartureOf(const std::vector<ColumnHeadGap>& columns, bool held) {
  SurfaceDeparture worst;
  std::vector<double> gaps;
  gaps.reserve(columns.size());
  for (const ColumnHeadGap& c : columns)
    if (c.heldByMethod == held && std::isfinite(c.gap)) gaps.push_back(c.gap);
  if (gaps.empty()) return worst;
  // The median: the upper middle of an even count, so that two columns give
  // their difference as the departure of one of them.
  const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
  std::nth_element(gaps.begin(), middle, gaps.end());
  const double median = *middle;
  for (const ColumnHeadGap& c : columns) {
    if (c.heldByMethod != held || !std::isfinite(c.gap)) continue;
    const double departure = c.gap - median;
    if (std::fabs(departure) > std::fabs(worst.departure)) worst = SurfaceDeparture{departure, c.i, c.j};
  }
  return worst;
}

}  // namespace

SurfaceDeparture largestDeparture(const std::vector<ColumnHeadGap>& columns) {
  return largestDepartureOf(columns, false);
}

HeldDeparture largestHeldDeparture(const std::vector<ColumnHeadGap>& columns) {
  HeldDeparture held{largestDepartureOf(columns, true), 0, static_cast<int>(columns.size())};
  for (const ColumnHeadGap& c : columns) held.columns += c.heldByMethod ? 1 : 0;
  return held;
}

std::vector<ColumnHeadGap> columnHeadGaps() {
  std::vector<ColumnHeadGap> columns;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        const int t = columnTopCell(i, j);
        if (t > 0)
          columns.push_back(ColumnHeadGap{kHeadPerPascal * Pres[t] - cellTopLevel(t), i, j, columnHeldByMethod(i, j)});
      }
  }
  return columns;
}

SurfaceDeparture surfaceDepartureFromPressures() { return largestDeparture(columnHeadGaps()); }

void forgetColumnsHeldByMethod() { HeldColumns.clear(); }

void noteColumnHeldByMethod(int i, int j) { HeldColumns.emplace(i, j); }

bool columnHeldByMethod(int i, int j) { return HeldColumns.count({i, j}) > 0; }

double lineSawtooth(const std::vector<double>& levels, int* at) {
  if (at) *at = -1;
  const std::size_t n = levels.size();
  if (n < 6) return 0;
  std::vector<double> second(n, 0.0);
  for (std::size_t k = 1; k + 1 < n; ++k) second[k] = levels[k] - 0.5 * (levels[k - 1] + levels[k + 1]);
  double worst = 0;
  for (std::size_t k = 2; k + 3 < n; ++k) {
    const double a = second[k - 1], b = second[k], c = second[k + 1], d = second[k + 2];
    if (!(a * b < 0 && b * c < 0 && c * d < 0)) continue;
    const double height = std::min({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    if (!(height > worst)) continue;
    worst = height;
    if (at) *at = static_cast<int>(k);
  }
  return worst;
}

namespace {

// The runs of wet corners along one grid line, each measured apart: a dry
// corner breaks the line.
struct LineCorner {
  int i, j;
};
void measureLine(const std::vector<LineCorner>& line, SurfaceSawtooth& worst) {
  std::vector<double> levels;
  std::vector<LineCorner> corners;
  auto flush = [&] {
    int at = -1;
    const double h = lineSawtooth(levels, &at);
    if (at >= 0 && h > worst.height) worst = {h, corners[at].i, corners[at].j};
    levels.clear(), corners.clear();
  };
  for (const LineCorner& c : line) {
    const double level = GridZ[c.i][c.j][GSets.NoGridK];
    if (!(level - GridZ[c.i][c.j][1] > 0)) {
      flush();
      continue;
    }
    levels.push_back(level), corners.push_back(c);
  }
  flush();
}

}  // namespace

SurfaceSawtooth surfaceSawtooth() {
  SurfaceSawtooth worst;
  if (!GridZ.allocated()) return worst;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.skipFlag != 0 || b.blockType != 0) continue;
    std::vector<LineCorner> line;
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      line.clear();
      for (int i = b.iFirst - 1; i <= b.iLast; ++i) line.push_back({i, j});
      measureLine(line, worst);
    }
    for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
      line.clear();
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) line.push_back({i, j});
      measureLine(line, worst);
    }
  }
  return worst;
}

}  // namespace quelm
