// Limits the corners at the edge of the wet area after the column volume
// balance has moved them; see surface/dry_corners.h.
#include "surface/dry_corners.h"

#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// The passes of the limit: water given to a wet corner may take it below
// its bed (a draining bank) or above the water inside the wet area, which
// the next pass answers.
constexpr int kPasses = 6;

// Calls visit(ci, cj) for every water column around corner (i, j).
template <class Visit>
void forEachColumnAround(const CornerGrid& g, int i, int j, Visit visit) {
  for (int ci = i; ci <= i + 1; ++ci)
    for (int cj = j; cj <= j + 1; ++cj)
      if (ci >= 1 && ci <= g.ni && cj >= 1 && cj <= g.nj && g.area[g.index(ci, cj)] > 0) visit(ci, cj);
}

// Calls visit(k) for the four corners of column (ci, cj).
template <class Visit>
void forEachCornerOf(const CornerGrid& g, int ci, int cj, Visit visit) {
  for (int i = ci - 1; i <= ci; ++i)
    for (int j = cj - 1; j <= cj; ++j) visit(g.index(i, j));
}

struct Corners {
  const CornerGrid& g;
  const std::vector<double>& before;
  std::vector<double> weight;  // the plan area a corner's level counts for
  std::vector<char> limited;
  std::vector<double> passStart;  // the levels at the start of the pass, which the ceilings read
  std::vector<char> edge;         // wet corners that share a water column with a dry one

  bool wasDry(int k) const { return before[k] - g.bed[k] <= kDryCornerDepth; }
  bool receives(int k) const { return !wasDry(k) && !limited[k]; }
};

// Marks the wet corners at the edge of the wet area: those that share a
// water column with a dry corner.
void markEdges(Corners& c) {
  const CornerGrid& g = c.g;
  c.edge.assign(g.level.size(), 0);
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j) {
      const int k = g.index(i, j);
      if (c.wasDry(k)) continue;
      forEachColumnAround(g, i, j, [&](int ci, int cj) {
        forEachCornerOf(g, ci, cj, [&](int m) { c.edge[k] |= c.wasDry(m) ? 1 : 0; });
      });
    }
}

// The highest level a corner may take: a dry one that of the wet corners
// it shares a water column with, or its bed when that is higher; a wet one
// at the edge that of the wet corners inside the wet area beside it, since
// the water of a bank stands no higher than the water that reaches it (an
// edge column's gain, spread over its few wet corners, raised them above
// the river); any other wet corner has none.
double ceilingOf(const Corners& c, int i, int j) {
  const CornerGrid& g = c.g;
  const int k = g.index(i, j);
  const bool dry = c.wasDry(k);
  if (!dry && !c.edge[k]) return HUGE_VAL;
  double ceiling = dry ? g.bed[k] : -HUGE_VAL;
  forEachColumnAround(g, i, j, [&](int ci, int cj) {
    forEachCornerOf(g, ci, cj, [&](int m) {
      if (m != k && !c.wasDry(m) && (dry || !c.edge[m])) ceiling = std::max(ceiling, c.passStart[m]);
    });
  });
  // An edge corner without wet corners inside beside it (a strip of water
  // one column wide) keeps its level.
  return ceiling == -HUGE_VAL ? HUGE_VAL : std::max(ceiling, g.bed[k]);
}

// Gives `water` (m3, negative to take) to the receiving corners of the
// water columns around corner (i, j) as one equal level change; false when
// there is none.
bool giveToNeighbours(Corners& c, CornerGrid& g, int i, int j, double water) {
  const int k = g.index(i, j);
  std::vector<int> receivers;
  forEachColumnAround(g, i, j, [&](int ci, int cj) {
    forEachCornerOf(g, ci, cj, [&](int m) {
      if (m != k && c.receives(m) && std::find(receivers.begin(), receivers.end(), m) == receivers.end())
        receivers.push_back(m);
    });
  });
  double weight = 0;
  for (int m : receivers) weight += c.weight[m];
  if (!(weight > 0)) return false;
  for (int m : receivers) g.level[m] += water / weight;
  return true;
}

}  // namespace

int limitDryCorners(CornerGrid& g, const std::vector<double>& before) {
  Corners c{g, before, std::vector<double>(g.level.size(), 0.0), std::vector<char>(g.level.size(), 0), {}, {}};
  markEdges(c);
  for (int i = 0; i <= g.ni; ++i)
    for (int j = 0; j <= g.nj; ++j)
      forEachColumnAround(g, i, j, [&](int ci, int cj) { c.weight[g.index(i, j)] += 0.25 * g.area[g.index(ci, cj)]; });
  int count = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    int changed = 0;
    c.passStart = g.level;
    for (int i = 0; i <= g.ni; ++i)
      for (int j = 0; j <= g.nj; ++j) {
        const int k = g.index(i, j);
        if (!(c.weight[k] > 0)) continue;
        const double target = std::max(g.bed[k], std::min(g.level[k], ceilingOf(c, i, j)));
        if (target == g.level[k]) continue;
        c.limited[k] = 1;
        if (!giveToNeighbours(c, g, i, j, (g.level[k] - target) * c.weight[k])) {
          c.limited[k] = 0;
          continue;
        }
        g.level[k] = target;
        ++changed;
      }
    count += changed;
    if (changed == 0) break;
    std::fill(c.limited.begin(), c.limited.end(), 0);
  }
  return count;
}

}  // namespace quelm
