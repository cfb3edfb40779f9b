// A flood wave entering a straight channel with a flat bed: the inflow is
// raised by the time series while the outflow holds its discharge, so the
// water the channel gains is known at every time (the difference of the
// two, times the time since the rise) and a front of the height the added
// discharge needs should run down the channel at the shallow-water
// celerity sqrt(g h) + U. The channel may be one block or a chain of blocks
// (F 308, one process each, run through the MPI launcher): the water and
// the levels are then those of the whole chain, each shared column counted
// once, and the first process reports.
//
//   flood_wave measure DIR [EVERY]
//       runs the case already written in DIR (its time series raising the
//       inflow at time 0) and prints, after every EVERY-th surface update,
//       the time, the water gained since the first update and the distance
//       the front has travelled (the steepest fall of the level along the
//       first line of corners); at the end it writes the water gained and
//       those levels to DIR/wave-end.txt.
//   flood_wave check DIR
//       the same, and the water gained must be the added inflow's within
//       1 % and the front's speed over the second half of the run within
//       10 % of the celerity. The CI case (tests/CMakeLists.txt): a 400 m x
//       10 m channel 1 m deep, 40 x 2 columns of one cell, carrying 10 m3/s
//       under a fixed surface until converged, then 60 time steps of 1 s
//       from that flow with the inflow raised to 15 m3/s and the outflow
//       held at 10 by the time series (a front of 0.12 m at 4.2 m/s).
//   flood_wave compare DIR1 DIR2 VOLUME LEVEL
//       two measured runs of the same wave (one block and a chain): the
//       water gained within VOLUME of the first's (relative) and every
//       level of the line within LEVEL metres of the first's.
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
#include "grid/column_walk.h"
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

// The wave the run sends, read from the run at its first update: the
// channel's width and depth at the inlet, the discharge it held (the
// outflow, which the time series keeps) and the raised inflow.
struct Wave {
  double width = 0, depth = 0, discharge = 0, raised = 0;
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

bool chain() { return NoProcesses > 1; }
bool reporting() { return MpiRank == 0; }

double chainSum(double v) {
  double sum = v;
  if (chain()) MPI_Allreduce(&v, &sum, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return sum;
}

// The first column of block 1 this process counts: in a chain of blocks
// each process after the first shares its first column with the process
// upstream, which counts it.
int firstCountedColumn() { return Blocks[1].iFirst + (MpiRank > 0 ? 1 : 0); }

// The water of the channel (m3): the cell volumes, each column of the chain
// counted once.
double waterVolume() {
  double v = 0;
  if (!chain()) {
    for (int c = 1; c <= NoCells; ++c) v += Cvol[c];
    return v;
  }
  const Block& b = Blocks[1];
  for (int i = firstCountedColumn(); i <= b.iLast; ++i)
    for (int j = b.jFirst; j <= b.jLast; ++j) forEachColumnCell(i, j, [&v](int c) { v += Cvol[c]; });
  return chainSum(v);
}

// The levels of the first grid line of corners along the channel (x from
// the inlet, level), over the whole chain: each process gives the lines of
// its block that it counts (after the first, each process's first two
// lines are its upstream neighbour's last two).
struct Point {
  double x, z;
};
std::vector<Point> levelLine() {
  const Block& b = Blocks[1];
  const int j = b.jFirst - 1;
  std::vector<double> mine;
  for (int i = MpiRank > 0 ? b.iFirst + 1 : b.iFirst - 1; i <= b.iLast; ++i) mine.push_back(GridX[i][j]), mine.push_back(GridZ[i][j][GSets.NoGridK]);
  std::vector<double> all = mine;
  if (chain()) {
    const int n = static_cast<int>(mine.size());
    std::vector<int> counts(NoProcesses), offsets(NoProcesses, 0);
    MPI_Allgather(&n, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    for (int r = 1; r < NoProcesses; ++r) offsets[r] = offsets[r - 1] + counts[r - 1];
    all.resize(static_cast<std::size_t>(offsets.back() + counts.back()));
    MPI_Allgatherv(mine.data(), n, MPI_DOUBLE, all.data(), counts.data(), offsets.data(), MPI_DOUBLE, MPI_COMM_WORLD);
  }
  std::vector<Point> line;
  for (std::size_t k = 0; k + 1 < all.size(); k += 2) line.push_back({all[k] - all[0], all[k + 1]});
  return line;
}

// The distance from the inlet of the front: the middle of the steepest
// fall of the level along the first grid line of corners (0 when the
// level falls nowhere by more than a thousandth of the expected front
// height). Behind the front the friction of the added discharge lowers
// the rise and the front spreads as it goes, so the front stands where the
// level falls most, not where it has risen by a given height.
double frontDistance(const std::vector<Point>& line) {
  double steepest = 0.001 * wave.frontHeight(), front = 0;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const double fall = line[k - 1].z - line[k].z;
    if (fall > steepest) steepest = fall, front = 0.5 * (line[k - 1].x + line[k].x);
  }
  return front;
}

// Before the run's first update: the water the wave starts from (the
// levels have not moved yet; the first time step has run) and the wave
// the time series sends.
void beforeUpdate() {
  if (startVolume >= 0) return;
  startVolume = waterVolume(), startTime = Time - TimeStep;
  const Block& b = Blocks[1];
  const int i = b.iFirst - 1;
  wave.width = std::hypot(GridX[i][b.jLast] - GridX[i][b.jFirst - 1], GridY[i][b.jLast] - GridY[i][b.jFirst - 1]);
  wave.depth = chainSum(MpiRank == 0 ? GridZ[i][b.jFirst][GSets.NoGridK] - GridZ[i][b.jFirst][1] : 0);
  // The group discharges are mass flows (kg/s).
  wave.discharge = 0.001 * GroupDischarge[2], wave.raised = 0.001 * GroupDischarge[1];
}

std::vector<Point> lastLine;
int lastCells = 0;

void measured() {
  ++updates;
  lastLine = levelLine();
  lastCells = static_cast<int>(chainSum(NoCells));
  lastVolume = waterVolume(), lastTime = Time, lastFront = frontDistance(lastLine);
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

double added() { return (wave.raised - wave.discharge) * (lastTime - startTime); }

void report() {
  if (!reporting()) return;
  std::printf("WAVE t %.1f s: gained %.3f m3 of %.3f (%+.2f %%), front %.1f m (celerity %.1f m), speed over the "
              "second half %.2f m/s (celerity %.2f m/s)\n",
              lastTime, lastVolume - startVolume, added(), 100 * (lastVolume - startVolume - added()) / added(),
              lastFront, wave.celerity() * (lastTime - startTime), frontSpeed(), wave.celerity());
  std::printf("     levels along the first line:");
  const std::size_t n = lastLine.size() - 1;
  for (std::size_t k = 0; k <= 10; ++k) std::printf(" %.4f", lastLine[k * n / 10].z);
  std::printf(", cells %d\n", lastCells);
}

// The water gained and the levels at the end, for a comparison of two
// runs: "gained V added A" (the water gained and the added inflow's, m3)
// and then one "x level" line per corner.
void writeEnd() {
  if (!reporting()) return;
  std::FILE* f = std::fopen("wave-end.txt", "w");
  if (!f) return;
  std::fprintf(f, "gained %.9f added %.9f\n", lastVolume - startVolume, added());
  for (const Point& p : lastLine) std::fprintf(f, "%.6f %.9f\n", p.x, p.z);
  std::fclose(f);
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
  if (reporting()) std::printf("MEASURE %s: ended %d, %d time steps, %d updates\n", dir, ended, Iter, updates);
  report();
  writeEnd();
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
  writeEnd();
  if (!reporting()) return 0;
  const double volumeError = std::fabs(lastVolume - startVolume - added()) / added();
  const double speedError = std::fabs(frontSpeed() - wave.celerity()) / wave.celerity();
  check(ended && updates == Iter && Iter > 0, "the run ends after its time steps, the surface moved after each", updates,
        Iter);
  check(volumeError <= 0.01, "water gained against the added inflow, relative", volumeError, 0.01);
  check(lastFront > 0.5 * wave.celerity() * (lastTime - startTime), "the front has travelled", lastFront,
        0.5 * wave.celerity() * (lastTime - startTime));
  check(speedError <= 0.1, "front speed against the shallow-water celerity, relative", speedError, 0.1);
  return failures;
}

// Two runs of the same wave (one block and a chain of blocks, say): the
// water each gained within `volumeLimit` of the added inflow's and of the
// first's, relative, and the level of every corner of the first line
// within `levelLimit` metres.
int compare(const char* first, const char* second, double volumeLimit, double levelLimit) {
  struct End {
    double gained = 0, added = 0;
    std::vector<Point> line;
  };
  const auto read = [](const std::string& dir, End& end) {
    std::FILE* f = std::fopen((dir + "/wave-end.txt").c_str(), "r");
    if (!f) return false;
    bool ok = std::fscanf(f, "gained %lf added %lf", &end.gained, &end.added) == 2;
    for (Point p{}; ok && std::fscanf(f, "%lf %lf", &p.x, &p.z) == 2;) end.line.push_back(p);
    std::fclose(f);
    return ok && !end.line.empty();
  };
  End a, b;
  check(read(first, a) && read(second, b), "both runs wrote their end", 0, 0);
  if (failures) return failures;
  check(a.line.size() == b.line.size(), "the same corners along the line", b.line.size(), a.line.size());
  double worst = 0, at = 0, shift = 0;
  for (std::size_t k = 0; k < a.line.size() && k < b.line.size(); ++k) {
    shift = std::max(shift, std::fabs(a.line[k].x - b.line[k].x));
    if (std::fabs(a.line[k].z - b.line[k].z) > worst) worst = std::fabs(a.line[k].z - b.line[k].z), at = a.line[k].x;
  }
  check(shift < 1e-3, "the corners stand at the same places (largest shift, m)", shift, 1e-3);
  std::printf("gained %.4f m3 and %.4f m3 (%+.4f %%), levels at most %.5f m apart (at %.1f m)\n", a.gained, b.gained,
              100 * (b.gained - a.gained) / a.gained, worst, at);
  for (const End* end : {&a, &b})
    check(std::fabs(end->gained - end->added) <= volumeLimit * std::fabs(end->added),
          "water gained against the added inflow, relative", std::fabs(end->gained - end->added) / end->added,
          volumeLimit);
  check(std::fabs(b.gained - a.gained) <= volumeLimit * std::fabs(a.gained), "water gained against the first run's, relative",
        std::fabs(b.gained - a.gained) / std::fabs(a.gained), volumeLimit);
  check(worst <= levelLimit, "largest level difference (m)", worst, levelLimit);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (argc > 2 && std::string(argv[1]) == "measure") result = measure(argv[2], argc > 3 ? std::atoi(argv[3]) : 1);
  if (argc > 2 && std::string(argv[1]) == "check") result = check(argv[2]);
  if (argc > 5 && std::string(argv[1]) == "compare")
    result = compare(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
  finishMpi();
  return result == 0 ? 0 : 1;
}
