// The data sets that the grid change (gridchange) reads again from the
// control file: the Z data sets and P 3, through the control reader, with
// its number rule and its refusals naming the line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/input_file.h"
#include "common/process.h"
#include "common/stop.h"
#include "control/control.h"
#include "control/reader.h"
#include "control/values.h"
#include "model/params.h"

namespace quelm::control {

namespace {

// The title line is text: a capital in it starts no data set.
void skipTitle(std::FILE* control) {
  for (int pos = 1; pos <= MaxTitleChars + 1; ++pos) {
    const int c = std::fgetc(control);
    if (c == EOF || c < ' ' || c > '~') return;
  }
}

// The percentages p1..pK of the levels: rising, within 0..100, the last 100.
bool levelPercentagesFit(const double* p, int levels) {
  for (int k = 1; k <= levels; ++k) {
    if (!(p[k] >= 0 && p[k] <= 100)) return false;
    if (k > 1 && p[k] < p[k - 1]) return false;
  }
  return levels >= 1 && std::fabs(p[levels] - 100) <= 1e-5;
}

// One Z data set: the region, then a percentage for every level of G 1.
LevelRegion readZ() {
  LevelRegion z;
  if (!readInt(z.i1) || !readInt(z.i2) || !readInt(z.j1) || !readInt(z.j2)) refuse(1, "Input error for Z in control");
  if (!(2 <= z.i1 && z.i1 <= z.i2 && z.i2 <= GSets.NoGridI && 2 <= z.j1 && z.j1 <= z.j2 && z.j2 <= GSets.NoGridJ))
    refuse(1, "Input error for Z in control");
  if (GSets.NoGridK + 2 > kLevelTable)
    refuse(2, "Increase array size kLevelTable (%d) of the Z data set, or give G 1 at most %d levels\n", kLevelTable,
           kLevelTable - 2);
  for (int k = 1; k <= GSets.NoGridK; ++k)
    if (!readDouble(z.percent[k])) refuse(1, "Input error for Z in control");
  if (!levelPercentagesFit(z.percent, GSets.NoGridK)) refuse(1, "Input error for Z in control");
  return z;
}

// P 3 again; other P data sets are left as read.
void readP3() {
  int key = 0;
  if (!readKeyInt(key) || key != 3) return;
  int values[4] = {PSets.P3Int1, PSets.PlotJ, PSets.PlotLevel, PSets.PlotSize};
  if (readFormat("%d%d%d%d", &values[0], &values[1], &values[2], &values[3]) != 4 ||
      !plotPositionFits(values[0], values[1], values[2], values[3]))
    refuse(1, "Input error for P 3 in control");
  PSets.P3Int1 = values[0], PSets.PlotJ = values[1], PSets.PlotLevel = values[2], PSets.PlotSize = values[3];
}

}  // namespace

void readGridchangeDataSets(const std::function<void(const LevelRegion&)>& apply) {
  std::FILE* control = openInputFile("control");
  if (!control) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, " cannot open file 'control'");
    stopRun(-3, "Error, cannot open file 'control' (%s)\n", std::strerror(error));
  }
  ControlStream = control;
  for (int c = std::fgetc(control); c != EOF; c = std::fgetc(control)) {
    const long start = std::ftell(control) - 1;
    if (c == 'T') {
      skipTitle(control);
    } else if (c == 'Z') {
      beginDataSet("Z", start);
      const LevelRegion z = readZ();
      apply(z);
    } else if (c == 'P') {
      beginDataSet("P 3", start);
      readP3();
    }
    endDataSets();
  }
  ControlStream = nullptr;
  std::fclose(control);
}

}  // namespace quelm::control
