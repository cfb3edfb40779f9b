// A seiche in a closed basin: the surface starts tilted across the
// channel (make-channel.py --tilt) and swings about its mean level. After
// every surface update the level field is projected on the basin's
// fundamental mode, cos(pi y / W) across the width W, which leaves out the
// higher modes the straight tilt also starts; the mode's zero crossings
// give the period and its successive extremes the damping.
//
//   seiche_run METHOD LAYERS [along|deep|converged]
//       a basin 40 m across and 20 m long, 1 m deep (2 x 20 columns of
//       10 m x 2 m, LAYERS layers), tilted 2 cm across (with `along`: 40 m
//       long and 20 m across, 20 x 2 columns, tilted along; with `deep`: 4 m
//       deep, where the finite depth lengthens the period by 1.6 %), moved by F 36 =
//       METHOD (13 with F 175 = 1, all of each change applied; 5 with 40
//       inner iterations, which its steps need to converge) at 0.25 s
//       steps for two periods: the period is within 1 % of the long wave's
//       with the dispersion of the finite depth, and the wave keeps most of
//       its height. With `converged` the steps get 60 inner iterations
//       and the log must warn of no unconverged step.
//   seiche_run measure DIR [along]
//       runs the case already written in DIR and prints the period, the
//       long-wave period 2 W / sqrt(g h) (h the mean depth at the start),
//       the amplitude lost per period and the largest spread of the surface
//       levels at any update (a lake at rest keeps it near zero); with
//       `along` the mode is taken along the basin.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/mpi_chain.h"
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

struct Sample {
  double time, mode;
};
std::vector<Sample> samples;
double width = 0, meanDepth = 0;
// The largest difference between the highest and the lowest surface corner
// at any update.
double largestSpread = 0;
// The seiche swings along x (the channel's length) in place of across.
bool alongX = false;
double coordinate(int i, int j) { return alongX ? GridX[i][j] : GridY[i][j]; }

// The basin's width across (j) and its mean depth, from the corners.
void measureBasin() {
  const Block& b = Blocks[1];
  double y0 = 1e300, y1 = -1e300, depth = 0;
  int n = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      y0 = std::min(y0, coordinate(i, j)), y1 = std::max(y1, coordinate(i, j));
      depth += GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1], ++n;
    }
  width = y1 - y0, meanDepth = depth / n;
}

// The amplitude of the fundamental mode: the levels weighted by
// cos(pi y / W) with the trapezoidal weights of the corner lines.
double fundamentalMode() {
  const Block& b = Blocks[1];
  double y0 = 1e300;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) y0 = std::min(y0, coordinate(i, j));
  double sum = 0, norm = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      const bool end = alongX ? (i == b.iFirst - 1 || i == b.iLast) : (j == b.jFirst - 1 || j == b.jLast);
      const double c = std::cos(M_PI * (coordinate(i, j) - y0) / width) * (end ? 0.5 : 1.0);
      sum += c * GridZ[i][j][GSets.NoGridK], norm += c * std::cos(M_PI * (coordinate(i, j) - y0) / width);
    }
  return sum / norm;
}

double surfaceSpread() {
  const Block& b = Blocks[1];
  double low = 1e300, high = -1e300;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j)
      low = std::min(low, GridZ[i][j][GSets.NoGridK]), high = std::max(high, GridZ[i][j][GSets.NoGridK]);
  return high - low;
}

void record() {
  if (width <= 0) measureBasin();
  samples.push_back({Time, fundamentalMode()});
  largestSpread = std::max(largestSpread, surfaceSpread());
  // Each zero crossing as it comes, for a run that ends early.
  const std::size_t n = samples.size();
  if (n > 1 && (samples[n - 2].mode > 0) != (samples[n - 1].mode > 0)) std::printf("     crossing at %.2f s\n", Time);
}
void surfaceMeasured() { test::RunHooks.surface(), record(); }
void perBlockMeasured(int flag, int block) { test::RunHooks.surface_tfs(flag, block), record(); }
void unstructuredMeasured() { test::RunHooks.updateSurfaceUnstructured(), record(); }

struct Swing {
  double period = 0, lossPerPeriod = 0;
  int crossings = 0;
};

// Period from the first and last zero crossings (linear between samples);
// loss from the first and last extremes between crossings.
Swing swing() {
  Swing s;
  std::vector<double> crossings, extremes;
  double extreme = 0;
  for (std::size_t k = 1; k < samples.size(); ++k) {
    const Sample &a = samples[k - 1], &b = samples[k];
    if (std::fabs(b.mode) > std::fabs(extreme)) extreme = b.mode;
    if ((a.mode > 0) != (b.mode > 0)) {
      crossings.push_back(a.time + (b.time - a.time) * a.mode / (a.mode - b.mode));
      if (crossings.size() > 1) extremes.push_back(std::fabs(extreme));
      extreme = 0;
    }
  }
  s.crossings = static_cast<int>(crossings.size());
  if (crossings.size() >= 2) s.period = 2 * (crossings.back() - crossings.front()) / (crossings.size() - 1);
  if (extremes.size() >= 2) {
    const double halves = extremes.size() - 1;
    s.lossPerPeriod = 1 - std::pow(extremes.back() / extremes.front(), 2 / halves);
  }
  return s;
}

int measure(const char* dir, bool along) {
  alongX = along;
  if (chdir(dir) != 0) return 2;
  test::wrapSurfaceHooks(surfaceMeasured, perBlockMeasured, unstructuredMeasured);
  const bool ended = test::runCaseHere();
  const Swing s = swing();
  const double longWave = 2 * width / std::sqrt(9.81 * meanDepth);
  std::printf("SEICHE %s: ended %d, %zu updates, %d crossings, period %.3f s against 2W/sqrt(gh) %.3f s (%+.2f %%), "
              "amplitude lost %.2f %% a period, first amplitude %.4g m, last %.9g m at %g s, largest spread %.3e m\n",
              dir, ended, samples.size(), s.crossings, s.period, longWave, 100 * (s.period / longWave - 1),
              100 * s.lossPerPeriod, samples.empty() ? 0.0 : samples.front().mode,
              samples.empty() ? 0.0 : samples.back().mode, samples.empty() ? 0.0 : samples.back().time, largestSpread);
  return 0;
}

// The period of a basin's fundamental seiche in water of finite depth:
// 2 W over the phase speed sqrt(g tanh(k h) / k) of wavenumber pi / W.
double dispersivePeriod(double w, double h) {
  const double k = M_PI / w;
  return 2 * w / std::sqrt(9.81 * std::tanh(k * h) / k);
}

// Whether the run's log warns of a time step that did not converge.
bool unconvergedSteps() {
  std::FILE* f = std::fopen("rezizo.mpi1", "r");
  if (!f) return true;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) found = std::strstr(line, "time steps did not converge") != nullptr;
  std::fclose(f);
  return found;
}

int seiche(const char* method, const char* layers, bool along, bool deep, bool converged) {
  alongX = along;
  const std::string dir = std::string("surface-seiche-") + method + "-" + layers + (along ? "-along" : "") +
                          (deep ? "-deep" : "") + (converged ? "-converged" : "");
  // The column volume balance moves the surface by the water of the step's
  // flow, which needs the step solved.
  const bool columnBalance = std::string(method) == "5";
  const int inner = converged ? 60 : columnBalance ? 40 : 10;
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --flat %s %s %s %s %s %s 1e-20 'W 1 40 1 1' "
                "'F 24 0' 'F 94 0.001 0.01' 'F 36 %s' 'F 175 1' 'F 33 0.25 %d' 'F 105 1' 'K 1 %d 50000' 'K 4 1 1 1 50 1 1' "
                "'F 168 3' 'K 5 0 0 0 10 0 0' 'F 206 1' 'F 200 2 1 1 100 100' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, along ? "--tilt-along=0.02" : "--tilt=0.02", dir.c_str(), along ? "40 20" : "20 40",
                deep ? "4" : "1", along ? "20 2" : "2 20", layers, method, inner, deep ? 110 : 210);
  if (std::system(command) != 0 || chdir(dir.c_str()) != 0) return 2;
  test::wrapSurfaceHooks(surfaceMeasured, perBlockMeasured, unstructuredMeasured);
  const bool ended = test::runCaseHere();
  const Swing s = swing();
  const double expected = dispersivePeriod(width, meanDepth);
  std::printf("TABLE F 36 = %s, %s layers: period %.3f s against %.3f s (%+.2f %%), amplitude lost %.2f %% a period\n",
              method, layers, s.period, expected, 100 * (s.period / expected - 1), 100 * s.lossPerPeriod);
  test::check(ended, "the run ends normally", ended, 1);
  if (converged) {
    const bool left = unconvergedSteps();
    test::check(!left, "time steps left unconverged (1 if any)", left, 0);
  }
  test::check(s.crossings >= 4, "zero crossings of the fundamental mode", s.crossings, 4);
  test::check(std::fabs(s.period / expected - 1) < 0.01, "period against the long wave's (s)", s.period, expected);
  // The explicit level methods keep most of the wave. The column balance
  // moves the surface within the implicit step of the flow, which damps a
  // wave of frequency w by 1 / sqrt(1 + (w dt)^2) a step: that much is the
  // time step's, and only more would be a fault.
  const double wdt = 2 * M_PI / expected * 0.25;
  const double implicitLoss = 1 - std::pow(1 + wdt * wdt, -0.5 * expected / 0.25);
  const double allowed = columnBalance ? implicitLoss + 0.05 : 0.05;
  test::check(s.lossPerPeriod < allowed, "amplitude lost a period", s.lossPerPeriod, allowed);
  return test::failures;
}

}  // namespace

int main(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (argc > 2 && std::string(argv[1]) == "measure")
    result = measure(argv[2], argc > 3 && std::string(argv[3]) == "along");
  if (argc > 2 && std::string(argv[1]) != "measure")
    result = seiche(argv[1], argv[2], argc > 3 && std::string(argv[3]) == "along",
                    argc > 3 && std::string(argv[3]) == "deep", argc > 3 && std::string(argv[3]) == "converged");
  finishMpi();
  return result == 0 ? 0 : 1;
}
