// The sand slide of the lower-layer block: the infinite-slope factor of
// safety, slides on steep slopes and none on flat ones, separate regions,
// the bounds of the interface levels and the stop of safe slides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bed/bed.h"
#include "bed/block_slide.h"
#include "flow/flow_grid.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

class BlockSlide : public test::FlowGridTest {
 protected:
  // A lower-layer block of nI x 4 soil columns of three 1 m cells, its
  // layers sloping down along x by `slope`, bed cells numbered.
  void build(int nI, double slope) {
    test::SmallModel m;
    m.gridI = nI + 4;
    test::allocateSmallModel(m);
    pointbed.reset();
    ASSERT_TRUE(pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L));
    BoxBlock b;
    b.nI = nI, b.nJ = 4, b.nK = 3;
    buildGrid(b, -slope, 0);
    int bed = 0;
    for (int i = b.iFirst; i < b.iFirst + nI; ++i)
      for (int j = b.jFirst; j < b.jFirst + b.nJ; ++j) pointbed[i][j] = ++bed;
    NoBedCells = bed;
    Blocks[1].firstBedCell = 1, Blocks[1].lastBedCell = bed;
    updateGridIndexes();
    Blocks[1].lowerLayerFlag = 1;
    for (Vec1<double>* a : {&Byieldlevel, &BslideSol})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(NoBedCells + 1));
      }
    if (!Cyield.allocated()) {
      ASSERT_TRUE(Cyield.allocate(NoCells + 1));
    }
    for (int r = 0; r <= NoBedCells; ++r) Bslide[r] = 0;
    SandSlideStarted = 0;
    FSets.YieldFriction = 0.8, FSets.YieldCohesion = 0;
    FSets.SlideResistance[0] = FSets.SlideResistance[1] = 0;
    FSets.SlideSurfaceOption = 0;
  }

  static double top(int b) {
    int c = Bcellt[b];
    while (Ccellt[c] > 0) c = Ccellt[c];
    return Czcenter[c] + Ckdist[c];
  }
  static double bottom(int b) { return Czcenter[Bcellt[b]] - Ckdist[Bcellt[b]]; }
  static int slides() {
    int n = 0;
    while (n < kSlideTableSize && BVal[n] != 0) ++n;
    return n;
  }
  // Cuts column (i, j) of block 1 off from its neighbours, as a column
  // without soil would.
  static void cutOff(int i, int j) {
    const int c = Bcellt[pointbed[i][j]];
    for (int m = c; m > 0; m = Ccellt[m]) {
      for (Vec1<int>* side : {&Ccelle, &Ccellw, &Ccelln, &Ccells}) {
        const int n = (*side)[m];
        if (n <= 0) continue;
        for (Vec1<int>* back : {&Ccelle, &Ccellw, &Ccelln, &Ccells})
          if ((*back)[n] == m) (*back)[n] = 0;
        (*side)[m] = 0;
      }
    }
  }
};

// On a uniform slope without groundwater, cohesion or F 330 resistance the
// factor of safety is the friction coefficient over the slope, whatever the
// depth of the sliding level.
TEST_F(BlockSlide, InfiniteSlopeFactorOfSafety) {
  for (double slope : {0.4, 1.0, 1.6}) {
    SCOPED_TRACE("slope " + std::to_string(slope));
    build(6, slope);
    BVal[0] = 7;
    for (int b = 1; b <= NoBedCells; ++b) {
      Bslide[b] = 7;
      Byieldlevel[b] = top(b) - 0.5 - 0.1 * (b % 3);
    }
    EXPECT_NEAR(computeSlideSafetyFactor(0), FSets.YieldFriction / slope, 1e-12 * FSets.YieldFriction / slope);
  }
}

// A slope steeper than the friction coefficient forms a slide whose levels
// sink, never above where they were nor below 0.01 m over the bottom; a
// flatter one forms none, the search says so and no level changes.
TEST_F(BlockSlide, SteepSlopesSlideFlatOnesDoNot) {
  struct Case {
    double slope;
    bool slides;
  } cases[] = {{1.0, true}, {0.5, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("slope " + std::to_string(k.slope));
    build(8, k.slope);
    FSets.DebugLetter = 'D';
    computeSandSlide();
    EXPECT_EQ(slides() > 0, k.slides);
    bool sank = false;
    for (int b = 1; b <= NoBedCells; ++b) {
      EXPECT_LE(Byieldlevel[b], top(b) + 1e-12) << "bed cell " << b;
      EXPECT_GE(Byieldlevel[b], bottom(b) + 0.01 - 1e-12) << "bed cell " << b;
      sank = sank || Byieldlevel[b] < top(b) - 1e-6;
    }
    const std::string log = dir_.read("rezizo");
    if (k.slides) {
      EXPECT_TRUE(sank) << "a slide lowers its interface";
      EXPECT_NE(log.find("Sand slide data, diffmax = "), std::string::npos) << log;
    } else {
      EXPECT_FALSE(sank);
      EXPECT_NE(log.find("Sand slide not converged, BVal = 0"), std::string::npos) << log;
    }
    FSets.DebugLetter = ' ';
  }
}

// Two unstable regions parted by columns cut off from their neighbours give
// two labels and two table entries.
TEST_F(BlockSlide, SeparateRegionsAreSeparateSlides) {
  build(10, 1.0);
  for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j) cutOff(Blocks[1].iFirst + 5, j);
  computeSandSlide();
  ASSERT_EQ(slides(), 2);
  EXPECT_NE(BVal[0], BVal[1]);
  const int west = pointbed[Blocks[1].iFirst + 2][Blocks[1].jFirst + 1];
  const int east = pointbed[Blocks[1].iFirst + 8][Blocks[1].jFirst + 1];
  EXPECT_NE(Bslide[west], 0);
  EXPECT_NE(Bslide[east], 0);
  EXPECT_NE(Bslide[west], Bslide[east]);
}

// F 325 = 1 stops every slide whose factor of safety exceeds 1.1: its
// interface returns to the top of the soil. F 325 = 0 never stops one.
TEST_F(BlockSlide, SafeSlidesStopWithF325) {
  for (int f325 : {0, 1}) {
    SCOPED_TRACE("F 325 " + std::to_string(f325));
    build(8, 1.0);
    FSets.SlideSurfaceOption = f325;
    FSets.SlideResistance[0] = 1e5;  // per metre of height: the factor of safety far above 1.1 at any depth
    computeSandSlide();
    if (f325 == 0) {
      EXPECT_GT(slides(), 0);
    } else {
      EXPECT_EQ(slides(), 0);
      for (int b = 1; b <= NoBedCells; ++b) {
        EXPECT_EQ(Bslide[b], 0);
        EXPECT_DOUBLE_EQ(Byieldlevel[b], top(b));
      }
    }
  }
}

// Without a lower-layer block nothing changes.
TEST_F(BlockSlide, NoLowerLayerBlockChangesNothing) {
  build(6, 1.0);
  Blocks[1].lowerLayerFlag = 0;
  for (int b = 1; b <= NoBedCells; ++b) Byieldlevel[b] = 3, Bslide[b] = 0;
  computeSandSlide();
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Byieldlevel[b], 3);
  EXPECT_EQ(SandSlideStarted, 0);
}

}  // namespace
}  // namespace quelm::test
