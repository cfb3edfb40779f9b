#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/profile_stencil.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

std::vector<std::string> interpolLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The numbers of a line after its leading record letter, if any.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line[0] >= 'A' && line[0] <= 'Z' ? line.substr(1) : line);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The box grid (x 0..6, y 0..2, bed 10, surface 11.5) is the whole
// structured grid. The flow runs along x at 1 m/s.
class Profiles : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildResultBox(4, 3);
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = 1;
      V[c] = W[c] = 0;
      Ck[c] = 0.01;
      Ceps[c] = 0.001;
    }
  }
  void points(const std::string& text) { dir_.write("interpol", text); }
};

// Point (3.1, 1.1): nearest centre that of top cell 12 (3, 1.5), its
// south neighbour 9, east neighbour 18 and their diagonal 15, at 0.05 of
// the way east and 0.4 of the way south; the profile of the field
// U = z - 10 + 0.1 x - 0.2 y follows it exactly down the three levels.
TEST_F(Profiles, VelocityProfile) {
  points("M 3.1 1.1\n");
  OutputOption = 2;
  for (int c = 1; c <= NoCells; ++c) U[c] = Czcenter[c] - 10 + 0.1 * Cxcenter[c] - 0.2 * Cycenter[c];
  writeInterpolatedResults(0);
  const std::vector<std::string> l = interpolLines(dir_.read("interres"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "M 3.100000 1.100000 12 9 18 15 0.570000 0.380000 0.030000 0.020000");
  EXPECT_EQ(l[1], "11.250000 1.340000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_EQ(l[2], "10.750000 0.840000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_EQ(l[3], "10.250000 0.340000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_NE(log().find("Have read 1 M data sets from the interpol file\n"), std::string::npos);
}

TEST_F(Profiles, KindsOfTheInterresFile) {
  FSets.NoComponents = 2;
  ASSERT_TRUE(Ccomp.allocate(2, FSets.MaxCeller + 2));
  for (int c = 1; c <= NoCells; ++c) {
    Ccomp[0][c] = 1;
    Ccomp[1][c] = 2;
    conc[0][c] = 3e-3;
    conc[1][c] = 4e-3;
  }
  struct Case {
    const char* name;
    int f48, f309, position10;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"levels", 4, 0, 0, {"Z 3.100000 1.100000 10.000000 11.500000"}},
      {"levels by F 329", 0, 0, 4, {"Z 3.100000 1.100000 10.000000 11.500000"}},
      {"components", 3, 0, 0,
       {"Q 3.100000 1.100000", "11.250000 1.000000e+00 2.000000e+00", "10.750000 1.000000e+00 2.000000e+00",
        "10.250000 1.000000e+00 2.000000e+00"}},
      {"sediment", 0, 0, 6,
       {"C 3.100000 1.100000", "11.250000 3.000000e-03 4.000000e-03", "10.750000 3.000000e-03 4.000000e-03",
        "10.250000 3.000000e-03 4.000000e-03"}},
      {"surface speed", 5, 0, 0, {"N 3.100000 1.100000 1.000000"}},
      {"variable list", 0, 101, 0,
       {"Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell height",
        "M 3.100000 1.100000 12 9 18 15 0.570000 0.380000 0.030000 0.020000",
        "11.250000 1.000000 0.000000 0.000000 0.010000 0.001000  4.000000e-03 0.500000",
        "10.750000 1.000000 0.000000 0.000000 0.010000 0.001000  4.000000e-03 0.500000",
        "10.250000 1.000000 0.000000 0.000000 0.010000 0.001000  4.000000e-03 0.500000"}},
      {"no kind selected", 1, 0, 0, {}},
      {"a positive F 309 alone selects none", 0, 7, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points("M 3.1 1.1\n");
    InterpolLast = -1;
    OutputOption = c.f48;
    FSets.InterresOption = c.f309;
    FSets.WriteFileFlag[10] = c.position10;
    writeInterpolatedResults(0);
    EXPECT_EQ(interpolLines(dir_.read("interres")), c.expected);
  }
}

// Points beside a wall take the wall row's values; a point off the grid has
// no surface speed, nor one without a top cell within 10000 m.
TEST_F(Profiles, PointsAtTheEdgeOfTheGrid) {
  points("M 0.1 0.1\nM 0.1 1.1\nM -1 0.5\nM 20000 0\n");
  OutputOption = 5;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres")),
            (std::vector<std::string>{"N 0.100000 0.100000 1.000000", "N 0.100000 1.100000 1.000000",
                                      "N -1.000000 0.500000 0.000000", "N 20000.000000 0.000000 0.000000"}));
  EXPECT_NE(log().find("Warning: no top cell lies within 10000 m of interpol point 4 (20000.000000, 0.000000)\n"),
            std::string::npos);

  // Off the wetted grid a profile has no cells and no levels, as a point
  // that no top cell is near.
  OutputOption = 2;
  writeInterpolatedResults(0);
  const std::vector<std::string> l = interpolLines(dir_.read("interres"));
  ASSERT_EQ(l.size(), 4u + 4u + 1u + 1u);
  EXPECT_EQ(l[0], "M 0.100000 0.100000 3 0 0 0 1.000000 0.000000 0.000000 0.000000");
  EXPECT_EQ(l[4], "M 0.100000 1.100000 6 3 0 0 0.600000 0.400000 0.000000 0.000000");
  EXPECT_EQ(l[8], "M -1.000000 0.500000 0 0 0 0 0.000000 0.000000 0.000000 0.000000");
  EXPECT_EQ(l[9], "M 20000.000000 0.000000 0 0 0 0 0.000000 0.000000 0.000000 0.000000");
}

TEST_F(Profiles, PointThatIsNotFiniteIsRefused) {
  for (const char* text : {"M 3.1 1.1\nM nan 1.1\n", "M 3.1 1.1\nM 3.1 1e400\n"}) {
    points(text);
    OutputOption = 2;
    EXPECT_EXIT(writeInterpolatedResults(0), ::testing::ExitedWithCode(-1 & 0xff), "") << text;
    const std::string second = std::string(text).substr(10, std::string(text).size() - 11);
    EXPECT_NE(log().find("Error in interpol file: M data set 2, line 2: \"" + second +
                         "\",\nholds a number that is not finite: every capital M starts a point"),
              std::string::npos)
        << log();
  }
}

// A record cut short and a word with a capital M would put a profile at a
// point nobody gave: both are refused with the record's line.
TEST_F(Profiles, RecordWithoutItsTwoNumbersIsRefused) {
  for (const auto& [text, expected] :
       {std::pair{"M 10.0 3.0\nM 7.0\n", "M data set 2, line 2: \"M 7.0\",\ndoes not hold two numbers"},
        std::pair{"Measured profiles\nM 10.0 3.0\n", "M data set 1, line 1: \"Measured profiles\",\ndoes not hold two"}}) {
    points(text);
    OutputOption = 2;
    EXPECT_EXIT(writeInterpolatedResults(0), ::testing::ExitedWithCode(-1 & 0xff), "") << text;
    EXPECT_NE(log().find(std::string("Error in interpol file: ") + expected), std::string::npos) << log();
  }
}

// The depth-integrated flow across a line across the flow is U times the
// depth, 1.5 m2/s, whichever way the line is listed; along the flow it is 0.
// The closing line gives the discharge across the wetted part of the line
// (1.5 m2/s over the 2 m width), wherever its points fall: a point on a bank
// or beyond it adds nothing of the wall row's flow outside the banks.
TEST_F(Profiles, DischargeAcrossThePolyline) {
  OutputOption = 14;
  points("M 3.1 0.1\nM 3.1 1.0\nM 3.1 1.9\n");
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 3.100000 0.100000 1.500000", "Q 3.100000 1.000000 1.500000",
                                      "Q 3.100000 1.900000 1.500000", "Discharge 2.700000"}));
  points("M 3.1 1.9\nM 3.1 1.0\nM 3.1 0.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14"))[2], "Q 3.100000 0.100000 1.500000");
  EXPECT_EQ(interpolLines(dir_.read("interres14"))[3], "Discharge 2.700000");

  points("M 1.1 1.1\nM 4.9 1.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 1.100000 1.100000 0.000000", "Q 4.900000 1.100000 0.000000",
                                      "Discharge 0.000000"}));
  // Points beyond the banks carry no water, and the discharge is that of
  // the 2 m between the banks at any spacing of the points, points on the
  // banks included.
  for (const char* line : {"M 3.1 -1.0\nM 3.1 0.1\nM 3.1 1.9\nM 3.1 3.0\n", "M 3.1 -2\nM 3.1 0\nM 3.1 2\nM 3.1 4\n",
                           "M 3.1 -1\nM 3.1 4\n", "M 3.1 -0.5\nM 3.1 0\nM 3.1 0.5\nM 3.1 1\nM 3.1 1.5\nM 3.1 2\nM 3.1 2.5\n",
                           "M 2.1 -1\nM 4.1 3\n"}) {
    points(line);
    InterpolLast = -1;
    writeInterpolatedResults(0);
    EXPECT_EQ(interpolLines(dir_.read("interres14")).back(), "Discharge 3.000000") << line;
  }
  points("M 3.1 -1.0\nM 3.1 0.1\nM 3.1 1.9\nM 3.1 3.0\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 3.100000 -1.000000 0.000000", "Q 3.100000 0.100000 1.500000",
                                      "Q 3.100000 1.900000 1.500000", "Q 3.100000 3.000000 0.000000",
                                      "Discharge 3.000000"}));
  // A single point has no direction and no length.
  points("M 3.1 1.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 3.100000 1.100000 0.000000", "Discharge 0.000000"}));
}

// A compound section: the row y < 1 a floodplain of one cell (0.5 m deep,
// 0.5 m2/s), the row y > 1 the channel of three (1.5 m deep, 1.5 m2/s);
// 2 m3/s between the banks. The unit discharge between the rows lies
// between theirs, and the line's discharge is the columns' at any spacing.
TEST_F(Profiles, DischargeAcrossACompoundSection) {
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0 && Cycenter[c] < 1) Ccellb[c] = 0;
  OutputOption = 14;
  const struct {
    double from, to, step, discharge;
  } spacings[] = {{-1, 3, 4, 2},   {-1, 3, 1, 2}, {-1, 3, 0.25, 2},
                  {3, -1, 0.5, 2},
                  {0.1, 1.9, 0.3, 2 - 0.1 * (0.5 + 1.5)}};  // stopping 0.1 m short of the banks
  for (const auto& at : spacings) {
    std::string line;
    const int n = static_cast<int>(std::lround(std::fabs(at.to - at.from) / at.step));
    for (int p = 0; p <= n; ++p)
      line += "M 3.1 " + std::to_string(at.from + (at.to > at.from ? 1 : -1) * p * at.step) + "\n";
    points(line);
    InterpolLast = -1;
    writeInterpolatedResults(0);
    const std::vector<std::string> l = interpolLines(dir_.read("interres14"));
    SCOPED_TRACE(line);
    ASSERT_EQ(l.back().substr(0, 10), "Discharge ");
    EXPECT_NEAR(std::stod(l.back().substr(10)), at.discharge, 0.005 * 2);
    for (size_t p = 0; p + 1 < l.size(); ++p) {
      const std::vector<double> q = numbers(l[p]);
      if (q[1] > 0 && q[1] < 2) {
        EXPECT_GE(q[2], 0.5 - 1e-9);
        EXPECT_LE(q[2], 1.5 + 1e-9);
      }
    }
  }
  points("M 3.1 0.5\nM 3.1 1.0\nM 3.1 1.5\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(interpolLines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 3.100000 0.500000 0.500000", "Q 3.100000 1.000000 1.000000",
                                      "Q 3.100000 1.500000 1.500000", "Discharge 1.000000"}));
}

// Five levels for three cells: the surface, the top centre twice, the
// centres below and the bed; no velocity at the bed.
TEST_F(Profiles, VelocitySection) {
  OutputOption = 12;
  std::snprintf(TSets.Title, sizeof TSets.Title, " Flume");
  points("M 3.1 0.1\nM 3.1 1.9\n");
  writeInterpolatedResults(0);
  const std::vector<std::string> l = interpolLines(dir_.read("ParaView2c.vtk"));
  ASSERT_EQ(l.size(), 6u + 20u + 2u + 2u + 4u);
  EXPECT_EQ(l[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(l[1], "QUELM 1 Flume ");
  EXPECT_EQ(l[4], "DIMENSIONS 5 2 2");
  EXPECT_EQ(l[5], "POINTS 20 double");
  const std::vector<std::string> firstColumn(l.begin() + 6, l.begin() + 11);
  EXPECT_EQ(firstColumn, (std::vector<std::string>{"0.000000 0.000000 11.500000", "0.000000 0.000000 11.250000",
                                                   "0.000000 0.000000 10.750000", "0.000000 0.000000 10.250000",
                                                   "0.000000 0.000000 10.000000"}));
  EXPECT_EQ(l[11], "1.800000 0.000000 11.500000");
  EXPECT_EQ(l[16], "0.000000 0.010000 11.500000");
  EXPECT_EQ(l[26], "");
  EXPECT_EQ(l[27], "POINT_DATA 20");
  EXPECT_EQ(l[28], "SCALARS Velocities float");
  EXPECT_EQ(l[29], "LOOKUP_TABLE default");
  for (int n = 30; n < 34; ++n) EXPECT_EQ(l[n], "1.000000 1.000000 1.000000 1.000000 0.000000 ");
  EXPECT_EQ(InterpolTopCell[0], 9);
  EXPECT_EQ(InterpolTopCell[1], 12);
}

// Concentrations keep the bottom cell's value down to the bed.
TEST_F(Profiles, ConcentrationSection) {
  OutputOption = 16;
  for (int c = 1; c <= NoCells; ++c) conc[0][c] = 2e-3, conc[1][c] = Czcenter[c] - 10;
  points("M 3.1 1.1\n");
  writeInterpolatedResults(0);
  const std::vector<std::string> l = interpolLines(dir_.read("ParaView2cc.vtk"));
  ASSERT_EQ(l.size(), 6u + 10u + 2u + 2u * (2u + 2u));
  EXPECT_EQ(l[18], "SCALARS Concentrations_0 float");
  EXPECT_EQ(l[20], "2.000000e-03 2.000000e-03 2.000000e-03 2.000000e-03 2.000000e-03 ");
  EXPECT_EQ(l[22], "SCALARS Concentrations_1 float");
  EXPECT_EQ(l[24], "1.250000e+00 1.250000e+00 7.500000e-01 2.500000e-01 2.500000e-01 ");
}

TEST_F(Profiles, FileNames) {
  points("M 3.1 1.1\n");
  writeInterpolatedResults(1);
  writeInterpolatedResults(1);
  EXPECT_TRUE(dir_.exists("interres.000"));
  EXPECT_TRUE(dir_.exists("interres.001"));
  EXPECT_FALSE(dir_.exists("interres"));

  PSets.DebugResultIter = 1;
  OutputOption = 14;
  writeInterpolatedResults(0);
  EXPECT_TRUE(dir_.exists("interres.002"));
  EXPECT_TRUE(dir_.exists("interres14.000"));
  OutputOption = 12;
  writeInterpolatedResults(0);
  EXPECT_TRUE(dir_.exists("pav2c_00000.vtk"));
  OutputOption = 16;
  MpiBlock = 3;
  writeInterpolatedResults(0);
  EXPECT_TRUE(dir_.exists("pav2cc_mpi3_00000.vtk"));
  EXPECT_TRUE(dir_.exists("interres.mpi3.000"));
  PSets.DebugResultIter = 0;
  writeInterpolatedResults(0);
  EXPECT_TRUE(dir_.exists("ParaView2cc.mpi3.vtk"));
  EXPECT_TRUE(dir_.exists("interres.mpi3"));
}

TEST_F(Profiles, InterpolFileMissingOrEmpty) {
  // No option asks for profiles: a missing file is not worth a warning.
  writeInterpolatedResults(0);
  EXPECT_EQ(count(log(), "Warning: Have not been able to open interpol file\n\n"), 0u);
  EXPECT_EQ(InterpolLast, -2);

  // Profiles asked for (F 48 2): one warning, and the file is not looked
  // for again.
  InterpolLast = -1;
  OutputOption = 2;
  writeInterpolatedResults(0);
  writeInterpolatedResults(0);
  EXPECT_EQ(count(log(), "Warning: Have not been able to open interpol file\n\n"), 1u);
  EXPECT_EQ(InterpolLast, -2);
  EXPECT_FALSE(dir_.exists("interres"));

  // Without M records the file is written without points, and read again.
  InterpolLast = -1;
  points("no points here\n");
  writeInterpolatedResults(0);
  writeInterpolatedResults(0);
  EXPECT_EQ(count(log(), "Have read 0 M data sets from the interpol file\n"), 2u);
  EXPECT_EQ(count(log(), "Warning: the interpol file holds no M record (a profile point): the profiles asked for are "
                         "not written\n"),
            2u);
  EXPECT_TRUE(dir_.exists("interres"));
  EXPECT_EQ(InterpolLast, -1);
}

// ---- The interpolation at a point ------------------------------------------------

// A channel of 6 x 4 columns of 2 m x 1 m (x 0..12, y 0..4, centre line
// y = 2) of three levels from z = 10 to 11.5.
test::BoxBlock channelBox() {
  test::BoxBlock b = test::resultBox();
  b.nI = 6;
  b.nJ = 4;
  return b;
}

// The top cell of column (i, j) of the channel, counted from 1: the columns
// are numbered i outer, j inner, three cells each.
int topCell(int i, int j) { return ((i - 1) * 4 + j) * 3; }

template <class F>
double interpolated(const ProfileStencil& s, F f) {
  double sum = 0;
  for (int k = 0; k < NoStencilCells; ++k)
    if (s.weight[k] != 0) sum += s.weight[k] * f(s.cell[k]);
  return sum;
}

class Stencils : public test::InCaseDir {
 protected:
  void SetUp() override { test::buildResultBox(7, 5, channelBox()); }
};

TEST_F(Stencils, CellsAndWeights) {
  struct Case {
    const char* name;
    double x, y;
    int cell[NoStencilCells];
    double weight[NoStencilCells];
    bool offGrid;
  };
  const Case cases[] = {
      {"at a centre", 5, 1.5, {topCell(3, 2), topCell(3, 3), topCell(4, 2), topCell(4, 3)}, {1, 0, 0, 0}, false},
      {"between four centres",
       5.5,
       1.2,
       {topCell(3, 2), topCell(3, 1), topCell(4, 2), topCell(4, 1)},
       {0.525, 0.225, 0.175, 0.075},
       false},
      {"beside the wall in line with a centre", 5, 0.2, {topCell(3, 1), 0, topCell(4, 1), 0}, {1, 0, 0, 0}, false},
      {"beside the wall between centres", 5.5, 0.2, {topCell(3, 1), 0, topCell(4, 1), 0}, {0.75, 0, 0.25, 0}, false},
      // Equally near the centres of columns (3, 4) and (4, 4): the lower
      // cell number is c0.
      {"on a row of centres midway", 6, 3.5, {topCell(3, 4), 0, topCell(4, 4), 0}, {0.5, 0, 0.5, 0}, false},
      {"in a corner", 0.3, 3.8, {topCell(1, 4), 0, 0, 0}, {1, 0, 0, 0}, false},
      {"off the grid beside it", -1, 2.5, {topCell(1, 3), topCell(1, 4), 0, 0}, {1, 0, 0, 0}, true},
      {"off the grid beyond its end", 13.5, 1.7, {topCell(6, 2), topCell(6, 3), 0, 0}, {0.8, 0.2, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileStencil s = profileStencil(c.x, c.y);
    for (int k = 0; k < NoStencilCells; ++k) {
      EXPECT_EQ(s.cell[k], c.cell[k]) << "k = " << k;
      EXPECT_NEAR(s.weight[k], c.weight[k], 1e-12) << "k = " << k;
    }
    EXPECT_EQ(s.offGrid, c.offGrid);
  }
}

// On a grid whose cells are general quadrilaterals, a field linear in x and
// y is reproduced exactly between the centres, and the weights are those
// of an interpolation (none negative, sum 1).
TEST_F(Stencils, LinearFieldOnADistortedGrid) {
  for (int p = 1; p <= NoPoints; ++p) {
    const double x = Px[p], y = Py[p];
    Px[p] = x + 0.3 * std::sin(0.7 * y) + 0.01 * x * y;
    Py[p] = y + 0.2 * std::sin(0.5 * x) + 0.02 * x * (y - 2);
  }
  metric();
  auto linear = [](double x, double y) { return 2 + 0.3 * x - 0.7 * y; };
  auto atCentre = [&](int c) { return linear(Cxcenter[c], Cycenter[c]); };
  const double at[] = {0.1, 0.5, 0.9};
  int checked = 0;
  for (int i = 1; i < 6; ++i) {
    for (int j = 1; j < 4; ++j) {
      const int q[4] = {topCell(i, j), topCell(i + 1, j), topCell(i, j + 1), topCell(i + 1, j + 1)};
      for (double xi : at) {
        for (double eta : at) {
          const double w[4] = {(1 - xi) * (1 - eta), xi * (1 - eta), (1 - xi) * eta, xi * eta};
          double x = 0, y = 0;
          for (int k = 0; k < 4; ++k) x += w[k] * Cxcenter[q[k]], y += w[k] * Cycenter[q[k]];
          SCOPED_TRACE(testing::Message() << "point " << x << " " << y);
          const ProfileStencil s = profileStencil(x, y);
          double sum = 0;
          for (double weight : s.weight) {
            EXPECT_GE(weight, 0);
            sum += weight;
          }
          EXPECT_NEAR(sum, 1, 1e-12);
          EXPECT_NEAR(interpolated(s, atCentre), linear(x, y), 1e-12);
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 5 * 3 * 9);
  // At a centre, exactly that cell's value.
  for (int c = 3; c <= NoCells; c += 3)
    EXPECT_EQ(interpolated(profileStencil(Cxcenter[c], Cycenter[c]), atCentre), atCentre(c));
}

// Column (4, 3) cut off from its neighbours, as a dry column beside an
// inner corner: a point between the centres of (3, 2), (4, 2) and (3, 3)
// is interpolated linearly in their triangle.
TEST_F(Stencils, MissingDiagonal) {
  for (int c = topCell(4, 3) - 2; c <= topCell(4, 3); ++c) {
    Ccellw[Ccelle[c]] = Ccelle[Ccellw[c]] = Ccells[Ccelln[c]] = Ccelln[Ccells[c]] = 0;
    Ccelle[c] = Ccellw[c] = Ccelln[c] = Ccells[c] = 0;
  }
  const ProfileStencil s = profileStencil(5.6, 1.9);
  const int cells[NoStencilCells] = {topCell(3, 2), topCell(3, 3), topCell(4, 2), 0};
  const double weights[NoStencilCells] = {0.3, 0.4, 0.3, 0};
  for (int k = 0; k < NoStencilCells; ++k) {
    EXPECT_EQ(s.cell[k], cells[k]);
    EXPECT_NEAR(s.weight[k], weights[k], 1e-12);
  }
  EXPECT_NEAR(interpolated(s, [](int c) { return 1 + 0.5 * Cxcenter[c] + 2 * Cycenter[c]; }), 1 + 0.5 * 5.6 + 2 * 1.9,
              1e-12);
}

// Two profile files of points mirrored about the centre line: the same
// levels, u, w, k and epsilon, and v of opposite sign; a value is
// mirror-equal when it differs by at most 1e-9 of its size.
void expectMirrored(const std::vector<std::string>& a, const std::vector<std::string>& b, const std::vector<int>& odd) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t n = 0; n < a.size(); ++n) {
    if (a[n][0] == 'M' || a[n][0] == 'Q') continue;
    SCOPED_TRACE(a[n] + " | " + b[n]);
    const std::vector<double> u = numbers(a[n]), v = numbers(b[n]);
    ASSERT_EQ(u.size(), v.size());
    for (size_t k = 0; k < u.size(); ++k) {
      const bool opposite = std::find(odd.begin(), odd.end(), int(k)) != odd.end();
      const double mirrored = opposite ? -v[k] : v[k];
      EXPECT_LE(std::fabs(u[k] - mirrored), 1e-9 * std::fabs(u[k])) << "value " << k;
    }
  }
}

// A flow mirror-symmetric about the channel's centre line gives
// mirror-symmetric profiles and discharges at mirrored points: on a row of
// centres, beside the walls and between rows.
TEST_F(Stencils, MirroredPointsGiveMirroredProfiles) {
  for (int c = 1; c <= NoCells; ++c) {
    const double x = Cxcenter[c], y = Cycenter[c] - 2, z = Czcenter[c] - 10;
    U[c] = 0.8 + 0.02 * x - 0.1 * y * y + 0.3 * z;
    V[c] = 0.05 * y * (1 + 0.1 * x);
    W[c] = 0.001 * x * (1 + y * y);
    Ck[c] = 0.01 + 0.001 * y * y;
    Ceps[c] = 0.001 + 0.0001 * y * y * y * y;
  }
  const char* south = "M 6 0.5\nM 5.3 1.2\nM 7.7 0.05\nM 0.3 1.9\nM 11.9 0.5\n";
  const char* north = "M 6 3.5\nM 5.3 2.8\nM 7.7 3.95\nM 0.3 2.1\nM 11.9 3.5\n";
  OutputOption = 2;
  dir_.write("interpol", south);
  writeInterpolatedResults(0);
  const std::vector<std::string> southProfiles = interpolLines(dir_.read("interres"));
  dir_.write("interpol", north);
  InterpolLast = -1;
  writeInterpolatedResults(0);
  expectMirrored(southProfiles, interpolLines(dir_.read("interres")), {2});
  EXPECT_EQ(southProfiles.size(), 5u * 4u);

  // Across the channel at x = 5.3, listed from either wall.
  OutputOption = 14;
  dir_.write("interpol", "M 5.3 0.1\nM 5.3 0.7\nM 5.3 1.3\nM 5.3 2.0\nM 5.3 2.7\nM 5.3 3.3\nM 5.3 3.9\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  const std::vector<std::string> across = interpolLines(dir_.read("interres14"));
  ASSERT_EQ(across.size(), 8u);
  for (int p = 0; p < 3; ++p) {
    const double q = numbers(across[p])[2], mirrored = numbers(across[6 - p])[2];
    EXPECT_LE(std::fabs(q - mirrored), 1e-9 * q) << across[p] << " | " << across[6 - p];
  }
}

// A channel 0.6 m deep made by scripts/make-channel.py runs to convergence;
// its profiles at points mirrored about the centre line agree to the print
// resolution, and the discharge across it sums to the inflow.
TEST(ProfilesOfARun, ChannelMadeByTheScript) {
  test::CaseDir dir;
  const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py " +
                           dir.path().string() +
                           " 20 4 0.6 10 4 4 1.2 'W 1 50 1 1' 'K 1 600 50000' 'K 4 1 1 1 200 1 1' 'F 48 14'"
                           " 'F 329 1 1 0 0 0 0 0 0 0 0 2' 'F 2 UWM'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // A line across the channel midway between two columns' centres, its
  // points mirrored about the centre line y = 2 in pairs p, 8 - p.
  const double y[] = {0.1, 0.5, 1.2, 1.5, 2.0, 2.5, 2.8, 3.5, 3.9};
  std::string points;
  for (double at : y) points += "M 10 " + std::to_string(at) + "\n";
  dir.write("interpol", points);
  const test::RunResult run = test::runEngine(dir);
  ASSERT_EQ(run.exitCode, 1) << dir.read("rezizo.mpi1");
  EXPECT_EQ(dir.read("rezizo.mpi1").find("Sum of fractions"), std::string::npos);
  EXPECT_NE(dir.read("rezizo.mpi1").find("Solution converged"), std::string::npos);

  // Each point: its M line and four levels of z, u, v, w, k, epsilon.
  const std::vector<std::string> profiles = interpolLines(dir.read("interres.000"));
  ASSERT_EQ(profiles.size(), 9u * 5u);
  for (int p = 0; p < 4; ++p) {
    for (int l = 1; l < 5; ++l) {
      const std::string& a = profiles[5 * p + l];
      const std::string& b = profiles[5 * (8 - p) + l];
      SCOPED_TRACE(a + " | " + b);
      const std::vector<double> u = numbers(a), v = numbers(b);
      ASSERT_EQ(u.size(), 6u);
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(u[k], k == 2 ? -v[k] : v[k], 2e-6) << "value " << k;
    }
  }

  // The discharge per width at the points, held at the wall values beyond
  // the first and last, integrates to the 1.2 m3/s that flows in.
  const std::vector<std::string> across = interpolLines(dir.read("interres14"));
  ASSERT_EQ(across.size(), 10u);
  double q[9];
  for (int p = 0; p < 9; ++p) q[p] = numbers(across[p])[2];
  double discharge = q[0] * y[0] + q[8] * (4 - y[8]);
  for (int p = 0; p < 8; ++p) discharge += 0.5 * (q[p] + q[p + 1]) * (y[p + 1] - y[p]);
  EXPECT_NEAR(discharge, 1.2, 0.012);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(q[p], q[8 - p], 2e-6);
  // The file's own discharge across the line, which stops 0.1 m short of
  // each bank: with the wall rows' flow over those 0.1 m, the inflow within
  // 0.5 %.
  ASSERT_EQ(across[9].substr(0, 10), "Discharge ");
  EXPECT_NEAR(std::stod(across[9].substr(10)) + 0.1 * (q[0] + q[8]), 1.2, 0.006);
}

// The reach of a compound section: a main channel 16 m wide with 1:4 banks
// up to floodplains 1 m higher, 2 m of water, on the fixed levels of G 3, so
// the floodplain columns hold 3 cells where the main channel holds 6. A line
// from bank to bank across the middle carries the 40 m3/s that flows in, at
// any spacing of its points.
TEST(ProfilesOfARun, DischargeAcrossACompoundReach) {
  test::CaseDir dir;
  const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py --flat --compound=16,1 " +
                           dir.path().string() +
                           " 800 40 2 40 10 5 40 'F 64 0' 'G 3 0 0.333333 0.666667 1 1.333333 1.666667 2' 'W 1 50 1 1'"
                           " 'K 1 4000 50000' 'F 168 3' 'K 5 0 0 0 10 0 0' 'K 4 1 1 1 2 1 1' 'K 3 0.9 0.9 0.9 1 0.9 0.9'"
                           " 'F 171 1' 'F 48 14' 'F 2 UWM'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  for (const double spacing : {4.0, 0.25}) {
    std::string points;
    for (int k = 0; k * spacing <= 40; ++k) points += "M 390 " + std::to_string(k * spacing) + "\n";
    dir.write("interpol", points);
    const test::RunResult run = test::runEngine(dir);
    ASSERT_EQ(run.exitCode, 1) << dir.read("rezizo.mpi1");
    ASSERT_NE(dir.read("rezizo.mpi1").find("Solution converged"), std::string::npos);
    const std::vector<std::string> across = interpolLines(dir.read("interres14"));
    ASSERT_EQ(across.back().substr(0, 10), "Discharge ");
    EXPECT_NEAR(std::stod(across.back().substr(10)), 40.0, 0.2) << "spacing " << spacing;
  }
}

}  // namespace
}  // namespace quelm::test
