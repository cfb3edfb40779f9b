/*
 * Checks that the settings held in global structures survive being written as control text and
 * scanned again. A test scans a control text or sets the defaults, has the writer put its file in
 * a directory of its own, and compares either the text of that file or the settings that a second
 * scan of it leaves. Scans and writer share the same globals, so the expected values are saved as
 * text before the second scan overwrites them. The last test makes the output file impossible to
 * open and checks exit status and log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "control/control.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

// Every value that "control.new" carries, one per line, so two settings can
// be compared and a difference shows by name.
std::string settings() {
  std::ostringstream o;
  // Prints characters as numbers, so that blanks, zero bytes and unprintable characters show in a
  // comparison; 'U' comes out as 85. The step through unsigned char keeps codes above 127 from
  // printing as negative.
  auto chars = [&o](const char* name, const char* text, int from, int to) {
    o << name << " [";
    for (int n = from; n <= to; ++n) o << static_cast<int>(static_cast<unsigned char>(text[n])) << ' ';
    o << "]\n";
  };
  auto line = [&o](const char* name, auto... v) {
    o << name;
    ((o << ' ' << v), ...);
    o << '\n';
  };
  // Seventeen significant digits tell any two different doubles apart, so equal text means equal
  // values. With the default six digits, 0.1234567 and 0.1234568 would both print as 0.123457.
  o.precision(17);
  line("F 1", FSets.DebugLetter);
  chars("F 2", FSets.RunChoice, 0, 19);
  line("F 4", FSets.F4Real1, FSets.SedIterations, FSets.F4Real3);
  line("F 6", FSets.BedConcCoef, FSets.BedConcExpShear, FSets.BedConcExpGrain);
  chars("F 7", FSets.RunOptions, 1, 8);
  line("F 7 P", FSets.F7OptionPG);
  line("F 8 9 10", FSets.F8Real1, FSets.F9Real1, FSets.SedimentFormula);
  line("F 11 12 16", FSets.SedDensity, FSets.ShieldsCritical, FSets.F12Real1, Roughness);
  line("F 17 33", TimeStep, FSets.InnerIterMax);
  line("F 21 23", RhieChowRelax, FSets.F23Real1, FSets.F23Real2);
  line("F 25", FSets.F25Real1, FSets.F25Real2, FSets.F25Real3, FSets.F25Real4, FSets.F25Int5);
  line("F 26 27", FSets.SolidFraction, FSets.F27Int1);
  line("F 30", FSets.BedConcFlags[0], FSets.BedConcFlags[1], FSets.BedConcFlags[2], FSets.BedConcFlags[3], FSets.BedConcFlags[4], FSets.BedConcFlags[5]);
  line("F 36 37", FSets.FreeSurfaceOption, FSets.FlagTSC);
  line("G 1", GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes);
  for (int k = 1; k <= GSets.NoGridK; ++k) line("G 3", k, GSets.VerticalDistribution[k]);
  line("G 6", SurfaceRefCell, SurfaceRefCell2, GSets.SurfaceRefGroup1, GSets.SurfaceRefRelax, GSets.SurfaceRefResidual);
  line("G 7 count", GSets.NoG7);
  for (int n = 1; n <= GSets.NoG7; ++n) {
    const G7Rec& r = GSets.G7Record[n];
    line("G 7", r.inOutFlag, r.int2, r.int3, r.int4, r.int5, r.int6, r.int7, r.int8, r.real1, r.real2, r.real3,
         r.real4);
  }
  line("G 18 count", GSets.NoInitFlowValues);
  for (int n = 1; n <= GSets.NoInitFlowValues; ++n) {
    const InitFlowRec& r = GSets.InitFlowValues[n];
    line("G 18", r.u, r.v, r.w, r.pressure, r.k, r.eps);
  }
  line("G 12 count", GSets.NoG12);
  for (int n = 1; n <= GSets.NoG12; ++n) {
    line("G 12", GSets.G12Record[n].int1);
    for (int s = 1; s <= GSets.NoSizes; ++s) line("G 12 size", s, GSets.G12Record[n].concentration[s]);
  }
  line("G 13 count", GSets.NoG13);
  for (int n = 1; n <= GSets.NoG13; ++n) {
    const G13Rec& r = GSets.G13Box[n];
    line("G 13", r.type, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2);
  }
  line("P 2", PSets.P2Real1, PSets.P2Real2, PSets.P2Real3, PSets.P2Real4, PSets.P2Real5);
  line("P 3", PSets.P3Int1, PSets.PlotJ, PSets.PlotLevel, PSets.PlotSize);
  for (int s = 1; s <= GSets.NoSizes; ++s) line("S I", s, SSets.SedDiameter[s], SSets.SedFallVelocity[s], ISets.SedInflowConcI[s]);
  line("W 1", WSets.StricklerCoef, WSets.W1Real2, WSets.InitWaterLevel);
  line("W 2", WSets.NoW2Values);
  for (int v = 1; v <= WSets.NoW2Values; ++v) line("W 2 value", WSets.W2Values[v]);
  line("W 4 count", WSets.MWallNo);
  for (int n = 1; n <= WSets.MWallNo; ++n) {
    const MWallRec& w = WSets.MWall[n];
    line("W 4", w.dir, w.posneg, w.node, w.start1, w.end1, w.start2, w.end2);
  }
  line("W 6 count", NoMovePointCount);
  for (int n = 1; n <= NoMovePointCount; ++n) line("W 6", NoMovePointI[n], NoMovePointJ[n]);
  line("W 7 count", WSets.NoAttractors);
  for (int n = 1; n <= WSets.NoAttractors; ++n) {
    const AttractorRec& a = WSets.Attractor[n];
    line("W 7", a.type, a.i, a.j, a.strength, a.decay);
  }
  line("K 1 2", KSets.iterGlobalMax, KSets.SurfaceRefInterval, KSets.K2Int1, KSets.SurfaceUpdateFlag);
  for (int e = 1; e <= 6; ++e) line("K 3 to 6", e, KSets.Relax[e], KSets.SolverSweeps[e], KSets.SolverChoice[e], SchemeFlag[e]);
  return o.str();
}

class ControlNew : public ::testing::Test {
 protected:
  // The order matters: in_ is built from dir_, and members are built in the order of declaration
  // and destroyed in reverse, so the directory object outlives its user.
  CaseDir dir_;
  InDir in_{dir_};
};

TEST_F(ControlNew, WrittenSettingsReadBackToTheSameValues) {
  const std::string control =
      "T Channel bend with groynes\n"
      "F 1 D\n"
      "F 2 UWM\n"
      "F 4 0.6 80 0.02\n"
      "F 6 0.02 1.4 0.25\n"
      "F 7 P\n"
      "F 8 0.2\n"
      "F 9 1.5\n"
      "F 10 E\n"
      "F 11 2.5 0.05\n"
      "F 12 1.2\n"
      "F 16 0.035\n"
      "F 17 0.5\n"
      "F 21 0.8\n"
      "F 23 0.5 0.25\n"
      "F 25 0.3 1.5 0.4 0.7 3\n"
      "F 26 0.6\n"
      "F 27 1\n"
      "F 30 1 2 3 4 5 6\n"
      "F 33 0.5 20\n"
      "F 36 2\n"
      "F 37 1\n"
      "G 1 20 12 6 2\n"
      "G 3 0 10 35 60 90 100\n"
      "G 6 15 16 2 0.2 0.001\n"
      "G 7 1 0 2 3 4 5 6 7 0.5 1.5 2.5 3.5\n"
      "G 7 -1 0 8 9 10 11 12 13 -0.5 0 1 2\n"
      "G 18 0.1 0.2 -0.3 100 0.001 0.0002\n"
      "G 12 2 0.001 0.0005\n"
      "G 13 1 2 5 3 6 2 4\n"
      "P 2 2 3 4 5 6\n"
      "P 3 3 4 5 2\n"
      "S 1 0.002 0.2\n"
      "S 2 0.0005 0.05\n"
      "I 1 0.003\n"
      "I 2 0.004\n"
      "W 1 40 2 10.5\n"
      "W 2 3 1 10 20\n"
      "W 4 1 1 3 1 2 1 3\n"
      "W 6 3 2\n"
      "W 6 4 5\n"
      "W 7 2 5 6 1.5 0.25\n"
      "K 1 500 20\n"
      "K 2 1 0\n"
      "K 3 0.5 0.5 0.5 0.2 0.5 0.5\n"
      "K 4 2 2 2 10 2 2\n"
      "K 5 1 1 1 2 0 0\n"
      "K 6 1 1 0 0 1 1\n";
  test::scanControlText(control);
  // Taken now because the second scan stores into the same globals. The assertions below guard
  // against a first scan that stored nothing, where both texts could agree on defaults.
  const std::string written = settings();
  ASSERT_EQ(FSets.RunChoice[1], 'U');  // the text was read as meant
  ASSERT_EQ(NoMovePointCount, 2);

  writeControlNew();
  const std::string file = dir_.read("control.new");
  // A scan puts the defaults back first, so a data set missing from the file cannot pass on values
  // left over from the first scan.
  test::scanControlText(file);
  EXPECT_EQ(settings(), written);

  // The title comes back behind the blanks of the line, and the F 17 text
  // runs on into the next data set.
  EXPECT_EQ(std::string(TSets.Title + 1, 30), "    Channel bend with groynes ");
  EXPECT_NE(file.find("F 17 0.5 time step in secondsF 21 0.800000 rhiechow relaxation\n"), std::string::npos);
  EXPECT_NE(file.find("F 2 UWM\n"), std::string::npos);
  EXPECT_NE(file.find("W 6 3 2\nW 6 4 5\n"), std::string::npos);
}

TEST_F(ControlNew, DefaultsWriteOnlyTheLinesThatAlwaysStand) {
  setControlDefaults();
  writeControlNew();
  const std::string file = dir_.read("control.new");
  // The whole file is compared, so an extra line fails as much as a missing one. The blanks
  // include the empty fields themselves: 20 characters of run choice and 8 of run options, the
  // same numbers that settings() prints.
  const std::string expected =
      "T   " + std::string(30, ' ') + "title field\n" +
      "F 2" + std::string(20 + 8, ' ') + "run choice\n" +
      "F 4 0.500000 50 0.010000    morphology data\n"
      "F 7" + std::string(8 + 3, ' ') + "run options\n" +
      "F 11 2.650000 -0.047000\n"
      "F 16 -2.000000   roughness in meters\n"
      "G 1 300 300 11 1    grid and array sizes\n"
      "G 3 0.000000 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000 0.700000 0.800000 0.900000 1.000000"
      "  vertical grid distribution\n"
      "P 2 1.000000 1.000000 1.000000 0.000000 0.000000\n"
      "P 3 2 2 2 1 \n"
      "W 1 50.000000 1.000000 1.000000\n"
      "W 2 0\n"
      "K 1 40000 50000\n"
      "K 2 0 1\n"
      "K 3 0.800000 0.800000 0.800000 0.200000 0.500000 0.500000 \n"
      "K 4 1 1 1 5 1 1 \n"
      "K 5 0 0 0 0 0 0 \n"
      "K 6 0 0 0 0 0 0 \n";
  EXPECT_EQ(file, expected);
}

// A time step below the six decimals of the other values reads back as it
// was (at six decimals F 17 would refuse 0).
TEST_F(ControlNew, SmallTimeStepReadsBack) {
  test::scanControlText("F 17 1e-7\nF 33 1e-7 20\n");
  ASSERT_EQ(TimeStep, 1e-7);
  writeControlNew();
  test::scanControlText(dir_.read("control.new"));
  EXPECT_EQ(TimeStep, 1e-7);
  EXPECT_EQ(FSets.InnerIterMax, 20);
}

// The default control file of a 300 x 300 x 11 grid: levels every 10 % and
// the W 2 list of the first, middle and last line; it reads back.
TEST_F(ControlNew, DefaultControlFromTheGridSizes) {
  test::scanControlText("G 1 300 300 11 1\n");
  EXPECT_EQ(writeDefaultControl(), 0);
  const std::string file = dir_.read("control");
  EXPECT_NE(file.find("G 1 300 300 11 1     grid and array sizes\n"), std::string::npos) << file;
  // Eleven levels leave ten equal steps of 100 / 10 = 10. The defaults written in the test above
  // run from 0 to 1 instead.
  EXPECT_NE(file.find("G 3 0.000000 10.000000 20.000000 30.000000 40.000000 50.000000 60.000000 70.000000 80.000000 "
                      "90.000000 100.000000      vertical grid distribution\n"),
            std::string::npos)
      << file;
  // The first W 2 number is the count, and the middle line is 300 / 2 = 150. K 1 ends in 60000
  // here, but in 50000 in the control.new written from the defaults.
  EXPECT_NE(file.find("W 2 3 1 150 300\nK 1 40000 60000\nK 2 0 1\n"), std::string::npos) << file;
  test::scanControlText(file);
  EXPECT_EQ(GSets.NoGridK, 11);
  EXPECT_EQ(GSets.VerticalDistribution[11], 100.0);
  EXPECT_EQ(WSets.W2Values[2], 150);
  EXPECT_EQ(KSets.iterGlobalMax, 40000);
}

TEST(ControlNewRefusal, UnwritableFileEndsWithMinusThree) {
  CaseDir dir("control-new-unwritable");
  InDir in(dir);
  // A directory takes the name of the output file, so opening it for writing fails whatever
  // permissions the user has.
  std::filesystem::create_directory("control.new");
  setControlDefaults();
  // An exit status keeps eight bits, so -3 arrives as 253. The writer runs and ends in a child
  // process; the log it left in the directory is read here afterwards.
  EXPECT_EXIT(writeControlNew(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("Error, cannot open file 'control.new' (Is a directory)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm
