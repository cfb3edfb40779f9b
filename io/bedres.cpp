// The bedres file, the restart file of the bed, and letter R: bedres is
// read, the grid rebuilt from its levels, then the flow result file read.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "control/control.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "io/chain_joint.h"
#include "io/io.h"
#include "io/output_files.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The grid points of a block's columns that lie in the structured tables:
// one line before its first column on.
struct Span {
  int i0, i1, j0, j1;
};
Span gridPoints(const Block& b) {
  return Span{std::max(b.iFirst - 1, 0), std::min(b.iLast, GSets.NoGridI + 1), std::max(b.jFirst - 1, 0),
              std::min(b.jLast, GSets.NoGridJ + 1)};
}

// Blocks of the three-dimensional grid in the computation: the ones in the file.
bool inFile(const Block& b) { return b.skipFlag == 0 && b.blockType == 0; }

// Every layer of a bed of more than two (F 134), top first, whatever F 37:
// the start-up fills them all from the N data sets and the pick-up draws on
// those below the active layer, so a continued run needs them all; otherwise
// the active layer 1 and the layer 0 below it.
// Layers 0..NoBedLayers - 1 at most (F 134 accepts up to 50).
constexpr int MaxLayersInLine = 51;

bool multiLayer() { return BTopLayer.allocated() && FSets.NoBedLayers > 2; }

// The layers of a bed-cell line in file order.
int fileLayers(int layers[], bool activeOnly) {
  int n = 0;
  if (multiLayer()) {
    for (int l = FSets.NoBedLayers - 1; l >= 0; --l) layers[n++] = l;
  } else {
    layers[n++] = 1;
    if (!activeOnly) layers[n++] = 0;
  }
  return n;
}

// Where the record being read starts (the header line, a grid point or a
// bed cell), so that a refusal names its line; -1 when the refusal names its
// place itself.
long RecordAt = -1;
long HeaderAt = -1;

// A line that names a point or cell outside the grid: the file is refused
// before anything is stored there.
[[noreturn]] void refuseBedres(std::FILE* f, const char* what) {
  const std::string place = RecordAt >= 0 ? " (" + recordPlace(f, RecordAt) + ")" : "";
  std::fclose(f);
  stopRun(-3, "Error in reading bedres file: %s%s\n", what, place.c_str());
}

// A line that ends early or holds something other than a number: the bed
// would be restored only in part.
template <typename... Index>
[[noreturn]] void refuseShort(std::FILE* f, const char* kind, Index... index) {
  char what[160];
  if constexpr (sizeof...(Index) == 2)
    std::snprintf(what, sizeof what, "the line of %s (%d, %d) is short or damaged", kind, index...);
  else
    std::snprintf(what, sizeof what, "the line of %s %d is short or damaged", kind, index...);
  refuseBedres(f, what);
}

// Values that are not finite numbers (nan, inf, or beyond the range of a
// double) and levels beyond the plausible bound: the grid regenerated from
// them would differ from the one stored.
template <typename... Index>
void checkValues(std::FILE* f, std::initializer_list<double> values, const char* kind, Index... index) {
  if (allPlausible(values)) return;
  char what[160];
  if constexpr (sizeof...(Index) == 2)
    std::snprintf(what, sizeof what, "a value of %s (%d, %d) is not a finite number within %g", kind, index...,
                  MaxValueMagnitude);
  else
    std::snprintf(what, sizeof what, "a value of %s %d is not a finite number within %g", kind, index...,
                  MaxValueMagnitude);
  refuseBedres(f, what);
}

// Skips the blanks of the current line: true when a value follows on it,
// false at its end (the line end is left to be read).
bool valueFollowsOnLine(std::FILE* f) {
  int c;
  do c = std::fgetc(f);
  while (c == ' ' || c == '\t' || c == '\r');
  if (c == EOF) return false;
  std::ungetc(c, f);
  return c != '\n';
}

// A bed-cell line whose layer values are not as many as this run's layers
// take: the file was written with another number of bed layers, and its
// values would go into the wrong layers and cells.
[[noreturn]] void refuseLayerValues(std::FILE* f, int b, int found, int layers) {
  const int wanted = layers * (GSets.NoSizes + 1);
  char what[400];
  std::snprintf(what, sizeof what,
                "the line of bed cell %d holds %d layer values, where this run reads %d (%d layers of a thickness "
                "and %d fractions): the file was written with another number of bed layers; give F 134 the value "
                "of the run that wrote it",
                b, found, wanted, layers, GSets.NoSizes);
  refuseBedres(f, what);
}

// The restart mark of the file being read ("" when it has none).
std::string BedresMark;

std::string bedresInputName() {
  char name[FileNameSize];
  if (MpiBlock >= 1)
    std::snprintf(name, sizeof name, "bedres.mpi%d", MpiBlock);
  else
    std::snprintf(name, sizeof name, "bedres");
  return name;
}

// The bed cells the header line of the file being read gives; -1 when the
// line does not give them.
int HeaderBedCells = -1;
// The cell count of the grid that wrote the file, -1 when its header has
// none.
int HeaderCells = -1;

}  // namespace

namespace {

// The bed of a diverged solution goes beside the restart file, never over it.
const char* bedresExtension() { return WritingDivergedField ? ".diverged" : ".t"; }

}  // namespace

std::string plainBedresFileName() {
  if (numberedOutput()) return "";
  char name[FileNameSize];
  processFileName(name, sizeof name, "bedres", bedresExtension());
  return name;
}

void writeBedres() {
  const ResultOutput output{"bedres", bedresExtension(), "bedres.", "bedres.mpi%d.", 4, ""};
  char name[FileNameSize];
  std::FILE* f = openResultOutput(name, sizeof name, output, "cannot open file '%s' ");

  std::fprintf(f, "Results from QUELM 2.0, iter = %d\n", BedStepsBefore + Iter);
  std::fprintf(f, "K %d %d %d %d %d %22.17lf %d\n", GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes, NoBedCells, MaxDepth, NoCells);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!inFile(Blocks[b])) continue;
    const Span s = gridPoints(Blocks[b]);
    for (int i = s.i0; i <= s.i1; ++i)
      for (int j = s.j0; j <= s.j1; ++j)
        std::fprintf(f, "%d %d %6.1lf %20.14lf %20.14lf %lf %lf\n", i, j, GridZ[i][j][0], GridZ[i][j][1],
                     GridZ[i][j][GSets.NoGridK], Grid2D[grid2d::nonErodibleLevel][i][j], Grid2D[grid2d::bedMovement][i][j]);
  }

  int layers[MaxLayersInLine];
  const int noLayers = fileLayers(layers, false);
  for (int b = 1; b <= NoBedCells; ++b) {
    std::fprintf(f, "%d %d %lf %lf %lf ", b, Bcellt[b], Broughness[b], Croughness[Bcellt[b]], Bformheight[b]);
    for (int n = 0; n < noLayers; ++n)
      for (int slot = 0; slot <= GSets.NoSizes; ++slot) std::fprintf(f, "%lf ", BSedDistrib[layers[n]][slot][b]);
    std::fprintf(f, "\n");
  }
  // The grid and moment of the restart set, after the last bed cell, where
  // readers that stop there pass it over.
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  closeWritten(f, name);
  std::snprintf(LastBedresFileName, sizeof LastBedresFileName, "%s", name);
}

char readBedresLevels(std::FILE* f) {
  BedresMark = trailingRestartMark(f);
  // The count of the run's bed steps goes on from the file's: a count below
  // 0 or beyond an int would restart or wrap it.
  long long iter = -1;
  RecordAt = 0;
  const bool iterRead = std::fscanf(f, "Results from QUELM 2.0, iter = %lld", &iter) == 1;
  if (iterRead && (iter < 0 || iter > INT_MAX)) {
    char what[160];
    std::snprintf(what, sizeof what, "the iteration count %lld of the first line lies outside 0..%d", iter, INT_MAX);
    refuseBedres(f, what);
  }
  std::fscanf(f, "\n");
  BedresIter = iterRead ? static_cast<int>(iter) : -1;
  HeaderAt = RecordAt = std::ftell(f);

  char letter = 0;
  int counts[4] = {-1, -1, -1, -1};
  int bedCells = 0, cells = 0;
  double maxDepth = MaxDepth;
  const int n = std::fscanf(f, "%c %d %d %d %d %d %lf %d\n", &letter, &counts[0], &counts[1], &counts[2], &counts[3],
                            &bedCells, &maxDepth, &cells);
  // The depth shapes the regenerated grid. 0 is what a run writes when it
  // has not generated a grid, and the regeneration then finds the depth.
  if (n >= 7 && !(maxDepth >= 0 && plausibleLevel(maxDepth))) {
    char what[160];
    std::snprintf(what, sizeof what, "the maximum depth %g in the header line is not a depth from 0 to %g m",
                  maxDepth, MaxLevelMagnitude);
    refuseBedres(f, what);
  }
  if (n >= 7) MaxDepth = maxDepth;
  // A count below 0 is no count: the file is damaged.
  if (n >= 6 && bedCells < 0) {
    char what[160];
    std::snprintf(what, sizeof what, "the header line gives %d bed cells, a count below 0", bedCells);
    refuseBedres(f, what);
  }
  if (n >= 8 && cells < 0) {
    char what[160];
    std::snprintf(what, sizeof what, "the header line gives %d cells, a count below 0", cells);
    refuseBedres(f, what);
  }
  HeaderBedCells = n >= 6 ? bedCells : -1;
  HeaderCells = n >= 8 ? cells : -1;
  const int control[4] = {GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes};
  if (!std::equal(counts, counts + 4, control)) {
    logWrite("Error in reading bedres file: array size is not correct\n");
    const char* const lines[4] = {"Number of bedres grid lines in i direction is %d, and in control file %d.\n",
                                  "Number of bedres grid lines in j direction is %d, and in control file %d.\n",
                                  "Number of bedres grid lines in k direction is %d, and in control file %d.\n",
                                  "Number of bedres sediment sizes is %d, and in control file %d.\n"};
    for (int k = 0; k < 4; ++k)
      if (counts[k] != control[k]) logWrite(lines[k], counts[k], control[k]);
    std::fclose(f);
    stopRun(-3);
  }

  for (int b = 1; b <= NoBlocks; ++b) {
    if (!inFile(Blocks[b])) continue;
    const Span s = gridPoints(Blocks[b]);
    // The walk goes on from the point a line names, as the writer's lines
    // follow the walk.
    for (int i = s.i0; i <= s.i1; ++i) {
      for (int j = s.j0; j <= s.j1; ++j) {
        int fi, fj;
        double v[5];
        RecordAt = std::ftell(f);
        if (std::fscanf(f, "%d %d ", &fi, &fj) != 2 ||
            std::fscanf(f, "%lf %lf %lf %lf %lf\n", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
          refuseShort(f, "grid point", i, j);
        if (fi < 0 || fi > GSets.NoGridI + 1 || fj < 0 || fj > GSets.NoGridJ + 1) {
          char what[160];
          std::snprintf(what, sizeof what, "grid point (%d, %d) lies outside i 0..%d, j 0..%d", fi, fj, GSets.NoGridI + 1,
                        GSets.NoGridJ + 1);
          refuseBedres(f, what);
        }
        // Not a number at all first, then a level beyond its bound, then any
        // other value beyond the bound of a value.
        if (!allFinite({v[0], v[1], v[2], v[3], v[4]})) checkValues(f, {v[0], v[1], v[2], v[3], v[4]}, "grid point", fi, fj);
        if (!plausibleLevel(v[1]) || !plausibleLevel(v[2]) || !plausibleLevel(v[3])) {
          char what[200];
          std::snprintf(what, sizeof what, "a level of grid point (%d, %d) lies beyond %g m", fi, fj,
                        MaxLevelMagnitude);
          refuseBedres(f, what);
        }
        checkValues(f, {v[0], v[4]}, "grid point", fi, fj);
        // The writer's lines follow this walk: a line of another point means
        // a line missing or out of place, and the points after it would take
        // the values of their neighbours.
        if (fi != i || fj != j) {
          char what[200];
          std::snprintf(what, sizeof what, "the line names grid point (%d, %d) where the grid's walk expects (%d, %d): "
                        "a line is missing or out of place", fi, fj, i, j);
          refuseBedres(f, what);
        }
        GridZ[i][j][0] = v[0];
        GridZ[i][j][1] = v[1];
        GridZ[i][j][GSets.NoGridK] = v[2];
        Grid2D[grid2d::nonErodibleLevel][i][j] = v[3];
        Grid2D[grid2d::bedMovement][i][j] = v[4];
      }
    }
  }
  return letter;
}

void readBedresCells(std::FILE* f, char letter) {
  // The lines of the bed cells fit only the grid they were written for.
  if (HeaderBedCells >= 0 && HeaderBedCells != NoBedCells) {
    RecordAt = HeaderAt;
    char what[400];
    std::snprintf(what, sizeof what,
                  "the header line gives %d bed cells, the grid built from its levels %d: the file was written for "
                  "another grid; give letter R the bedres of a run on this grid (its bedres.t renamed bedres), or "
                  "leave out R to start from this grid's own bed",
                  HeaderBedCells, NoBedCells);
    refuseBedres(f, what);
  }
  int layers[MaxLayersInLine];
  const int noLayers = fileLayers(layers, letter == 'H');
  for (int b = 1; b <= NoBedCells; ++b) {
    int number, bottom;
    double roughness, cellRoughness, formHeight;
    RecordAt = std::ftell(f);
    if (std::fscanf(f, "%d %d", &number, &bottom) != 2 ||
        std::fscanf(f, "%lf %lf %lf", &roughness, &cellRoughness, &formHeight) != 3)
      refuseShort(f, "bed cell", b);
    if (number != b) {
      char what[160];
      std::snprintf(what, sizeof what, "the line of bed cell %d names bed cell %d: a line is missing or out of place", b,
                    number);
      refuseBedres(f, what);
    }
    // A column without cells (under a nested block, or dry) is written with
    // bottom cell 0; it is read back so when the rebuilt grid has no cells
    // there either. A whole file whose cells do not fit otherwise was written
    // by a run that built its grid otherwise: the grid lines and bed cells
    // agree, the layers of the cells do not.
    const bool emptyColumn = bottom == 0 && Bcellt[b] == 0;
    if (!emptyColumn && !isCell(bottom)) {
      char counts[120] = "";
      if (HeaderCells >= 0 && HeaderCells != NoCells)
        std::snprintf(counts, sizeof counts, " (%d cells, where this run's grid has %d)", HeaderCells, NoCells);
      char what[400];
      if (bottom == 0)
        std::snprintf(what, sizeof what,
                      "bed cell %d has no cells in the file, but its column holds cells from %d in the grid built "
                      "from its levels",
                      b, Bcellt[b]);
      else
        std::snprintf(what, sizeof what,
                      "bottom cell %d of bed cell %d lies outside the cells 1..%d: the file was written for a grid "
                      "of other cells%s, so F 209, G 1 or F 94 differ from the run that wrote it; give them the "
                      "values of that run, or give letter R the bedres of a run with these",
                      bottom, b, NoCells, counts);
      refuseBedres(f, what);
    }
    checkValues(f, {roughness, cellRoughness, formHeight}, "bed cell", b);
    Bcellt[b] = bottom;
    Broughness[b] = roughness;
    if (!emptyColumn) Croughness[bottom] = cellRoughness;
    Bformheight[b] = formHeight;
    // The layer values stand on the cell's own line, as many as the layers
    // take.
    int found = 0;
    for (int n = 0; n < noLayers; ++n) {
      for (int slot = 0; slot <= GSets.NoSizes; ++slot) {
        if (!valueFollowsOnLine(f)) refuseLayerValues(f, b, found, noLayers);
        double value;
        if (std::fscanf(f, "%lf", &value) != 1) refuseShort(f, "bed cell", b);
        checkValues(f, {value}, "bed cell", b);
        // A thickness or a fraction below 0 is no bed.
        if (value < 0) {
          char what[160];
          std::snprintf(what, sizeof what, "the line of bed cell %d gives layer %d a %s of %g, below 0", b, layers[n],
                        slot == 0 ? "thickness" : "fraction", value);
          refuseBedres(f, what);
        }
        BSedDistrib[layers[n]][slot][b] = value;
        ++found;
      }
    }
    if (valueFollowsOnLine(f)) {
      while (valueFollowsOnLine(f) && std::fscanf(f, "%*s") == 0) ++found;
      refuseLayerValues(f, b, found, noLayers);
    }
    std::fscanf(f, "\n");
  }
  // More than white space and the mark after the last bed cell (an extra
  // record, or a second file appended) is refused, as in the result file.
  if (!onlyRestartMarkFollows(f)) {
    RecordAt = -1;
    const std::string where = recordPlace(f, std::ftell(f) - 1);
    char what[400];
    std::snprintf(what, sizeof what,
                  "it holds more data after the line of its last bed cell %d, %s: the file holds records beyond the "
                  "%d bed cells of the grid",
                  NoBedCells, where.c_str(), NoBedCells);
    refuseBedres(f, what);
  }
  if (noLayers > 0 && NoBedCells > 0) BedresLayersRead = 1;
}

bool keepsCellsUnderMovedBed(bool bedMovedByCorners, bool sedimentLoopFollows, int cellsHeld) {
  return bedMovedByCorners && sedimentLoopFollows && cellsHeld > 0;
}

void readres() {
  // The log must be reachable for the whole operation.
  requireLogReachable();

  char name[FileNameSize];
  std::snprintf(name, sizeof name, "%s", bedresInputName().c_str());
  std::FILE* f = openOptionalInputFile(name);
  requireRestartOnEveryBlock(name, f != nullptr, ENOENT, 'R');
  if (!f) {
    logWrite("Have not used 'bedres' file\n");
    // A run writes its bed to bedres.t, so that a restart never reads a
    // half-written bed: the user renames it to restart from it.
    char written[FileNameSize];
    processFileName(written, sizeof written, "bedres", ".t");
    logWrite("(a result write puts the bed into '%s': rename it to '%s' to restart from that bed)\n", written, name);
  } else {
    const char letter = readBedresLevels(f);
    const bool sedimentLoopFollows = std::memchr(FSets.RunChoice, 'S', TaskPositions) != nullptr;
    if (keepsCellsUnderMovedBed(bedMovedByCorners(), sedimentLoopFollows, NoCells)) {
      logWrite("The bed levels of '%s' move the bed points only: the cells keep the grid read before, as the bed "
               "change without grid update (F 255, F 68 2) of the sediment run keeps them\n",
               name);
    } else {
      // A grid read with its cells is the grid of the run that wrote it:
      // built again from that run's levels, its lines keep their counts
      // within a micrometre of a step, as at each rebuild of that run.
      // Counted afresh, lines of one depth that differ in round-off fell on
      // both sides of the top step and the columns lost cells.
      const bool keepCounts = GridCellsFromFile;
      if (keepCounts) takeLineCountsOfGrid();
      KeepsLineCounts = keepCounts;
      const int generated = Unstructure();
      KeepsLineCounts = false;
      // A grid the generator could not finish must not take the bed's cells.
      if (generated < 0) {
        std::fclose(f);
        const std::string why = generatorFailure();
        stopRun(generated == -1 ? -3 : -1,
                "Error: the grid of the bed levels of '%s' could not be built (generator result %d)%s%s\n", name,
                generated, why.empty() ? "" : ": ", why.c_str());
      }
      metric();
      updateGridIndexes();
    }
    readBedresCells(f, letter);
    std::fclose(f);
    // The grid is the one built from the file's levels by now.
    checkRestartMark(name, BedresMark);
  }
  readResultFile();
}

}  // namespace quelm
