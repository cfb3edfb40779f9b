#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

using FacePoint = std::pair<double, double>;

// Block 1: columns i 2..4, j 2..3 of three 1 m cells, grid line (1, 1) at the
// origin, so the east edge of column (4, 3) runs from (3, 1) to (3, 2).
// NoGridK is 6: the cells of a column stand for levels 6, 5 and 4.
class GroupFaces : public ::testing::Test {
 protected:
  void SetUp() override { prepare(); }

  static void prepare() {
    test::allocateSmallModel();
    pointbed.reset();
    pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
    ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 3, .nJ = 2, .nK = 3}));
    metric();
  }

  static void setGroup(int g, int kind, int from, int to, const std::vector<FacePoint>& points, double discharge = 1) {
    DischargeGroup& group = DischargeGroups[g];
    group.groupKind = kind;
    group.fromLevel = from;
    group.toLevel = to;
    group.discharge = discharge;
    group.xyCount = static_cast<int>(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
      group.polygonX[p] = points[p].first;
      group.polygonY[p] = points[p].second;
    }
  }

  static std::vector<int> listed(int g) {
    const DischargeGroup& group = DischargeGroups[g];
    return std::vector<int>(group.surfaceList.data(), group.surfaceList.data() + group.surfaceCount);
  }

  static std::string testName() {
    return std::string("group-faces-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// Cell of column (i, j) at level k (6 top .. 4 bottom).
int cellAtLevel(int i, int j, int level) { return GridCell[i][j][level - 3]; }

TEST_F(GroupFaces, PolylinePointsFindTheFacesOfTheirEdge) {
  const FacePoint eastMid{3, 1.5}, southMid{1.5, 0};
  struct Case {
    const char* name;
    int kind, from, to;
    std::vector<FacePoint> points;
    int i, j;
    const Vec1<int>* side;
    std::vector<int> levels;  // of the listed faces, in listing order
    int mark;
  };
  const Case cases[] = {
      {"east edge, all levels", 1, 1, 6, {eastMid}, 4, 3, &Csurfe, {6, 5, 4}, 1},
      {"levels 5..7", 1, 5, 7, {eastMid}, 4, 3, &Csurfe, {6, 5}, 1},
      {"outflow", 0, 1, 6, {eastMid}, 4, 3, &Csurfe, {6, 5, 4}, -1},
      {"two points, one edge", 1, 1, 6, {eastMid, {3.000001, 1.5}}, 4, 3, &Csurfe, {6, 5, 4, 6, 5, 4}, 1},
      {"south edge", 1, 4, 4, {southMid}, 3, 2, &Csurfs, {4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    setGroup(1, c.kind, c.from, c.to, c.points);
    updateGridIndexes();
    std::vector<int> expected;
    double area = 0;
    for (int level : c.levels) {
      expected.push_back((*c.side)[cellAtLevel(c.i, c.j, level)]);
      area += 1;
    }
    EXPECT_EQ(listed(1), expected);
    EXPECT_DOUBLE_EQ(DischargeGroups[1].totalArea, area);
    for (int cell = 1; cell <= NoCells; ++cell) {
      const bool next = std::any_of(c.levels.begin(), c.levels.end(),
                                    [&](int level) { return cellAtLevel(c.i, c.j, level) == cell; });
      EXPECT_EQ(Cgroup[cell], next ? c.mark : 0) << "cell " << cell;
    }
  }
}

TEST_F(GroupFaces, GroupWithoutFacesIsWarnedAbout) {
  // Off every edge; and on the edge of a dry column.
  setGroup(1, 1, 1, 6, {{10, 10}});
  setGroup(2, 1, 1, 6, {{3, 1.5}});
  GridZ[4][3][0] = 0;
  updateGridIndexes();
  EXPECT_EQ(DischargeGroups[1].surfaceCount, 0);
  EXPECT_EQ(DischargeGroups[2].surfaceCount, 0);
  EXPECT_DOUBLE_EQ(DischargeGroups[1].totalArea, 0);
  const std::string text = log();
  for (int g : {1, 2}) {
    const std::string n = std::to_string(g);
    const std::string warning = "\nWarning: Zero inflow/outflow area for discharge group no. " + n + "\n" +
                                "Possible problem: levels in discharge struct below bed\n" + "Top level group " + n +
                                ": 6, top node: 6\n" + "Low level group " + n + ": 1\n" +
                                "Bkooi[3] = 3, Bkooj[3] = 2\n\n";
    EXPECT_NE(text.find(warning), std::string::npos) << text;
  }
}

TEST_F(GroupFaces, GroupsWithoutDischargeOrPointsKeepTheirLists) {
  setGroup(1, 1, 1, 6, {{3, 1.5}}, 0);
  setGroup(2, 1, 1, 6, {});
  DischargeGroups[1].surfaceCount = 2;
  DischargeGroups[1].surfaceList[0] = 7;
  DischargeGroups[2].surfaceCount = 1;
  GridChangeFlag = 1;
  updateGridIndexes();
  EXPECT_EQ(DischargeGroups[1].surfaceCount, 2);
  EXPECT_EQ(DischargeGroups[1].surfaceList[0], 7);
  EXPECT_EQ(DischargeGroups[2].surfaceCount, 1);
  EXPECT_EQ(GridChangeFlag, 0);
  EXPECT_EQ(log().find("Warning"), std::string::npos);
}

// Several groups, two of them sharing the faces of one column (the later
// group's mark wins), one without faces, and the debug report of F 1 D in
// block mode: the parallel search gives the serial lists, marks and log.
TEST_F(GroupFaces, ParallelSearchGivesTheSerialResult) {
  struct Result {
    std::vector<std::vector<int>> lists;
    std::vector<double> areas;
    std::vector<int> marks;
    std::string log;
  };
  auto run = [this](bool parallel, int threads) {
    prepare();
    FSets.DebugLetter = 'D';
    MpiBlock = 1;
    setGroup(1, 1, 1, 6, {{3, 1.5}, {3, 0.5}});
    setGroup(2, 0, 5, 6, {{0.5, 0}, {1.5, 0}});
    setGroup(4, 1, 1, 6, {{0, 0.5}});
    setGroup(5, 1, 1, 6, {{50, 50}});
    setGroup(7, 0, 1, 5, {{0.5, 0}});
    setGroup(9, 1, 6, 6, {{2.5, 2}, {0, 1.5}, {3, 0.5}});
    GSets.OmpSwitches[10] = parallel ? 0 : 1;
    FSets.NoThreads = threads;
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    const std::string start = log();
    updateGridIndexes();
    omp_set_num_threads(before);
    Result r;
    for (int g = 1; g <= 9; ++g) {
      r.lists.push_back(listed(g));
      r.areas.push_back(DischargeGroups[g].totalArea);
    }
    r.marks.assign(Cgroup.data() + 1, Cgroup.data() + NoCells + 1);
    r.log = log().substr(start.size());
    return r;
  };
  const Result serial = run(false, 1);
  // Column (2, 2) lies next to faces of groups 2, 4 and 7, column (4, 2) of
  // groups 1 and 9: the later group's mark stands.
  EXPECT_EQ(Cgroup[cellAtLevel(2, 2, 6)], 4);
  EXPECT_EQ(Cgroup[cellAtLevel(2, 2, 5)], -7);
  EXPECT_EQ(Cgroup[cellAtLevel(2, 2, 4)], -7);
  EXPECT_EQ(Cgroup[cellAtLevel(4, 2, 6)], 9);
  EXPECT_EQ(Cgroup[cellAtLevel(4, 2, 5)], 1);
  EXPECT_EQ(serial.lists[3].size(), 3u);   // group 4: the west edge of column (2, 2)
  EXPECT_EQ(serial.lists[8].size(), 3u);   // group 9: three edges, level 6 only
  EXPECT_NE(serial.log.find("Warning: Zero inflow/outflow area for discharge group no. 5\n"), std::string::npos);
  EXPECT_NE(serial.log.find("Have interpolated 6 surfaces for discharge group 1\n"), std::string::npos);
  for (int threads : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Result parallel = run(true, threads);
    EXPECT_EQ(parallel.lists, serial.lists);
    EXPECT_EQ(parallel.areas, serial.areas);
    EXPECT_EQ(parallel.marks, serial.marks);
    EXPECT_EQ(parallel.log, serial.log);
  }
}

// A group whose faces do not fit its surface list stops the run.
TEST_F(GroupFaces, FullSurfaceListStopsTheRun) {
  DischargeGroup& group = DischargeGroups[3];
  group.surfaceList.reset();
  group.surfaceList.allocate(4);
  setGroup(3, 1, 1, 6, {{3, 1.5}, {3, 1.5}});
  EXPECT_EXIT(updateGridIndexes(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error: discharge group 3 has more than 4 surfaces\n"), std::string::npos) << log();
}

}  // namespace
}  // namespace quelm::test
