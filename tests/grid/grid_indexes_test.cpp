#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// Each test works in a directory of its own name.
class GridChange : public ::testing::Test {
 public:

  // A fresh small model with the column table and no sediment volume recorded.
  static void prepare() {
    test::allocateSmallModel();
    pointbed.reset();
    pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
    std::fill(std::begin(SuspVolumeStart), std::end(SuspVolumeStart), 0.0);
  }

  // The old-value arrays of a transient run, and Czcenter_old for method 0.
  static void allocateOldValues() {
    const long cells = FSets.MaxCeller + 2L;
    for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Pres_old, &Ck_old, &Ceps_old, &CinvAp_old, &Czcenter_old}) {
      a->reset();
      a->allocate(cells);
    }
    conc_old.reset();
    conc_old.allocate(GSets.NoSizes + 1L, cells);
  }

  // Throws the grid away and builds the blocks anew, as a regeneration does;
  // the columns in `dry` get no first cell (their cells stay unused).
  static void generate(const std::vector<BoxBlock>& blocks, const std::vector<std::pair<int, int>>& dry = {}) {
    NoCells = NoSurface = NoPoints = 0;
    for (std::size_t i = 0; i < GridZ.size0(); ++i)
      for (std::size_t j = 0; j < GridZ.size1(); ++j) GridZ[i][j][0] = 0;
    for (const BoxBlock& b : blocks) ASSERT_TRUE(test::buildBox(b));
    for (auto [i, j] : dry) GridZ[i][j][0] = 0;
    metric();
    computeBedCellAreas();
  }

  static std::string testName() {
    return std::string("grid-change-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

 protected:
  void SetUp() override { prepare(); }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

TEST_F(GridChange, BedCellsAreNumberedBlockByBlockIOuterJInner) {
  generate({BoxBlock{.block = 1, .iFirst = 1, .jFirst = 1, .nI = 3, .nJ = 2, .nK = 2, .dx = 2, .dy = 3, .dz = 0.5},
            BoxBlock{.block = 2, .iFirst = 6, .jFirst = 1, .nI = 1, .nJ = 2, .nK = 1, .x0 = 10},
            BoxBlock{.block = 3, .iFirst = 9, .jFirst = 1, .nI = 1, .nJ = 1, .nK = 1, .x0 = 20}},
           {{2, 2}});
  Blocks[3].skipFlag = 1;
  updateGridIndexes();

  EXPECT_EQ(NoBedCells, 8);
  const int expected[][3] = {{1, 1, 1}, {1, 2, 2}, {2, 1, 3}, {2, 2, 4}, {3, 1, 5}, {3, 2, 6}, {6, 1, 7}, {6, 2, 8}};
  for (auto [i, j, b] : expected) {
    SCOPED_TRACE("column " + std::to_string(i) + "," + std::to_string(j));
    EXPECT_EQ(pointbed[i][j], b);
    EXPECT_EQ(Bkooi[b], i);
    EXPECT_EQ(Bkooj[b], j);
    EXPECT_DOUBLE_EQ(Barea[b], b <= 6 ? 6 : 1);
  }
  EXPECT_EQ(pointbed[9][1], 0);
  EXPECT_EQ(Blocks[1].firstBedCell, 1);
  EXPECT_EQ(Blocks[1].lastBedCell, 6);
  EXPECT_EQ(Blocks[2].firstBedCell, 7);
  EXPECT_EQ(Blocks[2].lastBedCell, 8);
  EXPECT_EQ(Blocks[3].firstBedCell, 9);  // skipped: no bed cells
  EXPECT_EQ(Blocks[3].lastBedCell, 8);

  // Wet columns: their cells map to them, bottom cell first, depth 2 x 0.5.
  for (int b : {1, 2, 3, 5, 6}) {
    EXPECT_EQ(Bnocells[b], 2);
    EXPECT_DOUBLE_EQ(Bdepth[b], 1.0);
    EXPECT_EQ(Bcellt[b], GridCell[Bkooi[b]][Bkooj[b]][1]);
    EXPECT_EQ(Cbed[Bcellt[b]], b);
    EXPECT_EQ(Cbed[Bcellt[b] + 1], b);
  }
  // The dry column has a bed cell and no cells.
  EXPECT_EQ(Bcellt[4], 0);
  EXPECT_EQ(Bnocells[4], 0);
  EXPECT_DOUBLE_EQ(Bdepth[4], 0);
  for (int k : {1, 2}) EXPECT_EQ(Cbed[GridCell[2][2][k]], 0);
  EXPECT_EQ(Cbed[GridCell[9][1][1]], 0);  // skipped block
  EXPECT_EQ(Cbed[0], 0);
}

TEST_F(GridChange, ColumnDepthIsTwiceTheSumOfHalfHeights) {
  const BoxBlock box{.nK = 3};
  test::placeBox(box);
  const double levels[] = {0, 0, 1, 3, 3.5};  // k = 1..4: half heights 0.5, 1, 0.25
  for (int i : {1, 2})
    for (int j : {1, 2})
      for (int k = 1; k <= 4; ++k) GridZ[i][j][k] = levels[k];
  for (int k = 1; k <= 3; ++k) test::buildBoxCell(box, 2, 2, k);
  metric();
  updateGridIndexes();
  const int b = pointbed[2][2];
  ASSERT_EQ(b, 1);
  EXPECT_EQ(Bnocells[b], 3);
  EXPECT_DOUBLE_EQ(Bdepth[b], 3.5);
}

// The layer cells of F 68 take the bed cell of their column. The layer is
// numbered j outer and i inner, the bed cells i outer and j inner.
TEST_F(GridChange, DepthAveragedLayerCellsTakeTheirColumnsBedCell) {
  generate({BoxBlock{.nI = 2, .nJ = 2, .nK = 2}});
  Blocks[2] = Block{};
  Blocks[2].blockType = 1;
  Blocks[2].firstCell = NoCells + 1;
  Blocks[2].lastCell = NoCells + 4;
  NoCells += 4;
  NoBlocks = 2;
  FSets.Hydrostatic = 1;
  updateGridIndexes();
  const int first = Blocks[2].firstCell;
  EXPECT_EQ(Cbed[first], pointbed[2][2]);
  EXPECT_EQ(Cbed[first + 1], pointbed[3][2]);
  EXPECT_EQ(Cbed[first + 2], pointbed[2][3]);
  EXPECT_EQ(Cbed[first + 3], pointbed[3][3]);
}

TEST_F(GridChange, PausesAreLoggedAndPassed) {
  generate({BoxBlock{}});
  for (int pause : {5, 6}) {
    PauseFlag = pause;
    updateGridIndexes();
  }
  const std::string text = log();
  EXPECT_NE(text.find("PauseFlag = 5, before interpolation: passed, a batch run does not pause\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("PauseFlag = 6, after interpolation: passed, a batch run does not pause\n"), std::string::npos);
}

// A column of two cells (1 m each) regenerated with four cells 0.75 m high.
// Old cell values: a at the bottom, b at the top.
struct TwoToFour {
  double u[4], conc[4], sediment;
};

TwoToFour twoToFour(int method, int iter = 2, bool stepValuesKept = false) {
  FSets.RegridInterpMethod = method;
  GridChange::allocateOldValues();
  GridChange::generate({BoxBlock{.nK = 2}});
  updateGridIndexes();
  const int o = Bcellt[1];
  const double a[2] = {1, 5}, c[2] = {0.002, 0.006};
  for (int m = 0; m < 2; ++m) {
    U_old[o + m] = a[m], V_old[o + m] = 2 * a[m], W_old[o + m] = 3 * a[m];
    Pres_old[o + m] = 1000 * a[m], Ck_old[o + m] = 0.1 * a[m], Ceps_old[o + m] = 0.01 * a[m];
    CinvAp_old[o + m] = 1e-3 * a[m];
    conc_old[1][o + m] = c[m];
  }
  GridChange::generate({BoxBlock{.nK = 4, .dz = 0.75}});
  for (int cell = 1; cell <= NoCells; ++cell) U[cell] = 99;
  GridChangeFlag = 1;
  Iter = iter;
  StepValuesKept = stepValuesKept;
  updateGridIndexes();
  TwoToFour r{};
  for (int k = 0; k < 4; ++k) {
    const int cell = Bcellt[1] + k;
    r.u[k] = U[cell];
    r.conc[k] = conc[1][cell];
    r.sediment += conc[1][cell] * Ckdist[cell];
  }
  return r;
}

TEST_F(GridChange, TwoCellsBecomeFourByEachMethod) {
  struct Case {
    int method;
    double w1, w2;  // weight of the old top cell in the inner new cells
  };
  // Method 0: new centres 1.125 and 1.875 between the old ones at 0.5 and 1.5.
  const Case cases[] = {{2, 0.25, 0.75}, {1, 0, 0}, {0, 0.625, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method));
    prepare();
    const TwoToFour r = twoToFour(c.method);
    EXPECT_EQ(Bnocells_old[1], 4);  // the new column is the old one of the next change
    const double expected[4] = {1, 1 + 4 * c.w1, 1 + 4 * c.w2, 5};
    // The velocities then keep the column's mean, 3 over the two equal old
    // cells: each method's profile is shifted to it.
    const double shift = 3 - (expected[0] + expected[1] + expected[2] + expected[3]) / 4;
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(r.u[k], expected[k] + shift) << "cell " << k;
    const int top = Bcellt[1] + 3;
    EXPECT_DOUBLE_EQ(Pres[top], 5000);
    EXPECT_DOUBLE_EQ(CinvAp[top], 5e-3);
    EXPECT_DOUBLE_EQ(U_old[top], 5 + shift);  // kept for the next change

    // Concentrations follow the same weights; method 2 then scales the
    // column so that it holds the old sediment (0.5 x 0.002 + 0.5 x 0.006).
    const double scale = c.method == 2 ? r.conc[0] / 0.002 : 1;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(r.conc[k], scale * (0.002 + 0.004 * (expected[k] - 1) / 4), 1e-15) << "cell " << k;
    if (c.method == 2) {
      EXPECT_NEAR(r.sediment, 0.004, 1e-15);
    }
  }
}

// A column that gains or loses cells keeps its volume-weighted mean
// velocity, however its layers were carried.
TEST(ColumnMeanShift, KeepsTheColumnsMeanByVolume) {
  struct Case {
    const char* name;
    std::vector<double> oldValues, oldVolumes, newValues, newVolumes;
    double shift;
  };
  const Case cases[] = {
      // Three even layers into four: the layers by index keep the mean.
      {"even layers", {1, 2, 3}, {1, 1, 1}, {1, 1.75, 2.25, 3}, {0.75, 0.75, 0.75, 0.75}, 0},
      // A thin slow bottom cell of a collapsed corner (0.05 m3 at 0.2 m/s)
      // copied into a whole bottom layer: the column lost speed.
      {"thin bottom cell lost", {0.2, 0.8, 1.0, 1.1}, {0.05, 1, 1, 1}, {0.2, 0.9, 1.1}, {1, 1, 1.05},
       0.655 / 3.05},  // 2.91 against 2.255 m4/s over 3.05 m3
      {"no old volume", {1, 2}, {0, 0}, {5}, {1}, 0},
      {"no new volume", {1, 2}, {1, 1}, {5}, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(columnMeanShift(c.oldValues, c.oldVolumes, c.newValues, c.newVolumes), c.shift, 1e-14);
  }
}

TEST_F(GridChange, NothingMovesAtIterationOneOrBelow) {
  for (int iter : {0, 1}) {
    SCOPED_TRACE("Iter " + std::to_string(iter));
    prepare();
    const TwoToFour r = twoToFour(2, iter);
    for (double u : r.u) EXPECT_EQ(u, 99);
    EXPECT_EQ(Bnocells_old[1], 2);  // saved from the old grid, nothing copied since
    EXPECT_EQ(GridChangeFlag, 0);
  }
  // A later call without a grid change keeps the old column data.
  Bnocells_old[1] = 7;
  updateGridIndexes();
  EXPECT_EQ(Bnocells_old[1], 7);
}

// The sediment loop keeps the values of its first step for the bed change's
// grid update: the column that gains cells then carries its velocities and
// its sediment (method 2) at Iter 1 too, and the mark is used once.
TEST_F(GridChange, FirstSedimentStepCarriesItsKeptValues) {
  prepare();
  const TwoToFour r = twoToFour(2, 1, true);
  const double expected[4] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(r.u[k], expected[k]) << "cell " << k;
  EXPECT_NEAR(r.sediment, 0.004, 1e-15);
  EXPECT_FALSE(StepValuesKept);
}

// A steady run keeps no old-value arrays. When the regenerated grid gives the
// columns other cell numbers, the values still standing at the old numbers
// follow their columns; when every column keeps its numbers, nothing moves.
TEST_F(GridChange, SteadyRunCarriesValuesOnlyWhenColumnsAreRenumbered) {
  for (const int layers : {3, 2}) {
    SCOPED_TRACE(std::to_string(layers) + " layers after the change");
    prepare();
    ASSERT_FALSE(U_old.allocated());
    generate({BoxBlock{.nI = 2, .nK = 2}});
    updateGridIndexes();
    const int west = pointbed[2][2], east = pointbed[3][2];
    for (int k = 0; k < 2; ++k) {
      U[Bcellt[west] + k] = 1 + k, U[Bcellt[east] + k] = 3 + k;
      Pres[Bcellt[east] + k] = 1000 * (3 + k);
      CinvAp[Bcellt[east] + k] = 0.01 * (3 + k);
      conc[1][Bcellt[east] + k] = 0.002;
    }
    generate({BoxBlock{.nI = 2, .nK = layers, .dz = 3.0 / layers}});  // 2 m deep before, 3 m after
    GridChangeFlag = 1;
    Iter = 2;
    updateGridIndexes();
    const int top = Bcellt[east] + layers - 1;
    EXPECT_EQ(U[Bcellt[east]], 3);
    EXPECT_EQ(U[top], 4);
    EXPECT_EQ(Pres[top], 4000);
    EXPECT_EQ(CinvAp[top], 0.04);
    EXPECT_EQ(U[Bcellt[west] + layers - 1], 2);
    // A renumbered column keeps its sediment over the new depth.
    EXPECT_DOUBLE_EQ(conc[1][top], layers == 3 ? 0.002 * 2 / 3 : 0.002);
    EXPECT_FALSE(U_old.allocated());  // the run stays a steady run
    EXPECT_FALSE(conc_old.allocated());
  }
}

// A column that was dry takes the old bottom values of its wet neighbour to
// the east (F 147 defaults: velocity factor 0.2, k and epsilon factors 1).
TEST_F(GridChange, NewColumnTakesItsOldNeighboursBottomValues) {
  allocateOldValues();
  generate({BoxBlock{.nI = 2, .nK = 2}}, {{2, 2}});
  updateGridIndexes();
  const int east = pointbed[3][2];
  const int o = Bcellt[east];
  U_old[o] = 1.5, V_old[o] = -0.5, W_old[o] = 0.1, Pres_old[o] = 2000, Ck_old[o] = 0.03, Ceps_old[o] = 0.004;
  CinvAp_old[o] = 0.7;
  conc_old[1][o] = 0.01;
  generate({BoxBlock{.nI = 2, .nK = 2}});
  const int c = GridCell[2][2][1];
  conc[1][c] = conc[1][c + 1] = 0.5;
  GridChangeFlag = 1;
  Iter = 5;
  updateGridIndexes();
  for (int cell : {c, c + 1}) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    EXPECT_DOUBLE_EQ(Pres[cell], 2000);
    EXPECT_DOUBLE_EQ(U[cell], 0.3);
    EXPECT_DOUBLE_EQ(V[cell], -0.1);
    EXPECT_DOUBLE_EQ(W[cell], 0.02);
    EXPECT_DOUBLE_EQ(Ck[cell], 0.03);
    EXPECT_DOUBLE_EQ(Ceps[cell], 0.004);
    EXPECT_DOUBLE_EQ(CinvAp[cell], 0.7);
    EXPECT_EQ(conc[1][cell], 0);
  }
}

// With F 147 third value 2 the new column is filled from the neighbour cells
// of its bottom cell that hold a pressure.
TEST_F(GridChange, NewColumnFilledFromNeighbourCellsWithOptionTwo) {
  allocateOldValues();
  FSets.ExtrapolationOption = 2;
  generate({BoxBlock{.nI = 3, .nK = 1}}, {{2, 2}, {3, 2}});
  updateGridIndexes();
  Pres_old[Bcellt[pointbed[4][2]]] = 3000;
  generate({BoxBlock{.nI = 3, .nK = 1}});
  GridChangeFlag = 1;
  Iter = 2;
  updateGridIndexes();
  // The middle column is filled in the first sweep from its east neighbour,
  // the west one in the second from the middle one.
  EXPECT_DOUBLE_EQ(Pres[Bcellt[pointbed[3][2]]], 3000);
  EXPECT_DOUBLE_EQ(Pres[Bcellt[pointbed[2][2]]], 3000);
}

// A new column without any neighbour keeps pressure 0; F 1 D reports it.
TEST_F(GridChange, UnfilledNewColumnIsReportedWithDebugLetterD) {
  allocateOldValues();
  generate({BoxBlock{.nK = 2}}, {{2, 2}});
  updateGridIndexes();
  generate({BoxBlock{.nK = 2}});
  GridChangeFlag = 1;
  Iter = 3;
  FSets.DebugLetter = 'D';
  FSets.ExtrapolationOption = 0;
  updateGridIndexes();
  const int c = Bcellt[1];
  EXPECT_EQ(Pres[c], 0);
  const std::string report = "Error in extrapolation, non-interpolated pressure\n"
                             "The problem could be due to the choise on the F 147 data set in the control file.\n"
                             "BCell = 1, pointbed = 1, Cellno = " + std::to_string(c) + "\n"
                             "Pres = 0.000000, Pres_old = 0.000000\n"
                             "Iter 3, Grid no. [2,2]\n"
                             "Bcellt_old(1) = 0, Bnocells_old = 0, Bnocells = 2\n"
                             "Bcellt_old, Pres_old, n = 0, 0.000000\n"
                             "Bcellt_old, Pres_old, s = 0, 0.000000\n"
                             "Bcellt_old, Pres_old, e = 0, 0.000000\n"
                             "Bcellt_old, Pres_old, w = 0, 0.000000\n\n"
                             "End InterpolateGrid\n";
  const std::string text = log();
  EXPECT_NE(text.find(report), std::string::npos) << text;
}

// Concentrations read from a file stand in conc and conc_old. A grid change
// before any sediment step (no volume recorded) moves them with the depth
// ratio and keeps them; once a volume is recorded, each size's total is
// brought back to it.
TEST_F(GridChange, SuspendedVolumeIsRestoredOnlyWhenRecorded) {
  for (double recorded : {0.0, 0.05}) {
    SCOPED_TRACE("recorded volume " + std::to_string(recorded));
    prepare();
    allocateOldValues();
    generate({BoxBlock{.nK = 3}});
    updateGridIndexes();
    for (int cell = 1; cell <= NoCells; ++cell) conc[1][cell] = conc_old[1][cell] = 0.01;
    SuspVolumeStart[1] = recorded;
    generate({BoxBlock{.nK = 3, .dz = 0.5}});  // the depth halves
    GridChangeFlag = 1;
    Iter = 2;
    updateGridIndexes();
    double volume = 0;
    for (int cell = 1; cell <= NoCells; ++cell) volume += conc[1][cell] * Cvol[cell];
    if (recorded == 0) {
      for (int cell = 1; cell <= NoCells; ++cell) EXPECT_DOUBLE_EQ(conc[1][cell], 0.02);
    } else {
      EXPECT_NEAR(volume, recorded, 1e-15);
    }
    EXPECT_DOUBLE_EQ(conc_old[1][1], conc[1][1]);
  }
}

// With F 236 the cells of the lower-layer block above the yield level start
// yielding, and block 2's columns get hydrostatic pressure from their top.
TEST_F(GridChange, YieldBlockStartsAfterTheTransfer) {
  allocateOldValues();
  for (Vec1<double>* a : {&Cyield, &Byieldlevel}) a->allocate(FSets.MaxCeller + 2L);
  Cyieldcount.allocate(FSets.MaxCeller + 2L);
  FSets.YieldBlockOption = 1;
  FSets.InnerIterMax = 7;
  const std::vector<BoxBlock> blocks = {BoxBlock{.block = 1, .nK = 1},
                                        BoxBlock{.block = 2, .iFirst = 2, .jFirst = 5, .nK = 3, .y0 = 3}};
  generate(blocks);
  Blocks[2].lowerLayerFlag = 1;
  updateGridIndexes();
  generate(blocks);
  Blocks[2].lowerLayerFlag = 1;
  Byieldlevel[pointbed[2][5]] = 1.2;
  GridChangeFlag = 1;
  Iter = 2;
  updateGridIndexes();
  const int c = Bcellt[pointbed[2][5]];
  const int count[3] = {-2, 3, 3};
  const double yield[3] = {0, 1.2, 1.2}, pressure[3] = {24525, 14715, 4905};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Cyieldcount[c + k], count[k]) << "cell " << k;
    EXPECT_DOUBLE_EQ(Cyield[c + k], yield[k]);
    EXPECT_DOUBLE_EQ(Pres[c + k], pressure[k]);
  }
}

// A block reaching outside the structured grid is refused, not indexed.
TEST_F(GridChange, BlockOutsideTheGridStopsTheRun) {
  generate({BoxBlock{}});
  Blocks[1].iLast = GSets.NoGridI + 1;
  EXPECT_EXIT(updateGridIndexes(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error in updateGridIndexes: columns i 2..13, j 2..2 of block 1 lie outside the grid\n"),
            std::string::npos)
      << log();
}

}  // namespace
}  // namespace quelm::test
