// A flood wave entering a straight channel with a flat bed: the inflow is
// raised by the time series while the outflow holds its discharge, so the
// water the channel gains is known at every time (the difference of the
// two, times the time since the rise) and a front of the height the added
// discharge needs should run down the channel at the shallow-water
// celerity sqrt(g h) + U.
//
//   flood_wave measure DIR
//       runs the case already written in DIR (its time series raising the
//       inflow at time 0) and prints, after every surface update, the time,
//       the water gained since the first update and the distance the front
//       has travelled (the steepest fall of the level along the first line
//       of corners).
//   flood_wave check DIR
//       the same, and the water gained must be the added inflow's within
//       1 % and the front's speed over the second half of the run within
//       10 % of the celerity. The CI case (tests/CMakeLists.txt): a 400 m x
//       10 m channel 1 m deep, 40 x 2 columns of one cell, carrying 10 m3/s
//       under a fixed
//       surface until converged, then 60 time steps of 1 s from that flow
//       with the inflow raised to 15 m3/s and the outflow held at 10 by the
//       time series (a front of 0.12 m at 4.2 m/s).
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/mpi_chain.h"
#include "flow/hooks.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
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

constexpr double kGravity = 9.81;

struct Wave {
  double width = 10, depth = 1, discharge = 10, raised = 15;
  // The height of the front that carries the added discharge, and its speed.
  double frontHeight() const {
    const double c = std::sqrt(kGravity * depth) + discharge / (width * depth);
    return (raised - discharge) / (width * c);
  }
  double celerity() const { return std::sqrt(kGravity * (depth + 0.5 * frontHeight())) + discharge / (width * depth); }
};

Wave wave;
int updates = 0;
double startVolume = -1, startTime = 0;
double lastVolume = 0, lastTime = 0, lastFront = 0;
// The front at every update after the first (time, distance).
std::vector<std::pair<double, double>> fronts;

double waterVolume() {
  double v = 0;
  for (int c = 1; c <= NoCells; ++c) v += Cvol[c];
  return v;
}

// The distance from the inlet of the front: the middle of the steepest
// fall of the level along the first grid line of corners (0 when the
// level falls nowhere by more than a thousandth of the expected front
// height). Behind the front the friction of the added discharge lowers
// the rise and the front spreads as it goes, so the front stands where the
// level falls most, not where it has risen by a given height.
double frontDistance() {
  const Block& b = Blocks[1];
  const int j = b.jFirst - 1;
  double steepest = 0.001 * wave.frontHeight(), front = 0;
  for (int i = b.iFirst; i <= b.iLast; ++i) {
    const double fall = GridZ[i - 1][j][NoGridK] - GridZ[i][j][NoGridK];
    if (fall > steepest)
      steepest = fall, front = 0.5 * (GridX[i - 1][j] + GridX[i][j]) - GridX[b.iFirst - 1][j];
  }
  return front;
}

// Before the run's first update: the water the wave starts from (the
// levels have not moved yet; the first time step has run).
void beforeUpdate() {
  if (startVolume < 0) startVolume = waterVolume(), startTime = Time - TimeStep;
}

void measured() {
  ++updates;
  lastVolume = waterVolume(), lastTime = Time, lastFront = frontDistance();
  fronts.emplace_back(lastTime, lastFront);
}

// The front's speed over the second half of the run (m/s): from the front
// at the update nearest half the run's time to the last. The first seconds,
// in which the front forms at the inlet, are left out.
double frontSpeed() {
  const double half = startTime + 0.5 * (lastTime - startTime);
  std::pair<double, double> mid = fronts.empty() ? std::pair<double, double>{0, 0} : fronts.front();
  for (const auto& f : fronts)
    if (std::fabs(f.first - half) < std::fabs(mid.first - half)) mid = f;
  return lastTime > mid.first ? (lastFront - mid.second) / (lastTime - mid.first) : 0;
}

void report() {
  const double added = (wave.raised - wave.discharge) * (lastTime - startTime);
  std::printf("WAVE t %.1f s: gained %.2f m3 of %.2f (%+.2f %%), front %.1f m (celerity %.1f m), speed over the "
              "second half %.2f m/s (celerity %.2f m/s)\n",
              lastTime, lastVolume - startVolume, added, 100 * (lastVolume - startVolume - added) / added, lastFront,
              wave.celerity() * (lastTime - startTime), frontSpeed(), wave.celerity());
  const Block& b = Blocks[1];
  std::printf("     levels along the first line:");
  const int n = b.iLast - b.iFirst + 1;
  for (int k = 0; k <= 10; ++k) std::printf(" %.4f", GridZ[b.iFirst - 1 + k * n / 10][b.jFirst - 1][NoGridK]);
  std::printf(", cells %d\n", NoCells);
}

void surfaceMeasured() { beforeUpdate(), test::RunHooks.surface(), measured(); }
void perBlockMeasured(int flag, int block) { beforeUpdate(), test::RunHooks.surface_tfs(flag, block), measured(); }
void unstructuredMeasured() { beforeUpdate(), test::RunHooks.updateSurfaceUnstructured(), measured(); }

// Every update of every kind of method is measured after it has run; the
// volume gained is reported every `every` updates.
int reportEvery = 1;
void surfaceReported() { surfaceMeasured(), (updates % reportEvery == 0 ? report() : void()); }
void perBlockReported(int f, int b) { perBlockMeasured(f, b), (updates % reportEvery == 0 ? report() : void()); }
void unstructuredReported() { unstructuredMeasured(), (updates % reportEvery == 0 ? report() : void()); }

void measureUpdates() {
  test::wrapSurfaceHooks(surfaceReported, perBlockReported, unstructuredReported);
}

int measure(const char* dir, int every) {
  if (chdir(dir) != 0) return 2;
  reportEvery = every;
  measureUpdates();
  const bool ended = test::runCaseHere();
  std::printf("MEASURE %s: ended %d, %d time steps, %d updates\n", dir, ended, Iter, updates);
  report();
  return 0;
}

// The CI case (see the head of this file): the run of DIR ends after its
// time steps, the water gained is the added inflow's within 1 % and the
// front stands within 10 % of where the celerity puts it.
int check(const char* dir) {
  if (chdir(dir) != 0) return 2;
  reportEvery = 10;
  measureUpdates();
  const bool ended = test::runCaseHere();
  report();
  const double added = (wave.raised - wave.discharge) * (lastTime - startTime);
  const double volumeError = std::fabs(lastVolume - startVolume - added) / added;
  const double speedError = std::fabs(frontSpeed() - wave.celerity()) / wave.celerity();
  check(ended && updates == Iter && Iter > 0, "the run ends after its time steps, the surface moved after each", updates,
        Iter);
  check(volumeError <= 0.01, "water gained against the added inflow, relative", volumeError, 0.01);
  check(lastFront > 0.5 * wave.celerity() * (lastTime - startTime), "the front has travelled", lastFront,
        0.5 * wave.celerity() * (lastTime - startTime));
  check(speedError <= 0.1, "front speed against the shallow-water celerity, relative", speedError, 0.1);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (argc > 2 && std::string(argv[1]) == "measure") result = measure(argv[2], argc > 3 ? std::atoi(argv[3]) : 1);
  if (argc > 2 && std::string(argv[1]) == "check") result = check(argv[2]);
  finishMpi();
  return result == 0 ? 0 : 1;
}
