// The equilibrium bed concentration by van Rijn's formula: the published
// hand values, the grain-size walks, the Shields curves and the other
// formulas, and the pass over the bed cells on small columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "sediment/sediment.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

constexpr double FineSand = 2e-4;  // m
constexpr double RijnFallVelocity = 0.025;

// The hand values of the reference concentration c = 0.015 d T^1.5 /
// (a D*^0.3) for d = 0.2 mm, s = 2.65 under a bed shear of 1 Pa.
constexpr double HandThetaCritical = 0.036724;
constexpr double HandTauCritical = 0.118887;
constexpr double HandStage = 7.41137;
constexpr double HandDStar = 5.05406;

void expectRelativeRijn(double value, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(value / expected, 1.0, tolerance) << what << ": " << value << ", expected " << expected;
}

TEST(RijnFormulas, HandValuesOfTheReferenceConcentration) {
  const double grainReynolds = std::sqrt(0.001 * 1.0) * FineSand / 1e-6;
  const double theta = criticalShieldsParameter(0, grainReynolds);
  expectRelativeRijn(theta, HandThetaCritical, 1e-5, "critical Shields parameter");
  const double tauc = FineSand * 1.65 * theta * 9810;
  expectRelativeRijn(tauc, HandTauCritical, 1e-5, "critical shear");
  const double stage = (1.0 - tauc) / tauc;
  expectRelativeRijn(stage, HandStage, 1e-5, "transport stage");
  const double dStar = FineSand * std::pow(1.65 * 9.81 / 1e-12, 0.3333);
  expectRelativeRijn(dStar, HandDStar, 1e-5, "D*");
  expectRelativeRijn(referenceConcentration(FineSand, stage, dStar, 0.05, 0.015, 1.5, 0.3), 7.4457e-4, 1e-5,
                 "concentration");
  // The exact cube root in D* moves the value by less than 0.1 %.
  const double exactDStar = FineSand * std::cbrt(1.65 * 9.81 / 1e-12);
  expectRelativeRijn(referenceConcentration(FineSand, stage, exactDStar, 0.05, 0.015, 1.5, 0.3), 7.4457e-4, 1e-3,
                 "concentration with the exact cube root");
}

struct WalkCase {
  const char* name;
  std::vector<double> diameter;  // coarsest first, from size 1
  std::vector<double> fraction;
  double d90, d50, dm;
};

TEST(RijnFormulas, GrainDiameterWalks) {
  const WalkCase cases[] = {
      {"one size", {0.001}, {1.0}, 0.001, 0.001, 0.001},
      // d50 between the two sizes' mid-points; 0.9 never passed: the coarsest.
      {"two equal halves", {0.002, 0.001}, {0.5, 0.5}, 0.002, 0.0015, 0.0015},
      // d90 passed at the coarsest size a quarter of the way to the middle
      // size, d50 at five ninths of the way from the middle to the finest.
      {"three sizes", {0.004, 0.002, 0.001}, {0.1, 0.3, 0.6}, 0.0035, 0.002 - 0.001 * 5.0 / 9.0, 0.0016},
      // d90 passed at the middle size a tenth of the way to the finest, d50
      // nine tenths of the way.
      {"two finer sizes", {0.004, 0.002, 0.001}, {0.0, 0.1, 0.9}, 0.0019, 0.0011, 0.0011},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> d{0}, f{0};
    d.insert(d.end(), c.diameter.begin(), c.diameter.end());
    f.insert(f.end(), c.fraction.begin(), c.fraction.end());
    const GrainDiameters g = layerGrainDiameters(static_cast<int>(c.diameter.size()), d.data(), f.data());
    EXPECT_NEAR(g.d90, c.d90, 1e-12);
    EXPECT_NEAR(g.d50, c.d50, 1e-12);
    EXPECT_NEAR(g.dm, c.dm, 1e-12);
  }
}

TEST(RijnFormulas, ShieldsCurves) {
  EXPECT_DOUBLE_EQ(criticalShieldsParameter(0, 600), 0.0624927);
  EXPECT_DOUBLE_EQ(criticalShieldsParameter(0, 0.1), 0.6);
  for (int option : {1, 2, 3}) {
    SCOPED_TRACE(option);
    // The grain Reynolds number is held inside 0.01..100000.
    EXPECT_DOUBLE_EQ(criticalShieldsParameter(option, 1e-4), criticalShieldsParameter(option, 0.01));
    EXPECT_DOUBLE_EQ(criticalShieldsParameter(option, 1e7), criticalShieldsParameter(option, 1e5));
    // Fully rough flow approaches the fit's constant A.
    const double A[] = {0, 0.03, 0.075, 0.0475};
    EXPECT_NEAR(criticalShieldsParameter(option, 1e5), A[option], 1e-5);
  }
  // An option without a fit takes fit 0.
  EXPECT_DOUBLE_EQ(criticalShieldsParameter(5, 6.3), criticalShieldsParameter(0, 6.3));
}

TEST(RijnFormulas, ShearExceedanceIsTheNormalDistribution) {
  EXPECT_NEAR(shearExceedanceFactor(0), 0.5, 1e-6);
  EXPECT_NEAR(shearExceedanceFactor(1), 0.841345, 1e-6);
  EXPECT_NEAR(shearExceedanceFactor(-1), 0.841345, 1e-6);
  EXPECT_NEAR(shearExceedanceFactor(2.5), 0.993790, 1e-6);
}

TEST(RijnFormulas, BedFormHeight) {
  EXPECT_NEAR(bedFormHeight(HandStage, 1.0, FineSand), 0.146597, 1e-6);
  EXPECT_EQ(bedFormHeight(25.01, 1.0, FineSand), 0.0);
  EXPECT_EQ(bedFormHeight(0, 1.0, FineSand), 0.0);
  EXPECT_EQ(bedFormHeight(5, 0.0, FineSand), 0.0);  // no depth, no forms
}

// Columns of box cells with one sand size: by default one column 1 m deep of
// ten 0.1 m cells, so the bottom cell's centre lies 0.05 m above the bed.
class ConcRijn : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateBedModel(12);
    Iter = 0;
    SSets.SedDiameter[1] = FineSand;
    SSets.SedFallVelocity[1] = RijnFallVelocity;
  }

  // Builds the blocks, leaves the columns in `dry` without cells, numbers the
  // bed cells and makes every block active.
  static void build(const std::vector<BoxBlock>& blocks, const std::vector<std::pair<int, int>>& dry = {}) {
    ASSERT_TRUE(test::buildBedColumns(blocks, dry));
  }
  static void buildColumn() { build({BoxBlock{.nK = 10, .dz = 0.1}}); }

  // A bed shear of tau (Pa) in every wet column.
  static void setShear(double tau) {
    for (int b = 1; b <= NoBedCells; ++b)
      if (Bcellt[b] > 0) Ck[Bcellt[b]] = tau / 300;
  }

  // Sizes with the given diameters (coarsest first) and the fractions of
  // layers 1 and 0, each layer `thick` metres thick.
  static void useSizes(const std::vector<double>& diameters, const std::vector<double>& fractions, double thick) {
    GSets.NoSizes = static_cast<int>(diameters.size());
    const long bedCells = static_cast<long>(Bconc.cols());
    Bconc.reset();
    Bconc.allocate(GSets.NoSizes + 1L, bedCells);
    BSedDistrib.reset();
    BSedDistrib.allocate(FSets.NoBedLayers + 1L, GSets.NoSizes + 1L, bedCells);
    for (int k = 1; k <= GSets.NoSizes; ++k) {
      SSets.SedDiameter[k] = diameters[k - 1];
      SSets.SedFallVelocity[k] = RijnFallVelocity;
    }
    setLayers(fractions, thick);
  }
  static void setLayers(const std::vector<double>& fractions, double thick) {
    for (int b = 1; b <= NoBedCells; ++b)
      for (int layer : {0, 1}) {
        BSedDistrib[layer][0][b] = thick;
        for (int k = 1; k <= GSets.NoSizes; ++k) BSedDistrib[layer][k][b] = fractions[k - 1];
      }
  }

  std::string sharedLog() const { return dir_.exists("rezizo") ? dir_.read("rezizo") : ""; }
  std::string processLog() const { return dir_.exists("rezizo.mpi1") ? dir_.read("rezizo.mpi1") : ""; }

  static std::string testName() {
    return std::string("conc-rijn-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

struct HandCase {
  const char* name;
  double shieldsCritical;  // F 11 second value
  int refLevelOption;      // F 60
  double expected;
};

// The hand values at the bottom cell of the column: the reference level at
// the cell centre (0.05 m), the fixed critical Shields value 0.047, and the
// reference level of F 60 = 1 (0.01 h) carried to the centre along the Rouse
// profile (Z = 1.97642).
TEST_F(ConcRijn, HandValuesAtTheBottomCell) {
  const HandCase cases[] = {
      {"Shields curve", -0.047, 0, 7.4457e-4},
      {"fixed Shields value", 0.047, 0, 4.8542e-4},
      {"reference level carried to the centre", -0.047, 1, 1.42566e-4},  // 1.4257e-4 to five digits
  };
  buildColumn();
  ASSERT_DOUBLE_EQ(Ckdist[Bcellt[1]], 0.05);
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    FSets.ShieldsCritical = c.shieldsCritical;
    FSets.RefLevelOption = c.refLevelOption;
    Bformheight[1] = 0;
    setShear(1.0);
    concRijn();
    expectRelativeRijn(Bconc[1][1], c.expected, 1e-5, "Bconc");
    EXPECT_DOUBLE_EQ(Bd90[1], FineSand);
  }
}

// The stage limits: an excess shear of 1e-6 Pa or less moves nothing, a
// large one is capped at F 256; a mean stage above 25 leaves no bed forms.
TEST_F(ConcRijn, StageLimits) {
  buildColumn();
  setLayers({1.0}, 1.0);  // thick layers: the forms are not limited by them
  FSets.ShieldsCritical = 0.047;
  const double tauc = FineSand * 0.047 * 1.65 * 9810;
  struct Case {
    const char* name;
    double tau, maxBedConc;
    bool moving, capped, forms;
  } cases[] = {
      {"excess of 1e-6 Pa", tauc + 0.9e-6, 0.1, false, false, false},
      {"excess of 3e-6 Pa", tauc + 3e-6, 0.1, true, false, true},
      {"ordinary stage", 1.0, 0.1, true, false, true},
      {"stage above 25", 30 * tauc, 0.1, true, false, false},
      {"large stage capped", 50.0, 0.1, true, true, false},
      {"lower cap", 50.0, 0.02, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSets.MaxBedConc = c.maxBedConc;
    Bconc[1][1] = 0.5;
    setShear(c.tau);
    concRijn();
    EXPECT_EQ(Bconc[1][1] > 0, c.moving);
    EXPECT_LE(Bconc[1][1], c.maxBedConc);
    if (c.capped) {
      EXPECT_DOUBLE_EQ(Bconc[1][1], c.maxBedConc);
    }
    EXPECT_EQ(Bformheight[1] > 0, c.forms);
  }
}

struct FractionCase {
  const char* name;
  std::vector<double> fractions;
  double thick;
  std::vector<const char*> messages;  // parts of the shared log, in order
};

TEST_F(ConcRijn, FractionMessagesGoToTheSharedLog) {
  buildColumn();
  const FractionCase cases[] = {
      {"sum 0.995", {0.5, 0.495}, 1.0, {}},
      {"sum 1.02",
       {0.5, 0.52},
       1.0,
       {"Error 2 in concRijn. Fractions do not sum up to unity but to 1.020000\n"
        "At iteration 3, bed cell 1, cell no 1, 2d cell no (2,2)\n"
        "BSedDistrib[1], size[1] = 0.500000 1.000000 0.500000 1.000000\n"
        "BSedDistrib[1], size[2] = 0.520000 1.000000 0.520000 1.000000\n"}},
      {"sum 1.02 on an empty layer", {0.5, 0.52}, 0.0, {}},
      {"one fraction 1.05",
       {1.05, 0.0},
       0.0,
       {"Error 1 in concRijn: One size fraction is above unity\n"
        "At iteration 3, bed cell 1, cell 1, size 1, 2d index (2,2), Top=1\n"
        "BSedDistrib[1,1] = 1.050000 0.000000 1.050000 0.000000\n"}},
      {"both", {1.05, 0.0}, 1.0, {"Error 1 in concRijn", "Error 2 in concRijn"}},
  };
  Iter = 3;
  setShear(1.0);
  for (const FractionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("rezizo");
    useSizes({0.0004, FineSand}, c.fractions, c.thick);
    concRijn();
    const std::string log = sharedLog();
    size_t at = 0;
    for (const char* part : c.messages) {
      at = log.find(part, at);
      ASSERT_NE(at, std::string::npos) << "missing: " << part << "\nin:\n" << log;
    }
    if (c.messages.empty()) {
      EXPECT_EQ(log, "");
    }
    // The computation goes on.
    EXPECT_GT(Bconc[2][1], 0);
  }
}

// Dry columns and blocks that are not active keep every value.
TEST_F(ConcRijn, DryColumnsAndInactiveBlocksKeepTheirValues) {
  build({BoxBlock{.nI = 2, .nK = 10, .dz = 0.1}, BoxBlock{.block = 2, .iFirst = 6, .nK = 10, .x0 = 10, .dz = 0.1}},
        {{3, 2}});
  ASSERT_EQ(NoBedCells, 3);
  ASSERT_EQ(Bcellt[2], 0);
  Blocks[2].activeFlag = 0;
  FSets.RoughnessOption = 3;
  setLayers({1.0}, 1.0);
  for (int b = 1; b <= 3; ++b) test::setBedCellValues(b, 7);
  setShear(1.0);
  concRijn();
  for (double value : test::bedCellValues(1)) EXPECT_NE(value, 7);
  for (int b : {2, 3})
    for (double value : test::bedCellValues(b)) EXPECT_EQ(value, 7) << "bed cell " << b;
}

// The shear that drives the concentration: raised over bed forms by the depth
// ratio of F 172 (at most F 172's cap), lowered to its grain part by F 90 = 4,
// taken from the cell above by F 279 = 1. The critical shear is the fixed
// 0.047 one, so the stage follows from that shear alone.
TEST_F(ConcRijn, ShearVariants) {
  buildColumn();
  FSets.ShieldsCritical = 0.047;
  const double tauc = FineSand * 0.047 * 1.65 * 9810;
  const double dStar = FineSand * std::pow(1.65 * 9.81 / 1e-12, 0.3333);
  const double e = 7.0 / 3.0;
  struct Case {
    const char* name;
    int f172, f90, f279;
    double formHeight, grainRoughness, kAbove;
    double tau2;  // the shear for the concentration under a bed shear of 1 Pa
  } cases[] = {
      {"plain", 0, 0, 0, 0.5, 0, 0, 1.0},
      {"forms and grains", 1, 0, 0, 0.5, 0, 0, std::pow(1 / (1 - 0.5 * (0.5 + FineSand)), e)},
      {"forms less a quarter", 3, 0, 0, 0.5, 0, 0, std::pow(1 / (1 - 0.25) - 0.25, e)},
      {"forms as high as the depth: the cap", 2, 0, 0, 3.0, 0, 0, std::pow(2.0, e)},
      {"grain part", 0, 4, 0, 0, 16 * 3 * FineSand, 0, 0.5},
      {"cell above", 0, 0, 1, 0, 0, 2.0 / 300, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSets.DepthRatioShear = c.f172;
    FSets.RoughnessOption = c.f90;
    FSets.BedShearFromNeighbours = c.f279;
    Bformheight[1] = c.formHeight;
    Croughness[Bcellt[1]] = c.grainRoughness;
    setShear(1.0);
    Ck[Ccellt[Bcellt[1]]] = c.kAbove;
    concRijn();
    const double stage = (c.tau2 - tauc) / tauc;
    expectRelativeRijn(Bconc[1][1],
                       std::min(referenceConcentration(FineSand, stage, dStar, 0.05, 0.015, 1.5, 0.3), 0.1), 1e-9,
                       "Bconc");
  }
}

// The other forms of F 84 at a cell at rest, an F 84 without a form and an
// F 251 without a fit, each noted once in the process log.
TEST_F(ConcRijn, FormsAtRestAndOptionsWithoutAForm) {
  buildColumn();
  setShear(1.0);
  struct Case {
    const char* name;
    int f84;
    double speed;
    bool positive;
  } cases[] = {
      {"power law at rest", 3, 0, false},
      {"power law moving", 3, 0.5, true},
      {"excess shear at rest", 5, 0, false},
      {"excess shear moving", 5, 0.5, true},
      {"stage proportional", 4, 0, true},
      {"bed load only, moving", 1, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSets.BedLoadOption = c.f84;
    U[Bcellt[1]] = c.speed;
    Bconc[1][1] = 0.5;
    concRijn();
    EXPECT_TRUE(std::isfinite(Bconc[1][1]));
    EXPECT_EQ(Bconc[1][1] > 0, c.positive);
    EXPECT_LE(Bconc[1][1], FSets.MaxBedConc);
  }

  FSets.BedLoadOption = 7;
  Bconc[1][1] = 0.05;
  concRijn();
  concRijn();
  EXPECT_EQ(Bconc[1][1], 0.05);
  const char* f84Note = "concRijn: F 84 = 7 selects no bed-concentration form: Bconc is left unchanged\n";
  const std::string log = processLog();
  ASSERT_NE(log.find(f84Note), std::string::npos) << log;
  EXPECT_EQ(log.find(f84Note), log.rfind(f84Note));

  FSets.BedLoadOption = 0;
  concRijn();
  const double withFit0 = Bconc[1][1];
  FSets.ShieldsCurveOption = 5;
  concRijn();
  EXPECT_DOUBLE_EQ(Bconc[1][1], withFit0);
  EXPECT_NE(processLog().find("concRijn: F 251 = 5 selects no Shields-curve fit: the fit of F 251 = 0 is used\n"),
            std::string::npos);
}

// F 169 = 2 without its exponent changes nothing and the log says so; with
// a negative exponent the finer size is hidden (less of it at the bed) and
// the coarser exposed (more).
TEST_F(ConcRijn, HidingNeedsANegativeExponent) {
  buildColumn();
  useSizes({2 * FineSand, FineSand}, {0.5, 0.5}, 1.0);
  setShear(1.0);
  concRijn();
  const double coarse = Bconc[1][1], fine = Bconc[2][1];
  ASSERT_GT(coarse, 0);
  FSets.HidingOption = 2;
  concRijn();
  EXPECT_DOUBLE_EQ(Bconc[1][1], coarse);
  EXPECT_DOUBLE_EQ(Bconc[2][1], fine);
  EXPECT_NE(processLog().find("concRijn: F 169 = 2 without its exponent (0) changes no critical shear"),
            std::string::npos);
  FSets.HidingExponent = -0.5;
  concRijn();
  EXPECT_GT(Bconc[1][1], coarse);
  EXPECT_LT(Bconc[2][1], fine);
}

// F 103 = 2: the bed-form height relaxes towards the computed one by the
// share the bed load moves in a time step; no forms (layers too thin to hold
// any) give 0 without a division by that height.
TEST_F(ConcRijn, RelaxedBedForms) {
  buildColumn();
  FSets.BedFormOption = 2;
  U[Bcellt[1]] = 0.5;
  setShear(1.0);
  const double target = bedFormHeight(HandStage, 1.0, FineSand);
  struct Case {
    const char* name;
    double thick, timeStep, previous, expected;
  } cases[] = {
      {"short step keeps the height", 1.0, 1e-6, 0.02, 0.02},
      {"long step reaches the target", 1.0, 1e9, 0.02, target},
      {"no forms", 0.0, 1.0, 0.02, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLayers({1.0}, c.thick);
    TimeStep = c.timeStep;
    Bformheight[1] = c.previous;
    concRijn();
    EXPECT_NEAR(Bformheight[1], c.expected, 1e-6);
  }
}

// The roughness of the bed by F 103 and F 90: grains and forms on a layer
// thicker than d90, otherwise F 16 or the thin layer; other combinations
// leave it.
TEST_F(ConcRijn, BedRoughness) {
  buildColumn();
  setShear(1.0);
  Roughness = 0.05;
  const double forms = bedFormHeight(HandStage, 1.0, FineSand);
  struct Case {
    const char* name;
    int f103, f90;
    double thick, expected;
  } cases[] = {
      {"grains", 0, 2, 1.0, 3 * FineSand},
      {"grains and forms", 0, 3, 1.0, 3 * FineSand + 1.1 * forms * (1 - std::exp(-25 * forms / 7.3))},
      {"thin layer", 0, 3, 0.4 * FineSand, 3 * 2 * 0.4 * FineSand},
      {"thin layer, F 16", 1, 5, 0.4 * FineSand, 0.05},
      {"thin layer, the larger", 3, 2, 0.4 * FineSand, 0.05},
      {"no rule", 0, 0, 1.0, 9.0},
      {"no rule for F 103", 4, 3, 1.0, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSets.BedFormOption = c.f103;
    FSets.RoughnessOption = c.f90;
    setLayers({1.0}, c.thick);
    Broughness[1] = 9.0;
    concRijn();
    EXPECT_NEAR(Broughness[1], c.expected, 1e-7);
  }
}

// A row of three columns along j, two cells high. Inflow faces, in list
// order: the south face of the first column's bottom cell (the last one's k
// reaches it with F 320 = 2), the north face of the last one's (which then
// takes that k back),
// the west face of the middle one (no cell east of it), and the south face of
// the first column's upper cell; an outflow group holds the east face of the
// middle bottom cell.
TEST_F(ConcRijn, InflowCellsTakeTheInteriorK) {
  build({BoxBlock{.nJ = 3, .nK = 2}});
  auto cell = [](int j, int k) { return GridCell[2][2 + j][k]; };
  struct Case {
    int option;
    double first, last;  // k of the bottom cells of the first and the last column afterwards
  } cases[] = {{1, 12, 12}, {2, 13, 13}, {12, 13, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    for (int j = 0; j < 3; ++j)
      for (int k = 1; k <= 2; ++k) Ck[cell(j, k)] = 10 * k + 1 + j;  // bottom 11, 12, 13; upper 21, 22, 23
    DischargeGroup& in = DischargeGroups[1];
    in.groupKind = 1;
    in.surfaceCount = 4;
    in.surfaceList[0] = Csurfs[cell(0, 1)];
    in.surfaceList[1] = Csurfn[cell(2, 1)];
    in.surfaceList[2] = Csurfw[cell(1, 1)];
    in.surfaceList[3] = Csurfs[cell(0, 2)];
    DischargeGroup& out = DischargeGroups[2];
    out.groupKind = 0;
    out.surfaceCount = 1;
    out.surfaceList[0] = Csurfe[cell(1, 1)];
    FSets.InflowCopyOption = c.option;
    copyInflowTurbulence();
    EXPECT_EQ(Ck[cell(0, 1)], c.first);
    EXPECT_EQ(Ck[cell(2, 1)], c.last);
    EXPECT_EQ(Ck[cell(1, 1)], 12);  // no donor, outflow face
    EXPECT_EQ(Ck[cell(0, 2)], 21);  // not a bottom cell
  }
  DischargeGroups[1].surfaceCount = DischargeGroups[2].surfaceCount = 0;
}

}  // namespace
}  // namespace quelm::test
