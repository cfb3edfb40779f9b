/*
 * Splits the grid's cells into connected bodies with a union-find, then looks for a discharge
 * group that has a body to itself. The body numbers of the first step are the input of the second,
 * with 0 standing for no body.
 */
#include "grid/water_bodies.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace quelm {

std::vector<int> waterBodies(const CellNeighbours& neighbours) {
  if (neighbours.empty()) return {};
  const int cells = static_cast<int>(neighbours.size()) - 1;
  // Joined as a union of sets, so that a face that only one of its cells
  // names still joins the two.
  std::vector<int> root(neighbours.size());
  for (int c = 0; c <= cells; ++c) root[c] = c;
  // Each step also points the cell at its grandparent, which shortens the chains for later
  // searches.
  const auto find = [&root](int c) {
    while (root[c] != c) c = root[c] = root[root[c]];
    return c;
  };
  for (int c = 1; c <= cells; ++c)
    for (int n : neighbours[c])
      if (n >= 1 && n <= cells) {
        const int a = find(c), b = find(n);
        // The lower root wins, so a root is the lowest cell of its body. The numbering loop below
        // needs this: it meets the root before the other cells. With 1 and 3 joined and 2 alone,
        // the bodies are 1, 2, 1.
        if (a != b) root[std::max(a, b)] = std::min(a, b);
      }
  std::vector<int> body(neighbours.size(), 0);
  int bodies = 0;
  for (int c = 1; c <= cells; ++c) {
    const int r = find(c);
    body[c] = r == c ? ++bodies : body[r];
  }
  return body;
}

StrandedGroup strandedGroup(const std::vector<int>& bodies, const std::vector<std::vector<int>>& groupCells,
                            const std::vector<bool>& carries) {
  const auto bodyOf = [&](int c) { return c >= 1 && static_cast<std::size_t>(c) < bodies.size() ? bodies[c] : 0; };
  // The groups that reach each body.
  std::vector<std::set<int>> reaching;
  for (std::size_t g = 1; g < groupCells.size(); ++g)
    for (int c : groupCells[g]) {
      const int b = bodyOf(c);
      if (b == 0) continue;
      if (reaching.size() <= static_cast<std::size_t>(b)) reaching.resize(b + 1);
      reaching[b].insert(static_cast<int>(g));
    }
  for (std::size_t g = 1; g < groupCells.size(); ++g) {
    if (g >= carries.size() || !carries[g]) continue;
    for (int c : groupCells[g]) {
      const int b = bodyOf(c);
      // Group g itself put an entry in this set, so a size of 1 means that no other group reaches
      // the body.
      if (b != 0 && reaching[b].size() == 1) return {static_cast<int>(g), c};
    }
  }
  return {};
}

}  // namespace quelm
