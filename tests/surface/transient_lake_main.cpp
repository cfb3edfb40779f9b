// A lake at rest in transient runs: flat water 1 m above a bed that falls
// 0.001 per metre and rises in a 0.3 m hump over the middle third (300 m x
// 20 m, 12 x 2 columns of 3 layers, made by scripts/make-channel.py into
// surface-transient-lake-CASE), an inflow and an outflow group of 1e-20
// m3/s (the least the groups take; the residuals are scaled by F 200), the
// surface moved by one of the methods made for transient runs after every
// time step:
//
//   transient_lake CASE [STEP INNER]
//       the run ends normally after 110 time steps, the surface updated at
//       least 100 times, and no surface point ever stands more than 1e-6 m
//       from the flat level. Prints the largest departure seen after
//       any update and the one at the end.
//   transient_lake channel-1
//       a sloped channel with the levels from the top-cell pressure (see
//       channel below).
//   transient_lake written ENGINE STEPS
//       a lake on a surveyed bed (200 m x 10 m, 20 x 5 columns of 10 m x
//       2 m, 3 layers, the trough 0.25 m deep) whose grid ENGINE writes with
//       letter H and the run reads back as written, moved by F 36 = 14 at
//       0.5 s steps (below its limit of about 0.57 s): the run ends normally
//       after STEPS time steps without a warning of the step limit, and no
//       surface point ever stands more than 1e-6 m from the flat level.
//   transient_lake surveyed ENGINE METHOD STEP STEPS
//       the same on a deeper surveyed lake (150 m x 12 m, 15 x 6 columns of
//       10 m x 2 m, 3 layers, the trough 0.3 m deep, flat water at 1.2 m),
//       moved by F 36 = METHOD at STEP s: the run ends normally after STEPS
//       time steps without a warning of the step limit, and no surface point
//       ever stands more than 1e-6 m from the flat level.
//   transient_lake seiche
//       the lake on the surveyed bed of `written` (its own grid) started
//       with its surface tilted 1 cm across, F 36 = 14 at 0.5 s steps, 200
//       steps: the run ends normally and the largest departure from the
//       flat level at the end is below a fifth of the one after the first
//       update (the wave dies down rather than grows).
//   transient_lake measure DIR
//       runs the case already written in DIR and prints the lowest and the
//       highest level of block 1 after any surface update, the mean level
//       at the end and the largest odd-even ripple across the channel (see
//       acrossRipple).
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "flow/hooks.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/run_checks.h"
#include "support/surface_hooks.h"
#include "support/test_process.h"

using namespace quelm;

namespace {

using test::check;
using test::failures;

constexpr double kLevel = 1.0;
// The flat level the departures are measured from.
double lakeLevel = kLevel;
// Time steps of a run: the updates of F 36 = 3 and 4 wait while the largest
// residual of the first few steps stands above F 224.
constexpr int kSteps = 110;

struct LakeCase {
  const char* name;
  const char* lines;  // the method and what it needs
  const char* step;   // F 33: time step (s) and inner iterations
};

// Every method the transient runs take, at a time step it keeps still
// water with (see the table of docs/free-surface.md for the steps that break it).
// F 36 = 1 and 13 to 17 carry the weight of the water in the vertical
// momentum (F 181), the rest a pressure without it. F 36 = 6 moves the
// surface only at the last inner iteration of a time step, which the
// still water here reaches at short steps; the modular flow solver (F 328)
// goes on after that update as the default one does.
constexpr LakeCase kCases[] = {
    {"1", "'F 36 1'", "10 10"},
    {"3", "'F 36 3' 'F 105 1'", "10 10"},
    {"4-f116", "'F 36 4' 'F 116 1' 'F 105 1'", "10 10"},
    {"5", "'F 36 5' 'F 105 1'", "10 10"},
    {"6", "'F 36 6'", "1 10"},
    {"6-modular", "'F 36 6' 'F 328 1'", "1 10"},
    {"13", "'F 36 13'", "5 10"},
    {"14", "'F 36 14'", "2 10"},
    {"15", "'F 36 15'", "2 10"},
    {"16", "'F 36 16'", "2 10"},
    {"17", "'F 36 17'", "2 10"},
    {"50", "'F 36 50' 'F 105 1'", "10 10"},
};

// The largest departure of a surface point of block 1 from the flat level.
double departure() {
  const Block& b = Blocks[1];
  double worst = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const double d = std::fabs(GridZ[i][j][GSets.NoGridK] - lakeLevel);
      worst = std::max(worst, std::isfinite(d) ? d : 1e300);
    }
  return worst;
}

// Each surface update goes through the run's own one, then is measured.
int updates = 0;
double worstSeen = 0;
void measured() {
  ++updates;
  worstSeen = std::max(worstSeen, departure());
}
void surfaceMeasured() { test::RunHooks.surface(), measured(); }
void perBlockMeasured(int flag, int block) { test::RunHooks.surface_tfs(flag, block), measured(); }
void unstructuredMeasured() { test::RunHooks.updateSurfaceUnstructured(), measured(); }

int lake(const LakeCase& c, const std::string& step) {
  const std::string dir = std::string("surface-transient-lake-") + c.name;
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=0.001 --flat --bump=0.3 %s 300 20 %g 12 2 3 1e-20 "
                "'W 1 40 1 1' 'F 24 0' 'F 94 0.001 0.01' %s 'F 33 %s' 'K 1 %d 50000' 'K 4 1 1 1 50 1 1' "
                "'F 168 3' 'K 5 0 0 0 10 0 0' 'F 206 1' 'F 200 2 1 1 1 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, dir.c_str(), kLevel, c.lines, step.c_str(), kSteps);
  if (std::system(command) != 0 || chdir(dir.c_str()) != 0) return 2;
  // The rigid shift follows the time-series level: the lake's own.
  if (std::string(c.name) == "3") {
    std::FILE* f = std::fopen("timei", "w");
    std::fprintf(f, "Level of the lake\nH 0 %g %g\nH 100000 %g %g\n", kLevel, kLevel, kLevel, kLevel);
    std::fclose(f);
  }
  test::wrapSurfaceHooks(surfaceMeasured, perBlockMeasured, unstructuredMeasured);
  const bool ended = test::runCaseHere();
  const Block& b = Blocks[1];
  double hump = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i) hump = std::max(hump, GridZ[i][1][1] + 0.001 * GridX[i][1]);
  const double atEnd = departure();
  std::printf("TABLE F 36 case %s: %d updates, %d time steps, largest departure %.3g m, at the end %.3g m\n", c.name,
              updates, Iter, worstSeen, atEnd);
  check(hump > 0.1, "the hump stands in the bed", hump, 0.1);
  check(ended && Iter == kSteps, "the run ends normally after its time steps", Iter, kSteps);
  check(updates >= 100, "surface updates", updates, 100);
  check(worstSeen <= 1e-6, "largest departure of a surface point from the flat level (m)", worstSeen, 1e-6);
  return failures;
}

// Makes a case by `command` and runs it in `dir`, every per-block surface
// update going through `perBlock`: whether the case could be made, and in
// `ended` whether the run ended normally.
bool runMadeCase(const char* command, const char* dir, void (*perBlock)(int, int), bool& ended) {
  if (std::system(command) != 0 || chdir(dir) != 0) return false;
  test::wrapSurfaceHooks(nullptr, perBlock, nullptr);
  ended = test::runCaseHere();
  return true;
}

// The sloped channel of the steady tests (300 m, bed slope 0.0015, 0.5 m2/s
// per metre of width, Strickler 35, 0.8 m deep at the outlet), run
// transient with the levels from the top-cell pressure (F 36 = 1) for 100
// time steps of 10 s: the run ends normally, the outlet keeps its starting
// level within 1 cm at every update, and the surface rises along the reach
// from about the normal depth towards the outlet's level.
double outletDeparture(double outletDepth) {
  const Block& b = Blocks[1];
  double worst = 0;
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    worst = std::max(worst, std::fabs(GridZ[b.iLast][j][GSets.NoGridK] - GridZ[b.iLast][j][1] - outletDepth));
  return worst;
}

double outletWorst = 0;
void outletMeasured(int flag, int block) {
  test::RunHooks.surface_tfs(flag, block);
  ++updates;
  outletWorst = std::max(outletWorst, outletDeparture(0.8));
}

int channel() {
  const int steps = 100;
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=0.0015 surface-transient-channel-1 300 20 0.8 12 2 3 10 "
                "'W 1 35 1 1' 'F 24 0' 'F 94 0.001 0.01' 'F 36 1' 'F 33 10 10' 'K 1 %d 50000' 'K 4 1 1 1 50 1 1' "
                "'F 168 3' 'K 5 0 0 0 10 0 0' 'F 206 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, steps);
  bool ended = false;
  if (!runMadeCase(command, "surface-transient-channel-1", outletMeasured, ended)) return 2;
  const Block& b = Blocks[1];
  const int j = b.jFirst;
  const int half = (b.iFirst - 1 + b.iLast) / 2;
  double upstream = 0, downstream = 0, low = 1e30, high = -1e30;
  std::printf("     depths along the channel:");
  for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
    const double depth = GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1];
    std::printf(" %.3f", depth);
    (i < half ? upstream : downstream) += depth;
    low = std::min(low, depth), high = std::max(high, depth);
  }
  std::printf("\nTABLE transient channel F 36 = 1: %d updates, outlet off by at most %.4f m, depth %.3f to %.3f m\n",
              updates, outletWorst, low, high);
  check(ended && Iter == steps, "the run ends normally after its time steps", Iter, steps);
  check(updates >= steps, "surface updates", updates, steps);
  check(outletWorst < 0.01, "largest departure of the outlet from its starting depth (m)", outletWorst, 0.01);
  check(low > 0.55 && high < 0.9, "depths between about the normal depth and the outlet's", high, 0.9);
  upstream /= half - b.iFirst + 1, downstream /= b.iLast - half + 1;
  check(upstream < downstream, "mean depth of the upstream half below the downstream half's", upstream, downstream);
  return failures;
}

std::string wholeFile(const char* name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A lake on a surveyed bed whose grid `engine` writes with letter H and the
// run reads back as written, moved by `method` (F 36) at `step` s for
// `steps` time steps: the run ends normally after them without a warning of
// the step limit, and no surface point ever stands more than 1e-6 m from the
// flat level.
struct SurveyedLake {
  const char* dir;
  const char* bed;   // make-channel.py option of the bed
  const char* size;  // length, width, level, columns, layers and discharge
  double level;
};

int writtenLake(const SurveyedLake& lake, const char* engine, const char* method, const char* step, int steps) {
  lakeLevel = lake.level;
  char lines[1000], command[3000];
  std::snprintf(lines, sizeof lines,
                "'W 1 40 1 1' 'F 24 0' 'F 94 0.001 0.01' 'F 36 %s' 'F 33 %s 10' 'K 1 %d 50000' 'K 4 1 1 1 50 1 1' "
                "'F 168 3' 'K 5 0 0 0 10 0 0' 'F 206 1' 'F 200 2 1 1 1 1'",
                method, step, steps);
  // The grid as letter H writes it (version 3: its cells are read as they
  // stand, not built again), under the lake's control file.
  const char* channel = "python3 %s/scripts/make-channel.py --flat %s %s %s %s '%s'";
  const std::string dir = lake.dir, written = dir + "/written";
  std::snprintf(command, sizeof command, channel, QUELM_SOURCE_DIR, lake.bed, written.c_str(), lake.size, lines,
                "F 2 UH");
  // The program's status after letter H is not 0; the file it wrote tells.
  std::string run = std::string(command) + " >/dev/null && cd " + written + " && " + engine + " >/dev/null 2>&1";
  (void)std::system(run.c_str());
  std::snprintf(command, sizeof command, channel, QUELM_SOURCE_DIR, lake.bed, dir.c_str(), lake.size, lines, "F 2 UW");
  run = std::string(command) + " >/dev/null && cp " + written + "/unstruc " + dir + "/unstruc";
  if (std::system(run.c_str()) != 0 || chdir(dir.c_str()) != 0) return 2;
  const std::string grid = wholeFile("unstruc");
  check(grid.rfind("3 ", 0) == 0, "the grid file read back is the version-3 file letter H wrote", 0, 3);

  test::wrapSurfaceHooks(nullptr, perBlockMeasured, nullptr);
  const bool ended = test::runCaseHere();
  const bool warned = wholeFile("rezizo.mpi1").find("above its limit") != std::string::npos;
  std::printf("TABLE F 36 = %s at %s s on the grid letter H wrote (%s): %d updates, %d time steps, largest departure "
              "%.3g m\n", method, step, lake.dir, updates, Iter, worstSeen);
  check(ended && Iter == steps, "the run ends normally after its time steps", Iter, steps);
  check(!warned, "no warning of the step limit: the step is below it", warned, 0);
  check(updates >= steps, "surface updates", updates, steps);
  check(worstSeen <= 1e-6, "largest departure of a surface point from the flat level (m)", worstSeen, 1e-6);
  return failures;
}

// 200 m x 10 m, 20 x 5 columns of 10 m x 2 m, 3 layers, the trough 0.25 m
// deep, flat water at 1 m.
constexpr SurveyedLake kWrittenLake = {"surface-transient-lake-14-written", "--survey=0.25", "200 10 1 20 5 3 1e-20", 1.0};
// 150 m x 12 m, 15 x 6 columns of 10 m x 2 m, 3 layers, the trough 0.3 m
// deep, flat water at 1.2 m.
constexpr SurveyedLake kDeeperLake = {"surface-transient-lake-surveyed", "--survey=0.3", "150 12 1.2 15 6 3 1e-20", 1.2};

double firstDeparture = -1;
void firstMeasured(int flag, int block) {
  test::RunHooks.surface_tfs(flag, block);
  if (firstDeparture < 0) firstDeparture = departure();
}

int seiche() {
  const int steps = 200;
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --flat --survey=0.25 --tilt=0.01 surface-transient-seiche-14 200 10 "
                "%g 20 5 3 1e-20 'W 1 40 1 1' 'F 24 0' 'F 94 0.001 0.01' 'F 36 14' 'F 33 0.5 10' 'K 1 %d 50000' "
                "'K 4 1 1 1 50 1 1' 'F 168 3' 'K 5 0 0 0 10 0 0' 'F 206 1' 'F 200 2 1 1 1 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, kLevel, steps);
  bool ended = false;
  if (!runMadeCase(command, "surface-transient-seiche-14", firstMeasured, ended)) return 2;
  const double atEnd = departure();
  std::printf("TABLE F 36 = 14, lake tilted 1 cm across: departure %.3g m after the first update, %.3g m after %d "
              "steps\n", firstDeparture, atEnd, Iter);
  check(ended && Iter == steps, "the run ends normally after its time steps", Iter, steps);
  check(firstDeparture > 0.002, "the tilt stands at the first update (m)", firstDeparture, 0.002);
  check(atEnd < 0.2 * firstDeparture, "departure at the end against a fifth of the first (m)", atEnd,
        0.2 * firstDeparture);
  return failures;
}

// The largest odd-even ripple of the levels across the channel: at each
// grid line i, the largest |L(j) - (L(j-1) + L(j+1)) / 2| over the inner
// points j, as the level of one point against its two neighbours across.
double acrossRipple() {
  const Block& b = Blocks[1];
  double worst = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst; j < b.jLast; ++j)
      worst = std::max(worst, std::fabs(GridZ[i][j][GSets.NoGridK] -
                                        0.5 * (GridZ[i][j - 1][GSets.NoGridK] + GridZ[i][j + 1][GSets.NoGridK])));
  return worst;
}

double lowest = 1e300, highest = -1e300;
void extremes() {
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j)
      lowest = std::min(lowest, GridZ[i][j][GSets.NoGridK]), highest = std::max(highest, GridZ[i][j][GSets.NoGridK]);
}
void surfaceExtremes() { test::RunHooks.surface(), ++updates, extremes(); }
void perBlockExtremes(int flag, int block) { test::RunHooks.surface_tfs(flag, block), ++updates, extremes(); }
void unstructuredExtremes() { test::RunHooks.updateSurfaceUnstructured(), ++updates, extremes(); }

int measure(const char* dir) {
  if (chdir(dir) != 0) return 2;
  test::wrapSurfaceHooks(surfaceExtremes, perBlockExtremes, unstructuredExtremes);
  const bool ended = test::runCaseHere();
  const Block& b = Blocks[1];
  double sum = 0, low = 1e300, high = -1e300;
  int n = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const double z = GridZ[i][j][GSets.NoGridK];
      sum += z, ++n, low = std::min(low, z), high = std::max(high, z);
    }
  for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
    std::printf("     levels across at i=%d:", i);
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) std::printf(" %.4f", GridZ[i][j][GSets.NoGridK]);
    std::printf("\n");
  }
  std::printf("MEASURE %s: ended %d, %d time steps, %d updates, levels over the run %.4f to %.4f m, at the end "
              "%.4f to %.4f m (mean %.4f m), ripple across %.4f m\n",
              dir, ended, Iter, updates, lowest, highest, low, high, sum / n, acrossRipple());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (argc > 1)
    for (const LakeCase& c : kCases)
      if (std::string(argv[1]) == c.name) result = lake(c, argc > 2 ? argv[2] : c.step);
  if (argc > 1 && std::string(argv[1]) == "channel-1") result = channel();
  if (argc > 1 && std::string(argv[1]) == "seiche") result = seiche();
  if (argc > 2 && std::string(argv[1]) == "measure") result = measure(argv[2]);
  if (argc > 3 && std::string(argv[1]) == "written") result = writtenLake(kWrittenLake, argv[2], "14", "0.5", std::atoi(argv[3]));
  if (argc > 5 && std::string(argv[1]) == "surveyed")
    result = writtenLake(kDeeperLake, argv[2], argv[3], argv[4], std::atoi(argv[5]));
  finishMpi();
  return result == 0 ? 0 : 1;
}
