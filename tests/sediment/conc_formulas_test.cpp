// The bed concentration by the transport formulas of F 10 other than van
// Rijn's: hand values on a one-cell column beside the published forms, the
// limits of each formula, the pass over the bed cells, the choice of the
// routine and the start value of suspinit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/stop.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "sediment/sediment.h"
#include "support/box_grid.h"
#include "support/method_choice.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

// The hand case: sand of 0.3 mm falling at 4 cm/s, s = 2.65, critical
// Shields value 0.047 (tauc = 0.22821 Pa), under 2 Pa in water 1 m deep
// flowing at 1 m/s.
constexpr double Sand = 3e-4;
constexpr double Fall = 0.04;
constexpr double HandShear = 2.0;
constexpr double HandCriticalShear = 3e-4 * 0.047 * 1.65 * 9810;

void expectRelative(double value, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(value / expected, 1.0, tolerance) << what << ": " << value << ", expected " << expected;
}

TEST(BedConcFormulas, EngelundHansenHandValue) {
  TransportInputs in{};
  in.tau = HandShear;
  in.meanSpeed = 1;
  in.d = Sand;
  in.s = 2.65;
  expectRelative(shieldsParameter(in.tau, in.d, in.s), 0.41187, 2e-5, "theta");
  expectRelative(engelundHansenTransport(in), 5.6897e-5, 1e-4, "q");
}

// The volume transport (m2/s) of each formula in four flow states of a
// straight sand channel, against hand values of the published forms:
// Ackers and White (1973), Shen and Hung's fit with its full constants, Yang
// (1973, 0.286), Einstein-Brown 40 theta^3 F sqrt((s - 1) g d^3),
// Engelund-Hansen and 8 (theta - 0.047)^1.5 sqrt((s - 1) g d^3); the three
// concentrations in ppm by weight carried as Ct 1e-6 Um h / s. Bconc is the
// transport over P (Einstein's over w0).
TEST(BedConcFormulas, PublishedTransportInFourFlowStates) {
  struct State {
    const char* name;
    double depth, speed, tau, d, ws;
    double A, S, Y, I, E, M;  // hand values, m2/s
  } states[] = {
      {"1.2 m, 1.0 m/s, 0.3 mm", 1.2, 1.006, 4.634, 3e-4, 0.04,  //
       1.71324e-4, 1.46249e-4, 1.09941e-4, 4.20378e-4, 2.03083e-4, 1.44534e-4},
      {"2.0 m, 1.5 m/s, 0.5 mm", 2.0, 1.510, 9.093, 5e-4, 0.07,  //
       4.88355e-4, 7.69284e-4, 4.84555e-4, 1.77076e-3, 7.54586e-4, 4.01939e-4},
      {"0.6 m, 0.5 m/s, 0.2 mm", 0.6, 0.503, 1.447, 2e-4, 0.025,  //
       7.07293e-6, 3.32342e-6, 5.28147e-6, 1.80753e-5, 1.32884e-5, 2.30284e-5},
      {"1.2 m, 1.5 m/s, 2 mm", 1.2, 1.514, 9.898, 2e-3, 0.2,  //
       1.44456e-4, 4.69099e-4, 5.35569e-4, 3.29125e-4, 2.15381e-4, 3.78903e-4},
  };
  for (const State& st : states) {
    SCOPED_TRACE(st.name);
    TransportInputs in{};
    in.depth = st.depth;
    in.meanSpeed = st.speed;
    in.tau = st.tau;
    in.uStar = std::sqrt(0.001 * st.tau);
    in.slope = st.tau / (9810 * st.depth);
    in.d = st.d;
    in.ws = st.ws;
    in.s = 2.65;
    in.tauc = st.d * 0.047 * 1.65 * 9810;
    in.profileFlux = 0.7 * st.depth * st.speed;
    in.bottomFlux = 0.1 * st.depth * st.speed;
    const std::pair<BedConcFormula, double> formulas[] = {
        {BedConcFormula::AckersWhite, st.A}, {BedConcFormula::ShenHung, st.S},
        {BedConcFormula::Yang, st.Y},        {BedConcFormula::Einstein, st.I},
        {BedConcFormula::EngelundHansen, st.E}, {BedConcFormula::MeyerPeterMueller, st.M}};
    for (const auto& [formula, q] : formulas) {
      SCOPED_TRACE(static_cast<int>(formula));
      expectRelative(formulaTransport(formula, in), q, 1e-3, "transport");
      const double carrier = formula == BedConcFormula::Einstein ? in.bottomFlux : in.profileFlux;
      expectRelative(bedConcByFormula(formula, in), q / carrier, 1e-3, "Bconc");
    }
  }
}

// The fit of Ackers and White: its coarse-grain constants, its valid range
// joining them nearly without a step at Dgr = 60, and below Dgr = 1 the
// flag and n = 1.
TEST(BedConcFormulas, AckersWhiteCoefficients) {
  EXPECT_NEAR(ackersWhiteGrainSize(3.953202e-3, 2.65), 100.0, 1e-4);
  const AckersWhiteCoefficients coarse = ackersWhiteCoefficients(100);
  EXPECT_EQ(coarse.n, 0);
  EXPECT_EQ(coarse.A, 0.17);
  EXPECT_EQ(coarse.m, 1.5);
  EXPECT_EQ(coarse.C, 0.025);
  EXPECT_TRUE(coarse.valid);

  const AckersWhiteCoefficients at60 = ackersWhiteCoefficients(60);
  EXPECT_NEAR(at60.n, 0, 0.005);
  expectRelative(at60.A, 0.17, 0.002, "A at 60");
  expectRelative(at60.m, 1.5, 0.001, "m at 60");
  expectRelative(at60.C, 0.025, 0.02, "C at 60");

  const AckersWhiteCoefficients fine = ackersWhiteCoefficients(0.5);
  EXPECT_FALSE(fine.valid);
  EXPECT_EQ(fine.n, 1);
  EXPECT_NEAR(fine.A, 0.23 / std::sqrt(0.5) + 0.14, 1e-12);
  EXPECT_TRUE(ackersWhiteCoefficients(1.0).valid);
}

// Yang's critical speed: 2.05 fall velocities from Re* = 70 on, close to
// what the smooth-bed expression gives just below; infinite (nothing moves)
// where log10 Re* - 0.06 is not positive.
TEST(BedConcFormulas, YangCriticalSpeed) {
  EXPECT_EQ(yangCriticalSpeedRatio(70), 2.05);
  EXPECT_EQ(yangCriticalSpeedRatio(5000), 2.05);
  EXPECT_NEAR(yangCriticalSpeedRatio(69.999), 2.0605, 1e-4);
  EXPECT_NEAR(yangCriticalSpeedRatio(10), 2.5 / 0.94 + 0.66, 1e-12);
  // At Re* = 10^0.06 = 1.148 the round-off of the logarithm leaves at most
  // a denominator of a few 1e-17: a speed no flow reaches.
  EXPECT_GT(yangCriticalSpeedRatio(std::pow(10.0, 0.06)), 1e15);
  for (double re : {1.1, 0.5, 0.0}) {
    SCOPED_TRACE(re);
    EXPECT_TRUE(std::isinf(yangCriticalSpeedRatio(re)));
  }
}

// Yang's concentration at or below the critical speed, and at grain
// Reynolds numbers where the critical speed has no value, is 0 rather than
// the logarithm of a non-positive number.
TEST(BedConcFormulas, YangWithoutStreamPower) {
  TransportInputs in{};
  in.depth = 1;
  in.d = Sand;
  in.ws = Fall;
  in.s = 2.65;
  in.tau = HandShear;
  in.uStar = std::sqrt(0.001 * HandShear);  // Re* = 13.4, Vcr = 0.120 m/s
  in.slope = HandShear / 9810;
  in.profileFlux = 1;
  const double criticalSpeed = Fall * yangCriticalSpeedRatio(in.uStar * Sand / 1e-6);
  ASSERT_NEAR(criticalSpeed, 0.120065, 1e-6);
  struct Case {
    const char* name;
    double speed, uStar;
    bool moving;
  } cases[] = {
      {"above the critical speed", 0.2, in.uStar, true},
      {"at the critical speed", criticalSpeed, in.uStar, false},
      {"below the critical speed", 0.1, in.uStar, false},
      {"at rest", 0.0, in.uStar, false},
      {"Re* = 1.148", 1.0, std::pow(10.0, 0.06) * 1e-6 / Sand, false},
      {"Re* = 0.5", 1.0, 0.5e-6 / Sand, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in.meanSpeed = c.speed;
    in.uStar = c.uStar;
    const double value = bedConcByFormula(BedConcFormula::Yang, in);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(value > 0, c.moving);
    EXPECT_GE(value, 0);
  }
}

// The flux of a Rouse profile of unit bed value: a uniform profile (Z = 0)
// carries depth times mean speed; in two equal cells the upper one carries
// ((h - z) / z (a / (h - a)))^Z = (1/9)^Z of its share.
TEST(BedConcFormulas, RouseProfileFlux) {
  const ColumnCell one[] = {{0.5, 2.0}};
  EXPECT_DOUBLE_EQ(rouseProfileFlux(one, 0.0), 2.0);
  EXPECT_DOUBLE_EQ(rouseProfileFlux(one, 3.0), 2.0);  // the bottom cell always carries its share
  const ColumnCell two[] = {{0.25, 1.0}, {0.25, 2.0}};
  EXPECT_DOUBLE_EQ(rouseProfileFlux(two, 0.0), 1.5);
  EXPECT_NEAR(rouseProfileFlux(two, 0.5), 0.5 + 1.0 / 3, 1e-12);
  EXPECT_EQ(rouseProfileFlux({}, 1.0), 0);
}

// Columns of box cells with one sand size; by default one column of one
// cell 1 m high, where the profile flux P and the bottom cell's flux w0 are
// both h |u|.
class BedConcFormula : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateBedModel(12);
    Iter = 0;
    SSets.SedDiameter[1] = Sand;
    SSets.SedFallVelocity[1] = Fall;
    FSets.ShieldsCritical = 0.047;
    FSets.DebugLetter = 'N';
    std::remove("rezizo.mpi1");  // the allocation's line
  }

  // Builds the columns (buildBedColumns) and takes all bed cells as the
  // computed range.
  static void build(const std::vector<BoxBlock>& blocks, const std::vector<std::pair<int, int>>& dry = {}) {
    ASSERT_TRUE(test::buildBedColumns(blocks, dry));
    FirstBedCell = 1;
    LastBedCell = NoBedCells;
  }
  static void buildOneCell() { build({BoxBlock{.dz = 1.0}}); }

  // A bed shear of tau (Pa) and a speed in x of every cell of every wet column.
  static void setFlow(double tau, double speed) {
    for (int b = 1; b <= NoBedCells; ++b) {
      if (Bcellt[b] < 1) continue;
      Ck[Bcellt[b]] = tau / 300;
      for (int c = Bcellt[b]; c > 0; c = Ccellt[c]) U[c] = speed;
    }
  }

  static double run(char letter) {
    test::useSedimentFormula(letter);
    computeBedConcFormula();
    return Bconc[1][1];
  }

  std::string processLog() const { return dir_.exists("rezizo.mpi1") ? dir_.read("rezizo.mpi1") : ""; }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  static std::string testName() {
    return std::string("conc-formulas-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// On the one-cell column (P = w0 = h |u| = 1 m2/s) each letter's Bconc is
// the volume rate of the published form: Ackers and White, Shen and Hung
// and Yang's concentrations in ppm by weight as Ct 1e-6 Um h / s.
TEST_F(BedConcFormula, HandValuesOfThePublishedForms) {
  struct Case {
    char letter;
    double published;
  } cases[] = {{'E', 5.68968e-5}, {'M', 3.68594e-5}, {'I', 3.37957e-5},
               {'A', 9.27956e-5}, {'Y', 3.37813e-5}, {'S', 4.35302e-5}};
  buildOneCell();
  setFlow(HandShear, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    expectRelative(run(c.letter), c.published, 1e-3, "Bconc");
  }
  EXPECT_EQ(processLog(), "");
}

// Below the critical shear the excess-shear bed load and Ackers and White
// (whose mobility stays below its threshold) give 0; Engelund-Hansen and
// Shen and Hung have no threshold.
TEST_F(BedConcFormula, ShearBelowTheCriticalShear) {
  buildOneCell();
  setFlow(0.9 * HandCriticalShear, 0.3);
  struct Case {
    char letter;
    bool moving;
  } cases[] = {{'M', false}, {'A', false}, {'E', true}, {'S', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    Bconc[1][1] = 0.5;
    EXPECT_EQ(run(c.letter) > 0, c.moving);
  }
}

// A column at rest carries nothing: every letter gives 0, Einstein's too,
// which stops only when the column moves above a bottom cell at rest.
TEST_F(BedConcFormula, ColumnAtRestGivesZero) {
  build({BoxBlock{.nK = 2, .dz = 0.5}});
  setFlow(HandShear, 0.0);
  for (char letter : {'E', 'A', 'S', 'Y', 'I', 'M'}) {
    SCOPED_TRACE(letter);
    Bconc[1][1] = 0.5;
    EXPECT_EQ(run(letter), 0);
  }
}

TEST_F(BedConcFormula, EinsteinStopsOverABottomCellAtRest) {
  build({BoxBlock{.nK = 2, .dz = 0.5}});
  setFlow(HandShear, 1.0);
  U[Bcellt[1]] = 0;
  EXPECT_EXIT(run('I'), ::testing::ExitedWithCode(RefusedStatus & 0xff), "");
  EXPECT_NE(processLog().find("Einsteins formula not valid for this situation"), std::string::npos);
}

// An Engelund-Hansen value above 2.65 is reported in three lines and kept.
TEST_F(BedConcFormula, EngelundAboveTheLimitIsReportedAndKept) {
  buildOneCell();
  setFlow(1000, 10);
  const double q = 0.05 * 100 * std::sqrt(Sand / (1.65 * 9.81)) * std::pow(1000 / (1.65 * 9810 * Sand), 1.5);
  ASSERT_GT(q / 10, 2.65);
  EXPECT_NEAR(run('E'), q / 10, 1e-9 * q);
  const std::string log = processLog();
  EXPECT_NE(log.find("Error Engelund Bconc(1,1) = "), std::string::npos) << log;
  EXPECT_NE(log.find("  engelund,konc,eqshear = "), std::string::npos);
  EXPECT_NE(log.find("  velocity,slope,partfroude = "), std::string::npos);
}

// Grains too fine for Ackers and White (Dgr = 0.5): one warning per call
// however many columns, and a finite value with n = 1.
TEST_F(BedConcFormula, AckersWhiteBelowItsRangeWarnsOnce) {
  build({BoxBlock{.nJ = 3, .dz = 1.0}});
  SSets.SedDiameter[1] = 1.9766376e-5;
  SSets.SedFallVelocity[1] = 3.5e-4;
  setFlow(HandShear, 1.0);
  run('A');
  const char* warning = "Ackers/White formula not valid for this situation\n";
  EXPECT_EQ(count(processLog(), warning), 1u);
  run('A');
  EXPECT_EQ(count(processLog(), warning), 2u);
  for (int b = 1; b <= 3; ++b) EXPECT_TRUE(std::isfinite(Bconc[1][b]));
}

// Yang below its critical speed gives 0 quietly; a value that is not
// finite (no fall velocity) becomes 0 with a line naming formula and cell.
TEST_F(BedConcFormula, YangWithoutAValue) {
  build({BoxBlock{.nJ = 2, .dz = 1.0}});
  setFlow(HandShear, 0.1);
  Bconc[1][1] = Bconc[1][2] = 0.5;
  run('Y');
  EXPECT_EQ(Bconc[1][1], 0);
  EXPECT_EQ(Bconc[1][2], 0);
  EXPECT_EQ(processLog(), "");

  setFlow(HandShear, 1.0);
  SSets.SedFallVelocity[1] = 0;
  Bconc[1][2] = 0.5;
  run('Y');
  EXPECT_EQ(Bconc[1][2], 0);
  EXPECT_NE(processLog().find("the Yang formula gives no finite value for size 1 at bed cell 2: Bconc = 0\n"),
            std::string::npos)
      << processLog();
}

// Bed cells outside FirstBedCell..LastBedCell and dry columns keep their
// values; F 111 keeps every value; another F 10 letter computes nothing;
// R goes to van Rijn's routine.
TEST_F(BedConcFormula, RangeDryColumnsAndTheChoice) {
  build({BoxBlock{.nJ = 3, .nK = 2, .dz = 0.5}}, {{2, 3}});
  ASSERT_EQ(NoBedCells, 3);
  ASSERT_EQ(Bcellt[2], 0);
  setFlow(HandShear, 1.0);
  FSets.RoughnessOption = 2;
  auto mark = [] {
    for (int b = 1; b <= 3; ++b) test::setBedCellValues(b, 7);
  };
  mark();
  LastBedCell = 2;
  test::useSedimentFormula('E');
  computeEquilibriumBedConc();
  for (double value : test::bedCellValues(1)) EXPECT_NE(value, 7);
  for (int b : {2, 3})
    for (double value : test::bedCellValues(b)) EXPECT_EQ(value, 7) << "bed cell " << b;

  struct Case {
    const char* name;
    int hook;
    char letter;
    bool computed;
  } cases[] = {{"F 111", 1, 'E', false}, {"F 111 over van Rijn", 1, 'R', false},
               {"letter without a formula", 0, 'X', false}, {"van Rijn", 0, 'R', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark();
    FSets.SedFormulaHookFlag = c.hook;
    test::useSedimentFormula(c.letter);
    computeEquilibriumBedConc();
    EXPECT_EQ(Bconc[1][1] != 7, c.computed);
  }
}

// d90, bed forms and roughness: the grain part of the shear with F 90 = 4
// and 5 (and for the forms' stage with 3 to 5), the bed-form height from the
// mean stage with no relaxation, and
// the roughness table of F 103 and F 90.
TEST_F(BedConcFormula, BedProperties) {
  buildOneCell();
  setFlow(HandShear, 1.0);
  BSedDistrib[1][0][1] = BSedDistrib[0][0][1] = 1.0;
  Croughness[Bcellt[1]] = 16 * 3 * Sand;  // the grain part is half the shear
  const double stage = (HandShear - HandCriticalShear) / HandCriticalShear;
  const double forms = bedFormHeight(stage, 1.0, Sand);
  ASSERT_GT(forms, 0);
  // Where the roughness holds the forms (F 90 3 to 5) their stage comes from
  // the grain part of the shear.
  const double grainForms = bedFormHeight((HandShear / 2 - HandCriticalShear) / HandCriticalShear, 1.0, Sand);
  ASSERT_GT(grainForms, 0);
  ASSERT_NE(grainForms, forms);
  struct Case {
    const char* name;
    int f103, f90;
    double thick, f16;
    double roughness;
  } cases[] = {
      {"grains", 0, 2, 1.0, 0.05, 3 * Sand},
      {"grains and forms", 0, 3, 1.0, 0.05, grainAndFormRoughness(Sand, grainForms, 1.0)},
      {"thin layer, F 16 the larger", 0, 6, 0.4 * Sand, 0.05, 0.05},
      {"thin layer, three times its thickness the larger", 0, 2, 0.8 * Sand, 1e-4, 2.4 * Sand},
      {"thin layer, F 16", 1, 3, 0.4 * Sand, 0.05, 0.05},
      {"thick, F 103 = 1", 1, 2, 1.0, 0.05, 3 * Sand},
      {"F 103 = 2 sets none", 2, 3, 1.0, 0.05, 9.0},
      {"F 90 = 0 sets none", 0, 0, 1.0, 0.05, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Roughness = c.f16;
    FSets.BedFormOption = c.f103;
    FSets.RoughnessOption = c.f90;
    BSedDistrib[1][0][1] = BSedDistrib[0][0][1] = c.thick / 2;
    Broughness[1] = 9.0;
    Bformheight[1] = 0.3;  // no relaxation: the previous height plays no part
    run('E');
    EXPECT_DOUBLE_EQ(Bd90[1], Sand);
    EXPECT_NEAR(Bformheight[1], std::min(c.f90 == 3 ? grainForms : forms, 0.5 * c.thick), 1e-12);
    EXPECT_NEAR(Broughness[1], c.roughness, 1e-12);
  }

  // F 90 = 4 halves the shear that moves the grains (not u* nor the slope).
  FSets.BedFormOption = 0;
  FSets.RoughnessOption = 4;
  TransportInputs in{};
  in.tau = HandShear / 2;
  in.tauc = HandCriticalShear;
  in.s = 2.65;
  expectRelative(run('M'), excessShearTransport(in), 1e-9, "M on the grain shear");
}

// suspinit names the formula of each letter (F 1 not N), then computes the
// bed concentration.
TEST_F(BedConcFormula, SuspinitNamesTheFormula) {
  buildOneCell();
  setFlow(HandShear, 1.0);
  FSets.DebugLetter = 'D';
  struct Case {
    char letter;
    const char* line;
  } cases[] = {
      {'R', "Using van Rijn's method with parameters: 0.015000 1.500000 0.300000\n"},
      {'E', "Using Engelund-Hansen's total load formula\n"},
      {'I', "Using Einstein's beload formula\n"},
      {'S', "Using Shen and Hung's formula\n"},
      {'A', "Using Ackers and White's formula\n"},
      {'Y', "Using Yang's streampower formula\n"},
      {'M', "Using Mayer-Peter-Mueller's bedload formula\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    std::remove("rezizo.mpi1");
    test::useSedimentFormula(c.letter);
    Bconc[1][1] = 7;
    suspinit();
    EXPECT_EQ(processLog(),
              std::string(" In suspinit\n\n") + c.line + "Have calculated bed sediment concentration\n");
    EXPECT_NE(Bconc[1][1], 7);
  }
  EXPECT_STREQ(StatusText, " Initializing sediment conc.");
  EXPECT_STREQ(StatusText2, " In suspinit                ");
}

// With F 1 = N suspinit writes nothing but still computes; a size without
// diameter is reported and nothing is computed; a letter without a formula
// is refused.
TEST_F(BedConcFormula, SuspinitChecks) {
  buildOneCell();
  setFlow(HandShear, 1.0);
  test::useSedimentFormula('E');
  Bconc[1][1] = 7;
  suspinit();
  EXPECT_NE(Bconc[1][1], 7);
  EXPECT_EQ(processLog(), "");

  GSets.NoSizes = 2;
  SSets.SedDiameter[2] = 0;
  const long bedCells = static_cast<long>(Bconc.cols());
  Bconc.reset();
  Bconc.allocate(GSets.NoSizes + 1L, bedCells);
  Bconc[1][1] = Bconc[2][1] = 7;
  suspinit();
  EXPECT_EQ(Bconc[1][1], 7);
  EXPECT_EQ(processLog(), "Error, diameter for size 2 = 0.000000\n");

  test::useSedimentFormula('Q');
  EXPECT_EXIT(suspinit(), ::testing::ExitedWithCode(RefusedStatus & 0xff), "");
  EXPECT_NE(processLog().find("Error in bed concentration calling - suspinit\n"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
