// The control-file reader and its public entry points.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>

#include "model/params.h"

namespace quelm {

// The task letters of F 2. The driver runs the first ten characters of the
// data set; other capitals there are refused, while lower-case letters,
// digits and blanks are skipped.
inline constexpr const char* TaskLetters = "ACDEFGHIKLMNORSUVWXY";
inline constexpr int TaskPositions = 10;

// Whether the task letters of F 2 hold one of `letters`.
inline bool taskLettersInclude(const char* letters) {
  for (int p = 0; p < TaskPositions; ++p)
    if (FSets.RunChoice[p] != '\0' && std::strchr(letters, FSets.RunChoice[p]) != nullptr) return true;
  return false;
}

// Creates the process log, sets every default, reads the control file and
// its side files and allocates the structured arrays. Ends the process on a
// refused data set.
namespace control { void kread(); }
using control::kread;

// Starts the residual log vexlin anew with its header line when F 293 was
// given: called once the run's start checks have passed, so that a run
// refused at its start leaves an earlier run's file as it was. Ends the run
// with -3 when it cannot be created.
namespace control { void startResidualFile(); }
using control::startResidualFile;

// Gives every control parameter, table and run-state variable its default.
namespace control { void setControlDefaults(); }
using control::setControlDefaults;

// Starts the values the run changes (model/run_values.h) from the control
// values read.
namespace control { void startRunValues(); }
using control::startRunValues;

// The first pass over the open control stream: recognises data sets byte by
// byte and runs their handlers (exposed for tests).
namespace control { void scanControlFirstPass(); }
using control::scanControlFirstPass;

// Writes "control.new": the title, the main F data sets, the grid, its level
// table and the G, P, S, I, W and K data sets as control-file lines that the
// reader reads back to the same values (to the six decimals written). Ends
// the process with exit code -4 when the file cannot be opened.
namespace control { void writeControlNew(); }
using control::writeControlNew;

// Writes a minimal control file `control` from the grid sizes: the title,
// G 1, levels in equal steps (G 3), W 1, W 2 with the first, middle and last
// i line, K 1 and K 2. Sets VerticalDistribution and the W 2 list. Returns
// the result of closing the file; -4 when it cannot be opened. No task
// calls it: it overwrites the run's control file.
namespace control { int writeDefaultControl(); }
using control::writeDefaultControl;

// The ranges of the P 3 values: the plot line j 0..NoGridJ + 1, the level
// 1..NoGridK + 1, the size 0..NoSizes, the first value at least 1.
// A failed test records these ranges for the refusal's line.
namespace control { bool plotPositionFits(int p3Int1, int plotJ, int plotLevel, int plotSize); }
using control::plotPositionFits;

// The level percentages of a Z data set live in a table of this size.
inline constexpr int kLevelTable = 30;

// A Z data set: the region of grid lines i1..i2, j1..j2 and the percentage
// of the way from bed to surface of each level 1..NoGridK.
struct LevelRegion {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  double percent[kLevelTable] = {0};
};

// Reads the control file again for the grid change: each Z data set, handed
// to `apply` as it is read, and P 3, read again. A title's capitals start no
// data set. A missing control file ends with -3, a refused Z or P 3 with -1
// naming its line, more levels than the table holds with 2.
namespace control { void readGridchangeDataSets(const std::function<void(const LevelRegion&)>& apply); }
using control::readGridchangeDataSets;

}  // namespace quelm
