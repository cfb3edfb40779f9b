// The writer of "control.new": the current settings as control-file lines,
// each in the order its data set's handler reads the values. Lines of data
// sets that keep their defaults are left out where a condition says so.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/output_file.h"
#include "common/stop.h"
#include "control/control.h"
#include "model/params.h"
#include "model/state.h"
#include "control/value_table.h"
#include "control/values.h"

namespace quelm::control {

namespace {

bool outside(double v, double lo, double hi) { return v < lo || v > hi; }

void writeFDataSets(FILE* f) {
  std::fprintf(f, "T   %s                              title field\n", TSets.Title + 1);
  if (FSets.DebugLetter == 'D' || FSets.DebugLetter == 'C') std::fprintf(f, "F 1 %c\n", FSets.DebugLetter);
  // All 20 positions as stored, so the letters stand at the same positions
  // when the file is read back.
  std::fprintf(f, "F 2");
  for (char c : FSets.RunChoice) std::fputc(c, f);
  std::fprintf(f, "        run choice\n");
  if (outside(FSets.F4Real1, 0.499, 0.501) || FSets.SedIterations != 500 || outside(FSets.F4Real3, 0.0099, 0.0101))
    std::fprintf(f, "F 4 %lf %d %lf    morphology data\n", FSets.F4Real1, FSets.SedIterations, FSets.F4Real3);
  if (outside(FSets.BedConcCoef, 0.0149, 0.0151) || outside(FSets.BedConcExpShear, 1.49, 1.51) ||
      outside(FSets.BedConcExpGrain, 0.29, 0.31))
    std::fprintf(f, "F 6 %lf %lf %lf\n", FSets.BedConcCoef, FSets.BedConcExpShear, FSets.BedConcExpGrain);
  std::fprintf(f, "F 7");
  for (int pos = 1; pos <= 8; ++pos) std::fputc(FSets.RunOptions[pos], f);
  std::fprintf(f, "   run options\n");
  if (outside(FSets.F8Real1, 0.09, 0.11)) std::fprintf(f, "F 8 %lf\n", FSets.F8Real1);
  if (outside(FSets.F9Real1, 0.99, 1.01)) std::fprintf(f, "F 9 %lf\n", FSets.F9Real1);
  if (FSets.SedimentFormula != 'R') std::fprintf(f, "F 10 %c   sediment formula\n", FSets.SedimentFormula);
  if (outside(FSets.SedDensity, 2.64, 2.66) || outside(FSets.ShieldsCritical, 0.046, 0.048))
    std::fprintf(f, "F 11 %lf %lf\n", FSets.SedDensity, FSets.ShieldsCritical);
  if (outside(FSets.F12Real1, 0.99, 1.01)) std::fprintf(f, "F 12 %lf\n", FSets.F12Real1);
  std::fprintf(f, "F 16 %lf   roughness in meters\n", Roughness);
  // No line end: the next data set follows on the same line, which the
  // reader takes as a data set of its own. The time steps are written in
  // full: with six decimals a step of 1e-7 would read back as 0, which F 17
  // refuses.
  if (TimeStep > 1e-10) std::fprintf(f, "F 17 %.17g time step in seconds", TimeStep);
  if (outside(RhieChowRelax, 0.99, 1.01)) std::fprintf(f, "F 21 %lf rhiechow relaxation\n", RhieChowRelax);
  if (FSets.F23Real1 > 0) std::fprintf(f, "F 23 %lf %lf accellerated deposition\n", FSets.F23Real1, FSets.F23Real2);
  if (FSets.F7OptionPG == 1)
    std::fprintf(f, "F 25 %lf %lf %lf %lf %d\n", FSets.F25Real1, FSets.F25Real2, FSets.F25Real3, FSets.F25Real4, FSets.F25Int5);
  if (outside(FSets.SolidFraction, 0.499, 0.501)) std::fprintf(f, "F 26 %lf\n", FSets.SolidFraction);
  if (FSets.F27Int1 == 1) std::fprintf(f, "F 27 1\n");
  if (std::all_of(std::begin(FSets.BedConcFlags), std::end(FSets.BedConcFlags), [](int v) { return v != 0; }))
    std::fprintf(f, "F 30 %d %d %d %d %d %d\n", FSets.BedConcFlags[0], FSets.BedConcFlags[1], FSets.BedConcFlags[2], FSets.BedConcFlags[3],
                 FSets.BedConcFlags[4], FSets.BedConcFlags[5]);
  if (TimeStep > 1e-20) std::fprintf(f, "F 33 %.17g %d\n", TimeStep, FSets.InnerIterMax);
  if (FSets.FreeSurfaceOption != 0) std::fprintf(f, "F 36 %d free surface option\n", FSets.FreeSurfaceOption);
  if (FSets.FlagTSC != 0) std::fprintf(f, "F 37 %d transient sediment computation\n", FSets.FlagTSC);
}

void writeGDataSets(FILE* f) {
  std::fprintf(f, "G 1 %d %d %d %d    grid and array sizes\n", GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes);
  std::fprintf(f, "G 3");
  const int levels = std::min(GSets.NoGridK, VerticalDistributionSize - 1);
  for (int k = 1; k <= levels; ++k) std::fprintf(f, " %lf", GSets.VerticalDistribution[k]);
  std::fprintf(f, "  vertical grid distribution\n");
  if (SurfaceRefCell > 0)
    std::fprintf(f, "G 6 %d %d %d %lf %lf free surface parameters\n", SurfaceRefCell, SurfaceRefCell2,
                 GSets.SurfaceRefGroup1, GSets.SurfaceRefRelax, GSets.SurfaceRefResidual);
  for (int n = 1; n <= std::min(GSets.NoG7, MaxG7); ++n) {
    const G7Rec& r = GSets.G7Record[n];
    std::fprintf(f, "G 7 %d %d %d %d %d %d %d %d %lf %lf %lf %lf\n", r.inOutFlag, r.int2, r.int3, r.int4, r.int5,
                 r.int6, r.int7, r.int8, r.real1, r.real2, r.real3, r.real4);
  }
  for (int n = 1; n <= std::min(GSets.NoInitFlowValues, MaxInitFlowValues); ++n) {
    const InitFlowRec& r = GSets.InitFlowValues[n];
    std::fprintf(f, "G 18 %lf %lf %lf %lf %lf %lf\n", r.u, r.v, r.w, r.pressure, r.k, r.eps);
  }
  const int sizes = std::min(GSets.NoSizes, MaxSizes);
  for (int n = 1; n <= std::min(GSets.NoG12, MaxG12); ++n) {
    const G12Rec& r = GSets.G12Record[n];
    std::fprintf(f, "G 12 %d", r.int1);
    for (int s = 1; s <= sizes; ++s) std::fprintf(f, " %lf", r.concentration[s]);
    std::fprintf(f, "\n");
  }
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec& r = GSets.G13Box[n];
    // Written back in the whole grid's columns, as the control file gives them.
    std::fprintf(f, "G 13 %d %d %d %d %d %d %d\n", r.type, r.i1 + BoxColumnShift, r.i2 + BoxColumnShift, r.j1, r.j2,
                 r.k1, r.k2);
  }
}

void writeOtherDataSets(FILE* f) {
  std::fprintf(f, "P 2 %lf %lf %lf %lf %lf\n", PSets.P2Real1, PSets.P2Real2, PSets.P2Real3, PSets.P2Real4, PSets.P2Real5);
  writeTableDataSets(f, 'P', 3, 3);
  const int sizes = std::min(GSets.NoSizes, MaxSizeSlots - 1);
  for (int s = 1; s <= sizes; ++s)
    if (SSets.SedDiameter[s] > 1e-9) std::fprintf(f, "S %d %lf %lf\n", s, SSets.SedDiameter[s], SSets.SedFallVelocity[s]);
  for (int s = 1; s <= sizes; ++s)
    if (SSets.SedDiameter[s] > 1e-9) std::fprintf(f, "I %d %lf\n", s, ISets.SedInflowConcI[s]);

  std::fprintf(f, "W 1 %lf %lf %lf\n", WSets.StricklerCoef, WSets.W1Real2, WSets.InitWaterLevel);
  const int values = std::clamp(WSets.NoW2Values, 0, MaxW2Values);
  std::fprintf(f, "W 2 %d", values);
  for (int v = 1; v <= values; ++v) std::fprintf(f, " %d", WSets.W2Values[v]);
  std::fprintf(f, "\n");
  for (int n = 1; n <= std::min(WSets.MWallNo, MaxMWall); ++n) {
    const MWallRec& w = WSets.MWall[n];
    std::fprintf(f, "W 4 %d %d %d %d %d %d %d\n", w.dir, w.posneg, w.node, w.start1, w.end1, w.start2, w.end2);
  }
  for (int n = 1; n <= std::min(NoMovePointCount, NoMovePointSize - 1); ++n)
    std::fprintf(f, "W 6 %d %d\n", NoMovePointI[n], NoMovePointJ[n]);
  for (int n = 1; n <= std::min(WSets.NoAttractors, MaxAttractors); ++n) {
    const AttractorRec& a = WSets.Attractor[n];
    std::fprintf(f, "W 7 %d %d %d %lf %lf\n", a.type, a.i, a.j, a.strength, a.decay);
  }

  writeTableDataSets(f, 'K', 5);
  // K 6 holds the schemes in use: F 63 may have changed the given ones.
  std::fprintf(f, "K 6 ");
  for (int e = 1; e <= 6; ++e) std::fprintf(f, "%d ", SchemeFlag[e]);
  std::fprintf(f, "\n");
}

// Opens a control-file text for writing; a file that cannot be opened ends
// the process with -3.
FILE* openControlText(const char* name) {
  FILE* f = openOutputFile(name, OutputStart::Anew);
  if (!f) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'control' ");
    stopRun(-3, "Error, cannot open file '%s' (%s)\n", name, std::strerror(error));
  }
  return f;
}

}  // namespace

void writeControlNew() {
  FILE* f = openControlText("control.new");
  writeFDataSets(f);
  writeGDataSets(f);
  writeOtherDataSets(f);
  closeOutputOrStop(f, "control.new");
}

int writeDefaultControl() {
  FILE* f = openControlText("control");
  // Levels in equal steps from 0 to 100 % of the depth, and the W 2 list
  // of the first, middle and last i line.
  const int levels = std::min(GSets.NoGridK, VerticalDistributionSize - 1);
  for (int k = 1; k <= levels; ++k) GSets.VerticalDistribution[k] = GSets.NoGridK > 1 ? (k - 1) * 100.0 / (GSets.NoGridK - 1) : 0;
  WSets.NoW2Values = 3;
  WSets.W2Values[1] = 1;
  WSets.W2Values[2] = GSets.NoGridI / 2;
  WSets.W2Values[3] = GSets.NoGridI;
  std::fprintf(f, "T   %s                             title field \n", TSets.Title + 1);
  std::fprintf(f, "G 1 %d %d %d %d     grid and array sizes\n", GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes);
  std::fprintf(f, "G 3");
  for (int k = 1; k <= levels; ++k) std::fprintf(f, " %lf", GSets.VerticalDistribution[k]);
  std::fprintf(f, "      vertical grid distribution\n");
  std::fprintf(f, "W 1 %lf %lf %lf\n", WSets.StricklerCoef, WSets.W1Real2, WSets.InitWaterLevel);
  std::fprintf(f, "W 2 %d %d %d %d\n", WSets.NoW2Values, WSets.W2Values[1], WSets.W2Values[2], WSets.W2Values[3]);
  std::fprintf(f, "K 1 %d %d\n", 40000, 60000);
  std::fprintf(f, "K 2 0 1\n");
  return closeOutputFile(f) ? 0 : EOF;
}

}  // namespace quelm::control
