// The multi-layer bed: the change of each size from settling minus pick-up
// applied to a stack of layers of different packings, the worked erosion,
// the solid fraction from the grain sorting, the top layer held at the
// active-layer thickness, the per-size mass balance over random stacks, the
// thickness transfer and merge utilities, and the reports and error stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using test::randomFractions;
using test::uniform;

constexpr double Area = 1.7;           // Barea of every bed cell (m2)
constexpr double FallVelocity = 0.01;  // m/s

// One layer of a stack: thickness, solid fraction and size fractions.
struct Layer {
  double h, s;
  std::vector<double> f;
};

// Bed cells 1..n on a small model with the multi-layer bed, bed cell r over
// bottom cell r with bottom surface r and no neighbours, areas Area, TimeStep
// 1 s.
class BedLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateSmallModel();
    std::remove("rezizo.mpi1");
    std::remove("rezizo");
    useModel(2, 3, 1);
  }

  static void useModel(int sizes, int layers, int bedCells) {
    test::allocateSedimentTables(sizes, layers);
    FSets.FlagTSC = 3;
    const long bedCapacity = static_cast<long>(Bedmove.size());
    BSolidFraction.reset();
    BSolidFraction.allocate(layers + 1L, bedCapacity);
    BTopLayer.reset();
    BTopLayer.allocate(bedCapacity);
    BSizeChange.reset();
    BSizeChange.allocate(sizes + 1L, bedCapacity);
    test::placeBedCells(bedCells, Area, 2);
    for (int r = 1; r <= bedCells; ++r) BTopLayer[r] = layers - 1;
    for (int q = 1; q <= std::min(sizes, MaxSizes); ++q) SSets.SedFallVelocity[q] = FallVelocity;
    FSets.PorosityOption = 0;
    FSets.DebugLetter = 'N';
    FSets.ActiveLayerThickness = 1;  // large: the top layer is not held unless a test asks
  }

  // Layers 0.. of bed cell r from the bottom up; the top one is the last.
  static void setStack(int r, const std::vector<Layer>& stack) {
    BTopLayer[r] = static_cast<int>(stack.size()) - 1;
    for (size_t i = 0; i < stack.size(); ++i) {
      BSedDistrib[i][0][r] = stack[i].h;
      BSolidFraction[i][r] = stack[i].s;
      for (int q = 1; q <= GSets.NoSizes; ++q) BSedDistrib[i][q][r] = stack[i].f[q - 1];
    }
  }

  // Sets the inputs of bed cell r so that size q changes by `change` (m of
  // bed at the top layer's packing): by settling for a deposit, by pick-up
  // for an erosion.
  static void imposeChange(int r, int q, double change) {
    const double flux = change * BSolidFraction[BTopLayer[r]][r] * Area / (TimeStep * 0.001);  // kg/s
    conc[q][Bcellt[r]] = flux > 0 ? flux / (1000 * Area * FallVelocity) : 0;
    BErosionFlux[q][r] = flux < 0 ? -flux : 0;
  }

  // Solid volume (m3) of size q in the stack of bed cell r.
  static double solid(int r, int q) {
    double v = 0;
    for (int i = 0; i <= BTopLayer[r]; ++i) v += BSedDistrib[i][0][r] * BSolidFraction[i][r] * BSedDistrib[i][q][r];
    return v * Barea[r];
  }

  static double stack(int r) {
    double h = 0;
    for (int i = 0; i <= BTopLayer[r]; ++i) h += BSedDistrib[i][0][r];
    return h;
  }

  std::string read(const char* name) const { return dir_.exists(name) ? dir_.read(name) : ""; }

  static std::string testName() {
    return std::string("bed-layers-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// Two layers of equal packing, 0.01 m on 0.1 m, both half and half; 0.007 m
// of size 1 eroded. The top layer gives its 0.005 m of size 1, the rest
// comes from the layer below; an active-layer thickness of 0.005 m leaves
// the top layer where the erosion put it.
TEST_F(BedLayers, WorkedErosion) {
  useModel(2, 2, 1);
  setStack(1, {{0.1, 0.6, {0.5, 0.5}}, {0.01, 0.6, {0.5, 0.5}}});
  FSets.ActiveLayerThickness = 0.005;
  imposeChange(1, 1, -0.007);
  updateBedLayers();
  EXPECT_NEAR(BSizeChange[1][1], -0.007, 1e-15);
  EXPECT_EQ(BSizeChange[2][1], 0.0);
  EXPECT_NEAR(BSedDistrib[1][0][1], 0.005, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][1][1], 0.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][2][1], 1.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][0][1], 0.098, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][1][1], 0.48980, 1e-5);
  EXPECT_NEAR(BSedDistrib[0][2][1], 0.51020, 1e-5);
  EXPECT_NEAR(Bedmove[1], -0.007, 1e-12);
  const double mass = -0.007 * Area * 0.6 * 1000;  // kg per unit density
  EXPECT_NEAR(BedchangeSize[1], mass, 1e-9);
  EXPECT_NEAR(BedchangeTotal, mass * FSets.SedDensity, 1e-9);
  EXPECT_EQ(ErosionDefect, 0.0);
  EXPECT_EQ(read("rezizo.mpi1"), "");
}

// Deeper layers of another packing give the same solid volume, so a looser
// layer gives more thickness; what the whole stack lacks is dropped and
// booked as mass in ErosionDefect.
TEST_F(BedLayers, ErosionThroughLayersOfOtherPackings) {
  useModel(1, 3, 1);
  setStack(1, {{0.05, 0.3, {1}}, {0.002, 0.4, {1}}, {0.004, 0.6, {1}}});
  ErosionLayers(1, 1, -0.005);  // 0.004 m at 0.6, then 0.001 m of top packing = 0.0015 m at 0.4
  EXPECT_EQ(BSedDistrib[2][0][1], 0.0);
  EXPECT_NEAR(BSedDistrib[1][0][1], 0.0005, 1e-15);
  EXPECT_EQ(BSedDistrib[0][0][1], 0.05);
  const double unplaced = ErosionLayers(1, 1, -0.05);  // 0.4 x 0.0005 + 0.3 x 0.05 = 0.0152 m of grains there
  EXPECT_NEAR(unplaced, -(0.05 * 0.6 - 0.0152), 1e-15);
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(BSedDistrib[i][0][1], 0.0) << i;
  EXPECT_EQ(BSedDistrib[0][1][1], 1.0);  // one size: fractions never change
}

// With porosity option -1 the solid fraction of every layer follows its
// sorting and the thickness follows so that the layer keeps its grains.
TEST_F(BedLayers, SolidFractionFromTheSorting) {
  const double d[] = {0, 0.001, 0.004, 1e-6, 1.0};
  struct Case {
    const char* name;
    std::vector<double> f;  // sizes 1..4
    double expected;
  } cases[] = {
      {"one size", {0, 1, 0, 0}, 0.64},
      {"two sizes two octaves apart", {0.5, 0.5, 0, 0}, 0.70},
      {"sizes far apart, held at 0.99", {0, 0, 0.5, 0.5}, 0.99},
      {"no grains", {0, 0, 0, 0}, 0.64},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    double f[5] = {0};
    for (int q = 1; q <= 4; ++q) f[q] = k.f[q - 1];
    EXPECT_NEAR(solidFractionFromSorting(4, f, d), k.expected, 1e-12);
  }

  useModel(1, 3, 1);
  FSets.PorosityOption = -1;
  SSets.SedDiameter[1] = 0.0003;
  setStack(1, {{0.2, 0.5, {1}}, {0.1, 0.4, {1}}, {0.01, 0.5, {1}}});
  updateBedLayers();
  const double h[] = {0.2 * 0.5 / 0.64, 0.1 * 0.4 / 0.64, 0.01 * 0.5 / 0.64};
  for (int i = 0; i <= 2; ++i) {
    EXPECT_NEAR(BSolidFraction[i][1], 0.64, 1e-15) << i;
    EXPECT_NEAR(BSedDistrib[i][0][1], h[i], 1e-15) << i;
  }
  EXPECT_NEAR(Bedmove[1], h[0] + h[1] + h[2] - 0.31, 1e-15);
  SSets.SedDiameter[1] = 0;
}

// A stack no thicker than A keeps its top layer; a thicker one ends with the
// top layer at A. A top layer thinner than A takes the shortfall from the
// layer below and, when that holds too little, from the layers under it.
TEST_F(BedLayers, TopLayerHeldAtTheActiveThickness) {
  struct Case {
    const char* name;
    std::vector<double> h;  // layers 0..3
    std::vector<double> after;
  } cases[] = {
      {"stack no thicker than A", {0.002, 0.001, 0.001, 0.003}, {0.002, 0.001, 0.001, 0.003}},
      {"top layer too thick", {0.1, 0.02, 0.01, 0.03}, {0.1, 0.02, 0.03, 0.01}},
      {"top layer too thin", {0.1, 0.02, 0.01, 0.004}, {0.1, 0.02, 0.004, 0.01}},
      {"layer below too thin", {0.1, 0.02, 0.002, 0.004}, {0.1, 0.016, 0, 0.01}},
      {"layers below too thin", {0.1, 0.001, 0.002, 0.004}, {0.097, 0, 0, 0.01}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(2, 4, 1);
    FSets.ActiveLayerThickness = 0.01;
    const double s[] = {0.45, 0.5, 0.55, 0.6};
    const double f1[] = {0.1, 0.3, 0.6, 0.9};
    std::vector<Layer> layers;
    for (int i = 0; i < 4; ++i) layers.push_back({k.h[i], s[i], {f1[i], 1 - f1[i]}});
    setStack(1, layers);
    const double before1 = solid(1, 1), before2 = solid(1, 2);
    updateBedLayers();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(BSedDistrib[i][0][1], k.after[i], 1e-15) << "layer " << i;
    EXPECT_NEAR(solid(1, 1), before1, 1e-15);
    EXPECT_NEAR(solid(1, 2), before2, 1e-15);
    EXPECT_NEAR(Bedmove[1], 0.0, 1e-15);
    EXPECT_NEAR(BSedDistrib[3][1][1] + BSedDistrib[3][2][1], 1.0, 1e-12);
  }
}

// A random stack of one bed cell, 2..5 layers of their own packings and
// fractions, and the change of each size.
struct RandomStack {
  std::vector<Layer> layers;
  std::vector<double> change;
  double A = 0;
};

RandomStack randomStack(std::mt19937& rng, int sizes) {
  RandomStack s;
  const int n = std::uniform_int_distribution<int>(2, 5)(rng);
  for (int i = 0; i < n; ++i)
    s.layers.push_back({uniform(rng, 0.001, 0.02), uniform(rng, 0.3, 0.7), randomFractions(rng, sizes)});
  s.change.assign(sizes, 0.0);
  s.A = uniform(rng, 0.002, 0.03);
  return s;
}

// How a kind of case shapes the random stack.
struct StackKind {
  const char* name;
  void (*shape)(std::mt19937&, RandomStack&);
};

const StackKind stackKinds[] = {
    {"deposit on an empty top layer",
     [](std::mt19937& rng, RandomStack& s) {
       s.layers.back().h = 0;
       for (double& d : s.change) d = uniform(rng, 0, 0.005);
     }},
    {"erosion through several layers",
     [](std::mt19937& rng, RandomStack& s) {
       double total = 0;
       for (const Layer& l : s.layers) total += l.h;
       for (double& d : s.change) d = -uniform(rng, 0.2, 0.8) * total;
     }},
    {"erosion of a size the stack does not hold",
     [](std::mt19937& rng, RandomStack& s) {
       for (Layer& l : s.layers) {
         const double rest = 1 - l.f[0];
         l.f[0] = 0;
         for (size_t q = 1; q < l.f.size(); ++q) l.f[q] /= rest;
       }
       s.change[0] = -uniform(rng, 0.001, 0.01);
       for (size_t q = 1; q < s.change.size(); ++q) s.change[q] = uniform(rng, -0.004, 0.004);
     }},
    {"erosion beyond the whole stack",
     [](std::mt19937& rng, RandomStack& s) {
       for (double& d : s.change) d = -uniform(rng, 0.05, 0.2);
     }},
    {"mixed changes",
     [](std::mt19937& rng, RandomStack& s) {
       for (double& d : s.change) d = uniform(rng, -0.01, 0.01);
     }},
};

// Over random stacks the solid volume of each size changes by exactly its
// BSizeChange x the top layer's solid fraction x the area, except what the
// whole stack could not give, which ErosionDefect holds as mass; no
// thickness turns negative, a layer with sediment keeps fractions summing to
// 1, Bedmove is the change of the stack's thickness and a stack thicker than
// A ends with its top layer at A. The porosity option keeps the balance.
TEST_F(BedLayers, EverySizeKeepsItsMassOverRandomStacks) {
  std::mt19937 rng(57);
  for (int porosity : {0, -1}) {
    for (const StackKind& kind : stackKinds) {
      SCOPED_TRACE(std::string(kind.name) + (porosity ? ", porosity from the sorting" : ""));
      for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const int sizes = std::uniform_int_distribution<int>(2, 5)(rng);
        RandomStack s = randomStack(rng, sizes);
        kind.shape(rng, s);
        useModel(sizes, 5, 1);
        FSets.PorosityOption = porosity;
        for (int q = 1; q <= sizes; ++q) SSets.SedDiameter[q] = 0.0002 * q;
        FSets.ActiveLayerThickness = s.A;
        setStack(1, s.layers);
        const double topPacking = s.layers.back().s;
        std::vector<double> before(sizes + 1);
        for (int q = 1; q <= sizes; ++q) {
          before[q] = solid(1, q);
          imposeChange(1, q, s.change[q - 1]);
        }
        const double thickBefore = stack(1);
        updateBedLayers();

        double dropped = 0;
        for (int q = 1; q <= sizes; ++q) {
          EXPECT_NEAR(BSizeChange[q][1], s.change[q - 1], 1e-14);
          const double asked = BSizeChange[q][1] * topPacking * Area;
          const double moved = solid(1, q) - before[q];
          if (before[q] + asked < 0) {
            EXPECT_NEAR(moved, -before[q], 1e-12) << "size " << q;
            dropped += asked - moved;
          } else {
            EXPECT_NEAR(moved, asked, 1e-12) << "size " << q;
          }
        }
        EXPECT_NEAR(dropped * 1000 * FSets.SedDensity, ErosionDefect, 1e-9);
        EXPECT_NEAR(Bedmove[1], stack(1) - thickBefore, 1e-15);
        const int t = BTopLayer[1];
        EXPECT_EQ(t, static_cast<int>(s.layers.size()) - 1);
        if (stack(1) > s.A + 1e-12) {
          EXPECT_NEAR(BSedDistrib[t][0][1], s.A, 1e-12);
        }
        for (int i = 0; i <= t; ++i) {
          ASSERT_GE(BSedDistrib[i][0][1], 0.0) << "layer " << i;
          if (BSedDistrib[i][0][1] < 1e-12) continue;
          double sum = 0;
          for (int q = 1; q <= sizes; ++q) sum += BSedDistrib[i][q][1];
          EXPECT_NEAR(sum, 1.0, 1e-9) << "layer " << i;
        }
        ASSERT_EQ(read("rezizo.mpi1"), "");
      }
    }
  }
  for (int q = 1; q <= 5; ++q) SSets.SedDiameter[q] = 0;
}

// A deposit on a top layer of thickness 0 makes the layer of that size only;
// a bed cell without a bottom cell keeps its stack and ends with Bedmove 0.
TEST_F(BedLayers, DepositOnAnEmptyTopAndAColumnWithoutBottomCell) {
  useModel(3, 3, 2);
  for (int r : {1, 2}) {
    setStack(r, {{0.1, 0.5, {0.2, 0.3, 0.5}}, {0.01, 0.5, {0.2, 0.3, 0.5}}, {0, 0.5, {0.2, 0.3, 0.5}}});
    imposeChange(r, 2, 0.003);
  }
  Bcellt[2] = 0;
  Bedmove[2] = 7;
  updateBedLayers();
  EXPECT_NEAR(BSedDistrib[2][0][1], 0.003, 1e-15);
  EXPECT_EQ(BSedDistrib[2][1][1], 0.0);
  EXPECT_NEAR(BSedDistrib[2][2][1], 1.0, 1e-15);
  EXPECT_EQ(BSedDistrib[2][3][1], 0.0);
  EXPECT_EQ(Bedmove[2], 0.0);
  EXPECT_EQ(BSedDistrib[2][0][2], 0.0);
  EXPECT_EQ(BSedDistrib[2][2][2], 0.3);
}

// Moving thickness mixes the receiving layer by solid volume; the two
// layers together keep the solid volume of every size.
TEST_F(BedLayers, ThicknessTransfer) {
  struct Case {
    const char* name;
    Layer from, to;
    double x;
    Layer after;  // the receiving layer
  } cases[] = {
      {"into an empty layer", {0.05, 0.6, {0.3, 0.7}}, {0, 0.4, {0.9, 0.1}}, 0.01, {0.01, 0.6, {0.3, 0.7}}},
      {"equal packings", {0.05, 0.5, {0.3, 0.7}}, {0.03, 0.5, {0.9, 0.1}}, 0.01, {0.04, 0.5, {0.75, 0.25}}},
      // solid 0.006 + 0.012, fractions by solid: (0.3 x 0.006 + 0.9 x 0.012) / 0.018
      {"other packings", {0.05, 0.6, {0.3, 0.7}}, {0.03, 0.4, {0.9, 0.1}}, 0.01, {0.04, 0.45, {0.7, 0.3}}},
      {"nothing moved into an empty layer", {0.05, 0.6, {0.3, 0.7}}, {0, 0.4, {0.9, 0.1}}, 0, {0, 0.4, {0.9, 0.1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(2, 2, 1);
    setStack(1, {k.to, k.from});
    const double before[3] = {0, solid(1, 1), solid(1, 2)};
    computeChangeThicknessBedlayers(1, 0, 1, k.x);
    for (int q : {1, 2}) EXPECT_NEAR(solid(1, q), before[q], 1e-15) << "size " << q;
    EXPECT_NEAR(BSedDistrib[0][0][1], k.after.h, 1e-15);
    EXPECT_NEAR(BSolidFraction[0][1], k.after.s, 1e-15);
    EXPECT_NEAR(BSedDistrib[0][1][1], k.after.f[0], 1e-12);
    EXPECT_NEAR(BSedDistrib[0][2][1], k.after.f[1], 1e-12);
    EXPECT_NEAR(BSedDistrib[1][0][1], k.from.h - k.x, 1e-15);
    EXPECT_EQ(BSolidFraction[1][1], k.from.s);
  }
}

// The pair of layers that differ least is found and merged by solid volume;
// the layers above move down and the old top slot is cleared.
TEST_F(BedLayers, MergeTheMostAlikeLayers) {
  useModel(2, 4, 1);
  setStack(1, {{0.1, 0.5, {0.2, 0.8}}, {0.02, 0.4, {0.6, 0.4}}, {0.01, 0.6, {0.5, 0.5}}, {0.01, 0.5, {0.9, 0.1}}});
  // pairs: (0.12 x 0.8), (0.03 x 0.2), (0.02 x 0.8)
  const LayerMerge m = findLayersToMerge(1);
  EXPECT_EQ(m.layer, 2);
  EXPECT_NEAR(m.difference, 0.006, 1e-15);
  const double before1 = solid(1, 1), before2 = solid(1, 2);
  mergeBedLayers(1, m.layer);
  BTopLayer[1] = 2;
  EXPECT_NEAR(BSedDistrib[1][0][1], 0.03, 1e-15);
  EXPECT_NEAR(BSolidFraction[1][1], (0.008 + 0.006) / 0.03, 1e-15);
  EXPECT_NEAR(BSedDistrib[2][0][1], 0.01, 1e-15);
  EXPECT_EQ(BSedDistrib[2][1][1], 0.9);
  EXPECT_EQ(BSedDistrib[3][0][1], 0.0);
  EXPECT_NEAR(solid(1, 1), before1, 1e-15);
  EXPECT_NEAR(solid(1, 2), before2, 1e-15);

  setStack(1, {{0.1, 0.5, {0.2, 0.8}}});
  EXPECT_EQ(findLayersToMerge(1).layer, 0);
}

// A layer whose fractions do not sum to 1 is reported after each change of
// a size, in the process log; with debug letter D the check after the
// thickness transfer writes to the shared log.
TEST_F(BedLayers, LayerReports) {
  useModel(2, 2, 1);
  setStack(1, {{0.1, 0.5, {0.5, 0.5}}, {0.01, 0.5, {0.7, 0.5}}});
  ErosionLayers(1, 1, 0.0);
  EXPECT_EQ(read("rezizo.mpi1"),
            "Error in function ErosionLayers: sum of grain sizes active layer = 1.200000 for bedcell 1\n"
            "size=1, fraction=0.7\n"
            "size=2, fraction=0.5\n"
            "Thickness of active layer: 0.01 meters, movement = 0 meters.\n");
  std::remove("rezizo.mpi1");
  FSets.DebugLetter = 'D';
  setStack(1, {{0.1, 0.5, {0.5, 0.6}}, {0.01, 0.5, {0.5, 0.5}}});
  updateBedLayers();
  EXPECT_EQ(read("rezizo"),
            "Error after function computeChangeThicknessBedlayers: sum of grain sizes inactive layer = 1.100000 for "
            "bedcell 1\n"
            "size=1, fraction=0.5\n"
            "size=2, fraction=0.6\n"
            "Thickness of inactive layer: 0.1 meters\n");
}

// A top layer outside the layers, a layer without packing and tables too
// small for the sizes stop the process before the stack is touched.
TEST_F(BedLayers, ErrorStops) {
  struct Case {
    const char* name;
    void (*spoil)();
    int code;
    const char* message;
  } cases[] = {
      {"top layer beyond the layers", [] { BTopLayer[1] = 3; }, -44,
       "Error, top bed layer 3 at i,j=2 2 is outside the bed layers 0..2\n"},
      {"negative top layer", [] { BTopLayer[1] = -1; }, -44,
       "Error, top bed layer -1 at i,j=2 2 is outside the bed layers 0..2\n"},
      {"layer without packing", [] { BSolidFraction[0][1] = 0; }, -44,
       "Error, solid fraction 0.000000 of bed layer 0 at i,j=2 2 is not positive\n"},
      {"more sizes than the tables", [] { GSets.NoSizes = 3; }, -1,
       "Error in the multi-layer bed update (F 37 = 3): the tables do not hold 3 sediment sizes in 2 bed layers\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::remove("rezizo.mpi1");
    useModel(2, 2, 1);
    setStack(1, {{0.1, 0.5, {0.5, 0.5}}, {0.01, 0.5, {0.5, 0.5}}});
    imposeChange(1, 1, 0.002);
    k.spoil();
    EXPECT_EXIT(updateBedLayers(), ::testing::ExitedWithCode(k.code & 0xff), "");
    EXPECT_NE(read("rezizo.mpi1").find(k.message), std::string::npos) << read("rezizo.mpi1");
    EXPECT_EQ(BSedDistrib[1][0][1], 0.01);
  }
}

}  // namespace
}  // namespace quelm::test
