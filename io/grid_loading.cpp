// Loading a grid (task letter U): the unstruc file and its side files, and
// everything the solvers need before the first iteration: blocked columns,
// geometry, the reference columns of the free surface, the discharge groups
// at the ends of the process chain, the levels shared with the neighbouring
// processes, bed cells and the columns of the monitoring points.
//
// Every process of the chain runs the loader at the same point: it
// exchanges levels with its neighbours, passes a barrier, and the geometry
// exchanges its interface lists.
#include <mpi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/stop.h"
#include "grid/boxes.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "grid/water_bodies.h"
#include "io/chain_joint.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/generator_arrays.h"
#include "model/model.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"

namespace quelm {

namespace {

// Doubles in one level message between neighbouring processes.
constexpr int LevelBufferSize = 5000;

void __attribute__((format(printf, 1, 2))) setStatus(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(StatusText, sizeof StatusText, fmt, args);
  va_end(args);
  updateStatus();
}

// --- Discharges and boundary types --------------------------------------------

// The control file's boundary types (F 263) and discharges: F 237 for every
// run, F 337 per block in block mode, each only for the groups it names.
// Discharges are kept in kg/s, kWaterDensity times the m3/s given.
void applyGroupInputs() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    DischargeGroup& group = DischargeGroups[g];
    if (groupBoundaryTypeGiven(g)) group.boundaryType = FSets.GroupBoundaryTypeInput[g];
    if (FSets.GroupDischargeInput[g] > 0) group.discharge = kWaterDensity * FSets.GroupDischargeInput[g];
  }
  if (MpiBlock < 1 || MpiBlock >= BlockGroupRows) return;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (blockGroupDischargeGiven(MpiBlock, g))
      DischargeGroups[g].discharge = kWaterDensity * FSets.BlockGroupDischarge[MpiBlock][g];
}

// --- Blocked columns and smoothing (file versions 0 to 2) -----------------------

// Each process of a chain of blocks reads a part of the whole grid with
// columns numbered from its own first, while one control file serves them
// all: a G 13 box in the whole grid's columns would otherwise block the
// same local columns in every part. Neighbouring parts share one column (the
// last of a part is the first of the next), so a part's first column is the
// whole grid's column iFirst plus the columns (less one) of the parts before
// it (grid/boxes.h places the boxes with that shift).
void placeBoxesInThisPart() {
  BoxColumnShift = 0;
  if (MpiBlock < 1 || KoosurfFlag == 1 || NoBlocks < 1) return;
  int steps = Blocks[1].iLast - Blocks[1].iFirst, before = 0;
  MPI_Exscan(&steps, &before, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  if (MpiRank == 0) before = 0;  // MPI_Exscan leaves the first process's result undefined
  BoxColumnShift = before;
  if (BoxColumnShift == 0 || GSets.NoG13 < 1) return;
  logWrite("Note: the G 13 boxes are given in the whole chain's columns; this process's columns i = %d to %d are "
           "its columns %d to %d\n",
           Blocks[1].iFirst, Blocks[1].iLast, Blocks[1].iFirst + BoxColumnShift, Blocks[1].iLast + BoxColumnShift);
}

// The nested window of F 130 is given in the whole chain's columns, as the
// G 13 boxes are. The one process whose own columns hold the window with
// its ring builds it, in its own column numbers; the others build none. A
// window whose ring reaches a column two processes share, or lies beyond
// every part, is refused on every process: the shared column is computed
// in both parts, and the window would be cut at the join. Collective.
void placeNestedWindowInThisPart() {
  NestWindowElsewhere = false;
  if (MpiBlock < 1 || KoosurfFlag == 1 || NoBlocks < 1 || NoProcesses < 2 || FSets.NestI1 < 1) return;
  const Block& k = Blocks[1];
  const int ownFirst = k.iFirst + (MpiRank > 0 ? 1 : 0);
  const int ownLast = k.iLast - (MpiRank < NoProcesses - 1 ? 1 : 0);
  const int i1 = FSets.NestI1 - BoxColumnShift, i2 = FSets.NestI2 - BoxColumnShift;
  const int mine = i1 - 1 >= ownFirst && i2 + 1 <= ownLast ? 1 : 0;
  int holders = 0;
  MPI_Allreduce(&mine, &holders, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  if (holders != 1)
    stopRun(-1,
            "Error in control file: the nested window of F 130 (i %d..%d, j %d..%d, the whole chain's columns) "
            "with its ring of one column (i %d..%d) must lie within the columns of one process of the chain of "
            "%d, off the columns two processes share; this process holds the whole chain's columns i = %d to %d, "
            "its own (not shared) %d to %d\n",
            FSets.NestI1, FSets.NestI2, FSets.NestJ1, FSets.NestJ2, FSets.NestI1 - 1, FSets.NestI2 + 1,
            NoProcesses, k.iFirst + BoxColumnShift, k.iLast + BoxColumnShift, ownFirst + BoxColumnShift,
            ownLast + BoxColumnShift);
  NestWindowElsewhere = mine == 0;
  if (mine == 1)
    logWrite("Note: the nested window of F 130 (i %d..%d of the whole chain) lies in this process's columns %d..%d\n",
             FSets.NestI1, FSets.NestI2, i1, i2);
  else
    logWrite("Note: the nested window of F 130 (i %d..%d of the whole chain) lies in another process's columns\n",
             FSets.NestI1, FSets.NestI2);
}

// Marks the columns of the G 13 boxes in GridBlocked and returns how many
// were marked (a column in two boxes counts twice).
int markBlockedColumns() {
  const int lastI = static_cast<int>(GridBlocked.rows()) - 1;
  const int lastJ = static_cast<int>(GridBlocked.cols()) - 1;
  int count = 0;
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec box = boxInThisPart(n);
    for (int i = std::max(box.i1, 0); i <= std::min(box.i2, lastI); ++i)
      for (int j = std::max(box.j1, 0); j <= std::min(box.j2, lastJ); ++j) {
        GridBlocked[i][j] = 1;
        ++count;
      }
  }
  return count;
}

bool noCells(int i, int j) { return static_cast<int>(GridZ[i][j][0]) == 0; }

// The column map places only the crossings of columns with cells; every
// interior crossing whose four columns have none is moved to the mean of its
// four neighbours, in place, `sweeps` times.
void smoothEmptyCrossings(int sweeps) {
  for (int s = 0; s < sweeps; ++s) {
    for (int b = 1; b <= NoBlocks; ++b) {
      const Block& k = Blocks[b];
      for (int i = k.iFirst + 1; i <= k.iLast - 1; ++i) {
        for (int j = k.jFirst + 1; j <= k.jLast - 1; ++j) {
          if (!(noCells(i, j) && noCells(i + 1, j) && noCells(i, j + 1) && noCells(i + 1, j + 1))) continue;
          GridX[i][j] = 0.25 * (GridX[i - 1][j] + GridX[i + 1][j] + GridX[i][j - 1] + GridX[i][j + 1]);
          GridY[i][j] = 0.25 * (GridY[i - 1][j] + GridY[i + 1][j] + GridY[i][j - 1] + GridY[i][j + 1]);
        }
      }
    }
  }
}

// --- Reference cells of the free surface (G 6 / G 62) -------------------------------

// The bottom cell of the column of `cell`.
int bottomCell(int cell) {
  const long room = static_cast<long>(Ccellb.size());
  int c = cell;
  for (long steps = 0; steps < room && Ccellb[c] > 0 && Ccellb[c] < room; ++steps) c = Ccellb[c];
  return c;
}

// The column whose first cell is `cell`; false when there is none.
bool findColumn(int cell, int& iFound, int& jFound) {
  for (int i = 1; i <= GSets.NoGridI; ++i)
    for (int j = 1; j <= GSets.NoGridJ; ++j)
      if (static_cast<int>(GridZ[i][j][0]) == cell) {
        iFound = i;
        jFound = j;
        return true;
      }
  return false;
}

// Whether `cell` lies beside one of the surfaces of group g.
bool cellInGroup(int cell, int g) {
  if (g < 1 || g >= MaxDischargeGroups) return false;
  const DischargeGroup& group = DischargeGroups[g];
  const long count = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
  for (long m = 0; m < count; ++m) {
    const int f = group.surfaceList[m];
    if (!isSurface(f)) continue;
    if ((Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f]) == cell) return true;
  }
  return false;
}

void findReferenceColumns() {
  if (SurfaceMethodChoice.referenceColumn && iPres == 0 && SurfaceRefCell > 0 && MpiBlock == 0) {
    SurfaceRefCell = bottomCell(SurfaceRefCell);
    if (!findColumn(SurfaceRefCell, iPres, jPres)) {
      logWrite("Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n");
      logWrite("for cell number %d, first integer on the data set.\n", SurfaceRefCell);
      stopRun(-1, "Searched areas i=%d,%d; j=%d,%d\n\n", 1, GSets.NoGridI, 1, GSets.NoGridJ);
    }
  }
  if (SurfaceMethodChoice.cornerLevels && SurfaceRefCell2 > 0 && iPres2 == 0 && MpiBlock == 0) {
    SurfaceRefCell2 = bottomCell(SurfaceRefCell2);
    if (!findColumn(SurfaceRefCell2, iPres2, jPres2)) {
      logWrite("Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n");
      stopRun(-1, "for cell number %d, second integer on data set.\n\n", SurfaceRefCell2);
    }
  }
  logWrite("G 6/62 2D reference indexes: %d %d %d %d\n", iPres, jPres, iPres2, jPres2);

  // A group is tested against its reference cell only when that cell is
  // given: a group without its cell (G 6 or F 250 alone) has nothing to test.
  if (MpiBlock == 0 && GSets.SurfaceRefGroup1 > 0 && SurfaceRefCell > 0 && UnstrucVersion != 4 &&
      !cellInGroup(SurfaceRefCell, GSets.SurfaceRefGroup1)) {
    logWrite("Error in G 6 or G 62 data set: Cell number %d is not in discharge group %d\n", SurfaceRefCell,
             GSets.SurfaceRefGroup1);
    logWrite("This error can be caused by a too low 'to' value the 'Vertical level' \n");
    stopRun(-4, "part in the input dialog box of the discharge editor, when the unstruc file was made.\n");
  }
  if (GSets.SurfaceRefGroup2 > 0 && SurfaceRefCell2 > 0 && UnstrucVersion != 4 && MpiBlock == 0 &&
      !cellInGroup(SurfaceRefCell2, GSets.SurfaceRefGroup2))
    stopRun(-4, "Error in G 62 data set: Cell number %d is not in discharge group %d\n", SurfaceRefCell2,
            GSets.SurfaceRefGroup2);
}

// --- Discharge groups at the ends of the chain (F 314) ----------------------------

// Makes group g a group on grid line `line` of block 1: one polyline point
// in the middle of each column's edge on that line, all levels. Its faces
// are found afterwards.
void placeEndGroup(int g, int line) {
  DischargeGroup& group = DischargeGroups[g];
  const Block& b = Blocks[1];
  const int count = b.jLast - b.jFirst + 1;
  if (count > MaxGroupPolygonPoints)
    stopRun(-1, "Error: block 1 has %d columns in j; the discharge group of F 314 holds at most %d points\n", count,
            MaxGroupPolygonPoints);
  group.fromLevel = 1;
  group.toLevel = 170;
  group.groupKind = g == 1 ? 1 : 0;
  group.boundaryType = groupBoundaryTypeGiven(g) ? FSets.GroupBoundaryTypeInput[g] : 0;
  group.surfaceCount = 0;
  group.componentValue = 0;
  for (int n = 0; n < std::max(count, 0); ++n) {
    const int j = b.jFirst + n;
    group.polygonX[n] = 0.5 * (GridX[line][j - 1] + GridX[line][j]);
    group.polygonY[n] = 0.5 * (GridY[line][j - 1] + GridY[line][j]);
  }
  group.xyCount = std::max(count, 0);
}

// The groups that F 314 makes on this process: group 1 on the first grid
// line of block 1 of the first process, group 2 on the last line of the
// last one.
std::vector<int> placeEndGroups() {
  const int firstLineGroup = MpiRank > 0 ? 0 : FSets.AutoFirstLineGroup;
  const int lastLineGroup = MpiRank < NoProcesses - 1 ? 0 : FSets.AutoLastLineGroup;
  // Every process knows the kinds of the chain's end groups, those whose
  // faces lie on other blocks included, so that it books and names them
  // as what they are.
  const int chainInflowGroup = FSets.AutoFirstLineGroup, chainOutflowGroup = FSets.AutoLastLineGroup;
  if (chainInflowGroup == 1) DischargeGroups[1].groupKind = 1;
  if (chainOutflowGroup == 1) DischargeGroups[2].groupKind = 0;
  std::vector<int> placed;
  if (firstLineGroup != 1 && lastLineGroup != 1) return placed;
  if (NoBlocks < 1) {
    logWrite("Warning: F 314 makes no discharge group: the grid has no block\n");
    return placed;
  }
  if (firstLineGroup == 1) {
    placeEndGroup(1, Blocks[1].iFirst - 1);
    placed.push_back(1);
  }
  if (lastLineGroup == 1) {
    placeEndGroup(2, Blocks[1].iLast);
    placed.push_back(2);
  }
  return placed;
}

void findGroupSurfaces(const std::vector<int>& groups) {
  for (int g : groups) {
    DischargeGroups[g].surfaceCount = 0;
    setDischargeGroupSurfaces(g);
  }
}

void logGroups() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (!(group.discharge > 1e-20)) continue;
    logWrite("In ReadUnstructure:\n");
    logWrite("Group %d, surfaces %d, xyno %d, discharge %lf l/s", g, group.surfaceCount, group.xyCount,
             group.discharge);
    if (group.boundaryType == 0)
      logWrite(" Dirichlet boundary condition");
    else if (group.boundaryType == 1)
      logWrite(" zero gradient boundary condition");
    logWrite("\n");
  }
}

// --- Level exchange between neighbouring processes (F 313) -----------------------

// The levels k of the four crossings (i, j0), (i - 1, j0), (i - 1, j0 - 1),
// (i, j0 - 1), or their x positions.
struct Corners {
  double v[4];
};
Corners cornerLevels(int i, int j0, int k) {
  return {{GridZ[i][j0][k], GridZ[i - 1][j0][k], GridZ[i - 1][j0 - 1][k], GridZ[i][j0 - 1][k]}};
}
Corners cornerX(int i, int j0) { return {{GridX[i][j0], GridX[i - 1][j0], GridX[i - 1][j0 - 1], GridX[i][j0 - 1]}}; }
void logCorners(const char* what, const Corners& c) {
  logWrite("%s: %lf %lf %lf %lf\n", what, c.v[0], c.v[1], c.v[2], c.v[3]);
}

// The last two i lines of block 1 go to the next process, which takes them
// as its first two; `k` is the level (NoGridK water, 1 bed), `tag` the
// message tag. Both neighbours need the same j range in block 1.
void exchangeLevels(int k, int tag) {
  const Block& b = Blocks[1];
  const int i0 = b.iFirst, i1 = b.iLast, j0 = b.jFirst, j1 = b.jLast;
  const int n = 2 * (j1 - j0 + 2);
  if (n > LevelBufferSize || n < 0)
    stopRun(-1, "Error: block 1 spans %d columns in j; the level exchange of F 313 holds at most %d\n",
            j1 - j0 + 1, LevelBufferSize / 2 - 1);
  const bool water = k == GSets.NoGridK;
  const int down = downstreamRank(), up = upstreamRank();

  std::vector<double> sent(std::max(n, 1), 0.0), received(LevelBufferSize, 0.0);
  if (down != MPI_PROC_NULL)
    for (int j = j0 - 1, m = 0; j <= j1; ++j) {
      sent[m++] = GridZ[i1 - 1][j][k];
      sent[m++] = GridZ[i1][j][k];
    }
  const Corners before = cornerLevels(i0, j0, k), receivingX = cornerX(i0, j0);

  const int got = chainExchange(sent.data(), down != MPI_PROC_NULL ? n : 0, down, received.data(), LevelBufferSize,
                                up, tag, MPI_DOUBLE);
  if (got < 0)
    stopRun(-1, "Error: block %d sent more than %d levels; both processes need the same j range in block 1\n",
            MpiRank, LevelBufferSize);

  if (down != MPI_PROC_NULL) {
    logWrite("Have sent %d surface values to block %d\n", n, MpiRank + 2);
    if (water && MpiLevelExchange >= kExchangeLogCorners) {
      logCorners("Z-wl coordinates sending cell", cornerLevels(i1, j0, k));
      logCorners("X coordinates sending cell", cornerX(i1, j0));
    }
  }
  if (up == MPI_PROC_NULL) return;
  if (got != n)
    stopRun(-1,
            "Error: received %d levels from block %d, block 1 here needs %d: both processes need the same j range "
            "in block 1\n",
            got, MpiRank, n);
  if (MpiLevelExchange >= kExchangeLogCorners) {
    logCorners(water ? "Z-wl coordinates before update" : "Z-bed coordinates before update", before);
    if (water) logCorners("X coordinates receiving cell", receivingX);
  }
  for (int j = j0 - 1, m = 0; j <= j1; ++j) {
    GridZ[i0 - 1][j][k] = received[m++];
    GridZ[i0][j][k] = received[m++];
  }
  logWrite("Have received %d surface values from block %d\n", n, MpiRank);
  if (MpiLevelExchange >= kExchangeLogLevels)
    for (int m = 0; m < n; ++m) logWrite("%d level %lf\n", m, received[m]);
  if (MpiLevelExchange >= kExchangeLogCorners)
    logCorners(water ? "Z-wl coordinates after update" : "Z-bed coordinates after update", cornerLevels(i0, j0, k));
}

void exchangeLevelsWithNeighbours() {
  if (MpiLevelExchange < kExchangeWaterLevels || NoBlocks < 1) return;
  exchangeLevels(GSets.NoGridK, 30);
  if (MpiLevelExchange >= kExchangeBedLevelsToo) exchangeLevels(1, 31);
}

// --- Fixed grid points ---------------------------------------------------------------

// The crossings of the upstream interface lines of block 1 join the list of
// points that grid smoothing keeps in place.
void keepInterfaceLinesFixed() {
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iFirst; ++i) {
    for (int j = b.jFirst; j <= b.jLast; ++j) {
      bool listed = false;
      for (int n = 1; n <= NoMovePointCount && !listed; ++n) listed = NoMovePointI[n] == i && NoMovePointJ[n] == j;
      if (listed) continue;
      if (NoMovePointCount + 1 >= NoMovePointSize)
        stopRun(-1, "Error: the list of fixed grid points holds %d entries; the interface line %d of block 1 does not fit\n",
                NoMovePointSize - 1, i);
      ++NoMovePointCount;
      NoMovePointI[NoMovePointCount] = i;
      NoMovePointJ[NoMovePointCount] = j;
    }
  }
}

// --- Monitoring points -------------------------------------------------------------

// Every monitoring item given by a cell gets the column of that cell and the
// number of cells below it (at most 21).
void locateMonitoringColumns() {
  for (int r = 0; r < std::min(NoTimeoRecords, MaxTimeoRecords); ++r) {
    TimeoRec& rec = TimeoRecord[r];
    for (int v = 0; v < std::clamp(rec.itemCount, 0, MaxTimeoItems); ++v) {
      if (rec.letter[v] == 'z' || rec.letter[v] == 'h') continue;
      const int cell = rec.cell[v];
      if (!isCell(cell))
        stopRun(-1, "Error: the monitoring point %c %d of the timei file is no cell of the grid (1..%d)\n",
                rec.letter[v], cell, NoCells);
      int c = cell, level = 0;
      while (level < 21 && isCell(Ccellb[c])) {
        c = Ccellb[c];
        ++level;
      }
      const int b = Cbed[cell];
      const bool column = b >= 1 && b <= NoBedCells;
      rec.gridI[v] = column ? Bkooi[b] : 0;
      rec.gridJ[v] = column ? Bkooj[b] : 0;
      rec.level[v] = level;
    }
  }
}

// --- Regeneration ------------------------------------------------------------------

// Calls visit(i, j) for every grid point of the three-dimensional blocks
// that the generator builds (not skipped), one line before each block's
// first column on.
template <class Visit>
void forEachGeneratedGridPoint(Visit visit) {
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& block = Blocks[b];
    if (block.skipFlag != 0 || block.blockType != 0) continue;
    for (int i = block.iFirst - 1; i <= block.iLast; ++i)
      for (int j = block.jFirst - 1; j <= block.jLast; ++j) visit(i, j);
  }
}

// The wet grid lines of the generated blocks that are shallower than the
// one-cell depth of F 94: the generator gives each of them one cell,
// whatever the levels of G 1.
struct OneCellLines {
  int wet = 0, below = 0;
  double shallowest = 0;
};

OneCellLines linesBelowOneCellDepth() {
  OneCellLines r;
  forEachGeneratedGridPoint([&r](int i, int j) {
    const double depth = GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1];
    if (!(depth >= DryDepth) || !(depth > 0)) return;
    ++r.wet;
    if (!(depth < OneCellDepth)) return;
    r.shallowest = r.below == 0 ? depth : std::min(r.shallowest, depth);
    ++r.below;
  });
  return r;
}

// The F 94 that keeps the layers of the lines of `l`: a one-cell depth of
// at most a tenth of the shallowest of them, a dry depth a tenth of that.
std::string oneCellAdvice(const OneCellLines& l) {
  const double oneCell = std::min(0.01, l.shallowest / 10);
  char text[80];
  std::snprintf(text, sizeof text, "F 94 %g %g", oneCell / 10, oneCell);
  return text;
}

// Why the grid lines of `l` hold one cell, and the F 94 that keeps their
// layers.
std::string oneCellDepthCause(const OneCellLines& l) {
  char source[160];
  if (FSets.DryDepthGiven < 0)
    std::snprintf(source, sizeof source,
                  "a tenth of the square root of the largest column area, %g m2, as F 94 does not give it",
                  largestColumnArea());
  else
    std::snprintf(source, sizeof source, "the second value of F 94");
  char text[640];
  std::snprintf(text, sizeof text,
                "the one-cell depth of F 94, %.3g m (%s), exceeds the water depth of %d of the %d wet grid lines (the "
                "shallowest %.3g m), and the generator gives each of them one cell, whatever the levels of G 1. A "
                "one-cell depth below the depth that should keep its layers keeps them (%s)",
                OneCellDepth, source, l.below, l.wet, l.shallowest, oneCellAdvice(l).c_str());
  return text;
}

// The wet grid lines deeper than the one-cell depth that the generator gave
// fewer levels than G 1: it counts a line's levels by its depth against the
// greatest depth of the grid (F 87 the exponent, F 209 another greatest
// depth), so over an uneven bed the shallower lines hold fewer cells than a
// file of equal layers everywhere. Empty when there are none.
std::string fewerLayersCause(bool afterOtherCause) {
  struct Line {
    int i, j, points;
  };
  std::vector<Line> lines;
  double greatest = 0;
  forEachGeneratedGridPoint([&](int i, int j) {
    const double depth = GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1];
    if (!(depth >= DryDepth) || !(depth > 0)) return;
    greatest = std::max(greatest, depth);
    if (!(depth >= OneCellDepth) || static_cast<std::size_t>(i) >= GridNoPoints.rows() ||
        static_cast<std::size_t>(j) >= GridNoPoints.cols())
      return;
    lines.push_back({i, j, GridNoPoints[i][j]});
  });
  int most = 0;
  for (const Line& l : lines) most = std::max(most, l.points);
  int fewer = 0;
  const Line* first = nullptr;
  for (const Line& l : lines)
    if (l.points < most && fewer++ == 0) first = &l;
  if (fewer == 0 || !first) return "";
  char text[520];
  std::snprintf(text, sizeof text,
                "%s%d of the %d wet grid lines deeper than the one-cell depth have fewer cells than the deepest "
                "(%d), the first i=%d, j=%d with %d: the generator gives a grid line its cells by its depth against "
                "the greatest depth, %g m%s, with the exponent of F 87, so the shallower lines of an uneven bed "
                "hold fewer cells than a file of equal layers everywhere",
                afterOtherCause ? "; " : ": ", fewer, static_cast<int>(lines.size()), most - 1, first->i, first->j,
                first->points - 1, FSets.FixedMaxDepth > 0 ? FSets.FixedMaxDepth : greatest,
                FSets.FixedMaxDepth > 0 ? " (F 209)" : " (F 209 gives another)");
  return text;
}

// After the grid of the file is built again: a grid point whose bed lies at
// or above the water surface is dry, and the water columns around it hold
// fewer cells or none, so the grid can hold fewer cells than the file. Says
// so, with the first such point, instead of computing on a smaller grid
// without a word.
void logCellsLost(int cellsInFile) {
  if (NoCells >= cellsInFile) return;
  int dry = 0, firstI = 0, firstJ = 0;
  forEachGeneratedGridPoint([&](int i, int j) {
    if (GridZ[i][j][1] < GridZ[i][j][GSets.NoGridK]) return;
    if (dry++ == 0) {
      firstI = i;
      firstJ = j;
    }
  });
  char cause[160] = "";
  if (dry > 0)
    std::snprintf(cause, sizeof cause,
                  ": %d grid points have their bed at or above the water surface (dry), the first i=%d, j=%d, and "
                  "the water columns around them hold fewer cells or none",
                  dry, firstI, firstJ);
  const OneCellLines shallow = linesBelowOneCellDepth();
  const std::string oneCell = shallow.below > 0 ? (dry > 0 ? "; " : ": ") + oneCellDepthCause(shallow) : "";
  const std::string layers = fewerLayersCause(dry > 0 || shallow.below > 0);
  logWrite("Warning: the grid built from the unstruc file holds %d cells, the file %d%s%s%s\n", NoCells, cellsInFile,
           cause, oneCell.c_str(), layers.c_str());
}

// Whether the water a group brings may stay where it cannot leave: only the
// column volume balances and the kinematic levels of a transient run store
// what the flow brings under a surface that they move.
bool surfaceStoresInflow() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  return isTransient() && KSets.SurfaceUpdateFlag == kSurfaceUpdated &&
         (m == SurfaceMethod::ColumnBalance || m == SurfaceMethod::ColumnBalanceInside ||
          m == SurfaceMethod::UnstructuredPoints);
}

// Stops the run (-1) when a discharge group's faces lie on a body of water
// that no other group reaches: its discharge has nowhere to go, and the
// pressure correction could only diverge (dry grid points, or cells built
// on levels below the bed, can cut the channel across). Not checked where
// cells join otherwise than through their face neighbours (a chain of
// processes, a nested window, several neighbours on a side), or where the
// surface stores the water.
void refuseStrandedGroups() {
  if (MpiBlock != 0 || multiNeighbourGrid() || surfaceStoresInflow() || NoCells < 1) return;
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].nestLevel > 0) return;
  CellNeighbours neighbours(static_cast<std::size_t>(NoCells) + 1);
  for (int c = 1; c <= NoCells; ++c) neighbours[c] = {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c], Ccellt[c], Ccellb[c]};
  std::vector<std::vector<int>> groupCells(MaxDischargeGroups);
  std::vector<bool> carries(MaxDischargeGroups, false);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    const long count = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
    for (long m = 0; m < count; ++m) {
      const int s = group.surfaceList[m];
      if (!isSurface(s)) continue;
      const int c = isCell(Fcell1[s]) ? Fcell1[s] : Fcell2[s];
      if (isCell(c)) groupCells[g].push_back(c);
    }
    carries[g] = std::fabs(group.discharge) > 0;
    // A group given a discharge without faces is named by the flow's start.
    if (carries[g] && groupCells[g].empty()) return;
  }
  const StrandedGroup stranded = strandedGroup(waterBodies(neighbours), groupCells, carries);
  if (stranded.group == 0) return;
  int dry = 0;
  forEachGeneratedGridPoint([&](int i, int j) {
    if (GridZ[i][j][1] >= GridZ[i][j][GSets.NoGridK]) ++dry;
  });
  char cause[500] = "";
  if (dry > 0 && levelsFromTable(FSets.GridAlgorithm))
    std::snprintf(cause, sizeof cause,
                  " The grid has %d dry grid points: F 64 = %d builds the cells on the levels of G 3, whose top is "
                  "%g m, and the bed rises to it or above there, so no cells stand around them. G 3 levels that "
                  "reach above the bed, or F 64 2 (the cells between the grid's own bed and water surface), keep "
                  "the channel open.",
                  dry, FSets.GridAlgorithm, GSets.VerticalDistribution[GSets.NoGridK]);
  else if (dry > 0)
    std::snprintf(cause, sizeof cause,
                  " The grid has %d dry grid points (their bed at or above the water surface), and no cells stand "
                  "around them.",
                  dry);
  else if (GSets.NoG13 > 0)
    std::snprintf(cause, sizeof cause, " The %d boxes of G 13 hold no cells: together they may close the channel.",
                  GSets.NoG13);
  stopRun(RefusedStatus,
          "Error: the water of discharge group %d (F 237, %g m3/s) has nowhere to go: the cells of its faces (cell "
          "%d, %s) form a body of water that no other group's faces reach, so the flow cannot carry its discharge "
          "and the run stops.%s\n",
          stranded.group, DischargeGroups[stranded.group].discharge / kWaterDensity, stranded.cell,
          cellColumnText(stranded.cell).c_str(), cause);
}

// Builds the grid from the structured levels now loaded, then its geometry.
// The faces of the F 314 groups are found on the new grid before its
// geometry, so that the geometry treats them as group faces; their areas
// follow the geometry. Returns false when the generator could not build the
// grid.
bool regenerateGrid(const std::vector<int>& endGroups) {
  const int cellsInFile = NoCells;
  const int result = Unstructure();
  if (result < 0) {
    const std::string why = generatorFailure();
    logWrite("Error: the grid generator could not build the grid of the unstruc file (result %d)%s%s\n", result,
             why.empty() ? "" : ": ", why.c_str());
    return false;
  }
  logCellsLost(cellsInFile);
  findGroupSurfaces(endGroups);
  metric();
  for (int g : endGroups) {
    DischargeGroup& group = DischargeGroups[g];
    const long count = std::clamp<long>(group.surfaceCount, 0, static_cast<long>(group.surfaceList.size()));
    double area = 0;
    for (long m = 0; m < count; ++m)
      if (isSurface(group.surfaceList[m])) area += Fareas[group.surfaceList[m]];
    group.totalArea = area;
  }
  return true;
}

// The most cells that one column of a version-4 grid file holds: such a
// file gives no cells, only the count and each column's first cell, and
// the cells of a column are numbered consecutively upwards.
int tallestFileColumn() {
  std::vector<int> firsts;
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
      const int cell = static_cast<int>(GridZ[i][j][0]);
      if (isCell(cell)) firsts.push_back(cell);
    }
  std::sort(firsts.begin(), firsts.end());
  firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
  int tallest = 0;
  for (std::size_t n = 0; n < firsts.size(); ++n)
    tallest = std::max(tallest, (n + 1 < firsts.size() ? firsts[n + 1] : NoCells + 1) - firsts[n]);
  return tallest;
}

// The most cells that one column of the grid in memory holds: its bottom
// cell and the cells above it.
int tallestColumn() {
  int tallest = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0) continue;
    int count = 1;
    for (int t = Ccellt[c]; isCell(t) && count <= NoCells; t = Ccellt[t]) ++count;
    tallest = std::max(tallest, count);
  }
  return tallest;
}

// What regenerated the grid at reading: the F 64 algorithm, or under F 137
// the multi-neighbour columns, which take the place of any F 64 algorithm.
std::string regeneration() {
  char text[120];
  if (multiNeighbourGrid())
    std::snprintf(text, sizeof text, "by the multi-neighbour columns of F 137, F 64 %d not used,", FSets.GridAlgorithm);
  else
    std::snprintf(text, sizeof text, "(F 64 %d)", FSets.GridAlgorithm);
  return text;
}

// A grid file regenerated at reading takes its layers from G 1's levels, not
// from the file: a file of more or fewer layers than those levels give would
// otherwise change its layering without a word.
void warnIfLayersChanged(const char* file, int fileLayers) {
  const int layers = tallestColumn();
  if (layers == fileLayers || fileLayers == 0) return;
  // More levels do not help the lines that the one-cell depth cuts to one
  // cell: the advice names that cause (the warning on the cells above gives
  // the F 94 that keeps the layers).
  if (const OneCellLines shallow = linesBelowOneCellDepth(); layers < fileLayers && shallow.below > 0) {
    logWrite("Warning: the grid file '%s' has up to %d cells in a column, but the grid regenerated at reading %s "
             "has up to %d: the one-cell depth of F 94 cuts its columns, not the levels of G 1 (%d %d %d %d). To "
             "keep the file's layers, give %s\n",
             file, fileLayers, regeneration().c_str(), layers, GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes,
             oneCellAdvice(shallow).c_str());
    return;
  }
  logWrite("Warning: the grid file '%s' has up to %d cells in a column, but G 1 (%d %d %d %d) gives %d levels: the "
           "grid was regenerated at reading %s with up to %d cells in a column. To keep the file's layers, "
           "give G 1 %d levels (G 1 %d %d %d %d)\n",
           file, fileLayers, GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes, GSets.NoGridK, regeneration().c_str(), layers,
           GSets.NoGridK + fileLayers - layers, GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK + fileLayers - layers, GSets.NoSizes);
}

// The last process of a block-mode chain: a grid file of the next block
// number lies in the folder, but no process computes it. The chain may be
// meant to end here, so this is a warning, not a refusal.
void warnOfBlockBeyondChain() {
  if (MpiRank != NoProcesses - 1) return;
  char next[40];
  std::snprintf(next, sizeof next, "unstruc.mpi%d", MpiBlock + 1);
  struct stat st;
  if (stat(next, &st) != 0) return;
  logWrite("Warning: the folder holds '%s', but the chain has %d processes: block %d is not computed (start "
           "at least %d processes to compute it)\n",
           next, NoProcesses, MpiBlock + 1, MpiBlock + 1);
}

}  // namespace

int ReadUnstructure() {
  if (!U.allocated() && allocateUnstructuredArrays() < -0.01) {
    logWrite("Error in allocation of arrays. The array size is probably\n");
    logWrite("larger than what is available of memory on your computer\n\n");
    setStatus(" Error in array allocation       ");
    return -1;
  }

  char name[40];
  if (MpiBlock == 0 || KoosurfFlag == 1)
    std::snprintf(name, sizeof name, "unstruc");
  else
    std::snprintf(name, sizeof name, "unstruc.mpi%d", MpiBlock);
  std::FILE* f = openInputFile(name);
  if (!f) {
    const int error = errno;
    setStatus("have not read '%s' file", name);
    logWrite("Error: can not open '%s' file (%s)\n", name, std::strerror(error));
    // Block mode names the grid file after the block: a folder of one grid
    // holds it under the plain name.
    struct stat plain;
    if (MpiBlock >= 1 && KoosurfFlag != 1)
      logWrite("F 308 (block mode) makes process %d read the grid of its block %d from '%s'%s\n", MpiRank + 1,
               MpiBlock, name,
               stat("unstruc", &plain) == 0 ? "; this folder holds 'unstruc', a grid of one block: leave out F 308 to read it"
                                     : "");
    return 1;
  }
  if (const int result = readUnstrucFile(f, name); result < 0) return result;
  const int fileLayers = UnstrucVersion == 4 ? tallestFileColumn() : tallestColumn();
  if (MpiBlock >= 1 && KoosurfFlag != 1) warnOfBlockBeyondChain();

  applyGroupInputs();

  placeBoxesInThisPart();
  placeNestedWindowInThisPart();
  int sweeps = markBlockedColumns();
  if (NoBlocks > 1 && sweeps < 10) sweeps = 10;
  if (UnstrucVersion <= 2) smoothEmptyCrossings(sweeps);

  // A version-4 file and F 112 = 1 regenerate the grid below; the geometry
  // of the grid as read is needed only when it stays.
  const bool regenerate = UnstrucVersion == 4 || FSets.InitialRegridFlag == kInitialRegrid;
  if (UnstrucVersion != 4) metric();
  setStatus(" Have read unstruc file       ");

  findReferenceColumns();

  const std::vector<int> endGroups = placeEndGroups();
  if (!regenerate) findGroupSurfaces(endGroups);
  logGroups();

  readKoordina();
  // Only per-process koordina files have levels to share along the chain.
  if (MpiBlock == 0 || KoosurfFlag == 1) MpiLevelExchange = 0;
  exchangeLevelsWithNeighbours();
  MPI_Barrier(MPI_COMM_WORLD);
  // Each process of a block-mode chain read its own grid file: the files
  // must agree where the blocks meet.
  if (MpiBlock >= 1 && KoosurfFlag != 1) checkChainJoints();

  if (MpiBlock > 1 && NoBlocks >= 1) keepInterfaceLinesFixed();

  if (const int result = readKoomin(); result < 0) return result;
  readBedRoughness();
  computeBedCellAreas();

  if (regenerate) {
    if (!regenerateGrid(endGroups)) return -1;
    warnIfLayersChanged(name, fileLayers);
  }
  GridCellsFromFile = !regenerate;
  updateGridIndexes();
  refuseStrandedGroups();

  locateMonitoringColumns();
  if (FSets.YieldBlockOption == kYieldViscosityBlock1 && NoBlocks >= 1) Blocks[1].lowerLayerFlag = 1;
  if (NoCells > 100000) Plot2DLetter = 'Z';
  if (bedChangeInContinuity() && Bsurfchange.allocated())
    for (int b = 1; b <= NoBedCells; ++b) Bsurfchange[b] = 0;
  if (bedAngleFileAsked()) readBedAngle();

  MaxNestKind = 0;
  for (int b = 1; b <= NoBlocks; ++b) MaxNestKind = std::max(MaxNestKind, Blocks[b].nestLevel);
  return 0;
}

}  // namespace quelm
