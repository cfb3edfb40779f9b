// Effects of a sloping bed on the sediment: the slope factor on the critical
// shear and the bank factors of van Rijn's bed concentration, the deflection
// of the bottom velocities and the lateral transfer between bottom cells.
// The grid cases tilt the straight channel of tests/fixtures/channel across
// its width, so that the bed falls towards the south bank.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "sediment/continuity.h"
#include "sediment/sediment.h"
#include "support/run_case.h"
#include "support/sediment_channel.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;
using test::OneSize;

constexpr double kDeg = M_PI / 180;

// --- The slope factor K ---------------------------------------------------------

// A bed of inclination `slope` (degrees) falling towards the direction
// `downAt` (degrees from x), under a flow along `flowAt`, with the F 109
// defaults.
BedSlopeInputs slopeCase(double slope, double downAt, double flowAt) {
  const double s = std::sin(slope * kDeg), c = std::cos(slope * kDeg);
  BedSlopeInputs in{};
  in.nx = s * std::cos(downAt * kDeg);
  in.ny = s * std::sin(downAt * kDeg);
  in.nz = in.slopeNz = c;
  in.u = std::cos(flowAt * kDeg);
  in.v = std::sin(flowAt * kDeg);
  in.cotUp = 1.23;
  in.cotDown = 0.78;
  in.minFactor = 0.2;
  return in;
}

struct SlopeFactorCase {
  const char* name;
  SlopeFormula formula;
  BedSlopeInputs in;
  double expected;
};

TEST(BedSlopeFactor, HandValues) {
  BedSlopeInputs lowFloor = slopeCase(60, 90, 0);
  lowFloor.minFactor = 0.05;
  const SlopeFactorCase cases[] = {
      // Straight down 30 degrees: cos 30 - 0.78 sin 30; straight up: cos 30 + 1.23 sin 30.
      {"A down", SlopeFormula::A, slopeCase(30, 0, 0), std::cos(30 * kDeg) - 0.78 * 0.5},
      {"A up", SlopeFormula::A, slopeCase(30, 0, 180), std::cos(30 * kDeg) + 1.23 * 0.5},
      {"B down", SlopeFormula::B, slopeCase(30, 0, 0), std::cos(30 * kDeg) - 0.78 * 0.5},
      {"A horizontal", SlopeFormula::A, slopeCase(0, 0, 40), 1},
      {"B horizontal", SlopeFormula::B, slopeCase(0, 0, 40), 1},
      {"C horizontal", SlopeFormula::C, slopeCase(0, 0, 40), 0.954},
      {"D horizontal", SlopeFormula::D, slopeCase(0, 0, 40), 1},
      // Across a slope steeper than the angle of repose: r is held at 0.01,
      // K = 0.1, raised to the lower limit.
      {"A across steep", SlopeFormula::A, slopeCase(60, 90, 0), 0.2},
      {"A across steep, low limit", SlopeFormula::A, lowFloor, 0.1},
      {"D down", SlopeFormula::D, slopeCase(30, 0, 0), std::cos(30 * kDeg) * std::sqrt(1 - std::tan(30 * kDeg) * 0.78)},
      // Formula C straight down 30 degrees: the slope along the flow against
      // the angle of repose atan(1 / 0.78).
      {"C down", SlopeFormula::C, slopeCase(30, 0, 0),
       0.954 * std::pow(1 - 30 * kDeg / std::atan(1 / 0.78), 0.745)},
  };
  for (const SlopeFactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(bedSlopeFactor(c.formula, c.in), c.expected, 1e-9);
  }
  EXPECT_NEAR(bedSlopeFactor(SlopeFormula::A, slopeCase(30, 0, 0)), 0.476, 5e-4);
}

// With formulas A, B and C the threshold falls for flow down the slope and
// rises for flow up it, whatever the slope's direction.
TEST(BedSlopeFactor, DownhillLowersAndUphillRaisesTheThreshold) {
  for (SlopeFormula f : {SlopeFormula::A, SlopeFormula::B, SlopeFormula::C}) {
    for (double downAt : {0.0, 135.0, 250.0}) {
      SCOPED_TRACE(downAt);
      const double flat = bedSlopeFactor(f, slopeCase(0, downAt, downAt));
      EXPECT_LT(bedSlopeFactor(f, slopeCase(15, downAt, downAt)), flat);
      EXPECT_GT(bedSlopeFactor(f, slopeCase(15, downAt, downAt + 180)), flat);
    }
  }
  // A flow at rest and a normal rounded a hair above 1 stay finite.
  BedSlopeInputs still = slopeCase(20, 0, 0);
  still.u = still.v = 0;
  BedSlopeInputs rounded = slopeCase(0, 0, 0);
  rounded.nz = rounded.slopeNz = 1 + 1e-15;
  for (SlopeFormula f : {SlopeFormula::A, SlopeFormula::C, SlopeFormula::D}) {
    EXPECT_TRUE(std::isfinite(bedSlopeFactor(f, still)));
    EXPECT_TRUE(std::isfinite(bedSlopeFactor(f, rounded)));
  }
  EXPECT_EQ(slopeFormulaOf(0), SlopeFormula::None);
  EXPECT_EQ(slopeFormulaOf(6), SlopeFormula::C);
  EXPECT_TRUE(slopeFactorOnlyNextToDry(8));
  EXPECT_FALSE(slopeFactorOnlyNextToDry(7));
}

// --- Bank factors ----------------------------------------------------------------

// A bottom cell with the dry bank to its north: itself and its south,
// south-east, east, west and south-west neighbours exist, 1 m apart, with
// the bottom flow (1, 0); the top flow is turned by `turn` degrees, or the
// columns have one cell.
struct SlopeBank {
  BankSlot slots[9];
};

SlopeBank bankNorth(double turn, bool columns = true) {
  // Offsets of slots 0..8 (centre minus neighbour): self, S, SE, E, NE, N, NW, W, SW.
  const double offset[9][2] = {{0, 0}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
  SlopeBank b;
  for (int k : {0, 1, 2, 3, 7, 8}) {
    BankSlot& s = b.slots[k];
    s.exists = true;
    s.dx = offset[k][0];
    s.dy = offset[k][1];
    s.u = 1;
    s.v = 0;
    s.hasTop = columns;
    s.uTop = std::cos(turn * kDeg);
    s.vTop = std::sin(turn * kDeg);
  }
  return b;
}

TEST(BankFactors, ActOnlyWhereCurvatureAndTurningAgree) {
  // Flat bed, 2 m2, 1 m deep, 1 m3 bottom cell.
  const BankBed flat{1.0, 2.0, 1.0, 1.0, 0.6, 5.0};
  BankOptions o;
  o.shear = 1;
  o.slopeShear = 0.5, o.speedShear = 0.25, o.speedConc = 0.1;
  // The six columns each move at 1 m/s; the mean divides by the five
  // neighbours only: sm = 6 / 5, Kr = 1.2; H = 1 on a flat bed.
  const BankFactors f = bankFactors(bankNorth(10).slots, flat, o);
  EXPECT_NEAR(f.P, (1 + 0.25 * 1.44) * 1.5, 1e-12);
  EXPECT_NEAR(f.R, 1.12, 1e-12);
  EXPECT_EQ(f.S, 0);

  struct Neutral {
    const char* name;
    SlopeBank bank;
  };
  SlopeBank alone;
  alone.slots[0] = bankNorth(10).slots[0];
  const Neutral neutral[] = {
      {"turning against the curvature", bankNorth(-10)},
      {"no turning", bankNorth(0)},
      {"columns of one cell", bankNorth(10, false)},
      {"no neighbours", alone},
  };
  BankOptions all = o;
  all.turnShear = 1, all.turnShearCoef = 1, all.addition = 1, all.stepAddition = 1, all.stepAdditionRate = 1;
  const BankBed steep{std::cos(40 * kDeg), 2.0, 1.0, 1.0, 0.6, 5.0};
  for (const Neutral& n : neutral) {
    SCOPED_TRACE(n.name);
    const BankFactors g = bankFactors(n.bank.slots, steep, all);
    EXPECT_EQ(g.P, 1);
    EXPECT_EQ(g.R, 1);
    EXPECT_EQ(g.S, 0);
  }
}

// The additions grow with the part of the bed slope above their angle: the
// bed-area term tan(b) sqrt(A) A / 2 / SF and the per-step term
// tan(b) rate dt A / SF, both per volume of the bottom cell; the turning
// term of F 215 = 1 multiplies P by 1 + c |sin w|.
TEST(BankFactors, AdditionsFollowTheSlopeAboveTheirAngle) {
  BankOptions o;
  o.addition = 1, o.additionAngle = 10;
  o.stepAddition = 1, o.stepAdditionRate = 0.001, o.stepAdditionAngle = 25;
  o.turnShear = 1, o.turnShearCoef = 2;
  const BankBed bed{std::cos(30 * kDeg), 2.0, 1.0, 4.0, 0.5, 5.0};
  const BankFactors f = bankFactors(bankNorth(10).slots, bed, o);
  const double expected =
      (std::tan(20 * kDeg) * std::sqrt(2.0) * 2 * 0.5 / 0.5 + std::tan(5 * kDeg) * 0.001 * 5 * 2 / 0.5) / 4;
  EXPECT_NEAR(f.S, expected, 1e-9 * expected);  // degrees converted with 3.141592652
  EXPECT_NEAR(f.P, 1 + 2 * std::sin(10 * kDeg), 1e-12);
  EXPECT_EQ(f.R, 1);
  const BankBed gentle{std::cos(8 * kDeg), 2.0, 1.0, 4.0, 0.5, 5.0};
  EXPECT_EQ(bankFactors(bankNorth(10).slots, gentle, o).S, 0);
}

// --- Slope factor of the transverse flux ----------------------------------------

TEST(TransverseSlopeFactor, VanishesWithoutShearOrSlope) {
  const double nz = std::cos(10 * kDeg);
  EXPECT_NEAR(transverseSlopeFactor(4, 0.6, nz), 0.5 * 0.6 * std::sin(10 * kDeg), 1e-15);
  EXPECT_EQ(transverseSlopeFactor(4, 0.6, 1), 0);
  EXPECT_EQ(transverseSlopeFactor(0, 0.6, nz), 0);
  EXPECT_EQ(transverseSlopeFactor(NAN, 0.6, nz), 0);
  EXPECT_TRUE(std::isfinite(transverseSlopeFactor(1e-320, 0.6, nz)));
  EXPECT_EQ(transverseSlopeFactor(4, 0.6, 1 + 1e-15), 0);  // a normal rounded above 1
  // Flow along x over a bed falling to the south (normal towards -y) turns
  // to the right of the flow: a positive sine.
  EXPECT_NEAR(flowSineToSlope(0, -0.1, 2, 0), 1, 1e-12);
  EXPECT_NEAR(flowSineToSlope(0, -0.1, -2, 0), -1, 1e-12);
  EXPECT_EQ(flowSineToSlope(0, -0.1, 0, 0), 0);
}

// --- On the tilted channel --------------------------------------------------------

constexpr double kTilt = 0.1;  // rise of the bed per metre towards the north

class TiltedChannel : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // Loads the channel, tilts every level by `tilt` per metre of y, and sets
  // the flow (u, 0) with bed shear 300 k, concentration c0 and a bed of
  // 0.01 m active and 0.29 m inactive sediment of the first size.
  void load(const std::string& sizes, const std::string& options, double tilt = kTilt, double k = 0.004,
            double u = 0.5, double c0 = 0.001) {
    ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir_, sizes, options));
    for (int p = 1; p <= NoPoints; ++p) Pz[p] += tilt * Py[p];
    metric();
    FirstCell = FirstSurface = FirstBedCell = 1;
    LastCell = NoCells, LastSurface = NoSurface, LastBedCell = NoBedCells;
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = u, V[c] = W[c] = 0;
      Ck[c] = k, Ceps[c] = 1e-6;
      for (int g = 1; g <= GSets.NoSizes; ++g) conc[g][c] = c0;
    }
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (DischargeGroup& group : DischargeGroups) group.discharge = 0;
    for (int b = 1; b <= NoBedCells; ++b) {
      BSedDistrib[1][0][b] = 0.01, BSedDistrib[0][0][b] = 0.29;
      for (int g = 1; g <= GSets.NoSizes; ++g) BSedDistrib[1][g][b] = BSedDistrib[0][g][b] = 1.0 / GSets.NoSizes;
    }
  }

  std::vector<double> bedConc() const {
    std::vector<double> c;
    for (int b = 1; b <= NoBedCells; ++b) c.push_back(Bconc[1][b]);
    return c;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// The bed cell whose column is marked dry in the grid-cases: a column of the
// channel's middle row (bed cells run i outer, j inner, three per i line).
constexpr int kDryBed = 14;

// Marks the column of kDryBed as dry for the dry-neighbour count (its cells
// stay) and tells which bed cells lie beside it.
struct DryColumn {
  int i, j;
  double keep;
  DryColumn() : i(Bkooi[kDryBed]), j(Bkooj[kDryBed]), keep(GridZ[i][j][0]) { GridZ[i][j][0] = 0; }
  ~DryColumn() { GridZ[i][j][0] = keep; }
  bool beside(int b) const { return std::abs(Bkooi[b] - i) + std::abs(Bkooj[b] - j) == 1; }
};

// concRijn with the slope factor, on a bed tilted across the flow: the odd
// options change the bed concentration everywhere, the even ones only
// beside a dry column; a bed thinner than one grain gets no factor.
TEST_F(TiltedChannel, SlopeFactorActsWhereItsOptionSelects) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\n"));
  concRijn();
  const std::vector<double> plain = bedConc();
  ASSERT_GT(plain[0], 0);
  for (int option = 1; option <= 8; ++option) {
    SCOPED_TRACE(option);
    FSets.SlopeCorrectionOption = option;
    const DryColumn dry;
    concRijn();
    for (int b = 1; b <= NoBedCells; ++b) {
      if (option % 2 == 1 || dry.beside(b)) {
        EXPECT_GT(Bconc[1][b], plain[b - 1]) << "bed cell " << b;  // flow across the slope moves more
      } else {
        EXPECT_EQ(Bconc[1][b], plain[b - 1]) << "bed cell " << b;
      }
    }
  }

  for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[1][0][b] = 0.00005, BSedDistrib[0][0][b] = 0.0001;
  FSets.SlopeCorrectionOption = 0;
  concRijn();
  const std::vector<double> thin = bedConc();
  FSets.SlopeCorrectionOption = 1;
  concRijn();
  EXPECT_EQ(bedConc(), thin);
}

// Formula A with F 274 = 2 takes the F 109 values of each bed cell: every
// bed cell gets the concentration that the F 109 values of its own angle
// would give it, bed cells of two angles side by side, and the F 109 values
// stay as read.
TEST_F(TiltedChannel, EachBedCellTakesItsOwnReposeValues) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\nF 182 1\n"));
  const double cot[2] = {1.5, 3.0};
  std::vector<double> alone[2];
  for (int k = 0; k < 2; ++k) {
    FSets.SlopeCotNeg = FSets.SlopeCotPos = cot[k];
    FSets.MinSlopeFactor = 0.1;
    concRijn();
    alone[k] = bedConc();
  }
  FSets.SlopeCotNeg = 1.23, FSets.SlopeCotPos = 0.78, FSets.MinSlopeFactor = 0.2;
  BedAngleFileFlag = 2;
  for (Vec1<double>* a : {&BSlopeCotNeg, &BSlopeCotPos, &BMinSlopeFactor}) ASSERT_TRUE(a->allocate(NoBedCells + 2));
  for (int b = 1; b <= NoBedCells; ++b) BSlopeCotNeg[b] = BSlopeCotPos[b] = cot[b % 2], BMinSlopeFactor[b] = 0.1;
  concRijn();
  EXPECT_EQ(FSets.SlopeCotNeg, 1.23);
  EXPECT_EQ(FSets.SlopeCotPos, 0.78);
  EXPECT_EQ(FSets.MinSlopeFactor, 0.2);
  bool differ = false;
  for (int b = 1; b <= NoBedCells; ++b) {
    EXPECT_DOUBLE_EQ(Bconc[1][b], alone[b % 2][b - 1]) << "bed cell " << b;
    differ = differ || std::fabs(alone[0][b - 1] - alone[1][b - 1]) > 1e-9 * std::fabs(alone[0][b - 1]);
  }
  EXPECT_TRUE(differ) << "the two angles give the same concentrations";
}

// The bank factors in concRijn beside the dry column, the flow turning to
// the right from the bottom to the top: the south-row cell beside it sees
// the flow curve the same way (its neighbours lie to the north) and gets a
// larger concentration; the north-row cell sees the opposite curvature and
// stays; cells away from the dry column stay.
TEST_F(TiltedChannel, BankFactorsActBesideDryColumnsWhereTheFlowBendsWithItsTurning) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\n"));
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) V[c] = -0.1;
  concRijn();
  const std::vector<double> plain = bedConc();
  FSets.BankShear = 1, FSets.BankSlopeShear = FSets.BankSpeedShear = FSets.BankSpeedConc = 0.5;
  FSets.BankAddition = 1;
  const DryColumn dry;
  concRijn();
  const int south = Blocks[1].jFirst, north = Blocks[1].jLast;
  int raised = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    ASSERT_TRUE(std::isfinite(Bconc[1][b]));
    if (!dry.beside(b) || Bkooj[b] == north) {
      EXPECT_EQ(Bconc[1][b], plain[b - 1]) << "bed cell " << b;
    } else if (Bkooj[b] == south) {
      EXPECT_GT(Bconc[1][b], plain[b - 1]) << "bed cell " << b;
      ++raised;
    }
  }
  EXPECT_EQ(raised, 1);
}

// Without any bed shear the corrections, the deflection and the transfer
// leave finite values everywhere.
TEST_F(TiltedChannel, ZeroBedShearGivesFiniteValues) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\nF 78 1 0.6\nF 182 1\nF 214 1 0 0.5 0.5 0.5\n"
                                        "F 215 1 1.0\nF 216 1 0\nF 217 1 0.001 0\n", kTilt, 0.0));
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) V[c] = -0.1;
  const DryColumn dry;
  concRijn();
  Equation = 7;
  SchemeFlag[7] = 0;
  computeCoefficientsSediment(FirstSurface, LastSurface);
  deflectVelocityByBedSlope();
  addTransverseSlopeFlux(1);
  for (int b = 1; b <= NoBedCells; ++b) ASSERT_TRUE(std::isfinite(Bconc[1][b])) << "bed cell " << b;
  for (int c = 1; c <= NoCells; ++c) {
    ASSERT_TRUE(std::isfinite(U[c]) && std::isfinite(V[c]) && std::isfinite(Csource[c])) << "cell " << c;
    ASSERT_TRUE(std::isfinite(Cae[c]) && std::isfinite(Can[c]) && std::isfinite(Cas[c]) && std::isfinite(Caw[c]));
  }
  for (int s = 1; s <= NoSurface; ++s) ASSERT_TRUE(std::isfinite(Fflux[s])) << "surface " << s;
}

// The lateral transfer moves sediment down the slope, from each bottom
// cell into its southern neighbour, and only there: the sum of the sources
// stays; the south row, on the grid edge, loses nothing; a flat bed, a bed
// without shear and an inactive layer thinner than one grain move nothing.
TEST_F(TiltedChannel, LateralTransferMovesSedimentDownTheSlope) {
  struct Case {
    const char* name;
    double tilt, k, inactive;
    bool moves;
  };
  const Case cases[] = {
      {"tilted", kTilt, 0.004, 0.29, true},
      {"flat", 0, 0.004, 0.29, false},
      {"no shear", kTilt, 0, 0.29, false},
      {"thin inactive layer", kTilt, 0.004, 0.0001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\nF 78 3 0.6\n", c.tilt, c.k));
    for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[0][0][b] = c.inactive;
    for (int cell = 1; cell <= NoCells; ++cell) Csource[cell] = 1.0;
    double before = 0;
    for (int cell = 1; cell <= NoCells; ++cell) before += Csource[cell];
    addTransverseSlopeFlux(1);
    double after = 0;
    int moved = 0;
    for (int cell = 1; cell <= NoCells; ++cell) {
      ASSERT_TRUE(std::isfinite(Csource[cell]));
      after += Csource[cell];
      const double change = Csource[cell] - 1.0;
      if (change != 0) ++moved;
      if (Ccellb[cell] != 0) {
        EXPECT_EQ(change, 0) << "cell " << cell << " above the bed";
        continue;
      }
      if (Ccells[cell] == 0) {
        EXPECT_GE(change, 0) << "south edge cell " << cell;
      }
      if (Ccelln[cell] == 0) {
        EXPECT_LE(change, 0) << "north edge cell " << cell;
      }
      if (Ccelln[cell] != 0 && Ccells[cell] != 0) {
        EXPECT_NEAR(change, 0, 1e-12) << "middle row cell " << cell;
      }
    }
    EXPECT_NEAR(after, before, 1e-12 * before);
    EXPECT_EQ(moved > 0, c.moves);
    resetArrayPointers();
  }
}

// The deflection turns the bottom velocities down the slope while the
// fluxes and the side coefficients are rebuilt, and puts them back: the
// fluxes across the channel leave the bottom cells to the south, except on
// the outflow boundary, whose cells keep the flow's fluxes.
TEST_F(TiltedChannel, DeflectionTurnsTheBottomFluxesDownTheSlope) {
  for (const double k : {0.004, 0.0}) {
    SCOPED_TRACE(k);
    ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 33 5 1\nF 78 1 0.6\n", kTilt, k));
    Equation = 7;
    SchemeFlag[7] = 0;
    computeCoefficientsSediment(FirstSurface, LastSurface);
    deflectVelocityByBedSlope();
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_EQ(U[c], 0.5);
      ASSERT_EQ(V[c], 0);
      ASSERT_TRUE(std::isfinite(Can[c]) && std::isfinite(Cas[c]));
    }
    std::vector<char> outflowing(NoCells + 1, 0);
    for (const DischargeGroup& group : DischargeGroups)
      if (group.groupKind != 1)
        for (int k = 0; k < group.surfaceCount; ++k) {
          const int s = group.surfaceList[k];
          outflowing[Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]] = 1;
        }
    int southward = 0;
    for (int b = 1; b <= NoBedCells; ++b) {
      const int t = Bcellt[b], s = Csurfs[t], n = Ccells[t];
      if (n == 0) continue;
      if (outflowing[t]) {
        EXPECT_NEAR(Fcell1[s] == t ? Fflux[s] : -Fflux[s], 0, 1e-12) << "bottom cell " << t;
        continue;
      }
      const double out = Fcell1[s] == t ? Fflux[s] : -Fflux[s];
      if (k > 0) {
        // The southern neighbour takes what leaves t on top of the
        // diffusion both share.
        EXPECT_GT(out, 0) << "bottom cell " << t;
        EXPECT_NEAR(Can[n] - Cas[t], out, 1e-9 * out) << "bottom cell " << t;
      } else {
        EXPECT_NEAR(out, 0, 1e-9) << "bottom cell " << t;
        EXPECT_NEAR(Can[n], Cas[t], 1e-12) << "bottom cell " << t;
      }
      southward += out > 0;
    }
    if (k > 0) {
      EXPECT_GT(southward, 0);
    }
    resetArrayPointers();
  }
}

// --- Sediment runs ----------------------------------------------------------------

// A sediment run on the tilted channel with no flow solved (F 68 = 2), so
// that the hand-set flow stays, from a concentration of 0.001 that the
// first iteration can move; returns the concentrations of every size.
class TiltedChannelRun : public TiltedChannel {
 protected:
  std::vector<double> run(const std::string& sizes, const std::string& options) {
    load(sizes, "F 68 2\nF 41 0.3\nF 33 5 1\n" + options, kTilt, 0.004, 0.5, 0.001);
    if (HasFatalFailure()) return {};
    morphology_tsc();
    std::vector<double> c;
    for (int g = 1; g <= GSets.NoSizes; ++g)
      for (int cell = 1; cell <= NoCells; ++cell) c.push_back(conc[g][cell]);
    resetArrayPointers();
    return c;
  }
};

// Which F 4 iteration calls the transfer: with F 78 = 3 the middle one
// (F 4 / 2, so the only one with F 4 = 1); with F 78 = 1 the second, so
// never with F 4 = 1. The deflection of F 78 = 1 needs one size.
TEST_F(TiltedChannelRun, TransferRunsInItsIteration) {
  const std::string two = "G 1 13 6 6 2\nN 0 1 0.5\nN 0 2 0.5\nS 1 0.0004 0.003\nS 2 0.0002 0.002\n";
  struct Case {
    const char* name;
    std::string sizes;
    const char* iterations;
    const char* slope;
    bool changes;
  };
  const Case cases[] = {
      {"one size, F 4 = 1, F 78 = 3", OneSize, "F 4 0 1 0\n", "F 78 3 0.6\n", true},
      {"two sizes, F 4 = 1, F 78 = 3", two, "F 4 0 1 0\n", "F 78 3 0.6\n", true},
      {"two sizes, F 4 = 1, F 78 = 1", two, "F 4 0 1 0\n", "F 78 1 0.6\n", false},
      {"two sizes, F 4 = 2, F 78 = 1", two, "F 4 0 2 0\n", "F 78 1 0.6\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string common = std::string("F 37 2\nK 1 1\n") + c.iterations;
    const std::vector<double> without = run(c.sizes, common);
    const std::vector<double> with = run(c.sizes, common + c.slope);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_FALSE(with.empty());
    EXPECT_EQ(with != without, c.changes);
  }
}

// A run with the lateral transfer (F 78 = 3, in the only F 4 iteration) on
// the tilted channel without discharge groups, so that nothing is booked as
// entering or leaving, from clear water: sediment picked up from the bed
// moves down the slope, so the south row of columns ends with more in
// suspension than the north row, and the continuity balance still closes:
// the suspended sediment is what the bed layers lost. The sediment
// equation is solved to convergence, on which the balance relies (the few
// sweeps of the defaults leave a defect of some 1e-4).
TEST_F(TiltedChannelRun, TransferKeepsTheMassBalance) {
  ASSERT_NO_FATAL_FAILURE(
      load(OneSize, "F 68 2\nF 41 0.3\nF 33 5 1\nF 37 2\nF 4 0 1 0\nK 1 10\nF 78 3 0.6\nF 1 D\n", kTilt, 0.004,
           0.5, 0.0));
  for (DischargeGroup& group : DischargeGroups) group.surfaceCount = 0;
  KSets.SolverSweeps[7] = 1000;  // the sediment equation to convergence
  morphology_tsc();
  EXPECT_EQ(SedInflowTotal, 0);
  EXPECT_EQ(SedOutflowTotal, 0);
  ASSERT_GT(SuspMass2[1], 0);
  const double defect = -(SuspMass2[1] + BedLayerChange[1]);
  EXPECT_LT(std::fabs(defect), 1e-6 * (SuspMass2[1] + std::fabs(BedLayerChange[1])));
  EXPECT_NE(dir_.read(LogFileName).find("Size  Inflow (kg) Outflow"), std::string::npos);
  double south = 0, north = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Cycenter[c] < 1) south += conc[1][c] * Cvol[c];
    if (Cycenter[c] > 2) north += conc[1][c] * Cvol[c];
  }
  EXPECT_GT(south, 1.002 * north);  // equal without the transfer
}

}  // namespace
}  // namespace quelm::test
