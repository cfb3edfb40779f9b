// gridchange: the vertical levels of chosen regions of the structured grid
// redistributed by the Z data sets of the control file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "control/control.h"
#include "grid/grid.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The level percentages of a Z data set live in a table of this size.
constexpr int kLevelTable = 30;

// The percentages p1..pK of the levels: rising, within 0..100, the last 100.
bool levelPercentagesFit(const double* p, int levels) {
  for (int k = 1; k <= levels; ++k) {
    if (!(p[k] >= 0 && p[k] <= 100)) return false;
    if (k > 1 && p[k] < p[k - 1]) return false;
  }
  return levels >= 1 && std::fabs(p[levels] - 100) <= 1e-5;
}

[[noreturn]] void refuseZ(std::FILE* control) {
  std::fclose(control);
  stopRun(1, "Input error for Z in control");
}

// One Z data set: the region and its level percentages; every grid line of
// the region gets its levels between its bed and its surface.
void applyZDataSet(std::FILE* control) {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  if (std::fscanf(control, "%d%d%d%d", &i1, &i2, &j1, &j2) != 4) refuseZ(control);
  if (!(2 <= i1 && i1 <= i2 && i2 <= NoGridI && 2 <= j1 && j1 <= j2 && j2 <= NoGridJ)) refuseZ(control);
  if (NoGridK + 2 > kLevelTable) {
    std::fclose(control);
    stopRun(2, "Increase array size kLevelTable (%d) of the Z data set, or give G 1 at most %d levels\n", kLevelTable,
            kLevelTable - 2);
  }
  double p[kLevelTable] = {0};
  for (int k = 1; k <= NoGridK; ++k)
    if (std::fscanf(control, "%lf", &p[k]) != 1) refuseZ(control);
  if (!levelPercentagesFit(p, NoGridK)) refuseZ(control);
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) {
      const double zb = GridZ[i][j][1], zs = GridZ[i][j][NoGridK];
      for (int k = 1; k <= NoGridK; ++k) GridZ[i][j][k] = zb + (zs - zb) * p[k] * 0.01;
    }
}

// The title line is text: a capital in it starts no data set.
void skipTitle(std::FILE* control) {
  for (int pos = 1; pos <= MaxTitleChars + 1; ++pos) {
    const int c = std::fgetc(control);
    if (c == EOF || c < ' ' || c > '~') return;
  }
}

}  // namespace

void gridchange() {
  std::FILE* control = openInputFile("control");
  if (!control) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, " cannot open file 'control'");
    stopRun(-3, "Error, cannot open file 'control' (%s)\n", std::strerror(error));
  }
  std::snprintf(StatusText2, sizeof StatusText2, " Gridchange  ");
  logWrite(" In gridchange \n\n");
  for (int c = std::fgetc(control); c != EOF; c = std::fgetc(control)) {
    if (c == 'T')
      skipTitle(control);
    else if (c == 'Z')
      applyZDataSet(control);
    else if (c == 'P')
      rereadP3(control);
  }
  logWrite(" End of gridchange \n\n");
  std::fclose(control);
  std::snprintf(StatusText, sizeof StatusText, " After gridchange  ");
}

}  // namespace quelm
