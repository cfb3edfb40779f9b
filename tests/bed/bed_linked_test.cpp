// Bed update on linked columns: the neighbour-list terms of the bottom
// cell's balance, the layer rules of one and several sizes on two layers and
// on a deeper stack, the fraction reports and the stop on a negative active
// layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "bed/bed_cells.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

constexpr double LinkedArea = 2.0;  // Barea of every bed cell (m2)
constexpr int ListRoom = 4;   // entries of a neighbour list

// Bed cells 1..n on a small model with neighbour lists, bed cell r over
// bottom cell r without neighbours; TimeStep 1 s and the default solid
// fraction.
class BedLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateSmallModel();
    std::remove("rezizo.mpi1");
    useModel(2, 2, 1);
  }

  static void useModel(int sizes, int layers, int bedCells) {
    test::allocateSedimentTables(sizes, layers);
    MultiNeighbourFlag = 1;
    NoCells = 40;
    const long cells = FSets.MaxCeller + 2L;
    BTopLayer.reset();
    BTopLayer.allocate(static_cast<long>(Bedmove.size()));
    for (Vec1<int>* v : {&CcelleNo, &CcellwNo, &CcellnNo, &CcellsNo}) {
      v->reset();
      v->allocate(cells);
    }
    for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellnList, &CcellsList}) {
      t->reset();
      t->allocate(cells, ListRoom);
    }
    for (Table2<double>* t : {&CaeList, &CawList, &CanList, &CasList}) {
      t->reset();
      t->allocate(cells, ListRoom);
    }
    test::placeBedCells(bedCells, LinkedArea, 3);
    for (int r = 1; r <= bedCells; ++r) BTopLayer[r] = layers - 1;
  }

  static void setLayer(int layer, int r, double h, const std::vector<double>& f) {
    BSedDistrib[layer][0][r] = h;
    for (int q = 1; q <= GSets.NoSizes; ++q) BSedDistrib[layer][q][r] = f[q - 1];
  }

  // Size q of bed cell r changes by `change` (m) through the pick-up term.
  static void imposeChange(int r, int q, double change) {
    BErosionFlux[q][r] = change * FSets.SolidFraction * LinkedArea / (TimeStep * 0.001);
  }

  // Volume (m) of size q in layers 0..top of bed cell r.
  static double volume(int r, int q, int top) {
    double v = 0;
    for (int i = 0; i <= top; ++i) v += BSedDistrib[i][0][r] * BSedDistrib[i][q][r];
    return v;
  }

  std::string processLog() const { return dir_.exists("rezizo.mpi1") ? dir_.read("rezizo.mpi1") : ""; }

  static std::string testName() {
    return std::string("bed-linked-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// Each side's list adds one term per entry over the cells that follow its
// first cell; a list of 0 entries adds nothing, and entries beyond the
// list's room or cells outside the grid add nothing either. One size: the
// two layers together change by Bedmove (the inactive layer gives or takes
// it), so that the bed-layer mass follows the bed level.
TEST_F(BedLinked, NeighbourListTerms) {
  struct Case {
    const char* name;
    int east, west, north, south;  // entries per list
    double inflow;                 // kg/s brought by the lists
  } cases[] = {
      {"no entries", 0, 0, 0, 0, 0},
      // east cells 10, 11, 12 with 1, 2, 3 x 0.1, 0.2, 0.3
      {"three east entries", 3, 0, 0, 0, 1.4},
      {"one entry on every side", 1, 1, 1, 1, 0.1 + 0.4 + 0.8 + 1.6},
      {"more entries than the list holds", 9, 0, 0, 0, 1.4 + 4 * 0.4},
      // cells 38..41 of the south list, 41 beyond the last cell
      {"a list running past the last cell", 0, 0, 0, 4, 4 * 0.4 + 4 * 0.4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(1, 2, 1);
    const int c = 1;
    conc[1][c] = 0.5;
    BexchangeCoef[1][1] = 1;  // takes 0.5 kg/s out
    for (int cell = 10; cell <= 13; ++cell) conc[1][cell] = 0.1 * (cell - 9);
    conc[1][20] = 0.4, conc[1][30] = 0.4, conc[1][38] = 0.4, conc[1][39] = 0.4, conc[1][41] = 99;
    CcelleNo[c] = k.east, CcellwNo[c] = k.west, CcellnNo[c] = k.north, CcellsNo[c] = k.south;
    CcelleList[c][0] = 10, CcellwList[c][0] = 20, CcellnList[c][0] = 30, CcellsList[c][0] = 38;
    for (int j = 0; j < ListRoom; ++j) {
      CaeList[c][j] = j + 1;
      CawList[c][j] = 1, CanList[c][j] = 2, CasList[c][j] = 4;
    }
    setLayer(1, 1, 0.01, {1.0});
    setLayer(0, 1, 0.1, {1.0});
    updateBedTSCLinked(0.01);
    const double change = 0.001 * (k.inflow - 0.5) / FSets.SolidFraction / LinkedArea;
    EXPECT_NEAR(Bedmove[1], change, 1e-15);
    EXPECT_NEAR(BedchangeSize[1], FSets.SolidFraction * LinkedArea * change * 1000, 1e-12);
    EXPECT_EQ(BSedDistrib[1][0][1], 0.01);
    EXPECT_NEAR(BSedDistrib[0][0][1], 0.1 + change, 1e-15);
  }
}

// Two layers, two sizes: erosion within the inactive layer refills the
// active one; erosion beyond it empties it and takes the rest from the
// active layer; a deposit fills a thin active layer up to A and only what
// exceeds A by more than 1e-9 m enters the inactive layer, whose fractions
// are renormalised. Every size keeps its volume where nothing is clipped.
TEST_F(BedLinked, TwoLayerRules) {
  struct Case {
    const char* name;
    double h1, h0, change1, change2;
    double h1After, h0After;
    std::vector<double> f1After;
    bool conserves;
  } cases[] = {
      {"erosion refilled from the inactive layer", 0.01, 0.1, -0.003, -0.001, 0.01, 0.096, {0.32, 0.68}, true},
      // active 0.01 (0.5, 0.5) -> 0.002, 0.004; refill 0.002 at 0.3, 0.7
      {"erosion beyond the inactive layer", 0.01, 0.002, -0.003, -0.001, 0.008, 0, {0.325, 0.675}, true},
      {"deposit filling the active layer", 0.006, 0.1, 0.002, 0.001, 0.009, 0.1, {5.0 / 9, 4.0 / 9}, true},
      {"deposit overflowing into the inactive layer", 0.006, 0.1, 0.004, 0.002, 0.01, 0.102, {7.0 / 12, 5.0 / 12},
       true},
      {"overflow within 1e-9 m stays out", 0.006, 0.1, 0.004 + 0.5e-9, 0, 0.01, 0.1, {0.7, 0.3}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(2, 2, 1);
    setLayer(1, 1, k.h1, {0.5, 0.5});
    setLayer(0, 1, k.h0, {0.3, 0.7});
    imposeChange(1, 1, k.change1);
    imposeChange(1, 2, k.change2);
    const double before1 = volume(1, 1, 1), before2 = volume(1, 2, 1);
    updateBedTSCLinked(0.01);
    EXPECT_NEAR(Bedmove[1], k.change1 + k.change2, 1e-15);
    EXPECT_NEAR(BSedDistrib[1][0][1], k.h1After, 1e-15);
    EXPECT_NEAR(BSedDistrib[0][0][1], k.h0After, 1e-15);
    EXPECT_NEAR(BSedDistrib[1][1][1], k.f1After[0], 1e-5);
    EXPECT_NEAR(BSedDistrib[1][2][1], k.f1After[1], 1e-5);
    EXPECT_NEAR(BSedDistrib[0][1][1] + BSedDistrib[0][2][1], 1.0, 1e-12);
    if (k.conserves) {
      EXPECT_NEAR(volume(1, 1, 1) - before1, k.change1, 1e-12);
      EXPECT_NEAR(volume(1, 2, 1) - before2, k.change2, 1e-12);
    }
    EXPECT_EQ(ErosionDefect, 0.0);
    EXPECT_EQ(processLog(), "");
  }
}

// Over random erosions and deposits on random two-layer beds, no fraction of
// the active layer leaves 0..1, no thickness turns negative, and nothing is
// reported.
TEST_F(BedLinked, FractionsStayWithinZeroAndOne) {
  std::mt19937 rng(137);
  const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const int n = std::uniform_int_distribution<int>(2, 5)(rng);
    useModel(n, 2, 1);
    std::vector<double> fa(n), fb(n);
    double sa = 0, sb = 0;
    for (int q = 0; q < n; ++q) sa += (fa[q] = uniform(0.01, 1)), sb += (fb[q] = uniform(0.01, 1));
    for (int q = 0; q < n; ++q) fa[q] /= sa, fb[q] /= sb;
    const double A = uniform(0.002, 0.02);
    setLayer(1, 1, uniform(0, 1) * A, fa);
    setLayer(0, 1, uniform(0, 3) * A, fb);
    for (int q = 1; q <= n; ++q) imposeChange(1, q, uniform(-1.5, 1) * A / n);
    updateBedTSCLinked(A);
    for (int layer : {1, 0}) ASSERT_GE(BSedDistrib[layer][0][1], 0.0);
    for (int q = 1; q <= n; ++q) {
      EXPECT_LE(BSedDistrib[1][q][1], 1.0);
      EXPECT_GE(BSedDistrib[1][q][1], 0.0);
    }
    ASSERT_EQ(processLog(), "");
  }
}

// With more layers the active layer is BTopLayer: an erosion is refilled
// from the layer below it and then from the layers under that, a deposit's
// excess goes into the layer below it, and the layers above stay as they
// were. Every size keeps its volume.
TEST_F(BedLinked, DeeperStack) {
  struct Case {
    const char* name;
    double change1, change2;
    std::vector<double> h;  // layers 0..3 after
  } cases[] = {
      {"erosion through two layers", -0.004, -0.003, {0.1, 0.001, 0, 0.01}},
      {"deposit beyond the active thickness", 0.004, 0.002, {0.1, 0.004, 0.01, 0.01}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(2, 4, 1);
    BTopLayer[1] = 3;
    setLayer(0, 1, 0.1, {0.1, 0.9});
    setLayer(1, 1, 0.004, {0.2, 0.8});
    setLayer(2, 1, 0.004, {0.6, 0.4});
    setLayer(3, 1, 0.01, {0.5, 0.5});
    setLayer(4, 1, 0.05, {1.0, 0.0});  // above the top: never touched
    imposeChange(1, 1, k.change1);
    imposeChange(1, 2, k.change2);
    const double before1 = volume(1, 1, 3), before2 = volume(1, 2, 3);
    updateBedTSCLinked(0.01);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(BSedDistrib[i][0][1], k.h[i], 1e-15) << "layer " << i;
    EXPECT_EQ(BSedDistrib[4][0][1], 0.05);
    EXPECT_NEAR(volume(1, 1, 3) - before1, k.change1, 1e-12);
    EXPECT_NEAR(volume(1, 2, 3) - before2, k.change2, 1e-12);
    EXPECT_EQ(processLog(), "");
  }
}

// Fractions outside 0..1 of an empty active layer, which no change reaches,
// are reported with the layer below; an active layer that ends negative
// stops the process with -44.
TEST_F(BedLinked, ReportsAndNegativeActiveLayer) {
  Iter = 5;
  setLayer(1, 1, 0.0, {1.25, -0.25});
  setLayer(0, 1, 0.1, {0.3, 0.7});
  updateBedTSCLinked(0.01);
  EXPECT_EQ(processLog(),
            "Error in TSC1: Iter=5, b=1, c=1, l=1, i=2, j=3\n"
            "BSedDistrib[1,1] = 1.250000 0.000000 0.300000 0.100000\n"
            "dummy = 0, thick2=0, SumG=1, midA[1]=0\n"
            "Error in TSC1: Iter=5, b=1, c=1, l=2, i=2, j=3\n"
            "BSedDistrib[2,1] = -0.250000 0.000000 0.700000 0.100000\n"
            "dummy = 0, thick2=0, SumG=1, midA[2]=0\n");

  std::remove("rezizo.mpi1");
  useModel(2, 2, 2);
  setLayer(1, 2, -0.5e-9, {0.5, 0.5});  // no change moves it: it stays negative
  setLayer(0, 2, 0.1, {0.5, 0.5});
  EXPECT_EXIT(
      {
        updateBedTSCLinked(0.01);
        std::exit(0);
      },
      ::testing::ExitedWithCode(-44 & 0xff), "");
  EXPECT_NE(processLog().find("Error, negative bed layer at i,j=3 3\n"), std::string::npos);
}

// A column of zero area gives a finite change; too many sizes for the tables
// stop the process before anything is written.
TEST_F(BedLinked, ZeroAreaAndTooManySizes) {
  useModel(2, 2, 1);
  Barea[1] = 0;
  setLayer(1, 1, 0.01, {0.5, 0.5});
  setLayer(0, 1, 0.1, {0.5, 0.5});
  updateBedTSCLinked(0.01);
  EXPECT_EQ(Bedmove[1], 0.0);
  EXPECT_EQ(BSedDistrib[1][0][1], 0.01);

  GSets.NoSizes = 3;
  Bedmove[1] = 7;
  EXPECT_EXIT(updateBedTSCLinked(0.01), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_EQ(Bedmove[1], 7.0);
  EXPECT_NE(processLog().find("Error in the bed update on linked columns (F 137): the tables do not hold 3 sediment "
                              "sizes in 2 bed layers\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm::test
