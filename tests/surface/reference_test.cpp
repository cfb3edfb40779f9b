// The reference of a surface update on one process: the reference column,
// cell, level and pressure, the dry reference and the group fallback, and the
// reference level from the time series.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "flow/flow_grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// The G 6 relaxation for one test.
struct ScopedRelax {
  explicit ScopedRelax(double value) : saved(GSets.SurfaceRefRelax) { GSets.SurfaceRefRelax = value; }
  ~ScopedRelax() { GSets.SurfaceRefRelax = saved; }
  double saved;
};

class SurfaceReference : public test::FlowGridTest {
 protected:
  // Block 1 of 3 x 3 columns of 2 cells, 1 m x 1 m x 0.5 m, bed at 0;
  // pressure 1000 x + 10 y + z, no flow.
  void SetUp() override {
    test::FlowGridTest::SetUp();
    box_.nI = 3, box_.nJ = 3, box_.nK = 2, box_.dz = 0.5;
    buildGrid(box_);
    test::setField(Pres, [](double x, double y, double z) { return 1000 * x + 10 * y + z; });
    test::useSurfaceMethod(0);
    ZRef = kUnsetReferenceLevel;
    SurfaceRefCellGroup = -1;
    NoSurfaceUpdates = 0;
    NoTimeiSteps = 0;
    jPres = box_.jFirst;
  }

  void TearDown() override {
    NoTimeiSteps = 0;
    SurfaceRefCellGroup = -1;
    FSets.ColumnPressureOption = 0;
  }

  // Cell k (from 0) of column (i, j) counted from 0 within the block.
  int cell(int i, int j, int k) const { return test::boxCell(box_, i, j, k); }
  int lastLine() const { return box_.iFirst + box_.nI - 1; }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  BoxBlock box_;
};

// The column of the largest bed speed on the last line (the smallest j on
// ties) gives the reference cell and its pressure; the level held is the
// mean level of the outflow section, the sides of the last line's columns
// (each the mean of its two corners), not the level of the reference
// column's side alone nor of its centre; a later update without flow keeps
// the column and, without a time series, the level.
TEST_F(SurfaceReference, ColumnLevelAndPressure) {
  U[cell(2, 1, 0)] = -0.5;
  U[cell(2, 2, 0)] = 0.5;
  U[cell(1, 0, 0)] = 3;  // not on the last line
  // The surface falls towards the outlet and rises across it: the
  // reference column's centre stands at 1.0 m, its outflow corners at 0.96
  // and 0.98 m (side 0.97 m); the sides of the section are 0.95, 0.97 and
  // 1.02 m, their mean 0.98 m.
  const double corners[4] = {0.94, 0.96, 0.98, 1.06};
  for (int n = 0; n < 4; ++n) GridZ[lastLine()][box_.jFirst - 1 + n][GSets.NoGridK] = corners[n];
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(iPres, lastLine());
  EXPECT_EQ(jPres, box_.jFirst + 1);
  const int top = cell(2, 1, 1);
  EXPECT_EQ(iSurfLocal, top);
  EXPECT_DOUBLE_EQ(cellTopLevel(top), 1.0);
  EXPECT_DOUBLE_EQ(referenceSideLevel(), 0.97);
  EXPECT_NEAR(ZRef, 0.98, 1e-12);
  EXPECT_DOUBLE_EQ(GlobPresRef, Pres[top]);
  EXPECT_EQ(NoSurfaceUpdates, 1);

  for (int c = 1; c <= NoCells; ++c) U[c] = 0;
  Czcenter[top] += 0.2;  // the surface has moved
  GridZ[lastLine()][box_.jFirst][GSets.NoGridK] = 1.2;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 1) << "no flow: the column stays";
  EXPECT_NEAR(ZRef, 0.98, 1e-12) << "the level of the first update stays";
  EXPECT_EQ(NoSurfaceUpdates, 2);
}

// Once the surface is settling (its last update moved no level by more
// than 1 mm), a later update keeps the reference column where the faster
// column's top cell stands apart in pressure: the change would move the
// whole surface by the relaxation (0.1) times the difference of their
// heads, here 0.15 mm, more than a settled surface moves. While the surface
// still moves more, between columns of nearly equal pressure, for a column
// gone dry and in a new run (the reference level unset) the fastest column
// is taken as before.
TEST_F(SurfaceReference, ColumnKeptWhereAChangeWouldMoveTheSurface) {
  ScopedRelax relax{0.1};
  const double changeSaved = LastSurfaceChange;
  U[cell(2, 1, 0)] = 0.5;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  ASSERT_EQ(jPres, box_.jFirst + 1);
  // Pressure 1000 x + 10 y + z: the next column stands 10 Pa higher.
  Pres[cell(2, 2, 1)] += 5;  // 15 Pa: 0.15 mm at relaxation 0.1
  U[cell(2, 2, 0)] = 0.6;
  LastSurfaceChange = 2e-3;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 2) << "a surface still moving 2 mm: the fastest column";
  jPres = box_.jFirst + 1;
  LastSurfaceChange = 5e-4;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 1) << "the faster column would move the surface 0.15 mm";
  EXPECT_DOUBLE_EQ(GlobPresRef, Pres[cell(2, 1, 1)]);

  Pres[cell(2, 2, 1)] -= 14;  // 1 Pa: 0.01 mm
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 2) << "nearly equal pressures: the fastest column";

  U[cell(2, 1, 0)] = 0.9;
  Pres[cell(2, 2, 1)] += 100;
  GridZ[lastLine()][box_.jFirst + 2][0] = 0;  // the kept column has gone dry
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 1);
  GridZ[lastLine()][box_.jFirst + 2][0] = cell(2, 2, 0);

  ZRef = kUnsetReferenceLevel;
  U[cell(2, 2, 0)] = 1.0;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(jPres, box_.jFirst + 2) << "a new run takes the fastest column";
  LastSurfaceChange = changeSaved;
}

// F 233 = 6: the pressure is the mean over the reference column. The
// modular driver takes the deepest column instead of the fastest.
TEST_F(SurfaceReference, ColumnPressureAndDeepestColumn) {
  FSets.ColumnPressureOption = 6;
  U[cell(2, 0, 0)] = 1;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_DOUBLE_EQ(GlobPresRef, 0.5 * (Pres[cell(2, 0, 0)] + Pres[cell(2, 0, 1)]));
  FSets.ColumnPressureOption = 0;

  if (!pointbed.allocated()) {
      ASSERT_TRUE(pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L));
    }
  for (int j = 0; j < 3; ++j) {
    pointbed[lastLine()][box_.jFirst + j] = 7 + j;
    Bdepth[7 + j] = j == 2 ? 1.4 : 1.0;
  }
  ZRef = kUnsetReferenceLevel;  // a run of its own
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Modular));
  EXPECT_EQ(jPres, box_.jFirst + 2);
}

// A dry reference column on one process: the five lines, the pause passed
// and the update skipped; the rigid shift goes on without a reference cell.
// With an outflow group found earlier the middle surface of the group gives
// the reference cell instead.
TEST_F(SurfaceReference, DryColumnPausesOrFallsBackOnTheGroup) {
  FSets.jPresMPI[1] = box_.jFirst + 1;  // F 318: the column j = 3
  GridZ[lastLine()][box_.jFirst + 1][0] = 0;
  EXPECT_FALSE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(NoSurfaceUpdates, 0);
  EXPECT_EQ(PauseFlag, 11);
  const std::string text = log();
  EXPECT_NE(text.find("Error 1 in Surface update, reference cell 4 3 is dry\n"), std::string::npos) << text;
  EXPECT_NE(text.find("was used in the control file\n\n"), std::string::npos);
  EXPECT_NE(text.find("a batch run does not wait"), std::string::npos);
  PauseFlag = 0;

  // The rigid shift needs no reference cell: the level of the reference
  // point is the reference level.
  test::useSurfaceMethod(3);
  GridZ[lastLine()][box_.jFirst + 1][GSets.NoGridK] = 1.25;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(iSurfLocal, 0);
  EXPECT_DOUBLE_EQ(ZRef, 1.25);
  test::useSurfaceMethod(0);

  DischargeGroup& g = DischargeGroups[2];
  g.groupKind = 0, g.surfaceCount = 3;
  g.surfaceList[0] = Csurfe[cell(2, 0, 0)];
  g.surfaceList[1] = Csurfe[cell(2, 2, 1)];  // the middle one: column j = 2
  g.surfaceList[2] = Csurfe[cell(2, 0, 1)];
  SurfaceRefCellGroup = 2;
  ASSERT_TRUE(findSurfaceReference(SurfaceDriver::Default));
  EXPECT_EQ(iSurfLocal, cell(2, 2, 1));
  EXPECT_DOUBLE_EQ(GlobPresRef, Pres[cell(2, 2, 1)]);
  g.surfaceCount = 0;
  FSets.jPresMPI[1] = 0;
}

// The reference level from the time series: linear between rows, the line
// through the first two rows extended before the first, the last row's
// level after the last, a single row's level at every time, and two rows
// at one time.
TEST_F(SurfaceReference, LevelFromTimeSeries) {
  for (Vec1<double>* a : {&TimeiTime, &TimeiZRef, &TimeiZRef2})
    if (!a->allocated()) {
      ASSERT_TRUE(a->allocate(8));
    }
  struct Case {
    int rows;
    double time, zref;
  } cases[] = {
      {3, 50, 1.5}, {3, 100, 2.0}, {3, 150, 2.25}, {3, 10, 1.1}, {3, 500, 2.5}, {1, 0, 1.0}, {1, 900, 1.0},
  };
  const double times[] = {20, 100, 200}, levels[] = {1.2, 2.0, 2.5};  // 0.01 m/s before 100 s
  for (const Case& k : cases) {
    for (int r = 0; r < 3; ++r) TimeiTime[r] = times[r], TimeiZRef[r] = levels[r];
    if (k.rows == 1) TimeiZRef[0] = 1.0;
    NoTimeiSteps = k.rows;
    Time = k.time;
    ZRef = -1;
    interpolateReferenceLevels();
    EXPECT_NEAR(ZRef, k.zref, 1e-12) << k.rows << " rows at " << k.time << " s";
  }
  // Two rows at one time: the earlier row's level before it, the later
  // row's from it on, never a line of infinite slope.
  TimeiTime[0] = TimeiTime[1] = 20;
  TimeiZRef[0] = 1.2;
  TimeiZRef[1] = 2.0;
  NoTimeiSteps = 2;
  for (const auto& [time, zref] : {std::pair{10.0, 1.2}, std::pair{20.0, 2.0}, std::pair{30.0, 2.0}}) {
    Time = time;
    interpolateReferenceLevels();
    EXPECT_NEAR(ZRef, zref, 1e-12) << "two rows at 20 s, time " << time;
  }
}

}  // namespace
}  // namespace quelm::test
