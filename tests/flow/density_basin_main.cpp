// End-to-end run of the density-driven circulation: a closed basin 10 m
// long, 1 m wide and 1 m deep in 10 x 1 columns of 4 layers (F 64 = 0 makes
// it the layers of its default level table), no inflow or
// outflow, the west half filled with water of 10 degrees and the east half
// with water of 20 degrees (F 69 seventh integer 1), run transient with the
// temperature transported (F 67) and the density sources on (F 40).
//
//   density_basin LINES   the control lines LINES (separated by ';') choose
//                         the variant; after the run the lighter warm water
//                         must flow west over the denser cold water, which
//                         flows east along the bed, and no water may cross
//                         a cross-section on balance.
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "engined2/driver.h"
#include "flow/sources.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/cross_sections.h"
#include "support/grid_file.h"

using namespace quelm;

namespace {

int failures = 0;

void check(bool ok, const char* what, double value, double limit) {
  std::printf("%s %s: %.6g (limit %.6g)\n", ok ? "ok  " : "FAIL", what, value, limit);
  if (!ok) ++failures;
}

bool logContains(const char* text) {
  std::ifstream in(LogFileName);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find(text) != std::string::npos;
}

// The column of cells above the bottom cell nearest to x, bottom first.
std::vector<int> columnAt(double x) {
  int best = 0;
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellb[c] == 0 && (best == 0 || std::fabs(Cxcenter[c] - x) < std::fabs(Cxcenter[best] - x))) best = c;
  std::vector<int> cells;
  for (int c = best; c > 0; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

int circulation(std::string lines) {
  std::string suffix;
  for (char c : lines) suffix += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  std::replace(lines.begin(), lines.end(), ';', '\n');
  const std::string dir = "density-basin-" + suffix;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/control") << "Closed basin: 10 x 1 columns of 1 m x 1 m, flat bed at 0 m, water at 1 m\n"
                                     "G 1 13 4 6 1\nN 0 1 1.0\nF 2 UW\n"
                                     "F 33 2 20\nF 62 1\nF 67 1\nF 200 2 1e-4 1e-4 0.01 0.01\nK 1 40 50000\nK 4 1 1 1 200 1 1\n"
                                  << lines << "\n";
  std::ofstream(dir + "/unstruc") << test::regeneratedGridFile(10, 1, 4, [](int i, int j) {
    return test::GridLine{0.0, 1.0, 1.0 * i, 1.0 * j};
  });
  if (chdir(dir.c_str()) != 0) return 2;
  prepareProcess();
  kread();
  allocateUnstructuredArrays();
  runTaskLetters();

  check(!logContains("diverged"), "run without divergence", 0, 0);
  check(!logContains("give no force"), "a density variant applies", 0, 0);
  // Between the warm and the cold half: warm water westwards at the
  // surface, cold water eastwards at the bed.
  const std::vector<int> middle = columnAt(5.0);
  check(middle.size() >= 2, "cells of the middle column", static_cast<double>(middle.size()), 2);
  if (middle.size() < 2) return failures;
  for (int c : middle) std::printf("     z %.3f U %.4g\n", Czcenter[c], U[c]);
  double speed = 0;
  for (int c = 1; c <= NoCells; ++c) speed = std::max(speed, std::fabs(U[c]));
  const double top = U[middle.back()], bed = U[middle.front()];
  std::printf("     U at the surface %.4g, at the bed %.4g, largest speed %.4g\n", top, bed, speed);
  check(top < -0.1 * speed, "surface velocity in the middle, westwards", top, -0.1 * speed);
  check(bed > 0.1 * speed, "bed velocity in the middle, eastwards", bed, 0.1 * speed);
  // The fronts of a lock exchange between layers of equal depth H move
  // at about half of sqrt(g' H), g' the reduced gravity.
  const double reduced = 9.81 * (waterDensity(10) - waterDensity(20)) / waterDensity(10);
  double depth = 0;
  for (int c : middle) depth += 2 * Ckdist[c];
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

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &MpiRank);
  MpiBlock = MpiRank + 1;
  MPI_Comm_size(MPI_COMM_WORLD, &NoProcesses);
  const int result = circulation(argc > 1 ? argv[1] : "");
  MPI_Finalize();
  return result;
}
