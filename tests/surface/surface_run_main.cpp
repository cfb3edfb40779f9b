// End-to-end runs of the free-surface update.
//
//   surface_run channel   the straight channel of tests/fixtures/channel,
//                         transient, its surface driven by a water level of
//                         the time series rising 0.05 m/s (F 36 = 3): after
//                         every update every grid corner stands at the level
//                         of the series at that time, the regenerated cells
//                         fill the columns (volume balance) and the
//                         discharge of every column is carried over
//   surface_run kinematic the same channel with the kinematic surface
//                         (F 36 = 50): the water volume is kept
//   surface_run balance   the same with the column volume balance
//                         (F 36 = 5): the volume is kept and the level stays
//   mpiexec -n N surface_run chain|columns|dry|long|unequal-N
//                         the reference over a chain of N processes (2 or 3)
//                         with hand-computed values, and its refusals
//                         (surface_chain.cpp)
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/surface.h"
#include "surface_run.h"
#include "support/test_process.h"

using namespace quelm;

namespace {

int failures = 0;

void check(bool ok, const char* what, double value, double limit) {
  std::printf("%s %s: %.9g (limit %.3g)\n", ok ? "ok  " : "FAIL", what, value, limit);
  if (!ok) ++failures;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The level of the series: 1 m at 0 s rising to 2 m at 20 s, then 2 m.
double seriesLevel(double time) { return std::min(2.0, 1.0 + 0.05 * time); }

// Plan area of column (i, j): half the cross product of its diagonals.
double columnArea(int i, int j) {
  const double ax = GridX[i][j] - GridX[i - 1][j - 1], ay = GridY[i][j] - GridY[i - 1][j - 1];
  const double bx = GridX[i - 1][j] - GridX[i][j - 1], by = GridY[i - 1][j] - GridY[i][j - 1];
  return 0.5 * std::fabs(ax * by - ay * bx);
}

double cornerDepth(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// The depth-mean velocity along x of every column, by bottom cell.
std::vector<double> columnMeanVelocities() {
  std::vector<double> u;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0) continue;
    double sum = 0, depth = 0;
    for (int m = c; m > 0; m = Ccellt[m]) sum += U[m] * 2 * Ckdist[m], depth += 2 * Ckdist[m];
    u.push_back(sum / depth);
  }
  return u;
}

// Every corner at the level, the top points of the new cells too, and the
// cells filling the columns.
void checkUpdate(double level, const char* when) {
  const Block& b = Blocks[1];
  double worstCorner = 0, columns = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      worstCorner = std::max(worstCorner, std::fabs(GridZ[i][j][GSets.NoGridK] - level));
      worstCorner = std::max(worstCorner, std::fabs(GridZ[i][j][GSets.NoGridK + 1] - level));
    }
  for (int i = b.iFirst; i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j)
      columns += columnArea(i, j) * 0.25 *
                 (cornerDepth(i - 1, j - 1) + cornerDepth(i, j - 1) + cornerDepth(i, j) + cornerDepth(i - 1, j));
  double worstTop = 0, volume = 0;
  for (int c = 1; c <= NoCells; ++c) {
    volume += Cvol[c];
    if (Ccellt[c] != 0) continue;
    for (int p : {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]}) worstTop = std::max(worstTop, std::fabs(Pz[p] - level));
  }
  std::printf("     %s: level %.4f m, cells %d\n", when, level, NoCells);
  check(worstCorner < 1e-12, "largest corner level error", worstCorner, 1e-12);
  check(worstTop < 1e-12, "largest level error of a top point of the new cells", worstTop, 1e-12);
  check(std::fabs(volume - columns) <= 1e-9 * columns, "cell volumes against the columns' area x mean corner depth",
        std::fabs(volume - columns) / columns, 1e-9);
}

int channel() {
  const std::string dir = "surface-run-channel";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string control = readText(std::string(QUELM_SOURCE_DIR) + "/tests/fixtures/channel/control");
  control.replace(control.find("F 2 U"), 5, "F 2 UW");
  // Four time steps of 1 s, the surface updated after each (F 105 1) from
  // the level of the series (F 36 3), with the shift series of F 1 E.
  control += "F 33 1.0 5\nF 36 3\nF 105 1\nF 1 E\nK 1 4 50000\nK 4 1 1 1 50 1 1\n";
  std::ofstream(dir + "/control") << control;
  std::ofstream(dir + "/unstruc") << readText(std::string(QUELM_SOURCE_DIR) + "/tests/fixtures/channel/unstruc");
  std::ofstream(dir + "/timei") << "H 0 0 1.0\nH 20 0 2.0\n";
  if (chdir(dir.c_str()) != 0) return 2;
  test::runCaseHere();

  const int flowUpdates = NoSurfaceUpdates;
  check(flowUpdates == 4, "surface updates of the flow run", flowUpdates, 4);
  checkUpdate(seriesLevel(Time), "after the flow run");

  // Further updates at later times, the last one past the end of the series.
  for (double time : {4.5, 7.0, 12.25, 30.0}) {
    const std::vector<double> before = columnMeanVelocities();
    Time = time;
    surface();
    char when[40];
    std::snprintf(when, sizeof when, "update at %.2f s", time);
    checkUpdate(seriesLevel(time), when);
    const std::vector<double> after = columnMeanVelocities();
    double worst = 0;
    for (size_t k = 0; k < before.size() && k < after.size(); ++k)
      worst = std::max(worst, std::fabs(after[k] - before[k]) / (std::fabs(before[k]) + 1e-12));
    check(before.size() == after.size() && worst < 1e-9, "largest change of a column's mean velocity", worst, 1e-9);
  }
  check(NoSurfaceUpdates == flowUpdates + 4, "surface updates", NoSurfaceUpdates, flowUpdates + 4);

  const std::string log = readText("rezizo.mpi1");
  const int regenerations = countOf(log, "Regenerating mesh from surface computation, cells: 120 120\n");
  check(regenerations == NoSurfaceUpdates, "grid regenerations logged", regenerations, NoSurfaceUpdates);

  // The shift series: its header once, one line per update with the level
  // after the shift at the reference point equal to ZRef and to the series.
  std::istringstream series(readText("rezizo-t"));
  std::string line;
  int headers = 0, lines = 0;
  double worst = 0;
  while (std::getline(series, line)) {
    if (line.rfind("Time ", 0) == 0) {
      ++headers;
      continue;
    }
    double time, dh, zc, kd, zval, zref;
    int cell, i, j;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %d %d %d %lf %lf", &time, &dh, &zc, &kd, &cell, &i, &j, &zval,
                    &zref) != 9)
      continue;
    ++lines;
    worst = std::max({worst, std::fabs(zval - seriesLevel(time)), std::fabs(zref - seriesLevel(time))});
  }
  check(headers == 1, "header lines of rezizo-t", headers, 1);
  check(lines == NoSurfaceUpdates, "lines of rezizo-t", lines, NoSurfaceUpdates);
  check(worst < 1e-5, "level after the shift against the series (printed to 6 decimals)", worst, 1e-5);
  return failures;
}

// Runs the test channel transient with the surface method `method` in a
// fresh directory `dir` (100 time steps of 1 s, the surface moved after
// each, equal inflow and outflow); false when the directory cannot be
// entered.
bool runTransientChannel(const std::string& dir, int method) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string control = readText(std::string(QUELM_SOURCE_DIR) + "/tests/fixtures/channel/control");
  control.replace(control.find("F 2 U"), 5, "F 2 UW");
  control += "F 33 1.0 20\nF 36 " + std::to_string(method) + "\nF 105 1\nK 1 100 50000\nK 4 1 1 1 50 1 1\n";
  std::ofstream(dir + "/control") << control;
  std::ofstream(dir + "/unstruc") << readText(std::string(QUELM_SOURCE_DIR) + "/tests/fixtures/channel/unstruc");
  if (chdir(dir.c_str()) != 0) return false;
  test::runCaseHere();
  return true;
}

double waterVolume() {
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  return volume;
}

}  // namespace

// The kinematic surface (F 36 = 50) on the same channel, transient, with
// equal inflow and outflow: 100 time steps of 1 s, the surface moved and the
// grid regenerated after each; the water volume stays what it was (10 x 3
// columns of 2 m x 1 m, 1 m deep).
int kinematic() {
  if (!runTransientChannel("surface-run-kinematic", 50)) return 2;
  const double start = 60;
  const double volume = waterVolume();
  const int updates = countOf(readText("rezizo.mpi1"), "Regenerating mesh from surface computation");
  check(updates == 100, "surface updates with a regeneration", updates, 100);
  check(std::isfinite(volume) && std::fabs(volume - start) <= 1e-6 * start, "water volume change after 100 s, relative",
        std::fabs(volume - start) / start, 1e-6);
  return failures;
}

// The column volume balance (F 36 = 5) on the same channel, transient, with
// equal inflow and outflow: every column counts the discharge of the groups
// it borders, so the water volume stays what it was and the outlet column
// does not fill up with the water that leaves through the outflow group.
int balance() {
  if (!runTransientChannel("surface-run-balance", 5)) return 2;
  const double start = 60;
  const double volume = waterVolume();
  const int updates = countOf(readText("rezizo.mpi1"), "Regenerating mesh from surface computation");
  check(updates == 100, "surface updates with a regeneration", updates, 100);
  check(std::isfinite(volume) && std::fabs(volume - start) <= 1e-3 * start, "water volume change after 100 s, relative",
        std::fabs(volume - start) / start, 1e-3);
  const Block& b = Blocks[1];
  double low = 1e30, high = -1e30;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j)
      low = std::min(low, GridZ[i][j][GSets.NoGridK]), high = std::max(high, GridZ[i][j][GSets.NoGridK]);
  std::printf("     levels from %.4f to %.4f m\n", low, high);
  check(high - 1 < 0.01 && 1 - low < 0.01, "largest departure of a corner from the 1 m level", std::max(high - 1, 1 - low),
        0.01);
  return failures;
}

int main(int argc, char** argv) {
  int result = 2;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "channel" || mode == "kinematic" || mode == "balance") {
    quelm::test::startTestProcess(argc, argv);
    result = mode == "channel" ? channel() : mode == "kinematic" ? kinematic() : balance();
  } else {
    result = test::surfaceChain(argc, argv);
  }
  finishMpi();
  return result == 0 ? 0 : 1;
}
