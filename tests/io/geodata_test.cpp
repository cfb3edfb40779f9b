#include "io/geodata.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

bool geodataContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The quadrant search and the interpolation around the grid point (0, 0).
struct QuadrantCase {
  const char* name;
  std::vector<std::array<double, 3>> points;
  double radius;
  int method;
  double z;
  bool approximate, empty;
  std::array<int, 4> index;  // NE, NW, SW, SE
};

TEST(GeodataQuadrants, NearestPointPerQuadrantAndItsWeighting) {
  const double far = 1e10;
  const QuadrantCase cases[] = {
      {"four corners of a square give their mean", {{1, 1, 1}, {-1, 1, 2}, {-1, -1, 3}, {1, -1, 6}}, far, 0, 3,
       false, false, {0, 1, 2, 3}},
      {"the same by pairs", {{1, 1, 1}, {-1, 1, 2}, {-1, -1, 3}, {1, -1, 6}}, far, 1, 3, false, false, {0, 1, 2, 3}},
      {"NE and NW only: their mean, approximate", {{1, 1, 2}, {-1, 2, 4}}, far, 0, 3, true, false, {0, 1, -1, -1}},
      {"of two equally near points the earlier wins", {{1, 0, 5}, {0, 1, 9}}, far, 0, 5, true, false, {0, -1, -1, -1}},
      {"a point at the grid point's x south of it is SE", {{0, -1, 4}}, far, 0, 4, true, false, {-1, -1, -1, 0}},
      {"... also inside a window", {{0, -1, 4}}, 5, 0, 4, true, false, {-1, -1, -1, 0}},
      {"a window of 10000 keeps the open square", {{10000, 0, 4}}, 10000, 0, 0, false, true, {-1, -1, -1, -1}},
      {"above 10000 there is no window", {{10000, 0, 4}}, 10000.5, 0, 4, true, false, {0, -1, -1, -1}},
      {"a point on the grid point, inverse distance: its level",
       {{0, 0, 5}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, far, 0, 5, false, false, {0, 1, 2, 3}},
      {"a point on the grid point, its pair only: its level", {{0, 0, 5}, {-1, -1, 1}}, far, 0, 5, false, false,
       {0, -1, 1, -1}},
      // Pair NE-SW gives 5, pair NW-SE 1; s = sqrt2 / (3 sqrt2) = 1/3.
      {"a point on the grid point, by pairs: mixed with the other pair",
       {{0, 0, 5}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, far, 1, 11.0 / 3, false, false, {0, 1, 2, 3}},
      {"pair NW-SE only, by distance", {{-1, 0, 2}, {0, -3, 8}}, far, 0, 3.5, false, false, {-1, 0, -1, 1}},
      {"no point", {}, far, 0, 0, false, true, {-1, -1, -1, -1}},
  };
  for (const QuadrantCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x, y, z;
    for (const auto& p : c.points) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
    const QuadrantPoints q =
        findQuadrantPoints(0, 0, x.data(), y.data(), z.data(), static_cast<int>(x.size()), c.radius);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.index[k], c.index[k]) << "quadrant " << k;
    const BedEstimate e = interpolateFromQuadrants(q, c.method);
    EXPECT_EQ(e.approximate, c.approximate);
    EXPECT_EQ(e.empty, c.empty);
    if (!c.empty) {
      EXPECT_NEAR(e.z, c.z, 1e-12);
      EXPECT_NEAR(e.weight[0] + e.weight[1] + e.weight[2] + e.weight[3], 1.0, 1e-12);
    }
  }
}

// Blocks over a grid of lines 10 m apart in x and 5 m in y, bed at 7 m, in
// a working directory named after the test (death tests rerun the body and
// must find the same directory).
class Geodata : public ::testing::Test {
 protected:
  Geodata()
      : dir_(std::string("geodata-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()), in_(dir_) {}

  void SetUp() override {
    dir_.write("rezizo.mpi1", "");
    test::allocateStructuredGrid(8, 6, 3);
    NoGeoPoints = 0;
    NoBlocks = 2;
    // Block 1 takes its bed from the points, block 2 (no uniform levels) not.
    Blocks[1].iFirst = 2, Blocks[1].iLast = 5, Blocks[1].jFirst = 2, Blocks[1].jLast = 4, Blocks[1].zLevelFlag = 1;
    Blocks[2] = Blocks[1];
    Blocks[2].iFirst = 7, Blocks[2].iLast = 8, Blocks[2].zLevelFlag = 0;
    resetBed();
  }
  void TearDown() override {
    resetArrayPointers();
    NoGeoPoints = 0;
    NoBlocks = 0;
    MpiBlock = 0;
    FSets.NoThreads = 0;
  }

  void resetBed() {
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
        GridX[i][j] = 10.0 * i;
        GridY[i][j] = 5.0 * j;
        GridZ[i][j][1] = 7.0;
      }
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }
  std::string bedLog() const { return dir_.read("rezizo.bed"); }

  CaseDir dir_;
  InDir in_;
};

double plane(double x, double y) { return 0.3 + 0.01 * x - 0.02 * y; }

// Four points on a plane placed symmetrically around every grid point of the
// grid: each bed level is the plane's value there, and the thread count does
// not change a single level. The block without uniform levels keeps its bed.
TEST_F(Geodata, PointsOnAPlaneAroundEveryGridPointGiveThePlane) {
  std::string text;
  char line[120];
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j)
      for (const double dx : {-2.5, 2.5})
        for (const double dy : {-1.25, 1.25}) {
          const double x = 10.0 * i + dx, y = 5.0 * j + dy;
          std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", x, y, plane(x, y));
          text += line;
        }
  dir_.write("geodata", text + "Z\n");
  std::vector<double> serial;
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    FSets.NoThreads = threads;
    resetBed();
    EXPECT_EQ(interpolateBedFromGeodata(), 0);
    EXPECT_EQ(NoGeoPoints, (GSets.NoGridI + 2) * (GSets.NoGridJ + 2) * 4);
    std::vector<double> levels;
    double worst = 0;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 4; ++j) {
        worst = std::max(worst, std::fabs(GridZ[i][j][1] - plane(10.0 * i, 5.0 * j)));
        levels.push_back(GridZ[i][j][1]);
      }
    EXPECT_LT(worst, 1e-9);
    if (serial.empty()) serial = levels;
    EXPECT_EQ(levels, serial);
    EXPECT_EQ(GridZ[7][3][1], 7.0);
    EXPECT_EQ(GridZ[0][0][1], 7.0);  // outside every block
  }
  EXPECT_TRUE(geodataContains(bedLog(), "Number of points in geodata file: 320\nNumber of points read from geodata file: 320\n"))
      << bedLog();  // The process log says that the cells are not yet on the new bed.
  EXPECT_TRUE(geodataContains(log(), "the cells keep their levels until letter Y regenerates them")) << log();
}

// The records: E points with scale and offset, S boxes and other text
// skipped, a Z ends the data (the log names the points after it).
TEST_F(Geodata, RecordsScaleAndEndOfData) {
  // A last line without its line end may be a file cut short: read, and said.
  const struct {
    const char* text;
    int points;
    bool cut;
  } cases[] = {
      {"E 1 2 3\n some text S 0 0 10 10\nE 4 5 6\nZ\nE 9 9 9\n", 2, false},
      {"E 1 2 3 E 4 5 6", 2, true},
  };
  FSets.GeoScale = 2;
  FSets.GeoOffset = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NoGeoPoints = 0;
    dir_.write("geodata", c.text);
    readGeodata();
    ASSERT_EQ(NoGeoPoints, c.points);
    EXPECT_EQ(GeoX[1], 9.0);
    EXPECT_EQ(GeoY[1], 11.0);
    EXPECT_EQ(GeoZ[1], 13.0);
    EXPECT_EQ(geodataContains(log(), "Warning: geodata ends without a line end, line 1: \"E 1 2 3 E 4 5 6\": if the "
                                     "file was cut short, its last point is read as the cut left it\n"),
              c.cut)
        << log();
  }
}

// In block mode process 3 reads geodata.mpi3.
TEST_F(Geodata, BlockModeReadsTheProcessFile) {
  MpiBlock = 3;
  dir_.write("geodata", "E 0 0 99\n");
  dir_.write("geodata.mpi3", "E 1 1 4\nE 100 100 4\n");
  readGeodata();
  EXPECT_EQ(NoGeoPoints, 2);
  EXPECT_EQ(GeoZ[0], 4.0);
}

// Without a point the bed cannot be set: the run stops with -4 and says
// why; a point that is not a number, or cut short, is refused.
TEST_F(Geodata, MissingOrDamagedFileStopsTheRun) {
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(bedLog(), "Could not open file geodata: cannot open file 'geodata' (No such file or "
                                        "directory)\n"))
      << bedLog();
  EXPECT_TRUE(geodataContains(log(), "Error: cannot open file 'geodata' (No such file or directory): letter V has no "
                                     "bed points to set the bed levels from (see rezizo.bed)\n"))
      << log();
  MpiBlock = 3;
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(log(), "Error: cannot open file 'geodata.mpi3' (No such file or directory)")) << log();
  MpiBlock = 0;
  dir_.write("geodata", "no points\n");
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(log(), "Error: no bed point could be read from geodata (see rezizo.bed)")) << log();
  dir_.write("geodata", "E 1 1 1\nE 2 nan 1\n");
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(log(), "Error in file geodata: point 2, line 2: \"E 2 nan 1\", is not a finite number"))
      << log();
  // A level no survey holds (a typing mistake) is refused with its line too.
  dir_.write("geodata", "E 1 1 1\nE 2 2 1e300\n");
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(log(), "Error in file geodata: point 2, line 2: \"E 2 2 1e300\", holds 1e+300, beyond "
                                     "1e+09 in magnitude: no survey holds such a coordinate or level"))
      << log();
  dir_.write("geodata", "E 1 2 3\nE 4 5 6\nE 7 8\nE 9 9 9\n");
  EXPECT_EXIT(interpolateBedFromGeodata(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(geodataContains(log(), "Error in file geodata: point 3, line 3: \"E 7 8\",\ndoes not hold three numbers"))
      << log();
}

// A survey from another place (10 000 km off) sets the bed all the same,
// but the log and the standard error say so, with both extents; a survey
// over the grid gives no such warning.
TEST_F(Geodata, SurveyAwayFromTheGridIsNamed) {
  const struct {
    const char* points;
    bool warned;
  } cases[] = {{"E 1e7 1e7 -0.5\nE 1.00001e7 1e7 -0.5\nE 1e7 1.00001e7 -0.5\n", true},
               {"E 5 0 1\nE 55 0 1\nE 5 25 1\nE 55 25 1\nE 30 12 1\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    dir_.write("rezizo.mpi1", "");
    dir_.write("geodata", c.points);
    NoGeoPoints = 0;
    resetBed();
    testing::internal::CaptureStderr();
    interpolateBedFromGeodata();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string warning = "Warning: no point of geodata lies within the grid's extent (x 10 to 50 m, y 5 to 20 "
                                "m): its 3 points lie at x 1e+07 to 1.00001e+07 m, y 1e+07 to 1.00001e+07 m";
    EXPECT_EQ(geodataContains(log(), warning), c.warned) << log();
    EXPECT_EQ(geodataContains(errors, warning), c.warned) << errors;
    EXPECT_EQ(geodataContains(log(), "farther than"), false) << log();
  }
}

// A grid point with no point inside the window keeps its level, counted in
// the process log; with debug letter D a point nearer than F 47 is taken as
// it is, without D it is interpolated.
TEST_F(Geodata, WindowExactValueAndUnknownWeighting) {
  // Around (30, 15) only: one point 0.01 m off, three more around it.
  dir_.write("geodata", "E 30.01 15.01 2\nE 29 16 4\nE 29 14 4\nE 31 14 4\n");
  FSets.GeoSearchRadius = 3;
  FSets.GeoInterpMethod = 2;
  interpolateBedFromGeodata();
  EXPECT_GT(GridZ[3][3][1], 2.0);
  EXPECT_LT(GridZ[3][3][1], 4.0);
  EXPECT_EQ(GridZ[2][2][1], 7.0);
  EXPECT_TRUE(geodataContains(log(), "Warning: 19 grid points of block 1 have no geodata point around them")) << log();
  EXPECT_TRUE(geodataContains(log(), "Warning: F 129 = 2 names no weighting")) << log();
  EXPECT_TRUE(
      geodataContains(bedLog(), "\nWarning, null value first loop for i,j=1 1\nWarning, scewed value for i,j=1 1\n"))
      << bedLog();
  EXPECT_FALSE(geodataContains(bedLog(), "Using exact value"));
  FSets.DebugLetter = 'D';
  interpolateBedFromGeodata();
  FSets.DebugLetter = 'N';
  EXPECT_EQ(GridZ[3][3][1], 2.0);
  EXPECT_TRUE(geodataContains(bedLog(), "Using exact value for 3 3: 2.000000\n")) << bedLog();
  EXPECT_TRUE(geodataContains(bedLog(), "Details point (2,3) z-value: ")) << bedLog();
}

}  // namespace
}  // namespace quelm::test

namespace quelm::test {
namespace {

// The example case: the grid of a flat channel gets the surveyed bed of a
// trough from 795 scattered points, its cells are rebuilt on it and the flow
// converges.
TEST(GeodataExample, SurveyedBedRunConverges) {
  CaseDir dir;
  for (const char* name : {"control", "unstruc", "geodata"})
    dir.write(name, test::readSourceFile(std::string("examples/bedpoints/") + name));
  const test::RunResult run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(geodataContains(dir.read("rezizo.mpi1"), "Solution converged"));
  const std::string bed = dir.read("rezizo.bed");
  EXPECT_TRUE(geodataContains(bed, "Number of points read from geodata file: 795\n")) << bed;
  EXPECT_FALSE(geodataContains(bed, "Warning")) << bed;
}

}  // namespace
}  // namespace quelm::test
