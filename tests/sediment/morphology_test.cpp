// The sediment time loop (letter S): the bed-exchange rules, the start-up
// refusals and bed layers, and complete runs on the straight channel of
// tests/fixtures/channel (20 m long, 3 m wide, 1 m deep, 10 x 3 columns of
// five cells).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "control/control.h"
#include "engined2/driver.h"
#include "flow/discretisation/discretisation.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "sediment/sediment_loop.h"
#include "support/sediment_channel.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// --- Bed-exchange rules --------------------------------------------------------

struct FixedCase {
  const char* name;
  double bedValue, inflow, deposition, exchange, supply;
  bool hold;
  double expected;
};

// The bottom value lies between pure deposition N / (D + E) and the
// exhausted bed (N + R) / E; with a cohesive hold the bed gives nothing.
TEST(BedExchangeRules, FixedBottomConcentrationStaysBetweenDepositionAndExhaustedBed) {
  const FixedCase cases[] = {
      {"bed value inside", 0.002, 0.01, 10, 10, 100, false, 0.002},
      {"below pure deposition", 0.1, 10, 10, 10, 100, false, 0.5},    // N / (D + E) = 0.5
      {"beyond what the bed holds", 20, 10, 10, 10, 100, false, 11},  // (N + R) / E = 11
      {"cohesive hold", 20, 10, 10, 10, 100, true, 1},                // N / E
      {"tiny becomes zero", 1e-31, 0, 10, 10, 100, false, 0},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(fixedBottomConcentration(c.bedValue, c.inflow, c.deposition, c.exchange, c.supply, c.hold), c.expected,
                1e-12);
  }
}

struct PickupCase {
  const char* name;
  double reference, cellConc, bedConc, supply;
  bool hold;
  int fluxLimit;
  double expected;
  bool limited = false;  // the bed's supply limits the pick-up
};

// Deposition coefficient 10 in every case.
TEST(BedExchangeRules, PickupFollowsTheReferenceAndTheBedSupply) {
  const PickupCase cases[] = {
      {"reference times deposition", 0.01, 0.02, 0.01, 100, false, 0, 0.1},
      {"F 304 = 1 raises to the cell", 0.01, 0.02, 0.01, 100, false, 1, 0.2},
      {"F 304 = 2 gives Bconc back", 0.01, 0.02, 0.01, 100, false, 2, 0.1},
      {"limited by the supply", 0.5, 0.0, 0.5, 1, false, 0, 1, true},
      {"empty layer still gives the settling flux", 0.5, 0.02, 0.5, 0, false, 0, 0.2, true},
      {"supply just enough", 0.1, 0.0, 0.1, 1, false, 0, 1},
      {"cohesive hold", 0.5, 0.02, 0.5, 100, true, 0, 0},
  };
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(pickupSource(c.reference, c.cellConc, c.bedConc, 10, c.supply, c.hold, c.fluxLimit), c.expected,
                1e-12);
    EXPECT_EQ(pickupLimitedBySupply(c.reference, c.cellConc, c.bedConc, 10, c.supply, c.hold, c.fluxLimit),
              c.limited);
  }
}

// A layer holding 0.3 kg were it all of one size, 0.6 of it that size.
TEST(BedExchangeRules, SteppedPickupFractionNeverEmptiesTheLayerInOneStep) {
  struct Case {
    const char* name;
    double fullPickup, content, timeStep, expected;
  };
  const Case cases[] = {
      {"no pick-up keeps the fraction", 0, 0.3, 10, 0.6},
      {"little pick-up: nearly the start fraction", 1e-6, 0.3, 10, 0.6 * 0.3 / 0.30001},
      {"a step taking 2/3 of the layer", 0.02, 0.3, 10, 0.36},
      {"a step taking 100 layers", 3, 0.3, 10, 0.6 / 101},
      {"an empty layer gives nothing", 0.02, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double f = steppedPickupFraction(0.6, c.fullPickup, c.content, c.timeStep);
    EXPECT_NEAR(f, c.expected, 1e-12);
    // What the step picks up stays below what the layer holds of the size.
    EXPECT_LE(c.fullPickup * f * c.timeStep, 0.6 * c.content);
  }
}

// Critical shears: 0.485595 Pa for d = 1 mm, 0.0485595 Pa for 0.1 mm.
TEST(BedExchangeRules, ArmourStopsTheDescentOnlyWhereAnImmobileSizeIsPresent) {
  EXPECT_TRUE(armourStopsDescent(0.3, 0.001, 0.02, 0.0001, 0.5));
  EXPECT_FALSE(armourStopsDescent(0.3, 0.001, 0.005, 0.0001, 0.5));  // hardly any coarse grains
  EXPECT_FALSE(armourStopsDescent(0.6, 0.001, 0.5, 0.0001, 0.5));    // both sizes move
  EXPECT_TRUE(armourStopsDescent(0.6, 0.01, 0.0, 0.002, 0.3));       // the second size stays
  EXPECT_FALSE(armourStopsDescent(0.6, 0.001, 0.5, 0.0, 0.0));       // one size only
}

TEST(BedExchangeRules, NeighbourhoodMeanUsesTheWeightsPresent) {
  const double value[9] = {9, 1, 1, 1, 1, 100, 100, 100, 100};
  bool all[9];
  std::fill(std::begin(all), std::end(all), true);
  EXPECT_NEAR(neighbourhoodMean(value, all), (36 + 8 + 400) / 16.0, 1e-12);
  // A corner column of the grid: centre, east, north and the north-east
  // diagonal only.
  const bool corner[9] = {true, true, true, false, false, true, false, false, false};
  EXPECT_NEAR(neighbourhoodMean(value, corner), (36 + 2 + 2 + 100) / 9.0, 1e-12);
}

// --- Bed-layer start values -------------------------------------------------

TEST(BedLayerStart, ActiveLayerTakesAtMostItsThickness) {
  const TwoLayerStart thick = twoLayerStart(0.3, 0.01);
  EXPECT_NEAR(thick.active, 0.01, 1e-15);
  EXPECT_NEAR(thick.inactive, 0.29, 1e-15);
  const TwoLayerStart belowFixedBed = twoLayerStart(-0.2, 0.01);
  EXPECT_EQ(belowFixedBed.active, 0);
  EXPECT_EQ(belowFixedBed.inactive, 0);
}

TEST(BedLayerStart, SurplusComesFromTheLowestLayersFirst) {
  double partOfFirst[3] = {0.5, 0.4, 0.3};  // S = 1.2 against D = 1.0
  removeLayerSurplus(partOfFirst, 3, 0.2);
  EXPECT_NEAR(partOfFirst[0], 0.3, 1e-15);
  EXPECT_NEAR(partOfFirst[1], 0.4, 1e-15);
  double emptiesFirst[3] = {0.1, 0.8, 0.3};
  removeLayerSurplus(emptiesFirst, 3, 0.2);
  EXPECT_EQ(emptiesFirst[0], 0);
  EXPECT_NEAR(emptiesFirst[1], 0.7, 1e-15);
  EXPECT_NEAR(emptiesFirst[2], 0.3, 1e-15);
}

TEST(BedLayerStart, UniformGrainsGiveTheBaseSolidFraction) {
  const double diameter[3] = {0, 0.002, 0.0005};
  const double oneSize[3] = {0, 1, 0};
  EXPECT_NEAR(gradedSolidFraction(2, oneSize, diameter), 0.64, 1e-12);
  const double graded[3] = {0, 0.5, 0.5};  // log2 spread 2: variance 1
  EXPECT_NEAR(gradedSolidFraction(2, graded, diameter), 0.70, 1e-12);
}

TEST(BlockGroups, EachGroupSelectsItsBlocksAndTheRangeBetweenThem) {
  NoBlocks = 3;
  NoBlockGroupEntries = 3;
  const int groups[4] = {0, 1, 2, 1};
  for (int b = 1; b <= 3; ++b) {
    Blocks[b] = Block{};
    BlockGroup[b] = groups[b];
    Blocks[b].firstCell = 100 * b + 1, Blocks[b].lastCell = 100 * b + 50;
    Blocks[b].firstBedCell = 10 * b + 1, Blocks[b].lastBedCell = 10 * b + 5;
  }
  EXPECT_EQ(numberOfBlockGroups(), 2);
  selectBlockGroup(1);
  EXPECT_EQ(FirstCell, 101);
  EXPECT_EQ(LastCell, 350);  // block 2 lies between and is in the range
  EXPECT_EQ(Blocks[2].activeFlag, 0);
  EXPECT_EQ(Blocks[3].activeFlag, 1);
  selectBlockGroup(2);
  EXPECT_EQ(FirstBedCell, 21);
  EXPECT_EQ(LastBedCell, 25);
  EXPECT_EQ(Blocks[1].activeFlag + Blocks[2].activeFlag + Blocks[3].activeFlag, 1);
  NoBlockGroupEntries = 0;
  NoBlocks = 0;
  for (int b = 1; b <= 3; ++b) BlockGroup[b] = 0, Blocks[b] = Block{};
}

// --- Runs on the channel ----------------------------------------------------

using test::channelControl;
using test::OneSize;

class ChannelSediment : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // Reads the control file and the grid in-process (letter U).
  void load(const std::string& sizes, const std::string& options) {
    ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir_, sizes, options));
  }

  // Still water with a uniform concentration: no velocities, no fluxes and a
  // small constant turbulence.
  void stillWater(double c0) {
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = V[c] = W[c] = 0;
      Ck[c] = 1e-6, Ceps[c] = 1e-6;
      for (int g = 1; g <= GSets.NoSizes; ++g) conc[g][c] = c0;
    }
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (DischargeGroup& group : DischargeGroups) group.discharge = 0;
  }

  double suspendedVolume() const {
    double v = 0;
    for (int g = 1; g <= GSets.NoSizes; ++g)
      for (int c = 1; c <= NoCells; ++c) v += Cvol[c] * conc[g][c];
    return v;
  }

  double bedVolume() const {
    double v = 0;
    for (int b = 1; b <= NoBedCells; ++b) v += FSets.SolidFraction * Barea[b] * (BSedDistrib[0][0][b] + BSedDistrib[1][0][b]);
    return v;
  }

  std::string log() const { return dir_.read(LogFileName); }

  CaseDir dir_;
  InDir in_{dir_};
};

// Sediment settling in still water onto a bed whose cohesion holds it:
// nothing is picked up, the first step deposits C0 ws A dt, the mass in
// suspension and bed stays what it was, and after four settling times h / ws
// of the slowest size the water has lost its sediment. A run of no steps
// gives the bed layers that every start-up builds again from the N data.
// One size takes the single-equation path, two sizes the per-size one.
struct SettlingCase {
  const char* name;
  const char* sizes;
  const char* cohesion;
  double fallVelocity[3];  // sizes 1 and 2
};

class SettlingInStillWater : public ChannelSediment, public ::testing::WithParamInterface<SettlingCase> {};

TEST_P(SettlingInStillWater, ConservesMassAndDepositsAtTheFallVelocity) {
  const SettlingCase& p = GetParam();
  const double c0 = 0.001, dt = 5;
  ASSERT_NO_FATAL_FAILURE(
      load(p.sizes, std::string(p.cohesion) + "F 37 2\nF 68 2\nF 41 0.3\nF 33 5 1\nK 1 0\n"));
  ASSERT_EQ(TimeStep, dt);
  stillWater(c0);
  double bedArea = 0;
  for (int b = 1; b <= NoBedCells; ++b) bedArea += Barea[b];
  ASSERT_NEAR(bedArea, 60, 1e-9);
  morphology_tsc();
  const double bedStart = bedVolume(), suspendedStart = suspendedVolume();
  ASSERT_NEAR(bedStart, FSets.SolidFraction * 0.3 * bedArea, 1e-9);
  const double start = suspendedStart + bedStart;

  KSets.iterGlobalMax = 1;
  morphology_tsc();
  EXPECT_NEAR(Time, dt, 1e-12);
  double firstDeposit = 0;
  for (int g = 1; g <= GSets.NoSizes; ++g) firstDeposit += c0 * p.fallVelocity[g] * bedArea * dt;
  EXPECT_NEAR((bedVolume() - bedStart) / firstDeposit, 1.0, 0.01);
  EXPECT_NEAR(suspendedVolume() + bedVolume(), start, 1e-9 * suspendedStart);

  KSets.iterGlobalMax = 400;  // 2000 s, four times h / ws
  morphology_tsc();
  EXPECT_NEAR(Time, 2000, 1e-6);
  EXPECT_LT(suspendedVolume(), 0.01 * suspendedStart);
  // The first step's deposit stays in the bed through the later steps.
  EXPECT_NEAR(suspendedVolume() + bedVolume(), start, 1e-9 * suspendedStart);
  EXPECT_EQ(std::string(WrittenFromText), "Written from end of morphology");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettlingInStillWater,
    ::testing::Values(SettlingCase{"one_size", OneSize, "F 131 1 5.0\n", {0, 0.002, 0}},
                      SettlingCase{"two_sizes",
                                   "G 1 13 6 6 2\nN 0 1 0.5\nN 0 2 0.5\nS 1 0.0004 0.003\nS 2 0.0002 0.002\n",
                                   "F 131 1 5.0\nF 131 2 5.0\n",
                                   {0, 0.003, 0.002}}),
    [](const ::testing::TestParamInfo<SettlingCase>& info) { return std::string(info.param.name); });

// From the N data: D = 0.3 m of sediment with T = 0.01 m. Two layers split
// it 0.01 / 0.29 m; the layer stack of F 37 = 3 with four layers shares the
// 0.29 m among layers 0..2 and keeps the 0.01 m active layer on top.
TEST_F(ChannelSediment, NDataFillTheBedLayers) {
  struct Case {
    const char* name;
    const char* options;
    double expected[4];
  };
  const Case cases[] = {
      {"two layers", "F 37 2\nF 134 2\n", {0.29, 0.01, 0, 0}},
      {"layer stack", "F 37 3\nF 134 4\n", {0.29 / 3, 0.29 / 3, 0.29 / 3, 0.01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(
        load(OneSize, std::string(c.options) + "F 41 0.3\nF 106 0.01\nF 68 2\nF 33 5 1\nK 1 0\n"));
    morphology_tsc();
    EXPECT_EQ(Time, 0);  // no step: straight to the end of the run
    EXPECT_EQ(std::string(WrittenFromText), "Written from end of morphology");
    for (int b = 1; b <= NoBedCells; ++b)
      for (int l = 0; l < 4 && l < static_cast<int>(BSedDistrib.size0()); ++l) {
        EXPECT_NEAR(BSedDistrib[l][0][b], c.expected[l], 1e-12) << "bed cell " << b << " layer " << l;
        if (c.expected[l] > 0) {
          EXPECT_EQ(BSedDistrib[l][1][b], 1.0);
        }
      }
    if (FSets.NoBedLayers > 2) {
      EXPECT_EQ(BTopLayer[1], 3);
    }
    resetArrayPointers();
  }
}

// A concentration of 0.7 left in a cell is reported once and cut to 0.5
// before the sediment iterations (none here, F 4 = 0, so the cut value
// stays).
TEST_F(ChannelSediment, HighConcentrationIsLoggedOnceAndClipped) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 68 2\nF 131 1 5.0\nF 41 0.3\nF 33 5 1\nK 1 1\nF 4 0 0 0\n"));
  stillWater(0);
  const int cell = Bcellt[5] + 2;  // inside a column, away from the bed
  conc[1][cell] = 0.7;
  morphology_tsc();
  const std::string text = log();
  const std::string warning = "High sediment concentrationsconc(1," + std::to_string(cell) + ")=7.000000e-01";
  const size_t at = text.find(warning);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find("High sediment", at + 1), std::string::npos);
  EXPECT_EQ(conc[1][cell], 0.5);
}

// A sediment balance that misses more than 0.1 % of its terms is said in
// the log after the table, naming the flow's convergence: here the fluxes
// of a velocity field that varies from cell to cell, whose water does not
// balance in the cells. Still water keeps its sand and says nothing.
TEST_F(ChannelSediment, DefectAboveATenthOfAPercentIsSaid) {
  for (const bool unbalanced : {false, true}) {
    SCOPED_TRACE(unbalanced ? "unbalanced flux" : "still water");
    ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 68 2\nF 131 1 5.0\nF 41 0.3\nF 33 5 1\nK 1 1\nF 1 E\n"));
    stillWater(0.001);
    if (unbalanced) {
      for (int c = 1; c <= NoCells; ++c) U[c] = 0.05 * (c % 5);
      computeFluxes(1, NoSurface);
    }
    morphology_tsc();
    const std::string text = log();
    ASSERT_NE(text.find("Size  Inflow (kg)"), std::string::npos);
    const size_t at = text.find("The Defect of size 1 is ");
    EXPECT_EQ(at != std::string::npos, unbalanced) << text;
    if (at != std::string::npos) {
      EXPECT_NE(text.find("Check that every step's flow converged", at), std::string::npos);
    }
    resetArrayPointers();
  }
}

// The F 37 = 1 bed value over clear still water, with the bed value held
// at 0.3 (F 111): every bottom cell takes what the active layer can give in
// the step, R = Barea T 1000 SF / dt, over the exchange coefficient E, plus
// what the bottom cells set before it pass on, at most (N + R) / E with the
// inflow N from its neighbours; cohesion holding the bed leaves it clear.
TEST_F(ChannelSediment, FixedBedValueIsLimitedByTheBedSupply) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "cohesive hold" : "loose bed");
    const std::string cohesion = hold ? "F 131 1 5.0\n" : "";
    ASSERT_NO_FATAL_FAILURE(
        load(OneSize, cohesion + "F 37 1\nF 68 2\nF 111 1\nF 41 0.3\nF 106 0.0001\nF 33 5 1\nK 1 1\nF 4 0 1 0\n"));
    stillWater(0);
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = 0.3;
    morphology_tsc();
    const Row<double> c = conc[1];
    for (int b = 1; b <= NoBedCells; ++b) {
      const int t = Bcellt[b];
      ASSERT_GT(t, 0);
      if (hold) {
        EXPECT_EQ(c[t], 0.0) << "bed cell " << b;
        continue;
      }
      const double supply = Barea[b] * 0.0001 * 1000 * FSets.SolidFraction / TimeStep;
      const double inflow = Can[t] * c[Ccelln[t]] + Cas[t] * c[Ccells[t]] + Caw[t] * c[Ccellw[t]] +
                            Cae[t] * c[Ccelle[t]] + Cat[t] * c[Ccellt[t]];
      EXPECT_GE(c[t], supply / BexchangeCoef[1][b] * (1 - 1e-12)) << "bed cell " << b;
      EXPECT_LE(c[t], (inflow + supply) / BexchangeCoef[1][b] * (1 + 1e-12)) << "bed cell " << b;
    }
    resetArrayPointers();
  }
}

// Letters U and S on the channel with the flow solved in every step (the
// flow-only letter W refuses F 37): K 1 steps of 5 s end at 15 s, also when
// the ordered or point bed-change step (F 255 = 1, 3) or the corner move
// (F 255 = 2) follows the flow solution; van Rijn's bed
// concentration, or Engelund and Hansen's with F 10 E, picks sediment up
// from the bed, and the results come from the end of the run.
TEST_F(ChannelSediment, ChannelRunWithFlowEndsAfterItsSteps) {
  for (const char* bedMove : {"", "F 255 1\n", "F 255 2\n", "F 255 3\n", "F 10 E\n"}) {
    SCOPED_TRACE(*bedMove ? bedMove : "bed-change step");
    dir_.write("control",
               channelControl("US", "G 1 13 6 6 1\nN 0 1 1.0\nS 1 0.0002 0.025\n",
                              std::string(bedMove) + "F 37 2\nF 33 5 10\nK 1 3\nF 4 0 5 0\nF 237 1 1.5\nF 237 2 1.5\n"));
    dir_.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
    EXPECT_EQ(ErrorFlag, 0);
    EXPECT_NEAR(Time, 15, 1e-9);
    EXPECT_EQ(std::string(WrittenFromText), "Written from end of morphology");
    double suspended = 0;
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_TRUE(std::isfinite(conc[1][c]));
      suspended += conc[1][c] * Cvol[c];
    }
    EXPECT_GT(suspended, 0);
    EXPECT_NE(log().find("FlagTSC = 2, Hydrostatic = 0, NoBlocks = 1, iterGlobalMax = 3"), std::string::npos);
    resetArrayPointers();
  }
}

// --- Start-up refusals, each a run of engined2 ------------------------------

// n sizes with the bed made of the first 49 in equal parts: the N data
// sets hold sizes up to 49.
std::string manySizes(int n) {
  std::string text = "G 1 13 6 6 " + std::to_string(n) + "\n";
  for (int g = 1; g <= n; ++g) {
    if (g <= 49) text += "N 0 " + std::to_string(g) + " " + std::to_string(1.0 / 49) + "\n";
    text += "S " + std::to_string(g) + " 0.0002 0.002\n";
  }
  return text;
}

// A fracres line for every column of the channel: active layer `active` m
// and 0.3 m below it, all of the one size.
std::string fracres(double active) {
  std::string text;
  for (int i = 1; i <= 13; ++i)
    for (int j = 1; j <= 6; ++j)
      text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(active) + " 1.0 0.3 1.0\n";
  return text;
}

struct RefusalCase {
  const char* name;
  const char* letters;
  std::string sizes;
  const char* options;
  std::string fracresText;  // written when not empty
  int exitCode;
  const char* message;  // a line the process log must hold ("" for none)
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StartupRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StartupRefusal, EndsWithItsTextAndCode) {
  const RefusalCase& c = GetParam();
  CaseDir dir;
  dir.write("control", channelControl(c.letters, c.sizes, c.options));
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  if (!c.fracresText.empty()) dir.write("fracres", c.fracresText);
  if (std::string(c.options).find("F 1 H") != std::string::npos)
    std::filesystem::create_directory(dir.path() / "bootime");
  const test::RunResult run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  EXPECT_EQ(log.find("In morphology_tsc"), std::string::npos);
}

const std::string OneSizeText = OneSize;
const std::string NoNData = "G 1 13 6 6 1\nS 1 0.0002 0.002\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRefusal,
    ::testing::Values(
        RefusalCase{"no_bed_distribution", "US", NoNData, "F 37 2\nF 33 5 1\nK 1 1\n", "", -8,
                    "it is necessary to specify the grain size distribution\non the bed."},
        // Checked before the missing time step.
        RefusalCase{"no_F37", "US", OneSizeText, "K 1 1\n", "", -9,
                    "you have to specify a value on the F 37 data set \nin the control file"},
        RefusalCase{"no_time_step", "US", OneSizeText, "F 37 2\nK 1 1\n", "", -7,
                    "To do a transient sediment computation you have\n"},
        RefusalCase{"fifty_sizes", "US", manySizes(50), "F 37 2\nF 33 5 1\nK 1 1\n", "", -1,
                    "Error- Increase MaxSizes (50) and recompile, or give G 1 at most 49 sizes\n"},
        // No flow solved, none read: the groups' sand would be booked in and
        // carried nowhere.
        RefusalCase{"still_water_without_a_flow", "US", OneSizeText, "F 37 2\nF 68 2\nF 33 5 1\nK 1 1\n", "", -1,
                    "Error for F 68 in control: F 68 2 solves no flow in the sediment loop, and the water stands "
                    "still (no flow was read by letter R), while the discharge groups are given water"},
        RefusalCase{"still_water_without_a_flow_solution", "US", OneSizeText, "F 37 2\nF 68 9\nF 33 5 1\nK 1 1\n", "",
                    -1, "Error for F 68 in control: F 68 9 solves no flow in the sediment loop"},
        RefusalCase{"sediment_block_beyond_the_grid", "US", OneSizeText, "F 37 2\nF 33 5 1\nK 1 1\nF 188 188\n", "",
                    -1, "Error for F 188 in control: the sediment is computed on block 188, and the grid has 1 blocks"},
        RefusalCase{"bootime_not_created", "US", OneSizeText, "F 1 H\nF 37 2\nF 33 5 1\nK 1 1\n", "", -3, ""},
        RefusalCase{"layers_against_grid", "URS", OneSizeText, "F 306 1\nF 41 0.3\nF 37 2\nF 33 5 1\nK 1 1\n", "",
                    -8, "The sum of the thickness of the bed sediment layers is 0.000000 meters\n"},
        RefusalCase{"fracres_top_layer_thicker", "UOS", OneSizeText, "F 41 0.5\nF 37 2\nF 33 5 1\nK 1 1\n",
                    fracres(0.2), -45, "Error in reading fracres file. Top layer larger then coarsest\n"},
        RefusalCase{"fracres_negative_layer", "UOS", OneSizeText, "F 41 0.2\nF 37 2\nF 33 5 1\nK 1 1\n",
                    fracres(-0.1), -44, "Error reading the 'fracres' file: line 8: the thickness -0.1 of layer 1 lies "
                    "outside 0..1e+06 m\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// 49 sizes are the most the loop takes: the run goes through its step.
TEST(StartupLimits, FortyNineSizesRun) {
  CaseDir dir;
  // The loop computes its flow: F 68 2 would leave the channel's water at
  // rest, which is refused where the groups bring water.
  dir.write("control", channelControl("US", manySizes(49), "F 37 2\nF 33 5 1\nK 1 1\nF 4 0 2 0\n"));
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  const test::RunResult run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(dir.read("rezizo.mpi1").find("FlagTSC = 2, Hydrostatic = 0"), std::string::npos);
}

// The numbered results of a sediment run hold each step's flow and bed
// together under that step's time and number: the bed written at step 2 of
// four is the bed a run of two steps ends with.
TEST(SedimentResults, NumberedFilesHoldTheirStep) {
  const char* options = "F 37 1\nF 33 10 5\n";
  CaseDir four("sediment-results-four"), two("sediment-results-two");
  four.write("control", channelControl("US", OneSize, std::string(options) + "K 1 4\nP 10 2\n"));
  two.write("control", channelControl("US", OneSize, std::string(options) + "K 1 2\n"));
  for (CaseDir* dir : {&four, &two}) {
    dir->write("unstruc", readSourceFile("tests/fixtures/channel/unstruc"));
    ASSERT_EQ(test::runEngine(*dir).exitCode, 1) << dir->read("rezizo.mpi1");
  }
  const std::string bed = four.read("bedres.0000");
  EXPECT_EQ(bed.substr(0, bed.find('\n')), "Results from QUELM 2.0, iter = 2");
  EXPECT_EQ(bed, two.read("bedres.t"));
  const std::string result = four.read("result.0000");
  EXPECT_EQ(result.substr(0, result.find("\nResiduals")), " 20.000000 seconds\nResults, iter = 2");
  EXPECT_EQ(four.read("bedres.0001").substr(0, 33), "Results from QUELM 2.0, iter = 4\n");
  EXPECT_FALSE(four.exists("bedres.0002"));
}

}  // namespace
}  // namespace quelm::test
