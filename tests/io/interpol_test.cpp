#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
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

// Point (3.1, 1.1): nearest top cell 18 (corner 1 at (4, 1)), south 15,
// west 12, south-west 9; the profile follows U = z - 10 down the three levels.
TEST_F(Profiles, VelocityProfile) {
  points("M 3.1 1.1\n");
  OutputOption = 2;
  for (int c = 1; c <= NoCells; ++c) U[c] = Czcenter[c] - 10;
  writeInterpolatedResults(0);
  const std::vector<std::string> l = lines(dir_.read("interres"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "M 3.100000 1.100000 18 15 12 9 0.515026 0.501885 2.425350 1.643987");
  EXPECT_EQ(l[1], "11.250000 1.250000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_EQ(l[2], "10.750000 0.750000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_EQ(l[3], "10.250000 0.250000 0.000000 0.000000 0.010000 0.001000");
  EXPECT_NE(log().find("Have read 1 M data sets from the interpol file\n"), std::string::npos);
}

TEST_F(Profiles, KindsOfTheInterresFile) {
  NoComponents = 2;
  ASSERT_TRUE(Ccomp.allocate(2, MaxCeller + 2));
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
        "M 3.100000 1.100000 18 15 12 9 0.515026 0.501885 2.425350 1.643987",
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
    InterresOption = c.f309;
    WriteFileFlag[10] = c.position10;
    writeInterpolatedResults(0);
    EXPECT_EQ(lines(dir_.read("interres")), c.expected);
  }
}

// Where a column of the stencil is missing, or no top cell is near at all.
TEST_F(Profiles, MissingCellsGetNoWeight) {
  points("M 0.1 0.1\nM 0.1 1.1\nM 20000 0\n");
  OutputOption = 5;
  writeInterpolatedResults(0);
  EXPECT_EQ(lines(dir_.read("interres")),
            (std::vector<std::string>{"N 0.100000 0.100000 0.000000", "N 0.100000 1.100000 0.000000",
                                      "N 20000.000000 0.000000 0.000000"}));
  EXPECT_NE(log().find("Warning: no top cell lies within 10000 m of interpol point 2 (20000.000000, 0.000000)\n"),
            std::string::npos);

  OutputOption = 2;
  writeInterpolatedResults(0);
  const std::vector<std::string> l = lines(dir_.read("interres"));
  ASSERT_EQ(l.size(), 4u + 4u + 1u);
  EXPECT_EQ(l[0], "M 0.100000 0.100000 3 0 0 0 1.015345 0.000000 0.000000 0.000000");
  EXPECT_EQ(l[8], "M 20000.000000 0.000000 0 0 0 0 0.000000 0.000000 0.000000 0.000000");
}

TEST_F(Profiles, PointThatIsNotFiniteIsRefused) {
  for (const char* text : {"M 3.1 1.1\nM nan 1.1\n", "M 3.1 1.1\nM 3.1 1e400\n"}) {
    points(text);
    OutputOption = 2;
    EXPECT_EXIT(writeInterpolatedResults(0), ::testing::ExitedWithCode(-1 & 0xff), "") << text;
    EXPECT_NE(log().find("Error in interpol file: M data set 2 holds a number that is not finite\n"), std::string::npos)
        << text;
  }
}

// The depth-integrated flow across a line across the flow is U times the
// depth, 1.5 m2/s, whichever way the line is listed; along the flow it is 0.
TEST_F(Profiles, DischargeAcrossThePolyline) {
  OutputOption = 14;
  points("M 3.1 0.1\nM 3.1 1.0\nM 3.1 1.9\n");
  writeInterpolatedResults(0);
  EXPECT_EQ(lines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 3.100000 0.100000 1.500000", "Q 3.100000 1.000000 1.500000",
                                      "Q 3.100000 1.900000 1.500000"}));
  points("M 3.1 1.9\nM 3.1 1.0\nM 3.1 0.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(lines(dir_.read("interres14"))[2], "Q 3.100000 0.100000 1.500000");

  points("M 1.1 1.1\nM 4.9 1.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(lines(dir_.read("interres14")),
            (std::vector<std::string>{"Q 1.100000 1.100000 0.000000", "Q 4.900000 1.100000 0.000000"}));
  // A single point has no direction.
  points("M 3.1 1.1\n");
  InterpolLast = -1;
  writeInterpolatedResults(0);
  EXPECT_EQ(lines(dir_.read("interres14")), (std::vector<std::string>{"Q 3.100000 1.100000 0.000000"}));
}

// Five levels for three cells: the surface, the top centre twice, the
// centres below and the bed; no velocity at the bed.
TEST_F(Profiles, VelocitySection) {
  OutputOption = 12;
  std::snprintf(Title, sizeof Title, " Flume");
  points("M 3.1 0.1\nM 3.1 1.9\n");
  writeInterpolatedResults(0);
  const std::vector<std::string> l = lines(dir_.read("ParaView2c.vtk"));
  ASSERT_EQ(l.size(), 6u + 20u + 2u + 2u + 4u);
  EXPECT_EQ(l[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(l[1], "QUELM 1 Flume ");
  EXPECT_EQ(l[4], "DIMENSIONS 5 2 2");
  EXPECT_EQ(l[5], "POINTS 20 float");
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
  EXPECT_EQ(InterpolTopCell[0], 15);
  EXPECT_EQ(InterpolTopCell[1], 18);
}

// Concentrations keep the bottom cell's value down to the bed.
TEST_F(Profiles, ConcentrationSection) {
  OutputOption = 16;
  for (int c = 1; c <= NoCells; ++c) conc[0][c] = 2e-3, conc[1][c] = Czcenter[c] - 10;
  points("M 3.1 1.1\n");
  writeInterpolatedResults(0);
  const std::vector<std::string> l = lines(dir_.read("ParaView2cc.vtk"));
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

  DebugResultIter = 1;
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
  DebugResultIter = 0;
  writeInterpolatedResults(0);
  EXPECT_TRUE(dir_.exists("ParaView2cc.mpi3.vtk"));
  EXPECT_TRUE(dir_.exists("interres.mpi3"));
}

TEST_F(Profiles, InterpolFileMissingOrEmpty) {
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
  EXPECT_TRUE(dir_.exists("interres"));
  EXPECT_EQ(InterpolLast, -1);
}

}  // namespace
}  // namespace quelm
