// Steady runs of the free surface on two straight rectangular channels of
// their own (20 m wide, 20 x 2 columns of 4 layers, made by
// scripts/make-channel.py into surface-steady-CHANNEL-METHOD):
//
//   sloped  300 m, bed slope 0.0015, 0.5 m2/s, Strickler 35, outlet 0.8 m
//           deep (normal depth about 0.62 m);
//   weir    600 m, mild bed slope 0.0004, 0.4 m2/s, Strickler 50, outlet
//           raised to 1.5 m as behind a weir (normal depth about 0.58 m).
//
//   steady_channel CHANNEL METHOD
//       first the flow under the fixed starting surface, whose friction
//       slope gives the Strickler coefficient of the flow's own friction
//       law (the wall law at the bed); then the surface moved by F 36 =
//       METHOD every 10 iterations with the default update limit (F 224)
//       until the run's own rule says "Solution converged". The centreline
//       depth must follow the gradually-varied-flow profile
//       dh/dx = (S0 - Sf) / (1 - Fr^2), Sf = q^2 / (M^2 h^(10/3)),
//       integrated by RK4 upstream from the computed outlet depth, within
//       2 % over the middle 80 % of the reach, and every cross-section must
//       carry the inflow. Prints the iterations and the depth error.
//   steady_channel CHANNEL METHOD fast
//       the same with the fast solver (F 170), which moves the surface
//       after every outer iteration: its run is converged only once the
//       surface has settled as well.
//   steady_channel drawdown METHOD [restart | defaults]
//       a third channel, 400 m x 4 m, mild bed slope 0.001, 0.6 m2/s,
//       W 1 Strickler 40, its outlet drawn down to 0.6 m below the normal
//       depth of about 0.72 m (an M2 profile, falling towards the outlet),
//       40 x 2 columns of 10 m x 2 m; F 36 = 9 with its default point
//       sweeps. Its profile takes the rough-wall log law of the flow's bed
//       friction, calibrated on the flow under the fixed surface. With restart the run with
//       the surface free starts from the converged flow under the fixed
//       surface, as a restart from its results does, without a first
//       update; with defaults it has the default solver settings. A run
//       that says converged must follow the profile within 2 %; one that
//       does not must say so at its end.
//   steady_channel lake METHOD
//       a lake at rest over an uneven bed stays at rest (see lake below).
//   steady_channel CHANNEL fixed [weight [GRAVITY]]
//       only the flow under the fixed starting surface (parallel to the
//       bed, 0.8 m or 1.5 m deep), with the weight of the water in the
//       vertical momentum (F 181 = GRAVITY, default 1) when asked:
//       converged by the run's rule; writes the centre and speed of every
//       cell to surface-steady-CHANNEL-fixed.field (-weight.field,
//       -weight2.field, -weight3.field). CHANNEL may also be deep: 120 m,
//       bed slope 0.002, 0.6 m2/s, Strickler 45, 6 m deep, with the
//       default solver settings.
//   steady_channel CHANNEL compare-weight [GRAVITY]
//       the flow with the weight (F 181 = GRAVITY, default 1) against the
//       flow without, cell by cell: the speeds agree within 1e-3 of the
//       mean speed, and the Strickler coefficient of the flow's friction
//       slope within 1e-3.
//   steady_channel lake-weight LAYERS [fast | SCHEME]
//       the same lake under a fixed surface with the weight of the water in
//       the vertical momentum (see lakeWithWeight below), with the fast
//       solver or with the pressure-force scheme F 114 = SCHEME (default 0).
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
#include "common/constants.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/cross_sections.h"
#include "support/run_checks.h"
#include "surface/surface.h"
#include "support/test_process.h"
#include "support/control_values.h"

namespace quelm::test {

namespace {

using test::check;
using test::failures;

int logCount(const std::string& text) {
  std::ifstream in("rezizo.mpi1");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Makes a case with the make-channel `command` (into `dir`) and runs it in
// this process as the engine would; false when the case cannot be made.
bool makeAndRun(const char* command, const std::string& dir) {
  if (std::system(command) != 0 || chdir(dir.c_str()) != 0) return false;
  test::runCaseHere();
  return true;
}

struct ChannelCase {
  const char* name;
  double length, slope, q, strickler, outletDepth;
  bool defaultSolver = false;  // the flow under the fixed surface without the multigrid settings
  double width = 20;
  int columns = 12;
  int across = 2;
  // The profile from the rough-wall log law of the flow's bed friction
  // (calibrated on the fixed-surface flow) in place of Strickler's law: over
  // the wide range of depths of a drawdown the flow's friction follows it.
  bool logLaw = false;
};

// deep: 6 m of slow water under a fixed surface sloping with the bed, for
// the flow with the weight of the water only (fixed, compare-weight).
constexpr ChannelCase kChannels[] = {
    {"sloped", 300, 0.0015, 0.5, 35, 0.8},
    {"weir", 600, 0.0004, 0.4, 50, 1.5},
    {"deep", 120, 0.002, 0.6, 45, 6.0, true},
    {"drawdown", 400, 0.001, 0.6, 40, 0.6, false, 4, 40, 2, true},
};

// Depth change along x of a wide channel per metre of width, by Strickler's
// law of coefficient M, or with z0 > 0 by the rough-wall log law of the
// depth-averaged speed, U = u* (ln(h / z0) - 1) / 0.41.
struct Profile {
  double q, M, S0;
  double z0 = 0;
  double frictionSlope(double h) const {
    if (z0 <= 0) return q * q / (M * M * std::pow(h, 10.0 / 3.0));
    const double shear = 0.41 * q / h / (std::log(h / z0) - 1);
    return shear * shear / (9.81 * h);
  }
  double slope(double h) const {
    return (S0 - frictionSlope(h)) / (1 - q * q / (9.81 * h * h * h));
  }
  // z0 of the log law whose friction slope at depth h is sf.
  static double roughnessFor(double q, double h, double sf) {
    const double shear = std::sqrt(9.81 * h * sf);
    return h / std::exp(0.41 * q / h / shear + 1);
  }
  // Depth at x0 - length from depth h at x0, RK4 in steps of at most 1 m.
  double upstream(double h, double length) const {
    const int n = std::max(1, static_cast<int>(std::ceil(length)));
    const double dx = -length / n;
    for (int k = 0; k < n; ++k) {
      const double k1 = slope(h), k2 = slope(h + 0.5 * dx * k1), k3 = slope(h + 0.5 * dx * k2), k4 = slope(h + dx * k3);
      h += dx / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return h;
  }
};

double depthAt(int i, int j) { return GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]; }

// The friction slope of the flow under the fixed starting surface (uniform
// depth): the drop of the pressure head along the bottom cells of the first
// row of columns between a quarter and three quarters of the length.
double rigidLidFrictionSlope(double length, double width) {
  const double x1 = 0.25 * length, x2 = 0.75 * length;
  double p1 = 0, p2 = 0, d1 = 1e30, d2 = 1e30;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0 || Cycenter[c] > width / 4) continue;
    if (std::fabs(Cxcenter[c] - x1) < d1) d1 = std::fabs(Cxcenter[c] - x1), p1 = Pres[c] / 9810.0;
    if (std::fabs(Cxcenter[c] - x2) < d2) d2 = std::fabs(Cxcenter[c] - x2), p2 = Pres[c] / 9810.0;
  }
  return (p1 - p2) / (x2 - x1);
}

// How the run with the surface free is made: with the fast solver, as a
// restart from the converged flow under the fixed surface (no first update
// before the flow computation), with the default solver settings, and for
// F 36 = 9 with its default point sweeps.
struct FreeRun {
  bool fast = false, restart = false, defaults = false, defaultSweeps = false;
  // The run may end unconverged, and must then say so.
  bool mayEndUnconverged = false;
};

int run(const ChannelCase& ch, int method, const FreeRun& how) {
  const bool fast = how.fast;
  const std::string dir = std::string("surface-steady-") + ch.name + (fast ? "-fast-" : "-") + std::to_string(method) +
                          (how.restart ? "-restart" : "") + (how.defaults ? "-defaults" : "");
  // F 36 = 0 moves the surface at the G 6 reference cell every K 1 second
  // value iterations; the other methods every F 105 iterations. Both are
  // held (100000) while the flow under the starting surface converges.
  // The fast solver of a steady run moves the surface after every outer
  // iteration: K 2 holds it.
  std::string held = method == 0 ? std::string(how.defaults ? "'K 1 20000 100000'" : "'K 1 6000 100000'") +
                                       " 'G 6 1 0 0 0.1 10'"
                                 : "'K 1 20000 50000' 'F 105 100000'";
  if (fast) held += " 'F 170 1' 'K 2 0 0'";
  // F 36 = 9 solves the levels themselves by point sweeps, in which the
  // columns across the channel (tied by still water) hold each other
  // tightly and the level along it moves slowly: enough sweeps for each
  // update to reach its solution.
  if (method == 9 && !how.defaultSweeps) held += " 'F 239 50 20000'";
  if (!how.defaults) held += " 'K 4 1 1 1 50 1 1' 'F 168 3' 'K 5 0 0 0 10 0 0'";
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=%g %s %g %g %g %d %d 3 %g 'W 1 %g 1 1' 'F 24 0' "
                "'F 94 0.001 0.01' 'F 36 %d' %s 'F 206 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, ch.slope, dir.c_str(), ch.length, ch.width, ch.outletDepth, ch.columns, ch.across,
                ch.q * ch.width, ch.strickler, method, held.c_str());
  if (!makeAndRun(command, dir)) return 2;
  check(logCount("Solution converged") == 1, "flow under the fixed surface converged", 0, 0);
  const double sf = rigidLidFrictionSlope(ch.length, ch.width);
  const double strickler = ch.q / (std::pow(ch.outletDepth, 5.0 / 3.0) * std::sqrt(sf));
  std::printf("     friction slope %.4g at depth %g: Strickler %.2f (W 1: %g)\n", sf, ch.outletDepth, strickler,
              ch.strickler);
  // F 36 = 9 solves the levels of the W 1 Strickler law: it is run where
  // that coefficient is the flow's own friction. The flow keeps the bed
  // roughness height it took from W 1 at its start.
  if (method == 9) WSets.StricklerCoef = strickler;

  // The surface free: the first update moves it off the converged flow,
  // and the run must end by its own rule.
  KSets.SurfaceUpdateFlag = 1;
  if (method == 0)
    KSets.SurfaceRefInterval = 10;
  else
    FSets.SurfaceMethodInterval = 10;
  // The drawdown settles within 1500 iterations of the recommended
  // settings; a run that does not stops at 3000.
  if (std::string(ch.name) == "drawdown" && !how.defaults) KSets.iterGlobalMax = 3000;
  // A restart starts from the converged flow; its first update comes in
  // the flow computation.
  const int updatesBefore = NoSurfaceUpdates;
  if (!how.restart) surface();
  if (fast)
    watersolve_fast();
  else
    watersolve();
  const int iterations = Iter;
  endFlowReport();
  const bool converged = logCount("Solution converged") == 2;
  const int updates = NoSurfaceUpdates - updatesBefore;
  if (how.mayEndUnconverged && !converged) {
    std::printf("TABLE %s F 36 = %d%s%s: not converged after %d iterations, %d updates, last move %.2g m\n",
                ch.name, method, how.restart ? " restart" : "", how.defaults ? " defaults" : "", iterations,
                updates, LastSurfaceChange);
    check(logCount("Warning: not converged") == 1, "an unconverged run says so at its end", 0, 0);
    return failures;
  }
  check(converged, "converged by the run's rule with the surface free", 0, 0);
  check(logCount("Converged: the largest residual") == 2, "the end report says converged (after the fixed surface's)",
        0, 0);
  check(updates >= (how.restart ? 1 : 10), "surface updates", updates, how.restart ? 1 : 10);

  const Block& b = Blocks[1];
  const int j = (b.jFirst - 1 + b.jLast) / 2;
  Profile profile{ch.q, strickler, ch.slope};
  if (ch.logLaw) profile.z0 = Profile::roughnessFor(ch.q, ch.outletDepth, sf);
  double h = depthAt(b.iLast, j), worst = 0;
  for (int i = b.iLast - 1; i >= b.iFirst - 1; --i) {
    h = profile.upstream(h, GridX[i + 1][j] - GridX[i][j]);
    const double x = GridX[i][j] - GridX[b.iFirst - 1][j];
    const bool middle = x >= 0.1 * ch.length - 1e-6 && x <= 0.9 * ch.length + 1e-6;
    std::printf("     x %7.1f depth %.4f profile %.4f\n", GridX[i][j], depthAt(i, j), h);
    if (middle) worst = std::max(worst, std::fabs(depthAt(i, j) - h) / h);
  }
  check(worst < 0.02, "largest depth error over the middle 80 % of the reach", worst, 0.02);

  // The outlet holds the level it started at, the level of the outflow
  // side, across the whole section.
  double outlet = 0;
  for (int jj = b.jFirst - 1; jj <= b.jLast; ++jj) outlet = std::max(outlet, std::fabs(depthAt(b.iLast, jj) - ch.outletDepth));
  std::printf("     outlet level off by %.4f m\n", outlet);
  check(outlet < 0.01, "largest departure of the outlet level from the prescribed level", outlet, 0.01);

  const double inflow = GroupDischarge[1];
  double section = 0;
  const auto sections = test::crossSectionDischarges();
  for (const auto& [key, q] : sections) section = std::max(section, std::fabs(q - inflow) / inflow);
  check(!sections.empty() && section < 1e-4, "largest relative discharge error of a cross-section", section, 1e-4);
  std::printf("TABLE %s%s F 36 = %d%s%s: %d iterations with the surface free, %d updates, depth error %.2f %%, "
              "outlet %.1f mm, last move %.2g m\n",
              ch.name, fast ? " fast" : "", method, how.restart ? " restart" : "", how.defaults ? " defaults" : "",
              iterations, updates, 100 * worst, 1000 * outlet, LastSurfaceChange);
  return failures;
}

// The flow under the fixed starting surface of channel `ch`, with the weight
// of the water in the W equation or without: the friction slope from the
// drop of the piezometric head (with the weight the pressure holds its
// hydrostatic part) and the field written for compareWeight.
// `gravity` is F 181 (0: without the weight); F 181 = 2 and 3 write to
// -weight2 and -weight3.
std::string weightVariant(int gravity) {
  return gravity == 0 ? "-fixed" : gravity == 1 ? "-weight" : "-weight" + std::to_string(gravity);
}

int fixedSurface(const ChannelCase& ch, int gravity) {
  const bool weight = gravity > 0;
  const std::string dir = std::string("surface-steady-") + ch.name + weightVariant(gravity);
  const std::string option = weight ? "'F 181 " + std::to_string(gravity) + "'" : "";
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=%g %s %g %g %g %d 2 3 %g 'W 1 %g 1 1' 'F 24 0' "
                "'F 94 0.001 0.01' %s 'K 1 20000 50000' 'K 2 0 0' %s 'F 206 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, ch.slope, dir.c_str(), ch.length, ch.width, ch.outletDepth, ch.columns,
                ch.q * ch.width, ch.strickler, option.c_str(),
                ch.defaultSolver ? "" : "'K 4 1 1 1 50 1 1' 'F 168 3' 'K 5 0 0 0 10 0 0'");
  if (!makeAndRun(command, dir)) return 2;
  check(logCount("Solution converged") == 1, "converged by the run's rule", 0, 0);
  if (weight)
    for (int c = 1; c <= NoCells; ++c) Pres[c] += kSpecificWeight * Czcenter[c];
  const double sf = rigidLidFrictionSlope(ch.length, ch.width);
  const double strickler = ch.q / (std::pow(ch.outletDepth, 5.0 / 3.0) * std::sqrt(sf));
  std::printf("     %d iterations, friction slope %.5g at depth %g: Strickler %.3f\n", Iter, sf, ch.outletDepth,
              strickler);
  std::FILE* f = std::fopen(("../" + dir + ".field").c_str(), "w");
  if (!f) return 2;
  std::fprintf(f, "%d %.9g\n", NoCells, strickler);
  for (int c = 1; c <= NoCells; ++c)
    std::fprintf(f, "%.6f %.6f %.6f %.9g %.9g %.9g\n", Cxcenter[c], Cycenter[c], Czcenter[c], U[c], V[c], W[c]);
  std::fclose(f);
  return failures;
}

int compareWeight(const ChannelCase& ch, int gravity) {
  const std::string dir = std::string("surface-steady-") + ch.name;
  std::ifstream plain(dir + "-fixed.field"), weight(dir + weightVariant(gravity) + ".field");
  int cells = 0, cellsWeight = 0;
  double strickler = 0, stricklerWeight = 0;
  plain >> cells >> strickler;
  weight >> cellsWeight >> stricklerWeight;
  check(cells > 0 && cells == cellsWeight, "cells of the two fields", cellsWeight, cells);
  double largest = 0, position = 0, mean = 0;
  for (int c = 1; c <= cells && plain && weight; ++c) {
    double a[6], b[6];
    for (double& v : a) plain >> v;
    for (double& v : b) weight >> v;
    for (int k = 0; k < 3; ++k) position = std::max(position, std::fabs(a[k] - b[k]));
    largest = std::max(largest, std::hypot(b[3] - a[3], b[4] - a[4], b[5] - a[5]));
    mean += a[3] / cells;
  }
  std::printf("     largest speed difference %.3g m/s (mean speed %.4g m/s), Strickler %.4f and %.4f\n", largest,
              mean, strickler, stricklerWeight);
  check(position < 1e-6, "largest difference of a cell centre (m)", position, 1e-6);
  check(largest < 1e-3 * mean, "largest speed difference (m/s)", largest, 1e-3 * mean);
  check(std::fabs(stricklerWeight - strickler) < 1e-3 * strickler, "Strickler coefficient with the weight",
        stricklerWeight, strickler);
  return failures;
}

constexpr double kWidth = 20;

// A lake at rest: flat water 1 m above a bed that falls 0.001 per metre and
// rises in a 0.3 m hump over the middle third, almost no through-flow
// (1e-4 m3/s), the surface updated at every iteration for 100 iterations:
// no grid point may move by more than 1e-6 m.
int lake(int method) {
  const std::string dir = "surface-steady-lake-" + std::to_string(method);
  const std::string reference = method == 0 ? "'G 6 1 0 0 0.1 10' 'K 1 100 1'" : "'K 1 100 50000' 'F 105 1'";
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=0.001 --flat --bump=0.3 %s 300 %g 1.0 12 2 3 0.0001 "
                "'W 1 40 1 1' 'F 24 0' 'F 94 0.001 0.01' 'F 36 %d' %s 'K 4 1 1 1 50 1 1' 'F 168 3' "
                "'K 5 0 0 0 10 0 0' 'F 206 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, dir.c_str(), kWidth, method, reference.c_str());
  if (!makeAndRun(command, dir)) return 2;
  const Block& b = Blocks[1];
  double worst = 0, hump = 0;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      worst = std::max(worst, std::fabs(GridZ[i][j][GSets.NoGridK] - 1.0));
      hump = std::max(hump, GridZ[i][j][1] + 0.001 * GridX[i][j]);
    }
  check(hump > 0.1, "the hump stands in the bed", hump, 0.1);
  check(NoSurfaceUpdates >= 20, "surface updates", NoSurfaceUpdates, 20);
  check(worst <= 1e-6, "largest departure of a grid point from the flat surface", worst, 1e-6);
  return failures;
}

// A lake at rest under a fixed surface with the weight of the water in the
// W equation (F 181 = 1), so that the pressure holds its hydrostatic part:
// flat water 1 m above a bed that falls 0.001 per metre and rises in a
// 0.3 m hump, 1e-3 m/s of through-flow, columns of `layers` cells (one cell
// per column without F 94), with the fast solver or with the
// three-dimensional one and the pressure forces of F 114 = `scheme`. The
// flow converges by the run's rule, the water stays nearly still and the
// pressure is hydrostatic.
int lakeWithWeight(int layers, bool fast, int scheme) {
  const std::string dir = "surface-lake-weight-" + std::to_string(layers) + (fast ? "-fast" : "") +
                          (scheme != 0 ? "-scheme-" + std::to_string(scheme) : "");
  std::string grid = std::string(layers > 1 ? "'F 94 0.001 0.01'" : "") + (fast ? " 'F 170 1'" : "");
  if (scheme != 0) grid += " 'F 114 " + std::to_string(scheme) + "'";
  char command[2000];
  std::snprintf(command, sizeof command,
                "python3 %s/scripts/make-channel.py --slope=0.001 --flat --bump=0.3 %s 300 %g 1.0 12 2 %d 0.02 "
                "'W 1 40 1 1' 'F 24 0' %s 'F 181 1' 'K 2 0 0' 'K 1 3000 1' 'F 2 UW' >/dev/null",
                QUELM_SOURCE_DIR, dir.c_str(), kWidth, layers, grid.c_str());
  if (!makeAndRun(command, dir)) return 2;
  check(logCount("Solution converged") == 1, "converged by the run's rule", 0, 0);
  double speed = 0, headLow = 1e30, headHigh = -1e30, hump = 0;
  int tall = 0;
  for (int c = 1; c <= NoCells; ++c) {
    speed = std::max(speed, std::sqrt(U[c] * U[c] + V[c] * V[c] + W[c] * W[c]));
    const double head = Pres[c] / 9810.0 + Czcenter[c];
    headLow = std::min(headLow, head), headHigh = std::max(headHigh, head);
    if (Ccellt[c] > 0) ++tall;
  }
  for (int i = Blocks[1].iFirst - 1; i <= Blocks[1].iLast; ++i)
    hump = std::max(hump, GridZ[i][1][1] + 0.001 * GridX[i][1]);
  std::printf("     %d iterations, largest speed %.3g m/s, piezometric head from %.6f to %.6f m\n", Iter, speed, headLow,
              headHigh);
  check(hump > 0.1, "the hump stands in the bed", hump, 0.1);
  check((tall > 0) == (layers > 1), "columns of more than one cell exactly when layered", tall, 0);
  check(speed < 0.003, "largest speed (m/s) with 1e-3 m/s through-flow", speed, 0.003);
  check(headHigh - headLow < 1e-4, "spread of the piezometric head (m)", headHigh - headLow, 1e-4);
  return failures;
}

}  // namespace

int runMain(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (argc > 2 && std::string(argv[1]) == "lake") result = lake(std::atoi(argv[2]));
  if (argc > 2 && std::string(argv[1]) == "lake-weight") {
    const bool fast = argc > 3 && std::string(argv[3]) == "fast";
    result = lakeWithWeight(std::atoi(argv[2]), fast, argc > 3 && !fast ? std::atoi(argv[3]) : 0);
  }
  if (argc > 2)
    for (const ChannelCase& ch : kChannels)
      if (std::string(argv[1]) == ch.name) {
        const std::string mode = argv[2];
        if (mode == "fixed")
          result = fixedSurface(ch, argc > 3 && std::string(argv[3]) == "weight" ? (argc > 4 ? std::atoi(argv[4]) : 1) : 0);
        else if (mode == "compare-weight")
          result = compareWeight(ch, argc > 3 ? std::atoi(argv[3]) : 1);
        else {
          FreeRun how;
          const std::string variant = argc > 3 ? argv[3] : "";
          how.fast = variant == "fast";
          how.restart = variant == "restart";
          how.defaults = variant == "defaults";
          how.defaultSweeps = std::string(ch.name) == "drawdown";
          // The default solver settings may leave the flow short of the
          // limit within K 1 iterations, and F 36 = 9 its levels short of
          // their equation (default point sweeps) or, solving the levels of
          // Strickler's conveyance, away from those of the flow's pressures:
          // then the run must say so.
          how.mayEndUnconverged = how.defaults || std::atoi(argv[2]) == 9;
          result = run(ch, std::atoi(argv[2]), how);
        }
      }
  finishMpi();
  return result == 0 ? 0 : 1;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }
