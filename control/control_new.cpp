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
  std::fprintf(f, "T   %s                              title field\n", Title + 1);
  if (DebugLetter == 'D' || DebugLetter == 'C') std::fprintf(f, "F 1 %c\n", DebugLetter);
  // All 20 positions as stored, so the letters stand at the same positions
  // when the file is read back.
  std::fprintf(f, "F 2");
  for (char c : RunChoice) std::fputc(c, f);
  std::fprintf(f, "        run choice\n");
  if (outside(F4Real1, 0.499, 0.501) || SedIterations != 500 || outside(F4Real3, 0.0099, 0.0101))
    std::fprintf(f, "F 4 %lf %d %lf    morphology data\n", F4Real1, SedIterations, F4Real3);
  if (outside(BedConcCoef, 0.0149, 0.0151) || outside(BedConcExpShear, 1.49, 1.51) ||
      outside(BedConcExpGrain, 0.29, 0.31))
    std::fprintf(f, "F 6 %lf %lf %lf\n", BedConcCoef, BedConcExpShear, BedConcExpGrain);
  std::fprintf(f, "F 7");
  for (int pos = 1; pos <= 8; ++pos) std::fputc(RunOptions[pos], f);
  std::fprintf(f, "   run options\n");
  if (outside(F8Real1, 0.09, 0.11)) std::fprintf(f, "F 8 %lf\n", F8Real1);
  if (outside(F9Real1, 0.99, 1.01)) std::fprintf(f, "F 9 %lf\n", F9Real1);
  if (SedimentFormula != 'R') std::fprintf(f, "F 10 %c   sediment formula\n", SedimentFormula);
  if (outside(SedDensity, 2.64, 2.66) || outside(ShieldsCritical, 0.046, 0.048))
    std::fprintf(f, "F 11 %lf %lf\n", SedDensity, ShieldsCritical);
  if (outside(F12Real1, 0.99, 1.01)) std::fprintf(f, "F 12 %lf\n", F12Real1);
  std::fprintf(f, "F 16 %lf   roughness in meters\n", Roughness);
  // No line end: the next data set follows on the same line, which the
  // reader takes as a data set of its own. The time steps are written in
  // full: with six decimals a step of 1e-7 would read back as 0, which F 17
  // refuses.
  if (TimeStep > 1e-10) std::fprintf(f, "F 17 %.17g time step in seconds", TimeStep);
  if (outside(RhieChowRelax, 0.99, 1.01)) std::fprintf(f, "F 21 %lf rhiechow relaxation\n", RhieChowRelax);
  if (F23Real1 > 0) std::fprintf(f, "F 23 %lf %lf accellerated deposition\n", F23Real1, F23Real2);
  if (F7OptionPG == 1)
    std::fprintf(f, "F 25 %lf %lf %lf %lf %d\n", F25Real1, F25Real2, F25Real3, F25Real4, F25Int5);
  if (outside(SolidFraction, 0.499, 0.501)) std::fprintf(f, "F 26 %lf\n", SolidFraction);
  if (F27Int1 == 1) std::fprintf(f, "F 27 1\n");
  if (std::all_of(std::begin(BedConcFlags), std::end(BedConcFlags), [](int v) { return v != 0; }))
    std::fprintf(f, "F 30 %d %d %d %d %d %d\n", BedConcFlags[0], BedConcFlags[1], BedConcFlags[2], BedConcFlags[3],
                 BedConcFlags[4], BedConcFlags[5]);
  if (TimeStep > 1e-20) std::fprintf(f, "F 33 %.17g %d\n", TimeStep, InnerIterMax);
  if (FreeSurfaceOption != 0) std::fprintf(f, "F 36 %d free surface option\n", FreeSurfaceOption);
  if (FlagTSC != 0) std::fprintf(f, "F 37 %d transient sediment computation\n", FlagTSC);
}

void writeGDataSets(FILE* f) {
  std::fprintf(f, "G 1 %d %d %d %d    grid and array sizes\n", NoGridI, NoGridJ, NoGridK, NoSizes);
  std::fprintf(f, "G 3");
  const int levels = std::min(NoGridK, VerticalDistributionSize - 1);
  for (int k = 1; k <= levels; ++k) std::fprintf(f, " %lf", VerticalDistribution[k]);
  std::fprintf(f, "  vertical grid distribution\n");
  if (SurfaceRefCell > 0)
    std::fprintf(f, "G 6 %d %d %d %lf %lf free surface parameters\n", SurfaceRefCell, SurfaceRefCell2,
                 SurfaceRefGroup1, SurfaceRefRelax, SurfaceRefResidual);
  for (int n = 1; n <= std::min(NoG7, MaxG7); ++n) {
    const G7Rec& r = G7Record[n];
    std::fprintf(f, "G 7 %d %d %d %d %d %d %d %d %lf %lf %lf %lf\n", r.inOutFlag, r.int2, r.int3, r.int4, r.int5,
                 r.int6, r.int7, r.int8, r.real1, r.real2, r.real3, r.real4);
  }
  for (int n = 1; n <= std::min(NoInitFlowValues, MaxInitFlowValues); ++n) {
    const InitFlowRec& r = InitFlowValues[n];
    std::fprintf(f, "G 18 %lf %lf %lf %lf %lf %lf\n", r.u, r.v, r.w, r.pressure, r.k, r.eps);
  }
  const int sizes = std::min(NoSizes, MaxSizes);
  for (int n = 1; n <= std::min(NoG12, MaxG12); ++n) {
    const G12Rec& r = G12Record[n];
    std::fprintf(f, "G 12 %d", r.int1);
    for (int s = 1; s <= sizes; ++s) std::fprintf(f, " %lf", r.concentration[s]);
    std::fprintf(f, "\n");
  }
  for (int n = 1; n <= std::min(NoG13, MaxG13); ++n) {
    const G13Rec& r = G13Box[n];
    // Written back in the whole grid's columns, as the control file gives them.
    std::fprintf(f, "G 13 %d %d %d %d %d %d %d\n", r.type, r.i1 + BoxColumnShift, r.i2 + BoxColumnShift, r.j1, r.j2,
                 r.k1, r.k2);
  }
}

void writeOtherDataSets(FILE* f) {
  std::fprintf(f, "P 2 %lf %lf %lf %lf %lf\n", P2Real1, P2Real2, P2Real3, P2Real4, P2Real5);
  writeTableDataSets(f, 'P', 3, 3);
  const int sizes = std::min(NoSizes, MaxSizeSlots - 1);
  for (int s = 1; s <= sizes; ++s)
    if (SedDiameter[s] > 1e-9) std::fprintf(f, "S %d %lf %lf\n", s, SedDiameter[s], SedFallVelocity[s]);
  for (int s = 1; s <= sizes; ++s)
    if (SedDiameter[s] > 1e-9) std::fprintf(f, "I %d %lf\n", s, SedInflowConcI[s]);

  std::fprintf(f, "W 1 %lf %lf %lf\n", StricklerCoef, W1Real2, InitWaterLevel);
  const int values = std::clamp(NoW2Values, 0, MaxW2Values);
  std::fprintf(f, "W 2 %d", values);
  for (int v = 1; v <= values; ++v) std::fprintf(f, " %d", W2Values[v]);
  std::fprintf(f, "\n");
  for (int n = 1; n <= std::min(MWallNo, MaxMWall); ++n) {
    const MWallRec& w = MWall[n];
    std::fprintf(f, "W 4 %d %d %d %d %d %d %d\n", w.dir, w.posneg, w.node, w.start1, w.end1, w.start2, w.end2);
  }
  for (int n = 1; n <= std::min(NoMovePointCount, NoMovePointSize - 1); ++n)
    std::fprintf(f, "W 6 %d %d\n", NoMovePointI[n], NoMovePointJ[n]);
  for (int n = 1; n <= std::min(NoAttractors, MaxAttractors); ++n) {
    const AttractorRec& a = Attractor[n];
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
  const int levels = std::min(NoGridK, VerticalDistributionSize - 1);
  for (int k = 1; k <= levels; ++k) VerticalDistribution[k] = NoGridK > 1 ? (k - 1) * 100.0 / (NoGridK - 1) : 0;
  NoW2Values = 3;
  W2Values[1] = 1;
  W2Values[2] = NoGridI / 2;
  W2Values[3] = NoGridI;
  std::fprintf(f, "T   %s                             title field \n", Title + 1);
  std::fprintf(f, "G 1 %d %d %d %d     grid and array sizes\n", NoGridI, NoGridJ, NoGridK, NoSizes);
  std::fprintf(f, "G 3");
  for (int k = 1; k <= levels; ++k) std::fprintf(f, " %lf", VerticalDistribution[k]);
  std::fprintf(f, "      vertical grid distribution\n");
  std::fprintf(f, "W 1 %lf %lf %lf\n", StricklerCoef, W1Real2, InitWaterLevel);
  std::fprintf(f, "W 2 %d %d %d %d\n", NoW2Values, W2Values[1], W2Values[2], W2Values[3]);
  std::fprintf(f, "K 1 %d %d\n", 40000, 60000);
  std::fprintf(f, "K 2 0 1\n");
  return closeOutputFile(f) ? 0 : EOF;
}

}  // namespace quelm::control
