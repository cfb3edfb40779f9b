// End-to-end runs of the flow solver on the straight channel of
// tests/fixtures/channel (20 m long, 3 m wide, 1 m deep, 0.5 m3/s, 10 x 3
// columns of 4 layers): the grid is loaded and the flow computed in-process
// by the task letters U and W, then the computed field is checked against
// what the physics requires.
//
//   channel_run mass [LINES]   convergence, discharge of every cross-section
//   channel_run profile [LINES]
//                              the same channel 40 m long in 20 x 3 columns
//                              of 8 layers (tests/fixtures/channel-long):
//                              convergence, log-law profile and friction
//                              slope where the flow has developed
//                              (LINES: extra control lines, as for field)
//   channel_run field NAME N S [LINES]
//                              runs with F 206 = N thread parts (S = 1: the
//                              linear solver serial by G 50) and the control
//                              lines LINES (separated by ';'), and writes
//                              the field to channel-field-NAME/field and the
//                              outer iterations to .../iterations
//   channel_run developed-field NAME [LINES]
//                              as field (serially) on the channel of
//                              tests/fixtures/channel-developed, 100 m long,
//                              6 m wide, 1 m deep, 6 m3/s, rough walls
//                              (Strickler 50), 20 x 3 columns of 8 layers,
//                              whose flow develops over most of its length
//   channel_run narrow-field NAME N [LINES]
//                              as field with F 206 = N thread parts on the
//                              channel of tests/fixtures/channel-narrow,
//                              200 m long, 6 m wide, 1 m deep, 6 m3/s,
//                              rough walls (Strickler 50), 40 x 6 columns of
//                              5 layers: cells 5 m x 1 m x 0.2 m
//   channel_run chain NAME N [C [LINES]]
//                              MPI block mode (F 308) with the channel (in
//                              C columns along its length, 10 when not
//                              given) split between the processes of the
//                              run (one to nine) and N outer iterations,
//                              with the extra control lines LINES;
//                              each process writes its cells to
//                              channel-field-NAME/field.mpiN
//   channel_run sediment-field NAME N S [LINES]
//                              a sediment run (letters U and S, below) with
//                              F 206 = N thread parts (S = 1: the linear
//                              solver serial by G 50) and the extra control
//                              lines LINES, its field written as for field;
//                              Time must have advanced by one step per step
//   channel_run sediment-chain NAME
//                              the same sediment run in MPI block mode over
//                              the processes of the run, written as for chain
//   channel_run compare-conc A B T
//                              the suspended sediment of runs A and B agrees
//                              within T of the largest concentration
//   channel_run vegetation F   the channel with uniform vegetation, F 115 =
//                              F, against channel-field-serial
//                              (vegetationDrag below)
//   channel_run diverge        the fast solver (F 170) on a field with a
//                              velocity that is not a number stops as
//                              diverged
//   channel_run basin LINES    a closed basin 10 m long, 1 m wide and 1 m
//                              deep in 10 x 1 columns of 4 layers, cold
//                              water (10 degrees) in its west half and warm
//                              water (20 degrees) in its east half (F 69
//                              seventh integer 1), run transient with the
//                              temperature transported (F 67), the density
//                              form chosen by LINES: the warm water must
//                              flow west at the surface and the cold water
//                              east along the bed, as fast as the fronts of
//                              a lock exchange, and no water may cross a
//                              cross-section on balance
//   channel_run lock LINES NI NK DT EARLY LATE
//                              a lock exchange in a tank 12 m long, 1 m wide
//                              and 0.6 m deep in NI x 1 columns of NK
//                              layers, 10 | 20 degrees, the density form
//                              chosen by LINES, steps of DT s: the fronts'
//                              speeds between steps EARLY and LATE against
//                              Benjamin's (lockExchange below)
//   channel_run stratified LINES [LIMIT]
//                              the tank stably stratified, 20 degrees at the
//                              surface to 10 at the bed, stays at rest (no
//                              velocity above LIMIT, default 1e-5 m/s)
//   channel_run cooling        a still tank cooling through its surface
//                              towards the air's temperature at the rate of
//                              the reference's worked case
//   channel_run compare A B T  the fields of runs A and B agree within T
//   channel_run agree A B T    the velocities of runs A and B agree within T
//                              of the largest speed, the pressures within T
//                              of the pressure drop over the channel
//   channel_run same-flow A B T [TU]
//                              the pressure gradient along the centre line
//                              and the centre-line velocity of runs A and B
//                              agree within T (the velocity within TU when
//                              given), relative
//   channel_run parts A B T P  run B (thread parts) gives run A's solution
//                              as agree does, in outer iterations within
//                              the fraction P of A's
//   channel_run faster A B R T run B converged in fewer outer iterations
//                              than run A and agrees with A and with the
//                              closely solved run R within T (faster below)
//   channel_run groundwater-block LETTERS
//                              the channel with the groundwater block under
//                              it (F 262 = 1) and the task letters LETTERS
//                              ending in D, the flow in that block alone:
//                              block 1's flow stays as it was, every value
//                              is a number, and no water crosses a
//                              cross-section of the closed groundwater
//                              block on balance (groundwaterBlock below)
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "support/cross_sections.h"
#include "support/run_checks.h"
#include "support/grid_file.h"
#include "support/test_process.h"

using namespace quelm;

namespace {

using test::check;
using test::failures;

std::string readSource(const std::string& path) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes the channel case into `dir` with the extra control lines and runs
// the letters U and W in it.
// `letters` replaces the fixture's task letters.
// `files` are further input files (name, text) of the run.
void runChannel(const std::string& dir, const std::string& extra, const std::string& fixture = "tests/fixtures/channel",
                const std::string& letters = "UW",
                const std::vector<std::pair<std::string, std::string>>& files = {}) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const auto& [name, text] : files) std::ofstream(dir + "/" + name) << text;
  std::string control = readSource(fixture + "/control");
  const size_t at = control.find("F 2 U");
  control.replace(at, 5, "F 2 " + letters);
  // The pressure correction solved closely in every iteration, so that the
  // corrected fluxes keep the mass balance to round-off.
  control += "K 1 600 50000\nK 4 1 1 1 200 1 1\n" + extra;
  std::ofstream(dir + "/control") << control;
  std::ofstream(dir + "/unstruc") << readSource(fixture + "/unstruc");
  if (chdir(dir.c_str()) != 0) std::exit(2);
  test::runCaseHere();
}

// True when this process's log holds `text`.
bool logContains(const char* text) {
  std::ifstream in(LogFileName);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find(text) != std::string::npos;
}

// The unstruc text of columns i0..i1 (1-based, `dx` m x 1 m) of the channel
// of 3 columns across and 4 layers, the first column starting at x = dx (i0 - 1).
std::string channelPart(int i0, int i1, double dx) {
  return test::regeneratedGridFile(i1 - i0 + 1, 3, 4, [i0, dx](int i, int j) {
    return test::GridLine{0.0, 1.0, dx * (i0 - 1 + i), 1.0 * j};
  });
}

// Each cell's centre, velocity, pressure and concentration. The runs are
// compared cell by cell by the centre as written: a sediment run moves the
// bed by slightly different amounts in different runs, so there the level
// is written to the centimetre (`zDecimals`).
// With grid levels (F 152 2 and more) the grid's own block ends before the
// appended levels.
const Block& lastGridBlock() { return Blocks[FSets.NoFlowLevels >= 2 ? NoBlocks - FSets.NoFlowLevels + 1 : NoBlocks]; }

void writeField(const std::string& file, int zDecimals = 4) {
  std::vector<std::string> rows;
  const int lastCell = FSets.NoFlowLevels >= 2 ? lastGridBlock().lastCell : NoCells;
  for (int c = 1; c <= lastCell; ++c) {
    char line[300];
    const double sediment = conc.allocated() && GSets.NoSizes >= 1 ? conc[1][c] : 0.0;
    std::snprintf(line, sizeof line, "%.4f %.4f %.*f %.17g %.17g %.17g %.17g %.17g\n", Cxcenter[c], Cycenter[c],
                  zDecimals, Czcenter[c], U[c], V[c], W[c], Pres[c], sediment);
    rows.push_back(line);
  }
  std::sort(rows.begin(), rows.end());
  std::ofstream out(file);
  for (const auto& r : rows) out << r;
}

// `letters` are the run's task letters; with S, `iterations` are its time
// steps.
int chain(const std::string& name, int iterations, int columns, std::string lines, const std::string& letters = "UW") {
  const std::string dir = "channel-field-" + name;
  if (MpiRank == 0) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string control = readSource("tests/fixtures/channel/control");
    control.replace(control.find("F 2 U"), 5, "F 2 " + letters);
    control.replace(control.find("G 1 13"), 6, "G 1 " + std::to_string(columns + 3));
    // Block mode makes every process run all outer iterations.
    std::replace(lines.begin(), lines.end(), ';', '\n');
    control += "F 308 1\nK 1 " + std::to_string(iterations) + " 50000\nK 4 1 1 1 200 1 1\n" + lines + "\n";
    std::ofstream(dir + "/control") << control;
    // The channel's columns cut into equal parts; the last column of one
    // part is the first of the next, held by both processes.
    const int cut = (columns - 1 + NoProcesses - 1) / NoProcesses;
    for (int p = 0; p < NoProcesses; ++p) {
      const int first = 1 + p * cut, last = p == NoProcesses - 1 ? columns : first + cut;
      std::ofstream(dir + "/unstruc.mpi" + std::to_string(p + 1)) << channelPart(first, last, 20.0 / columns);
    }
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (chdir(dir.c_str()) != 0) std::exit(2);
  test::runCaseHere();
  writeField("field.mpi" + std::to_string(MpiBlock), letters.find('S') != std::string::npos ? 2 : 4);
  // The fast solver stops on its own residuals: every process of the chain
  // must have stopped at the same point, converged.
  if (FSets.FastSolverFlag >= 1) check(logContains("Solution converged"), "converged in every process", Iter, iterations);
  return failures;
}

// The converged small channel: every cross-section carries the inflow.
int mass(const std::string& name, const std::string& lines) {
  runChannel("channel-mass" + name, lines);
  check(logContains("Solution converged"), "converged below the residual limit", 0, 0);
  const double inflow = GroupDischarge[1];  // kg/s
  double worst = 0;
  const int lastSurface = FSets.NoFlowLevels >= 2 ? lastGridBlock().lastSurface : NoSurface;
  const auto sections = test::crossSectionDischarges(lastSurface);
  for (const auto& [key, q] : sections) worst = std::max(worst, std::fabs(q - inflow) / inflow);
  check(!sections.empty() && worst < 1e-6, "largest relative discharge error of a cross-section", worst, 1e-6);
  return failures;
}

// Mean pressure (Pa) of the cells whose centres lie in the cross-section at
// x, from a field file of a run (x y z U V W P ...).
double sectionPressure(const std::string& fieldFile, double x) {
  std::ifstream in(fieldFile);
  double sum = 0;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    double cx, cy, cz, u, v, w, p;
    if (ls >> cx >> cy >> cz >> u >> v >> w >> p && std::fabs(cx - x) < 1e-3) sum += p, ++count;
  }
  return count > 0 ? sum / count : std::nan("");
}

// The channel with a uniform vegetation parameter of 1 over every column
// (V records; F 115 = `option`, 1 implicit or 2 explicit drag), against the
// same run without it
// (channel-field-serial): converged, the inflow through every cross-section,
// and between the cross-sections at 9 m and 17 m the extra pressure drop
// times the cross-section equal to the vegetation drag of the water between
// them. The drag is some 40 times the bed friction, so the friction's
// change with the flatter velocity profile stays small beside it.
int vegetationDrag(int option) {
  std::string vegdata;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 5; ++j) vegdata += "V " + std::to_string(i) + " " + std::to_string(j) + " -1 0 1 2 1 1 1 1\n";
  const std::string dir = "channel-vegetation-" + std::to_string(option);
  runChannel(dir, "F 206 0\nF 115 " + std::to_string(option) + "\n", "tests/fixtures/channel", "UW",
             {{"vegdata", vegdata}});
  writeField("field");
  check(logContains("Solution converged"), "converged below the residual limit", 0, 0);
  const double inflow = GroupDischarge[1];
  double worst = 0;
  const auto sections = test::crossSectionDischarges();
  for (const auto& [key, q] : sections) worst = std::max(worst, std::fabs(q - inflow) / inflow);
  check(!sections.empty() && worst < 1e-6, "largest relative discharge error of a cross-section", worst, 1e-6);

  constexpr double up = 9, down = 17, width = 3, depth = 1;
  double drag = 0;  // N, along x; the cells on the two sections count half
  for (int c = 1; c <= NoCells; ++c) {
    const double x = Cxcenter[c];
    if (x < up - 1e-3 || x > down + 1e-3) continue;
    const double share = (std::fabs(x - up) < 1e-3 || std::fabs(x - down) < 1e-3) ? 0.5 : 1.0;
    drag += share * Cporosity[c] * Ckdist[c] * 1000 * U[c] * std::sqrt(U[c] * U[c] + V[c] * V[c] + W[c] * W[c]);
  }
  const double drop = sectionPressure("field", up) - sectionPressure("field", down);
  const double plainDrop =
      sectionPressure("../channel-field-serial/field", up) - sectionPressure("../channel-field-serial/field", down);
  const double force = (drop - plainDrop) * width * depth;
  std::printf("     pressure drop %.5g Pa, without vegetation %.5g Pa; drag %.5g N\n", drop, plainDrop, drag);
  const double error = std::fabs(force - drag) / drag;
  check(drag > 0 && error < 0.05, "extra pressure force against the vegetation drag", error, 0.05);
  return failures;
}

// Pressure slope along the developed part of the channel (m/m).
double pressureSlope(double length, double planWidth) {
  const std::vector<int> up = test::columnAt(0.55 * length, 0.5 * planWidth), down = test::columnAt(0.85 * length, 0.5 * planWidth);
  const double dx = Cxcenter[down.front()] - Cxcenter[up.front()];
  return (Pres[up.front()] - Pres[down.front()]) / (9810.0 * dx);
}

// Hydraulic radius of the cross-section in the middle of the channel: its
// area over the wetted perimeter of bed and side walls.
double hydraulicRadius(double depth, double length) {
  double area = 0;
  for (int s = 1; s <= NoSurface; ++s)
    if (Fcell1[s] > 0 && Fcell2[s] > 0 && std::fabs(Fareax[s]) > 0 &&
        std::fabs(0.5 * (Cxcenter[Fcell1[s]] + Cxcenter[Fcell2[s]]) - 0.5 * length) < 0.25 * (Cidist[Fcell1[s]] + Cidist[Fcell2[s]]))
      area += std::fabs(Fareax[s]);
  const double width = area / depth;
  return area / (width + 2 * depth);
}

// The converged longer channel of tests/fixtures/channel-long, developed
// towards its outlet: the log-law profile and the friction slope.
int profile(const std::string& name, const std::string& lines) {
  runChannel("channel-profile" + name, lines, "tests/fixtures/channel-long");
  check(logContains("Solution converged"), "converged below the residual limit", 0, 0);
  double length = 0, planWidth = 0;
  for (int c = 1; c <= NoCells; ++c) {
    length = std::max(length, Cxcenter[c] + Cidist[c]);
    planWidth = std::max(planWidth, Cycenter[c] + Cjdist[c]);
  }

  // Developed profile in the middle of the channel width, towards the outlet.
  const std::vector<int> col = test::columnAt(0.75 * length, 0.5 * planWidth);
  const double ks = Roughness;
  const int bottom = col.front();
  const double bedLevel = Czcenter[bottom] - Ckdist[bottom];
  double depth = 0;
  for (int c : col) depth += 2 * Ckdist[c];
  // The friction velocity from the k of the bed cell. The fast solver
  // (F 170) shares the momentum coefficients with k and epsilon and has a
  // rough-law-only wall law that takes the dissipation of k at the bed with
  // u+ in place of 1 / kappa; it leaves u*(k) at the bed about 8 % below the
  // velocity profile above (its velocities agree with the segregated
  // solver's within 2 %). There u* comes from the momentum balance of the
  // developed flow instead, u*^2 = g R S with the hydraulic radius R and the
  // pressure slope S (below).
  double ustar = std::pow(0.09, 0.25) * std::sqrt(Ck[bottom]);
  if (FSets.FastSolverFlag >= 1) ustar = std::sqrt(9.81 * hydraulicRadius(depth, length) * pressureSlope(length, planWidth));
  double profileError = 0;
  for (int c : col) {
    const double z = Czcenter[c] - bedLevel;
    if (z < 0.25 * depth || z > 0.75 * depth) continue;
    const double law = ustar / 0.4 * std::log(30.0 * z / ks);
    profileError = std::max(profileError, std::fabs(U[c] - law) / law);
    std::printf("     z %.3f u %.4f log law %.4f\n", z, U[c], law);
  }
  check(profileError < 0.05, "log-law profile error over the middle of the depth", profileError, 0.05);

  // Pressure drop along the developed part against the friction slope of
  // the log law: depth-mean velocity = u*/0.4 (ln(30 h / ks) - 1), the
  // wall shear acting on the wetted perimeter of bed and side walls, so the
  // slope is u*^2 / (g R) with the hydraulic radius R.
  const double slope = pressureSlope(length, planWidth);
  double mean = 0;
  for (int c : col) mean += U[c] * 2 * Ckdist[c];
  mean /= depth;
  const double ustarLaw = 0.4 * mean / (std::log(30.0 * depth / ks) - 1.0);
  const double radius = hydraulicRadius(depth, length);
  const double width = 2 * depth * radius / (depth - radius);
  const double frictionSlope = ustarLaw * ustarLaw / (9.81 * radius);
  const double slopeError = std::fabs(slope - frictionSlope) / frictionSlope;
  std::printf("     slope %.4g friction slope %.4g (width %.3f, hydraulic radius %.3f)\n", slope, frictionSlope, width, radius);
  check(slopeError < 0.10, "pressure drop against the friction slope", slopeError, 0.10);
  return failures;
}

// The density-driven circulation in a closed basin (see basin above).
int basin(const std::string& name, const std::string& lines) {
  const std::string dir = "density-basin" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/control") << "Closed basin: 10 x 1 columns of 1 m x 1 m, flat bed at 0 m, water at 1 m\n"
                                     "G 1 13 4 6 1\nN 0 1 1.0\nF 2 UW\nF 33 2 20\nF 62 1\nF 67 1\n"
                                     "F 200 2 1e-4 1e-4 0.01 0.01\nK 1 40 50000\nK 4 1 1 1 200 1 1\n"
                                  << lines;
  std::ofstream(dir + "/unstruc") << test::regeneratedGridFile(10, 1, 4, [](int i, int j) {
    return test::GridLine{0.0, 1.0, 1.0 * i, 1.0 * j};
  });
  if (chdir(dir.c_str()) != 0) return 2;
  test::runCaseHere();

  check(!logContains("diverged"), "run without divergence", 0, 0);
  check(!logContains("give no force"), "a density form applies", 0, 0);
  // Between the cold and the warm half (F 64 0 makes the basin the layers
  // of its default level table).
  const std::vector<int> middle = test::columnAt(5.0, 0.5);
  check(middle.size() >= 2, "cells of the middle column", static_cast<double>(middle.size()), 2);
  if (middle.size() < 2) return failures;
  double depth = 0, speed = 0;
  for (int c : middle) depth += 2 * Ckdist[c], std::printf("     z %.3f U %.4g\n", Czcenter[c], U[c]);
  for (int c = 1; c <= NoCells; ++c) speed = std::max(speed, std::fabs(U[c]));
  const double top = U[middle.back()], bed = U[middle.front()];
  check(top < -0.1 * speed, "surface velocity in the middle, westwards", top, -0.1 * speed);
  check(bed > 0.1 * speed, "bed velocity in the middle, eastwards", bed, 0.1 * speed);
  // The fronts of a lock exchange between layers of equal depth H move at
  // about half of sqrt(g' H), g' the reduced gravity.
  const double reduced = 9.81 * (waterDensity(10) - waterDensity(20)) / waterDensity(10);
  const double front = 0.5 * std::sqrt(reduced * depth);
  check(speed > 0.5 * front && speed < 2 * front, "largest speed against the lock-exchange front speed", speed,
        front);
  // A closed basin: every cross-section carries as much east as west.
  double worst = 0;
  for (const auto& [key, q] : test::crossSectionDischarges()) worst = std::max(worst, std::fabs(q));
  const double layer = 1000 * speed * 0.25 * depth;  // a quarter of the depth at the largest speed, kg/s
  check(worst < 1e-3 * layer, "largest net discharge through a cross-section (kg/s)", worst, 1e-3 * layer);
  return failures;
}

// The tank of the lock exchange and of the stratified basin: 12 m long,
// 1 m wide, 0.6 m deep, columns of 12 m / ni along x and nk layers, at rest,
// the temperature transported (F 67) in time steps of dt seconds, `steps`
// of them. Runs in directory `dir` in this process; false when a task ended
// the run early.
bool runTank(const std::string& dir, int ni, int nk, double dt, int steps, const std::string& lines,
             const std::string& timei = "") {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (!timei.empty()) std::ofstream(dir + "/timei") << timei;
  std::string levels;  // the layers' levels (G 3), evenly from the bed to the surface
  for (int k = 0; k <= nk; ++k) levels += " " + std::to_string(0.6 * k / nk);
  std::ofstream(dir + "/control") << "Tank: 12 m x 1 m, flat bed at 0 m, water at 0.6 m\n"
                                  << "G 1 " << ni + 3 << " 4 " << nk + 1 << " 1\nG 3" << levels << "\nN 0 1 1.0\nF 2 UW\nF 33 " << dt << " 20\nF 62 1\nF 67 1\n"
                                  << "F 200 2 1e-4 1e-4 0.01 0.01\nK 1 " << steps << " 50000\nK 4 1 1 1 200 1 1\n"
                                  << lines;
  const double dx = 12.0 / ni;
  std::ofstream(dir + "/unstruc") << test::regeneratedGridFile(ni, 1, nk, [dx](int i, int j) {
    return test::GridLine{0.0, 0.6, dx * i, 1.0 * j};
  });
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const bool ran = test::runCaseHere();
  std::filesystem::current_path(back);
  return ran;
}

// Where the 15-degree line crosses the cells of one layer (the bed layer
// when `bed`, else the surface layer), searched from the tank's middle
// towards the side the front of that layer moves to: east along the bed,
// west at the surface. Linear between cell centres.
double frontPosition(bool bed) {
  std::vector<std::pair<double, double>> layer;  // x, temperature
  for (int c = 1; c <= NoCells; ++c)
    if ((bed ? Ccellb[c] : Ccellt[c]) == 0) layer.emplace_back(Cxcenter[c], Ccomp[0][c]);
  std::sort(layer.begin(), layer.end());
  if (!bed) {
    std::reverse(layer.begin(), layer.end());
    for (auto& [x, t] : layer) x = 12 - x, t = 30 - t;  // mirrored: warm water runs west as cold water east
  }
  double front = 6;
  for (size_t m = 0; m + 1 < layer.size(); ++m) {
    const auto [x0, t0] = layer[m];
    const auto [x1, t1] = layer[m + 1];
    if (x1 > 6 && t0 < 15 && t1 >= 15) front = x0 + (15 - t0) / (t1 - t0) * (x1 - x0);
  }
  return bed ? front : 12 - front;
}

// The lock exchange: cold water (10 degrees) in the west half of the tank,
// warm water (20 degrees) in the east half (F 69 seventh integer 1), the
// density form chosen by LINES. Between two moments after the start-up
// (`early` and `late` time steps) the cold front along the bed runs east
// and the warm front at the surface west at Benjamin's speed for layers of
// half the depth, 0.5 sqrt(g' H), g' the reduced gravity and H the depth.
int lockExchange(const std::string& name, const std::string& lines, int ni, int nk, double dt, int early, int late) {
  double bed[2] = {0, 0}, top[2] = {0, 0};
  const int steps[2] = {early, late};
  for (int n = 0; n < 2; ++n) {
    if (n > 0) resetArrayPointers();
    const bool ran = runTank("lock-exchange" + name + "-" + std::to_string(n), ni, nk, dt, steps[n], lines);
    check(ran, "run to its end", 0, 0);
    if (!ran) return failures;
    check(!logContains("diverged"), "run without divergence", 0, 0);
    bed[n] = frontPosition(true);
    top[n] = frontPosition(false);
    std::printf("     t %.0f s: cold front along the bed at x %.3f m, warm front at the surface at x %.3f m\n",
                steps[n] * dt, bed[n], top[n]);
  }
  const double reduced = kGravity * (waterDensity(10) - waterDensity(20)) / waterDensity(10);
  const double benjamin = 0.5 * std::sqrt(reduced * 0.6);
  const double span = (late - early) * dt;
  const double cold = (bed[1] - bed[0]) / span, warm = (top[0] - top[1]) / span;
  std::printf("     Benjamin's speed %.4f m/s; cold front %.4f m/s, warm front %.4f m/s\n", benjamin, cold, warm);
  check(std::fabs(cold / benjamin - 1) < 0.15, "cold front speed over Benjamin's", cold / benjamin, 1);
  // The warm front runs slower than the cold one because water's density
  // is not linear in temperature: water mixed at the fronts to 15 degrees
  // is heavier than the mean of 10 and 20 degrees, so the mixing at the
  // warm head takes more of its buoyancy than the mixing at the cold head
  // takes of the cold current's weight. 0.79 of Benjamin's speed on the
  // 48 x 12 grid (0.73 on 24 x 6, 0.82 on 48 x 24, 0.84 on 96 x 24); under
  // a density linear in temperature between the same two end values both
  // fronts run at 0.83 on 48 x 12, so the surface holds the warm front
  // back no more than the bed holds the cold one.
  check(std::fabs(warm / benjamin - 1) < 0.25, "warm front speed over Benjamin's", warm / benjamin, 1);
  return failures;
}

// A stably stratified tank, 20 degrees at the surface to 10 at the bed
// (G 40), under the density form of LINES: the weight of each layer is
// carried by the pressure and the water stays at rest, no velocity above
// `limit`.
int stratifiedAtRest(const std::string& name, const std::string& lines, double limit) {
  const bool ran = runTank("stratified" + name, 24, 6, 2, 20, "G 40 2 0.6 20 0 10\n" + lines);
  check(ran, "run to its end", 0, 0);
  if (!ran) return failures;
  check(!logContains("diverged"), "run without divergence", 0, 0);
  double fastest = 0;
  int at = 1;
  for (int c = 1; c <= NoCells; ++c) {
    const double speed = std::max({std::fabs(U[c]), std::fabs(V[c]), std::fabs(W[c])});
    if (speed > fastest) fastest = speed, at = c;
  }
  std::printf("     fastest at x %.3f m, z %.3f m: U %.3g W %.3g m/s\n", Cxcenter[at], Czcenter[at], U[at], W[at]);
  // Against the 0.047 m/s of a lock exchange between 10 and 20 degrees.
  check(fastest < limit, "largest velocity (m/s)", fastest, limit);
  return failures;
}

// A still tank of one layer 0.6 m deep, water at 20 degrees under air at
// 10 (timei), cooling through its surface by radiation alone (Q 1060 with
// the coefficients of the reference's worked case: the air's emissivity 1,
// the water's 0.97, no wind): its temperature follows
// dT/dt = 0.0049 R5 ((Ta + 273)^4 - (T + 273)^4) / h, integrated here
// by hand in small steps, within 2 % of the fall over a day.
int surfaceCooling() {
  constexpr double kR5 = 2.68e-12, kDepth = 0.6, kAir = 10, kDay = 86400;
  const bool ran = runTank("surface-cooling", 4, 1, 3600, 24,
                           "F 64 0\nG 40 2 0.6 20 0 20\nQ 1060 0 0 1 0 0.99999999999732 2.68e-12 0\n",
                           "M 0 3600 10\nM 1e7 3600 10\n");
  check(ran, "run to its end", 0, 0);
  if (!ran) return failures;
  double t = 20;
  for (int n = 0; n < 86400; ++n) t += 0.0049 * kR5 * (std::pow(kAir + 273, 4) - std::pow(t + 273, 4)) / kDepth;
  double low = 1e30, high = -1e30;
  for (int c = 1; c <= NoCells; ++c) low = std::min(low, Ccomp[0][c]), high = std::max(high, Ccomp[0][c]);
  std::printf("     after a day: %.4f to %.4f degrees, %.4f by hand (a fall of %.4f)\n", low, high, t, 20 - t);
  check(std::fabs(low - t) < 0.02 * (20 - t) && std::fabs(high - t) < 0.02 * (20 - t),
        "temperature after a day against the hand value", low, t);
  check(Time == kDay, "time at the end (s)", Time, kDay);
  return failures;
}

// The fast solver (F 170) started on the loaded channel with one velocity
// that is not a number: the residuals are not numbers either, which must
// stop the computation as diverged in the first iteration.
int diverge() {
  runChannel("channel-diverge", "F 170 1\n", "tests/fixtures/channel", "U");
  setResidualNorms();  // the starting field, which the solver then keeps
  FlowFieldReady = 1;
  U[NoCells / 2] = std::nan("");
  ErrorFlag = 0;
  WaterFlowFlag = 1;
  watersolve_fast();
  check(ErrorFlag == 1 && WaterFlowFlag == 0, "error flag set and the flow computation ended", ErrorFlag, 1);
  check(logContains("Solution diverged\n"), "log says the solution diverged", Iter, 1);
  check(Iter == 1, "stopped in the first iteration", Iter, 1);
  // The report of a diverged flow, and an end that cannot pass for a
  // normal one: MPI finished, so the run's tasks stop with an error status.
  check(logContains("Largest residual is in cell"), "the divergence report names the cell", 0, 0);
  check(mpiFinished(), "the process ends after the report", 0, 0);
  return failures;
}

int field(const std::string& name, int parts, bool serialSolver, std::string lines,
          const std::string& fixture = "tests/fixtures/channel") {
  const std::string dir = "channel-field-" + name;
  std::replace(lines.begin(), lines.end(), ';', '\n');
  runChannel(dir,
             "F 206 " + std::to_string(parts) + "\n" + (serialSolver ? "G 50 0 0 0 0 0 0 0 0 1 0\n" : "") + lines + "\n",
             fixture);
  writeField("field");
  std::ofstream("iterations") << Iter << "\n";
  // The solver has put the variable pointers back, also when the convergence
  // check ended the computation.
  check(Cf.data() == CfOwn.data() && Cf_old.data() == Cf_oldOwn.data(), "Cf and Cf_old on their own arrays", 0, 0);
  return logContains("Solution converged") && failures == 0 ? 0 : 1;
}

// The cells of every field file of a run, by their centre; a cell held by
// two processes (the interface line) has one entry per copy.
std::map<std::string, std::vector<std::vector<double>>> readFields(const std::string& name) {
  std::map<std::string, std::vector<std::vector<double>>> cells;
  for (const auto& entry : std::filesystem::directory_iterator("channel-field-" + name)) {
    if (entry.path().filename().string().rfind("field", 0) != 0) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      std::string x, y, z;
      std::vector<double> v(5);
      if (ls >> x >> y >> z >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) cells[x + " " + y + " " + z].push_back(v);
    }
  }
  return cells;
}

// The largest difference of values first..last - 1 (0..2 the velocity, 4
// the concentration) of every copy of every cell of run B from the cell of
// run A, relative to the largest magnitude of those values in A (`largest`).
struct Difference {
  double relative, largest;
};
Difference largestDifference(const std::string& a, const std::string& b, int first, int last) {
  const auto fa = readFields(a), fb = readFields(b);
  check(!fa.empty() && fa.size() == fb.size(), "cells compared", static_cast<double>(fa.size()),
        static_cast<double>(fb.size()));
  double worst = 0, scale = 0;
  for (const auto& [key, copies] : fa) {
    const auto at = fb.find(key);
    if (at == fb.end()) {
      check(false, ("cell at " + key + " missing from the second run").c_str(), 0, 0);
      break;
    }
    const std::vector<double>& va = copies.front();
    for (const std::vector<double>& vb : at->second)
      for (int k = first; k < last; ++k) {
        scale = std::max(scale, std::fabs(va[k]));
        worst = std::max(worst, std::fabs(va[k] - vb[k]));
      }
  }
  return {worst / (scale + 1e-30), scale};
}

// The velocities of run B against those of run A.
int compare(const std::string& a, const std::string& b, double tolerance) {
  const double relative = largestDifference(a, b, 0, 3).relative;
  check(relative <= tolerance, "largest velocity difference relative to the largest speed", relative, tolerance);
  return failures;
}

// The sediment run: 1.5 m3/s carrying 0.0005 of sand (ws 0.025 m/s) over
// an erodible bed, van Rijn's pick-up (F 37 = 2), 5 s steps of 200 inner
// iterations, the bed moved by the bed-change step.
constexpr const char* kSedimentLines =
    "S 1 0.0002 0.025\nF 37 2\nF 41 1\nF 33 5 200\nF 4 0 20 0\nF 237 1 1.5\nF 237 2 1.5\nM 1 1 0.0005\n";
constexpr int kSedimentSteps = 6;

int sedimentField(const std::string& name, int parts, bool serialSolver, std::string lines) {
  const std::string dir = "channel-field-" + name;
  std::replace(lines.begin(), lines.end(), ';', '\n');
  runChannel(dir,
             std::string(kSedimentLines) + "K 1 " + std::to_string(kSedimentSteps) + "\nF 206 " +
                 std::to_string(parts) + "\n" + (serialSolver ? "G 50 0 0 0 0 0 0 0 0 1 0\n" : "") + lines + "\n",
             "tests/fixtures/channel", "US");
  writeField("field", 2);
  check(ErrorFlag == 0 && Iter == kSedimentSteps, "sediment steps run", Iter, kSedimentSteps);
  // The flow solver advances Time by one step per sediment step.
  check(std::fabs(Time - 5.0 * kSedimentSteps) < 1e-9, "time at the end of the steps (s)", Time, 5.0 * kSedimentSteps);
  return failures;
}

// Over a chain of processes the grid update of the bed-change step needs
// the generation of multi-process grids (F 209), so there the bed follows
// the corner move (F 255 = 2), which leaves the grid as it is. The
// processes exchange the sediment of their shared line once a step, before
// the sediment iterations, so a process lags its upstream neighbour by a
// step while the concentrations still rise: the chain runs for 150 s, until
// the suspension has settled to the flow.
int sedimentChain(const std::string& name) {
  constexpr int steps = 30;
  chain(name, steps, 10, std::string(kSedimentLines) + "F 255 2\n", "US");
  check(ErrorFlag == 0 && Iter == steps, "sediment steps run", Iter, steps);
  return failures;
}

// The suspended sediment of run B against that of run A, which must hold
// some.
int compareConcentrations(const std::string& a, const std::string& b, double tolerance) {
  const Difference d = largestDifference(a, b, 4, 5);
  check(d.largest > 0 && d.relative <= tolerance, "largest concentration difference relative to the largest concentration",
        d.relative, tolerance);
  return failures;
}

int iterationsOf(const std::string& name) {
  std::ifstream in("channel-field-" + name + "/iterations");
  int n = 0;
  return in >> n ? n : 0;
}

// The largest differences of run B from run A: velocity against the largest
// speed of A, pressure against the pressure drop over A's channel.
struct Agreement {
  double velocity, pressure;
};
Agreement agreement(const std::string& a, const std::string& b) {
  const auto fa = readFields(a), fb = readFields(b);
  check(!fa.empty() && fa.size() == fb.size(), ("cells of " + b + " against " + a).c_str(),
        static_cast<double>(fb.size()), static_cast<double>(fa.size()));
  double speed = 0, velocity = 0, pLow = 1e30, pHigh = -1e30, pressure = 0;
  for (const auto& [key, copies] : fa) {
    const auto at = fb.find(key);
    if (at == fb.end()) return {1e30, 1e30};
    const std::vector<double>& va = copies.front();
    const std::vector<double>& vb = at->second.front();
    for (int k = 0; k < 3; ++k) {
      speed = std::max(speed, std::fabs(va[k]));
      velocity = std::max(velocity, std::fabs(va[k] - vb[k]));
    }
    pLow = std::min(pLow, va[3]);
    pHigh = std::max(pHigh, va[3]);
    pressure = std::max(pressure, std::fabs(va[3] - vb[3]));
  }
  return {velocity / (speed + 1e-30), pressure / (pHigh - pLow + 1e-30)};
}

// Run B gives run A's solution: velocities within T of the largest speed
// and pressures within T of the pressure drop over the channel.
int agree(const std::string& a, const std::string& b, double tolerance) {
  const Agreement d = agreement(a, b);
  check(d.velocity <= tolerance, "largest velocity difference relative to the largest speed", d.velocity, tolerance);
  check(d.pressure <= tolerance, "largest pressure difference relative to the pressure drop", d.pressure, tolerance);
  return failures;
}

// Thread parts change the order of the point sweeps at the parts' edges,
// not the solution: run B agrees with run A within T (agree) and needs
// as many outer iterations within the fraction P.
int sameSolutionInParts(const std::string& a, const std::string& b, double tolerance, double fraction) {
  const int na = iterationsOf(a), nb = iterationsOf(b);
  const double allowed = fraction * na;
  check(na > 0 && std::abs(nb - na) <= allowed, "outer iterations in parts, off those of run A by at most", nb - na,
        allowed);
  return agree(a, b, tolerance);
}

// A convergence accelerator changes the way to the solution, not the
// solution. Run B (accelerated) needs fewer outer iterations than run A (the
// same settings without it) and its velocities agree with A's within T of
// the largest speed. Its velocities and pressures agree within T with run R,
// whose pressure correction is solved closely in every iteration: the
// pressure of run A itself stops short of that by up to 1 % of the pressure
// drop, the long-wave error that the accelerator removes.
int faster(const std::string& a, const std::string& b, const std::string& r, double tolerance) {
  const int na = iterationsOf(a), nb = iterationsOf(b);
  check(nb > 0 && nb < na, "outer iterations with the accelerator, limit those without", nb, na);
  const Agreement plain = agreement(a, b), close = agreement(r, b);
  std::printf("     pressure against the run without: %.3g of the pressure drop\n", plain.pressure);
  check(plain.velocity <= tolerance, "velocity difference from the run without, of the largest speed", plain.velocity,
        tolerance);
  check(close.velocity <= tolerance, "velocity difference from the closely solved run", close.velocity, tolerance);
  check(close.pressure <= tolerance, "pressure difference from the closely solved run, of the pressure drop",
        close.pressure, tolerance);
  return failures;
}

// The figures a channel's flow is judged by, from a field file: the
// pressure gradient (Pa/m) along the centre line between a quarter and three
// quarters of the length, at the bed, and the velocity of the top cell on
// the centre line at three quarters of the length.
struct ChannelFigures {
  double gradient = std::nan(""), velocity = std::nan("");
};
ChannelFigures channelFigures(const std::string& file) {
  std::vector<std::vector<double>> rows;
  std::vector<double> xs, ys;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<double> r(7);
    for (double& v : r) ls >> v;
    if (!ls) continue;
    rows.push_back(r);
    xs.push_back(r[0]), ys.push_back(r[1]);
  }
  if (rows.empty()) return {};
  for (auto* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end(), [](double a, double b) { return std::fabs(a - b) < 1e-3; }), v->end());
  }
  const double up = xs[xs.size() / 4], down = xs[3 * xs.size() / 4], middle = ys[ys.size() / 2];
  auto at = [](double a, double b) { return std::fabs(a - b) < 1e-3; };
  double pUp = 0, pDown = 0, bedUp = 1e30, bedDown = 1e30, top = -1e30;
  ChannelFigures f;
  for (const auto& r : rows) {
    if (!at(r[1], middle)) continue;
    if (at(r[0], up) && r[2] < bedUp) bedUp = r[2], pUp = r[6];
    if (at(r[0], down) && r[2] < bedDown) bedDown = r[2], pDown = r[6];
    if (at(r[0], down) && r[2] > top) top = r[2], f.velocity = r[3];
  }
  f.gradient = (pUp - pDown) / (down - up);
  return f;
}

// Run B converged to run A's flow: its pressure gradient within T and its
// centre-line velocity (channelFigures) within TU of A's, relative.
int sameFlow(const std::string& a, const std::string& b, double tolerance, double velocityTolerance) {
  const ChannelFigures fa = channelFigures("channel-field-" + a + "/field"),
                       fb = channelFigures("channel-field-" + b + "/field");
  std::printf("     %s: %.6g Pa/m, %.6g m/s; %s: %.6g Pa/m, %.6g m/s\n", a.c_str(), fa.gradient, fa.velocity, b.c_str(),
              fb.gradient, fb.velocity);
  const double dg = std::fabs(fb.gradient - fa.gradient) / std::fabs(fa.gradient),
               du = std::fabs(fb.velocity - fa.velocity) / std::fabs(fa.velocity);
  check(dg <= tolerance, "pressure gradient difference, relative", dg, tolerance);
  check(du <= velocityTolerance, "centre-line velocity difference, relative", du, velocityTolerance);
  return failures;
}

// --- Letter D: the flow in the groundwater block alone ---------------------------

// Block 1's velocities when letter D starts, and whether it ran.
std::vector<double> VelocitiesBeforeD;
bool LetterDRan = false;
void (*SolveGroundwaterBlock)() = nullptr;

std::vector<double> blockVelocities(int b) {
  std::vector<double> v;
  for (int c = Blocks[b].firstCell; c <= Blocks[b].lastCell; ++c) v.insert(v.end(), {U[c], V[c], W[c]});
  return v;
}

void watchedGroundwaterBlock() {
  VelocitiesBeforeD = blockVelocities(1);
  SolveGroundwaterBlock();
  LetterDRan = true;
}

int groundwaterBlock(const std::string& letters) {
  SolveGroundwaterBlock = Tasks.solveFlowGroundwaterBlock;
  Tasks.solveFlowGroundwaterBlock = watchedGroundwaterBlock;
  // Room beyond block 1 (j 2..4) for the groundwater block (j 7..9); 20
  // outer iterations of 1 s in it.
  runChannel("channel-groundwater-" + letters, "G 1 13 10 6 1\nF 262 1 0.01\nF 326 20 1\nK 1 100 50000\n",
             "tests/fixtures/channel", letters);
  check(LetterDRan, "letter D ran", LetterDRan, 1);
  check(logContains("Iter: 20"), "20 iterations in the groundwater block", 0, 0);
  int b = 0;
  for (int k = 1; k <= NoBlocks; ++k)
    if (Blocks[k].lowerLayerFlag > 0) b = k;
  check(b == 2, "the groundwater block is block 2", b, 2);
  if (b != 2) return failures;
  const std::vector<double> after = blockVelocities(1);
  size_t changed = 0;
  double largestChange = 0;
  for (size_t m = 0; m < after.size() && m < VelocitiesBeforeD.size(); ++m)
    if (!(after[m] == VelocitiesBeforeD[m])) ++changed, largestChange = std::max(largestChange, std::fabs(after[m] - VelocitiesBeforeD[m]));
  std::printf("     block 1: %zu of %zu velocity values changed by letter D, by up to %.3g m/s\n", changed, after.size(),
              largestChange);
  check(after.size() == VelocitiesBeforeD.size() && changed == 0, "velocity values of block 1 changed by letter D",
        static_cast<double>(changed), 0);
  // With letter W before D, block 1 carries the channel's discharge through
  // every cross-section after D as before it.
  if (letters.find('W') != std::string::npos) {
    const double inflow = GroupDischarge[1];
    double off = 0;
    int count = 0;
    const auto sections = test::crossSectionDischarges(Blocks[1].lastSurface);
    for (const auto& [key, q] : sections) off = std::max(off, std::fabs(q - inflow) / inflow), ++count;
    check(count > 0 && off < 1e-6, "largest relative discharge error of a cross-section of block 1", off, 1e-6);
  }
  int notANumber = 0;
  for (int c = 1; c <= NoCells; ++c) notANumber += !std::isfinite(U[c]) || !std::isfinite(V[c]) || !std::isfinite(W[c]);
  check(notANumber == 0, "cells whose velocity is not a number", notANumber, 0);
  // Net discharge along +x through every cross-section of the groundwater
  // block, and the largest face flux in it as the scale.
  std::map<long, double> sections;
  double largest = 0;
  const Block& g = Blocks[b];
  for (int s = g.firstSurface; s <= g.lastSurface; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    largest = std::max(largest, std::fabs(Fflux[s]));
    if (c1 < g.firstCell || c1 > g.lastCell || c2 < g.firstCell || c2 > g.lastCell) continue;
    if (std::fabs(Fareax[s]) < 10 * (std::fabs(Fareay[s]) + std::fabs(Fareaz[s]))) continue;
    const double sign = Cxcenter[c2] > Cxcenter[c1] ? 1.0 : -1.0;
    sections[std::lround(500.0 * (Cxcenter[c1] + Cxcenter[c2]))] += sign * Fflux[s];
  }
  double worst = 0;
  for (const auto& [key, q] : sections) worst = std::max(worst, std::fabs(q));
  std::printf("     groundwater block: %zu cross-sections, largest face flux %.3g kg/s, largest net %.3g kg/s\n",
              sections.size(), largest, worst);
  check(!sections.empty() && worst <= 1e-6 * std::max(largest, GroupDischarge[1]),
        "largest net discharge of a cross-section of the groundwater block (kg/s)", worst,
        1e-6 * std::max(largest, GroupDischarge[1]));
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  quelm::test::startTestProcess(argc, argv);
  MpiBlock = MpiRank + 1;
  const std::string mode = argc > 1 ? argv[1] : "";
  int result = 2;
  // Extra control lines, separated by ';', and a directory suffix made of them.
  std::string lines = argc > 2 ? argv[2] : "", suffix;
  for (char& c : lines)
    if (c == ';') c = '\n';
  for (char c : lines) suffix += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  if (!lines.empty()) suffix = "-" + suffix, lines += "\n";
  if (mode == "mass") result = mass(suffix, lines);
  else if (mode == "diverge") result = diverge();
  else if (mode == "vegetation" && argc > 2) result = vegetationDrag(std::atoi(argv[2]));
  else if (mode == "basin") result = basin(suffix, lines);
  else if (mode == "lock" && argc > 7)
    result = lockExchange(suffix, lines, std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), std::atoi(argv[6]),
                          std::atoi(argv[7]));
  else if (mode == "stratified") result = stratifiedAtRest(suffix, lines, argc > 3 ? std::atof(argv[3]) : 1e-5);
  else if (mode == "cooling") result = surfaceCooling();
  else if (mode == "profile") result = profile(suffix, lines);
  else if (mode == "field" && argc > 4)
    result = field(argv[2], std::atoi(argv[3]), std::atoi(argv[4]) == 1, argc > 5 ? argv[5] : "");
  else if (mode == "developed-field" && argc > 2)
    result = field(argv[2], 0, false, argc > 3 ? argv[3] : "", "tests/fixtures/channel-developed");
  else if (mode == "narrow-field" && argc > 3)
    result = field(argv[2], std::atoi(argv[3]), false, argc > 4 ? argv[4] : "", "tests/fixtures/channel-narrow");
  else if (mode == "chain" && argc > 3)
    result = chain(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 10, argc > 5 ? argv[5] : "");
  else if (mode == "compare" && argc > 4) result = compare(argv[2], argv[3], std::atof(argv[4]));
  else if (mode == "sediment-field" && argc > 4)
    result = sedimentField(argv[2], std::atoi(argv[3]), std::atoi(argv[4]) == 1, argc > 5 ? argv[5] : "");
  else if (mode == "sediment-chain" && argc > 2) result = sedimentChain(argv[2]);
  else if (mode == "compare-conc" && argc > 4) result = compareConcentrations(argv[2], argv[3], std::atof(argv[4]));
  else if (mode == "same-flow" && argc > 4) result = sameFlow(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[argc > 5 ? 5 : 4]));
  else if (mode == "agree" && argc > 4) result = agree(argv[2], argv[3], std::atof(argv[4]));
  else if (mode == "groundwater-block" && argc > 2) result = groundwaterBlock(argv[2]);
  else if (mode == "parts" && argc > 5)
    result = sameSolutionInParts(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
  else if (mode == "faster" && argc > 5) result = faster(argv[2], argv[3], argv[4], std::atof(argv[5]));
  finishMpi();
  return result;
}
