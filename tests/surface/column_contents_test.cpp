// The exchanges that carry the columns' contents with the water a surface
// update moves between them: they meet every column's gain, move mass only
// from column to column, and keep a uniform value uniform.
#include "surface/column_contents.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <vector>

namespace quelm {
namespace {

// The net inflow of the exchanges into each column.
std::vector<double> netInflow(const ColumnLinks& links, const std::vector<double>& psi) {
  std::vector<double> in(links.size(), 0.0);
  for (std::size_t m = 0; m < links.size(); ++m)
    for (const int n : links[m]) in[m] += psi[n] - psi[m];
  return in;
}

TEST(ColumnContents, ExchangesMeetTheGainsAndCarryTheTopValues) {
  struct Case {
    const char* name;
    ColumnLinks links;
    std::vector<double> gain;
  } cases[] = {
      // A row of three: the first column's water went to the last through
      // the middle one.
      {"row", {{1}, {0, 2}, {1}}, {-1, 0, 1}},
      // A ring of four (2 x 2 columns), two columns giving to the others.
      {"ring", {{1, 3}, {0, 2}, {1, 3}, {2, 0}}, {0.5, -0.2, -0.6, 0.3}},
      // Two separate pairs: each meets its own gains.
      {"two sets", {{1}, {0}, {3}, {2}}, {0.4, -0.4, -2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> psi = exchangePotential(c.links, c.gain);
    const std::vector<double> in = netInflow(c.links, psi);
    for (std::size_t m = 0; m < c.gain.size(); ++m) EXPECT_NEAR(in[m], c.gain[m], 1e-12) << m;
    // A uniform value stays uniform: each column holds it times its water.
    const std::vector<double> water = {2, 3, 4, 5};
    std::vector<double> mass(c.gain.size()), top(c.gain.size(), 7.0);
    for (std::size_t m = 0; m < mass.size(); ++m) mass[m] = 7.0 * water[m];
    const std::vector<double> after = massAfterExchange(c.links, psi, mass, top);
    for (std::size_t m = 0; m < mass.size(); ++m) EXPECT_NEAR(after[m], 7.0 * (water[m] + c.gain[m]), 1e-12);
    // Mass moves only between columns, at the value of the column it leaves.
    std::vector<double> values(c.gain.size());
    std::iota(values.begin(), values.end(), 1.0);
    const std::vector<double> moved = massAfterExchange(c.links, psi, std::vector<double>(values.size(), 0.0), values);
    EXPECT_NEAR(std::accumulate(moved.begin(), moved.end(), 0.0), 0.0, 1e-12);
  }
  // In the row the middle column passes on what it receives at the first
  // column's value and loses its own: 1 x 1 in, 1 x 2 out.
  const std::vector<double> psi = exchangePotential({{1}, {0, 2}, {1}}, {-1, 0, 1});
  const std::vector<double> moved = massAfterExchange({{1}, {0, 2}, {1}}, psi, {0, 0, 0}, {1, 2, 3});
  EXPECT_NEAR(moved[0], -1, 1e-12);
  EXPECT_NEAR(moved[1], -1, 1e-12);
  EXPECT_NEAR(moved[2], 2, 1e-12);
}

}  // namespace
}  // namespace quelm
