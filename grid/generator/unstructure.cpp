// The frame of the grid generator: the prologue that resets the grid and
// finds the depth scales, the dispatch to the vertical algorithm chosen by
// F 64, and the report when the unstructured arrays are full.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "common/threads.h"
#include "control/control.h"
#include "grid/boxes.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "common/output_file.h"

namespace quelm {

namespace {

void setStatusText(const char* text) { std::snprintf(StatusText, sizeof StatusText, "%s", text); }

template <class T>
void clearTable(Table2<T>& t) {
  if (t.allocated()) clearInThreadParts(t.data(), t.rows() * t.cols(), FSets.NoThreads);
}

template <class T>
void clearTable(Table3<T>& t) {
  if (t.allocated()) clearInThreadParts(t.data(), t.size0() * t.size1() * t.size2(), FSets.NoThreads);
}

template <class T>
void clearArray(Vec1<T>& a) {
  if (a.allocated()) clearInThreadParts(a.data(), a.size(), FSets.NoThreads);
}

// Blocks whose columns leave the grid would make the loops over them read
// and write outside the structured arrays; the generator refuses them before
// it changes anything. A block's grid lines start one before its first
// column, and its cells look one column beyond its last.
void refuseBadBlocks() {
  if (NoBlocks < 0 || NoBlocks > MaxBlocks - 1)
    stopRun(-1, "Error: %d grid blocks; the block table holds 0 to %d\n", NoBlocks, MaxBlocks - 1);
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.iFirst < 1 || k.jFirst < 1 || k.iLast > GSets.NoGridI || k.jLast > GSets.NoGridJ)
      stopRun(-1,
              "Error: block %d has the columns i = %d to %d, j = %d to %d;\n"
              "they must lie within i = 1 to %d and j = 1 to %d (G 1)\n",
              b, k.iFirst, k.iLast, k.jFirst, k.jLast, GSets.NoGridI, GSets.NoGridJ);
  }
}

// G 13 boxes that, alone or together, leave no path of free columns along a
// block cut the water's path through it: the flow could only stall with
// nothing through the boxes' sections. The generator refuses them naming
// the boxes.
void refuseBoxesAcrossBlocks() {
  std::vector<G13Rec> boxes;
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) boxes.push_back(boxInThisPart(n));
  if (boxes.empty()) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.lowerLayerFlag == 1) continue;
    const std::vector<int> cutting = boxesCuttingBlock(k.iFirst, k.iLast, k.jFirst, k.jLast, boxes);
    if (cutting.empty()) continue;
    std::string named;
    for (size_t m = 0; m < cutting.size(); ++m) {
      const G13Rec& box = boxes[cutting[m]];
      appendFormat(named, "%sG 13 box %d (columns i = %d to %d, j = %d to %d)",
                   m == 0 ? "" : (m + 1 == cutting.size() ? " and " : ", "), cutting[m] + 1,
                   box.i1 + BoxColumnShift, box.i2 + BoxColumnShift, box.j1, box.j2);
    }
    if (cutting.size() == 1)
      stopRun(-1,
              "Error: %s covers every column across block %d (j = %d to %d): no water can pass it; leave at least "
              "one column across free\n",
              named.c_str(), b, k.jFirst, k.jLast);
    stopRun(-1,
            "Error: %s together cut block %d (columns i = %d to %d, j = %d to %d): no free column leads from "
            "upstream of them to downstream, so no water can pass; leave a path of free columns\n",
            named.c_str(), b, k.iFirst + BoxColumnShift, k.iLast + BoxColumnShift, k.jFirst, k.jLast);
  }
}

// Prologue step 7: empty counts and cleared topology, over the full
// capacities.
void resetGrid() {
  PointCountsBefore.clear();
  if (KeepsLineCounts && GridNoPoints.allocated())
    PointCountsBefore.assign(GridNoPoints.data(), GridNoPoints.data() + GridNoPoints.rows() * GridNoPoints.cols());
  NoPoints = NoCells = NoSurface = 0;
  GridChangeFlag = 1;
  for (Table2<int>* t : {&GridNoPoints, &GridNoCells, &GridNoPoints2, &GridNoCells2, &GridColumnMark}) clearTable(*t);
  clearTable(GridCell);
  if (FSets.GridAlgorithm == kGridUnstructuredExtra)
    for (Table2<int>* t : {&GridSlopeClassI, &GridSlopeClassJ, &GridSlopeClassMin}) clearTable(*t);
  clearTable(ConnSurfPair);
  for (Vec1<int>* a : {&Csurfs, &Csurfe, &Csurfn, &Csurfw, &Csurfb, &Csurft, &Ccells, &Ccelle, &Ccellw, &Ccelln,
                       &Ccellt, &Ccellb, &Ckind, &Cdeadend, &Ctrekant})
    clearArray(*a);
  if (multiNeighbourGrid()) {
    for (Vec1<int>* a : {&CcellsNo, &CcelleNo, &CcellwNo, &CcellnNo}) clearArray(*a);
    for (Table2<int>* t : {&CcellsList, &CcelleList, &CcellwList, &CcellnList}) clearTable(*t);
  }
  for (Vec1<int>* a : {&Fcell1, &Fcell2, &Fcell1far, &Fcell2far, &FmultiNb}) clearArray(*a);
}

// Prologue step 8: the greatest depth of this generation, and the greatest
// depth of the process (of the chain in block mode), which is only ever
// raised (or fixed by F 209).
void findGreatestDepth() {
  GenerationMaxDepth = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType != 0 || k.skipFlag != 0) continue;
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j)
        GenerationMaxDepth = std::max(GenerationMaxDepth, GridZ[i][j][GSets.NoGridK] - GridZ[i][j][1]);
  }
  MaxDepth = std::max(MaxDepth, GenerationMaxDepth);
  // The blocks of a chain count against the greatest depth of the whole
  // grid: counted against its own, a block shallower than the chain built
  // its columns with other layers than one block does, wherever the layers
  // follow the depth (a bump or a rising wave in one block).
  if (MpiBlock >= 1 && NoProcesses > 1) MaxDepth = chainGreatestDepth(MaxDepth);
  if (FSets.FixedMaxDepth > 0) MaxDepth = FSets.FixedMaxDepth;
}

// Prologue step 9: the first cells of the grid being replaced, for the
// re-indexing that follows the generation.
void keepOldFirstCells() {
  for (int i = 0; i <= GSets.NoGridI; ++i) {
    for (int j = 0; j <= GSets.NoGridJ; ++j) {
      const double first = GridZ[i][j][0];
      GridFirstCell_old[i][j] = first >= 0 && first < INT_MAX ? static_cast<int>(first) : 0;
      GridZ[i][j][0] = 0;
    }
  }
}

// The vertical algorithm of F 64. Returns 1, or the result of a failed
// algorithm.
int runVerticalAlgorithm() {
  const int f64 = FSets.GridAlgorithm;
  if (multiNeighbourGrid()) return buildMultiNeighbourGrid();
  if (layeredGridAlgorithm(f64)) return buildLayeredGrid();
  switch (f64) {
    case 8: case 11: case 13: case 38: return buildChainMatchedGrid();
    case 3: case 4: case 33: case 5: case 35: case 6: case 36: return buildDepthColumnGrid();
    case 7: case 37: return buildSteepBedGrid();
    case 10: case 12: return buildPerCornerGrid();
    case 9: return buildSteppedGrid();
    case 14: case 15: return buildSharedPointGrid();
    default: break;
  }
  if (f64 >= 100) return buildChainMatchedGrid();
  logWrite("No grid algorithm for F 64 = %d: no cells are built\n", f64);
  return 1;
}

}  // namespace

void passPausePoint(int point) {
  std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d", point);
  updateStatus();
  logWrite("PauseFlag = %d: a batch run does not wait, the generator goes on\n", point);
}

namespace {

// Why the generation under way failed, for the message of its caller.
std::string FailureText;

}  // namespace

std::string generatorFailure() { return FailureText; }

int reportArraysFull() {
  // The arrays that stopped the generator: those within one cell's needs
  // (a cell, its six surfaces, its eight points) of their room.
  struct Room {
    const char* name;
    int used, room, margin;
  };
  const Room rooms[] = {{"cells (first value)", NoCells, FSets.MaxCeller, 4},
                        {"surfaces (second value)", NoSurface, FSets.MaxFlater, 7},
                        {"points (third value)", NoPoints, FSets.MaxPoints, 8}};
  std::string full;
  for (const Room& r : rooms)
    if (r.used + r.margin >= r.room) appendFormat(full, "%s%s: %d built, room for %d", full.empty() ? "" : "; ",
                                                  r.name, r.used, r.room);
  if (full.empty())
    for (const Room& r : rooms)
      appendFormat(full, "%s%s: %d built, room for %d", full.empty() ? "" : "; ", r.name, r.used, r.room);
  FailureText = "the unstructured arrays are too small for the grid: increase the F 65 data set's " + full;
  // The process log and the standard error give the reason too: the shared
  // log below is one file for every process of a chain.
  logWrite("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
           "NoPoints=%d, MaxPoints=%d\nNoSurface=%d, MaxFlater=%d\nNoCells=%d, MaxCeller=%d\n",
           NoPoints, FSets.MaxPoints, NoSurface, FSets.MaxFlater, NoCells, FSets.MaxCeller);
  if (FILE* f = openOutputFile("rezizo", OutputStart::Append)) {
    writeKoosurf();
    writeControlNew();
    std::fprintf(f, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n");
    std::fprintf(f, "NoPoints=%d, MaxPoints=%d\n", NoPoints, FSets.MaxPoints);
    std::fprintf(f, "NoSurface=%d, MaxFlater=%d\n", NoSurface, FSets.MaxFlater);
    std::fprintf(f, "NoCells=%d, MaxCeller=%d\n", NoCells, FSets.MaxCeller);
    std::fprintf(f, "The coordinates are written to the koosurf file. This can be imported in \n");
    std::fprintf(f, "the Grid Editor (Add block from koosurf)\n");
    std::fprintf(f, "The NoMovePoints are written to the control.new file on the W 6 data sets.\n");
    std::fprintf(f, "You may copy the W 6 data sets from control.new file into your control file.\n");
    std::fprintf(f, "The control.new file does not contain all data sets, so don't use it to replace \n");
    std::fprintf(f, "the control file.\n\n");
    closeOutputOrStop(f, "rezizo");
  } else {
    setStatusText("cannot open file 'rezizo' ");
  }
  return -std::max({NoCells, NoSurface, NoPoints});
}

int Unstructure() {
  FailureText.clear();
  GridCellsFromFile = false;
  if (multiNeighbourGrid())
    logWrite("Generating grid with the multi-neighbour columns of F 137 (F 64 %d is not used)\n", FSets.GridAlgorithm);
  else
    logWrite("Generating grid with F 64 %d algorithm\n", FSets.GridAlgorithm);
  refuseBadBlocks();
  refuseBoxesAcrossBlocks();
  refuseMultiNeighbourLevels();
  setAsideExtraBlock();
  refuseNestedBlockAlgorithm();

  double allocated = 0;
  if (!U.allocated()) allocated = allocateUnstructuredArrays();
  MaxNestKind = 0;
  for (int b = 1; b <= NoBlocks; ++b) MaxNestKind = std::max(MaxNestKind, Blocks[b].nestLevel);
  if (allocated < -0.01) {
    logWrite(
        "Error in allocation of arrays. The array size is probably\n"
        "larger than what is available of memory on your computer\n\n");
    setStatusText(" Error in array allocation       ");
    updateStatus();
    return -1;
  }

  if (PauseFlag == kPauseBeforeGrid) passPausePoint(1);
  resetGrid();
  findGreatestDepth();
  keepOldFirstCells();
  computeBedCellAreas();
  if (DryDepth < 0) computeF94Parameters();

  addNestedBlock();
  for (int b = 1; b <= NoBlocks; ++b) MaxNestKind = std::max(MaxNestKind, Blocks[b].nestLevel);
  const int result = runVerticalAlgorithm();
  if (result != 1) return result;
  refuseNestedColumnsWithoutCells();
  return runCommonTail();
}

int generateGridForTaskLetter() {
  const int result = Unstructure();
  if (result < 0) return result;
  metric();
  setComputationRange();
  updateGridIndexes();
  return result;
}

}  // namespace quelm
