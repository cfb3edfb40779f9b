// A straight channel, 24 m long and 6 m wide in columns of 1 m by 1 m, 1 m
// deep over a flat bed in four layers (F 64 = 0), carrying 1.2 m3/s. With
// F 130 a window of 3 by 2 columns in its middle is covered by a block
// three times finer.
//
//   nested_channel plain   the channel alone: writes the velocities of the
//                          column at the window's middle to "velocities".
//   nested_channel nested  the channel with the nested window: no coarse
//                          cell lies under a nested cell, the flow
//                          converges, the nested block gives back what it
//                          takes in, every coarse cross-section up- and
//                          downstream of the window carries the inflow, and
//                          the velocities in the middle of the nested block
//                          are those of the plain channel (from the plain
//                          run's directory) within 2 %.
//   nested_channel tracer-flow  the steady flow of the channel with a window
//                          near its inlet (columns 5..7 by 3..4).
//   nested_channel tracer  continues it for 50 s with water of 18 degrees
//                          flowing into water of 8 and a tracer entering at
//                          1: the heat and the tracer the reach holds are
//                          what came in (no front has reached the outlet
//                          yet) within 1e-6: the joint between the window
//                          and the coarse cells gives each side's water and
//                          diffusion to the other.
//   nested_channel flush   continues for 150 s more: every cell of the
//                          window holds the inflow's temperature and tracer.
//   nested_channel plants-plain   the channel under plants (vegdata A
//                          records of 0.05 on every column, F 115 1):
//                          writes the pressure drop along it.
//   nested_channel plants  the same with the window: every fine cell takes
//                          the plants of the coarse column it lies in, and
//                          the pressure drop is the plain one within 3 %.
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/mpi_chain.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "support/grid_file.h"
#include "support/run_checks.h"
#include "support/test_process.h"

using namespace quelm;

namespace {

constexpr int kAlong = 24, kAcross = 6;
// The tracer's channel is twice as long: no front reaches its outlet.
constexpr int kTracerAlong = 48;
constexpr double kDischarge = 1.2;
// The window: coarse columns 12..14 by 4..5; its middle column is (13, 4).
constexpr int kI1 = 12, kI2 = 14, kJ1 = 4, kJ2 = 5, kMiddleI = 13, kMiddleJ = 4;

using test::check;
using test::failures;

// The tracer's window, near the inlet so that the fronts pass it long
// before they reach the outlet; its middle column is (6, 3).
constexpr int kTI1 = 5, kTI2 = 7, kTJ1 = 3, kTJ2 = 4;
constexpr double kStartTemperature = 8, kInflowTemperature = 18, kInflowTracer = 1;
constexpr double kStep = 2;

std::string control(bool nested, const std::string& tail = "K 1 3000 50000\nK 4 1 1 1 200 1 1\nF 2 UW\n",
                    const int window[4] = nullptr, int along = kAlong) {
  const int plainWindow[4] = {kI1, kI2, kJ1, kJ2};
  if (window == nullptr) window = plainWindow;
  std::ostringstream c;
  c << "Channel with " << (nested ? "a nested window" : "no nesting") << "\n"
    << "G 1 " << along + 3 << " 21 5 1\nG 3 0 0.25 0.5 0.75 1\nN 0 1 1\nF 64 0\n"
    << "F 314 1 1\nF 237 1 " << kDischarge << "\nF 237 2 " << kDischarge << "\nF 24 0\n"
    << tail;
  if (nested) c << "F 130 " << window[0] << " " << window[1] << " " << window[2] << " " << window[3] << "\n";
  return c.str();
}

// The tracer channel: component 0 the temperature, starting at 8 degrees,
// component 1 a tracer; `tail` the run's own lines.
std::string tracerControl(const std::string& tail) {
  const int window[4] = {kTI1, kTI2, kTJ1, kTJ2};
  std::ostringstream c;
  c << "F 67 1\nF 50 2\nG 40 2 10 " << kStartTemperature << " -10 " << kStartTemperature << "\n" << tail;
  return control(getenv("PLAIN") == nullptr, c.str(), window, kTracerAlong);
}

void writeCase(const std::string& dir, const std::string& controlText, int along) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/unstruc") << test::regeneratedGridFile(along, kAcross, 4, [](int i, int j) {
    return test::GridLine{0.0, 1.0, 1.0 * i, 1.0 * j};
  });
  std::ofstream(dir + "/control") << controlText;
}

// Runs the case of directory `dir`, whose control is `controlText`, in this
// process; with `fresh` the directory is made anew with the channel's grid.
bool runIn(const std::string& dir, const std::string& controlText, bool fresh, int along = kAlong) {
  if (fresh) writeCase(dir, controlText, along);
  else std::ofstream(dir + "/control") << controlText;
  if (chdir(dir.c_str()) != 0) return false;
  test::runCaseHere();
  return true;
}

bool start(const std::string& dir, bool nested) { return runIn(dir, control(nested), true); }

bool logContains(const char* text) {
  std::ifstream in(LogFileName);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find(text) != std::string::npos;
}

// The cells of column (i, j) from the bottom up.
std::vector<int> column(int i, int j) {
  std::vector<int> cells;
  for (int c = static_cast<int>(GridZ[i][j][0]); c >= 1 && c <= NoCells; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

int plain() {
  if (!start("nested-channel-plain", false)) return 2;
  check(logContains("Solution converged"), "plain channel converged", 0, 0);
  std::ofstream out("velocities");
  for (int c : column(kMiddleI, kMiddleJ)) out << U[c] << "\n";
  return failures;
}

bool inBlock(int c, const Block& k) { return c >= k.firstCell && c <= k.lastCell; }

// Net discharge (m3/s, toward growing i) between coarse rows i and i + 1.
std::map<int, double> coarseSections() {
  const Block& coarse = Blocks[1];
  std::map<int, double> q;
  for (int s = 1; s <= NoSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0 || !inBlock(a, coarse) || !inBlock(b, coarse)) continue;
    const int ia = Bkooi[Cbed[a]], ib = Bkooi[Cbed[b]];
    if (std::abs(ia - ib) != 1) continue;
    q[std::min(ia, ib)] += (ib > ia ? 1.0 : -1.0) * Fflux[s] / 1000;
  }
  return q;
}

int nested() {
  std::vector<double> reference;
  {
    std::ifstream in("nested-channel-plain/velocities");
    for (double u; in >> u;) reference.push_back(u);
  }
  if (!start("nested-channel-nested", true)) return 2;
  check(NoBlocks == 2 && Blocks[2].nestLevel == 2, "nested blocks", NoBlocks - 1, 1);
  const Block& fine = Blocks[2];

  // The nested block covers the coarse columns kI1-1..kI2+1 by kJ1-1..kJ2+1,
  // between the coarse grid lines kI1-2..kI2+1 and kJ1-2..kJ2+1.
  const double x0 = GridX[kI1 - 2][kJ1 - 2], x1 = GridX[kI2 + 1][kJ1 - 2];
  const double y0 = GridY[kI1 - 2][kJ1 - 2], y1 = GridY[kI1 - 2][kJ2 + 1];
  int under = 0;
  for (int c = Blocks[1].firstCell; c <= Blocks[1].lastCell; ++c)
    under += Cxcenter[c] > x0 && Cxcenter[c] < x1 && Cycenter[c] > y0 && Cycenter[c] < y1;
  check(under == 0, "coarse cells under the nested block", under, 0);
  double fineVolume = 0;
  for (int c = fine.firstCell; c <= fine.lastCell; ++c) fineVolume += Cvol[c];
  const double covered = (x1 - x0) * (y1 - y0) * 1.0;
  check(std::fabs(fineVolume - covered) < 1e-9 * covered, "nested volume less the covered water volume (m3)",
        fineVolume - covered, 1e-9 * covered);

  check(logContains("Solution converged"), "converged below the residual limit", 0, 0);

  // What the coarse cells give to and take from the nested block (m3/s into
  // the block): through the coarse surfaces joined to its boundary records,
  // and through the joined faces of the ring's corner columns, whose cells
  // the generator joins to the coarse cells beside them as any two blocks.
  int joined = 0;
  for (int r = 1; r <= NoNestBoundSurf; ++r) joined += nestedPartnerSurface(r) != 0;
  check(joined == NoNestBoundSurf, "boundary records joined to a coarse cell", joined, NoNestBoundSurf);
  double in = 0, out = 0;
  for (int s = 1; s <= NoSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0 || inBlock(a, fine) == inBlock(b, fine)) continue;
    const double q = (inBlock(b, fine) ? 1.0 : -1.0) * Fflux[s] / 1000;
    (q > 0 ? in : out) += std::fabs(q);
  }
  check(in > 0.2 * kDischarge, "inflow of the nested block (m3/s)", in, 0.2 * kDischarge);
  // The iterations leave about 1.6e-6 (1e-5 when the records' fluxes were
  // put back after each velocity correction).
  check(std::fabs(out - in) <= 4e-6 * in, "nested outflow less inflow, relative", (out - in) / in, 4e-6);

  double worst = 0;
  int sections = 0;
  for (const auto& [row, q] : coarseSections()) {
    if (row >= kI1 - 2 && row <= kI2 + 1) continue;  // the rows beside the nested block
    ++sections;
    worst = std::max(worst, std::fabs(q - kDischarge) / kDischarge);
  }
  check(sections >= kAlong - 8, "coarse cross-sections outside the window", sections, kAlong - 8);
  check(worst < 1e-6, "largest relative discharge error of a coarse cross-section", worst, 1e-6);

  // The middle fine column of coarse column (13, 4).
  const int fi = fine.iFirst + 5 + 3 * (kMiddleI - kI1) - 1;
  const int fj = fine.jFirst + 5 + 3 * (kMiddleJ - kJ1) - 1;
  const std::vector<int> cells = column(fi, fj);
  check(cells.size() == reference.size() && !cells.empty(), "layers of the middle column", cells.size(),
        reference.size());
  double departure = 0;
  for (std::size_t k = 0; k < std::min(cells.size(), reference.size()); ++k)
    departure = std::max(departure, std::fabs(U[cells[k]] - reference[k]) / std::fabs(reference[k]));
  check(departure < 0.02, "largest relative departure of the middle velocities from the plain channel", departure,
        0.02);
  return failures;
}

const char* kTracerDir = "nested-channel-tracer";

int tracerFlow() {
  if (!runIn(kTracerDir, tracerControl("K 1 3000 50000\nK 4 1 1 1 200 1 1\nF 2 UWM\n"), true, kTracerAlong)) return 2;
  check(logContains("Solution converged"), "steady flow converged", 0, 0);
  return failures;
}

// The transient lines that continue the tracer channel for `steps` steps
// from its stored flow (and components, with `components`).
std::string transientTail(int steps, bool components) {
  std::ostringstream c;
  c << "F 33 " << kStep << " 20\nK 1 " << steps << " 50000\nK 4 1 1 1 200 1 1\nM 1 0 " << kInflowTemperature
    << "\nM 1 1 " << kInflowTracer << "\nF 2 UR" << (components ? "O" : "") << "WME\n";
  return c.str();
}

int tracer() {
  constexpr int kSteps = 25;
  if (!runIn(kTracerDir, tracerControl(transientTail(kSteps, false)), false)) return 2;
  check(NoBlocks == 2 && Blocks[2].nestLevel == 2, "nested blocks", NoBlocks - 1, 1);
  // The excess heat (degrees above the start times m3) and the tracer (m3
  // times its unit) the reach holds, and the largest concentration at the
  // outlet, which says that nothing has left yet.
  double heat = 0, tracer = 0, atOutlet = 0;
  for (int c = 1; c <= NoCells; ++c) {
    heat += (Ccomp[0][c] - kStartTemperature) * Cvol[c];
    tracer += Ccomp[1][c] * Cvol[c];
    if (Cxcenter[c] > kTracerAlong - 1) atOutlet = std::max(atOutlet, Ccomp[1][c]);
  }
  const double time = kSteps * kStep;
  check(atOutlet < 1e-6 * kInflowTracer, "tracer at the outlet", atOutlet, 1e-6 * kInflowTracer);
  const double heatIn = kDischarge * (kInflowTemperature - kStartTemperature) * time;
  const double tracerIn = kDischarge * kInflowTracer * time;
  check(std::fabs(heat - heatIn) < 1e-6 * heatIn, "heat held less heat in, relative", (heat - heatIn) / heatIn, 1e-6);
  check(std::fabs(tracer - tracerIn) < 1e-6 * tracerIn, "tracer held less tracer in, relative",
        (tracer - tracerIn) / tracerIn, 1e-6);
  return failures;
}

int flush() {
  if (!runIn(kTracerDir, tracerControl(transientTail(75, true)), false)) return 2;
  double coldest = kInflowTemperature, leastTracer = kInflowTracer;
  for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c) {
    coldest = std::min(coldest, Ccomp[0][c]);
    leastTracer = std::min(leastTracer, Ccomp[1][c]);
  }
  check(kInflowTemperature - coldest < 1e-3, "inflow temperature less the window's coldest cell",
        kInflowTemperature - coldest, 1e-3);
  check(kInflowTracer - leastTracer < 1e-4, "inflow tracer less the window's least", kInflowTracer - leastTracer, 1e-4);
  return failures;
}

// vegdata: plants of parameter 0.05 from below the bed to above the water on
// every column of the whole grid, in its column numbers.
constexpr double kPlants = 0.05;
std::string plantRecords() {
  std::ostringstream v;
  for (int i = 2; i <= kAlong + 1; ++i)
    for (int j = 2; j <= kAcross + 1; ++j) v << "A " << i << " " << j << " -1 0.3 0.6 2 " << kPlants << " "
                                              << kPlants << " " << kPlants << " " << kPlants << "\n";
  return v.str();
}

// The mean pressure of the cells of the first coarse column row less that of
// the last (Pa).
double pressureDrop() {
  double first = 0, last = 0;
  int nFirst = 0, nLast = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Cxcenter[c] < 1) first += Pres[c], ++nFirst;
    if (Cxcenter[c] > kAlong - 1) last += Pres[c], ++nLast;
  }
  return first / std::max(nFirst, 1) - last / std::max(nLast, 1);
}

int plants(bool window) {
  const std::string dir = window ? "nested-channel-plants" : "nested-channel-plants-plain";
  writeCase(dir, control(window, "K 1 3000 50000\nK 4 1 1 1 200 1 1\nF 2 UW\nF 115 1\n"), kAlong);
  std::ofstream(dir + "/vegdata") << plantRecords();
  if (!runIn(dir, control(window, "K 1 3000 50000\nK 4 1 1 1 200 1 1\nF 2 UW\nF 115 1\n"), false)) return 2;
  check(logContains("Solution converged"), "converged", 0, 0);
  const double drop = pressureDrop();
  if (!window) {
    std::ofstream("drop") << drop << "\n";
    return failures;
  }
  check(NoBlocks == 2 && Blocks[2].nestLevel == 2, "nested blocks", NoBlocks - 1, 1);
  int bare = 0;
  for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c) bare += std::fabs(Cporosity[c] - kPlants) > 1e-12;
  check(bare == 0, "fine cells without the plants of their column", bare, 0);
  double plain = 0;
  std::ifstream("../nested-channel-plants-plain/drop") >> plain;
  check(plain > 0 && std::fabs(drop - plain) < 0.03 * plain, "pressure drop less the plain channel's (Pa)",
        drop - plain, 0.03 * plain);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  quelm::test::startTestProcess(argc, argv);
  int result = 2;
  if (mode == "plain") result = plain();
  if (mode == "nested") result = nested();
  if (mode == "tracer-flow") result = tracerFlow();
  if (mode == "tracer") result = tracer();
  if (mode == "flush") result = flush();
  if (mode == "plants-plain") result = plants(false);
  if (mode == "plants") result = plants(true);
  const char* modes[] = {"plain", "nested", "tracer-flow", "tracer", "flush", "plants-plain", "plants"};
  if (std::find(std::begin(modes), std::end(modes), mode) == std::end(modes))
    std::fprintf(stderr, "usage: nested_channel plain|nested|tracer-flow|tracer|flush|plants-plain|plants\n");
  finishMpi();
  return result;
}
