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

}  // namespace quelm
