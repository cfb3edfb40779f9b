// A sediment run continued from what a run of its first step wrote (its
// result, grid, bed and suspended sand) goes on as the run of all its steps:
// the bed it ends with and the flow of its last step are those of the
// uninterrupted run, when the grid is regenerated only every few steps
// (F 99) and when the bed points move without a grid update (F 255 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_case.h"
#include "support/text_lines.h"

namespace quelm {
namespace {

constexpr const char* kSand =
    "G 1 13 6 6 1\nN 0 1 1.0\nS 1 0.0003 0.04\nF 37 2\nM 1 1 0.0005\nF 41 1\nF 33 10 100\nF 4 0 100 0\n"
    "K 4 1 1 1 200 1 1\nF 168 3\nK 5 0 0 0 10 0 0\nF 329 1 1 0 0 1 1 1\n";

std::string sandControl(const std::string& letters, int steps, const std::string& option) {
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  control.replace(control.find("G 1 13 6 6 1\nN 0 1 1.0\n"), 22, kSand);
  control.replace(control.find("F 2 U\n"), 6, "F 2 " + letters + "\n");
  return control + "K 1 " + std::to_string(steps) + "\n" + option + "\n";
}

// The bed level of each grid point of a bedres file.
std::map<std::pair<int, int>, double> bedLevels(const std::string& bedres) {
  std::map<std::pair<int, int>, double> levels;
  const std::vector<std::string> lines = test::textLines(bedres);
  for (std::size_t n = 2; n < lines.size(); ++n) {
    // A grid point's line holds seven numbers; the bed-cell lines that
    // follow hold more.
    std::istringstream in(lines[n]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (v.size() != 7) break;
    levels[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = v[3];
  }
  return levels;
}

// The six values of each cell line of a result file.
std::map<int, std::vector<double>> cellValues(const std::string& result) {
  std::map<int, std::vector<double>> cells;
  for (const std::string& line : test::textLines(result)) {
    if (line.empty() || line[0] != 'C') continue;
    std::istringstream in(line.substr(1));
    int c = 0;
    in >> c;
    std::vector<double> v(6);
    for (double& x : v) in >> x;
    cells[c] = v;
  }
  return cells;
}

class ContinuedSedimentRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ContinuedSedimentRun, EndsWithTheBedAndFlowOfTheWholeRun) {
  const std::string option = GetParam();
  test::CaseDir whole, first, then;
  whole.write("control", sandControl("US", 3, option));
  first.write("control", sandControl("USMHF", 1, option));
  then.write("control", sandControl("UROSM", 2, option + "\nF 306 1"));
  for (const test::CaseDir* d : {&whole, &first})
    d->write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  ASSERT_EQ(test::runEngine(whole).exitCode, 1) << whole.read("rezizo.mpi1");
  ASSERT_EQ(test::runEngine(first).exitCode, 1) << first.read("rezizo.mpi1");
  for (const auto& [written, read] : {std::pair<const char*, const char*>{"result", "result"},
                                      {"unstruc", "unstruc"},
                                      {"bedres.t", "bedres"},
                                      {"con2res.new", "con2res"}})
    then.write(read, first.read(written));
  ASSERT_EQ(test::runEngine(then).exitCode, 1) << then.read("rezizo.mpi1");

  // The bed levels, against the largest change of the whole run.
  const auto start = bedLevels(first.read("bedres.t")), wholeBed = bedLevels(whole.read("bedres.t")),
             thenBed = bedLevels(then.read("bedres.t"));
  ASSERT_EQ(wholeBed.size(), thenBed.size());
  double change = 0, apart = 0;
  for (const auto& [point, level] : wholeBed) {
    change = std::max(change, std::fabs(level - start.at(point)));
    apart = std::max(apart, std::fabs(level - thenBed.at(point)));
  }
  ASSERT_GT(change, 1e-6) << "the bed must move for the comparison to tell";
  EXPECT_LE(apart, 1e-5 * change) << "largest change " << change;

  // Each field of the cells, against its largest value.
  const auto wholeCells = cellValues(whole.read("result")), thenCells = cellValues(then.read("result"));
  ASSERT_EQ(wholeCells.size(), thenCells.size());
  for (int f = 0; f < 6; ++f) {
    double largest = 0, fieldApart = 0;
    for (const auto& [c, v] : wholeCells) {
      largest = std::max(largest, std::fabs(v[f]));
      fieldApart = std::max(fieldApart, std::fabs(v[f] - thenCells.at(c)[f]));
    }
    EXPECT_LE(fieldApart, 1e-5 * largest + 1e-12) << "field " << f;
  }

  // The bed and the result the continued run writes count the steps of the
  // whole run, so that a run continued from them goes on counting.
  EXPECT_EQ(test::textLines(then.read("bedres.t")).at(0), "Results from QUELM 2.0, iter = 3");
  EXPECT_EQ(test::textLines(then.read("result")).at(1), "Results, iter = 3");
}

INSTANTIATE_TEST_SUITE_P(BedChange, ContinuedSedimentRun,
                         ::testing::Values("F 99 2", "F 255 2", ""),
                         [](const auto& info) {
                           std::string name = *info.param ? info.param : "every_step";
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// The z of the points of a grid file (its first line ends with their count).
std::vector<double> pointLevels(const std::string& unstruc) {
  const std::vector<std::string> lines = test::textLines(unstruc);
  std::istringstream head(lines.at(0));
  int count = 0;
  for (int n; head >> n;) count = n;
  std::vector<double> z;
  for (int p = 1; p <= count; ++p) {
    double x = 0, y = 0, level = 0;
    std::istringstream(lines.at(p)) >> x >> y >> level;
    z.push_back(level);
  }
  return z;
}

// A run of the flow alone on the bed a sediment run moved without grid
// update builds its cells on the moved bed points, to compute the flow over
// that bed.
TEST(ContinuedSedimentRun, FlowAloneTakesItsCellsOnTheMovedBed) {
  test::CaseDir first, flow;
  first.write("control", sandControl("USMHF", 1, "F 255 2"));
  first.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  ASSERT_EQ(test::runEngine(first).exitCode, 1) << first.read("rezizo.mpi1");
  flow.write("control", sandControl("URH", 1, "F 255 2"));
  flow.write("unstruc", first.read("unstruc"));
  flow.write("result", first.read("result"));
  flow.write("bedres", first.read("bedres.t"));
  ASSERT_EQ(test::runEngine(flow).exitCode, 1) << flow.read("rezizo.mpi1");

  // The bed point moved most, and whether a point of a grid stands at its level.
  double moved = 0;
  for (const auto& [point, level] : bedLevels(first.read("bedres.t")))
    if (std::fabs(level) > std::fabs(moved)) moved = level;
  ASSERT_GT(std::fabs(moved), 1e-6) << "the sand run must move the bed";
  const auto standsAtMovedLevel = [moved](const std::vector<double>& z) {
    return std::any_of(z.begin(), z.end(), [moved](double level) { return std::fabs(level - moved) < 1e-9; });
  };
  EXPECT_FALSE(standsAtMovedLevel(pointLevels(first.read("unstruc")))) << "the sand run's cells keep the flat bed";
  EXPECT_TRUE(standsAtMovedLevel(pointLevels(flow.read("unstruc")))) << "moved bed level " << moved;
}

}  // namespace
}  // namespace quelm
