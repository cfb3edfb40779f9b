// The stepped column grid (F 64 = 9): every grid line gets a number of
// points that grows with its water depth, dividing the line into equal
// layers counted down from the water surface. Where the bed falls steeply
// toward a column with many more cells than its neighbour, the face between
// them becomes a step face: the deeper column's lower cells go on below the
// shallower side's bed with that side's spacing and meet the shallow column
// at a wall, and the cells of the two columns pair level by level. Across
// every other face the surplus lower cells of the deeper column are squeezed
// onto the shared corner lines and the two bottom cells face each other.
//
// Each face gets a slope class (0, or the difference of the two cell
// counts) before any cell is built; marks count the step faces at every grid
// line, and with F 232 second value 1 lone step faces are removed and step
// lines that end inside the block are carried on. Blocks of the depth-
// averaged layer and groundwater blocks are left out, and only blocks with
// zLevelFlag 1 get cells. The grid exchanges nothing with other processes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/log.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The depth power of the point counts; F 87 does not apply here.
constexpr double kDepthExponent = 0.6;

// Passes of the step-face clean-up.
constexpr int kCleanUpPasses = 10;

int& classI(int i, int j) { return GridSlopeClassI[i][j]; }
int& classJ(int i, int j) { return GridSlopeClassJ[i][j]; }
int& mark(int i, int j) { return GridColumnMark[i][j]; }
int cells(int i, int j) { return GridNoCells[i][j]; }
double bedAt(int i, int j) { return GridZ[i][j][1]; }

// --- Counts ---------------------------------------------------------------------

// Points of a grid line of depth d. The ratio to this generation's greatest
// depth is held to NoGridK points for a line deeper than it (a block that the
// search for the greatest depth leaves out); where no counted line has
// water, a wet line counts as deep as the greatest.
int linePoints(double d) {
  if (d < DryDepth) return 1;
  if (d < OneCellDepth) return 2;
  double relative = 0;
  if (GenerationMaxDepth > 0)
    relative = d / GenerationMaxDepth;
  else if (d > 0)
    relative = std::numeric_limits<double>::infinity();
  return powerPointCount(relative, kDepthExponent);
}

bool numberBlock(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i)
      if (!numberColumn(i, j, false)) return false;
  return true;
}

// --- Slope classes ------------------------------------------------------------------

// Bed slope between the far edges of two neighbouring columns: half the
// rise from the first column's far edge (lines b1, b2) to the second's
// (lines a1, a2, opposite b1 and b2) over the distance between the edges'
// midpoints. The differences are taken line by line, so that a bed level
// across the face gives a slope of exactly 0, not a round-off of either sign.
double slopeBetween(int a1i, int a1j, int a2i, int a2j, int b1i, int b1j, int b2i, int b2j) {
  const double dx = (GridX[a1i][a1j] - GridX[b1i][b1j]) + (GridX[a2i][a2j] - GridX[b2i][b2j]);
  const double dy = (GridY[a1i][a1j] - GridY[b1i][b1j]) + (GridY[a2i][a2j] - GridY[b2i][b2j]);
  const double dz = 0.25 * ((bedAt(a1i, a1j) - bedAt(b1i, b1j)) + (bedAt(a2i, a2j) - bedAt(b2i, b2j)));
  return dz / (0.5 * std::sqrt(dx * dx + dy * dy) + 1e-20);
}

// A face whose neighbour has D cells more (less) than the column is a step
// face when the counts differ by more than F 232 allows and the bed falls
// toward the deeper column past the threshold. The threshold is compared
// with the signed slope in both directions.
bool isStepFace(int d, double slope) {
  return (d < -FSets.MaxSlopeClass && slope > FSets.SlopeClassThreshold) || (d > FSets.MaxSlopeClass && slope < FSets.SlopeClassThreshold);
}

void classifyFaces(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast - 1; ++i) {
      const int d = cells(i + 1, j) - cells(i, j);
      if (isStepFace(d, slopeBetween(i + 1, j, i + 1, j - 1, i - 1, j, i - 1, j - 1))) classI(i, j) = d;
    }
  }
  for (int j = blk.jFirst; j <= blk.jLast - 1; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int d = cells(i, j + 1) - cells(i, j);
      if (isStepFace(d, slopeBetween(i, j + 1, i - 1, j + 1, i, j - 1, i - 1, j - 1))) classJ(i, j) = d;
    }
  }
}

// The classes of the four faces that meet at grid line (i, j).
struct LineFaces {
  int c[4];
  LineFaces(int i, int j) : c{classI(i, j), classI(i, j + 1), classJ(i, j), classJ(i + 1, j)} {}
};

void findSmallestClasses(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      int smallest = 0;
      for (int c : LineFaces(i, j).c)
        if (c != 0 && (smallest == 0 || std::abs(c) < smallest)) smallest = std::abs(c);
      GridSlopeClassMin[i][j] = smallest;
    }
  }
}

bool onOuterLine(const Block& blk, int i, int j) {
  return i == blk.iFirst - 1 || i == blk.iLast || j == blk.jFirst - 1 || j == blk.jLast;
}

// A line's mark is the number of step faces meeting at it. A step face that
// runs into the block's outline does not end there: its outer line counts
// as passed through.
void markLines(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      int n = 0;
      for (int c : LineFaces(i, j).c) n += c != 0;
      mark(i, j) = n == 1 && onOuterLine(blk, i, j) ? 2 : n;
    }
  }
}

// A line with mark 1 is the loose end of a step line. Where the line beside
// it is one too, the face between them stands alone and goes; otherwise the
// step line is carried on across the next face that separates columns of
// two or more cells' difference.
void cleanUpColumn(int i, int j) {
  if (mark(i, j) == 1 && mark(i - 1, j) == 1) {
    mark(i, j) = mark(i - 1, j) = 0;
    classJ(i, j) = 0;
  }
  if (mark(i, j) == 1 && mark(i, j - 1) == 1) {
    mark(i, j) = mark(i, j - 1) = 0;
    classI(i, j) = 0;
  }
  if (mark(i, j) != 1) return;
  if (classI(i, j) != 0 && std::abs(cells(i, j + 1) - cells(i + 1, j + 1)) >= 2)
    classI(i, j + 1) = cells(i + 1, j + 1) - cells(i, j + 1);
  if (classI(i, j + 1) != 0 && std::abs(cells(i, j) - cells(i + 1, j)) >= 2)
    classI(i, j) = cells(i + 1, j) - cells(i, j);
  if (classJ(i, j) != 0 && std::abs(cells(i + 1, j) - cells(i + 1, j + 1)) >= 2)
    classJ(i + 1, j) = cells(i + 1, j + 1) - cells(i + 1, j);
  if (classJ(i + 1, j) != 0 && std::abs(cells(i, j) - cells(i, j + 1)) >= 2)
    classJ(i, j) = cells(i, j + 1) - cells(i, j);
}

void cleanUpStepFaces(const Block& blk) {
  for (int pass = 0; pass < kCleanUpPasses; ++pass) {
    for (int j = blk.jFirst; j <= blk.jLast - 1; ++j)
      for (int i = blk.iFirst; i <= blk.iLast - 1; ++i) cleanUpColumn(i, j);
    markLines(blk);
  }
  findSmallestClasses(blk);
}

// A face between two step faces that run side by side along the other
// direction, both toward deeper columns on the same side, is a step face
// too wherever its two columns differ. Marks and smallest classes stay.
void completeStepLines(const Block& blk) {
  auto bothAtLeast2 = [](int a, int b) { return a >= 2 && b >= 2; };
  auto bothAtMostMinus2 = [](int a, int b) { return a <= -2 && b <= -2; };
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast - 1; ++i) {
      const int d = cells(i + 1, j) - cells(i, j);
      if (classI(i, j) == 0 && d != 0 &&
          (bothAtLeast2(classJ(i, j), classJ(i + 1, j)) || bothAtMostMinus2(classJ(i, j - 1), classJ(i + 1, j - 1))))
        classI(i, j) = d;
    }
  }
  for (int j = blk.jFirst; j <= blk.jLast - 1; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int d = cells(i, j + 1) - cells(i, j);
      if (classJ(i, j) == 0 && d != 0 &&
          (bothAtLeast2(classI(i, j), classI(i, j + 1)) || bothAtMostMinus2(classI(i - 1, j), classI(i - 1, j + 1))))
        classJ(i, j) = d;
    }
  }
}

// The inner loose end of a step line gives up one point, so that its
// layers come out coarser than the lines around it.
void thinLooseEnds(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast - 1; ++j)
    for (int i = blk.iFirst; i <= blk.iLast - 1; ++i)
      if (mark(i, j) == 1) --GridNoPoints[i][j];
}

// --- Cells --------------------------------------------------------------------------

// The class of the face on side SideS..SideW of column (i, j).
int faceClass(int i, int j, int side) {
  switch (side) {
    case SideS: return classJ(i, j - 1);
    case SideE: return classI(i, j);
    case SideN: return classJ(i, j);
    default: return classI(i - 1, j);
  }
}

// True when the column has at least 2 cells more than its neighbour across
// `side`.
bool deepSideOf(int i, int j, int side) {
  const int c = faceClass(i, j, side);
  return side == SideS || side == SideW ? c >= 2 : c <= -2;
}

// The step condition of bottom corner 1..4 of column (i, j): of the two faces
// of the column that meet at the corner, exactly one is a step face, and the
// column is its deep side by 2 cells or more.
bool stepCorner(int i, int j, int corner) {
  constexpr int faces[5][2] = {{0, 0}, {SideW, SideS}, {SideS, SideE}, {SideN, SideE}, {SideN, SideW}};
  const int a = faces[corner][0], b = faces[corner][1];
  return (deepSideOf(i, j, a) && faceClass(i, j, b) == 0) || (faceClass(i, j, a) == 0 && deepSideOf(i, j, b));
}

// The level of corner 1..8 of the cell in slot k (m-th from the bottom) of
// column (i, j).
double cornerLevel(int i, int j, int k, int m, int corner) {
  const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
  const bool top = corner >= 5;
  const int below = GSets.NoGridK - k + (top ? 0 : 1);
  const double f = steppedCornerFraction(below, m, top, GridNoPoints[li][lj], mark(li, lj),
                                         GridSlopeClassMin[li][lj], stepCorner(i, j, top ? corner - 4 : corner));
  return levelAtFraction(f, GridZ[li][lj][GSets.NoGridK], GridZ[li][lj][1]);
}

// The cell that faces the cell in slot k of column (i, j) across `side`:
// across a face of class 0 by the pairing rule of the depth-following grids
// (bottom cells face each other), across a step face the cell in the same
// slot. The rule gives the same pairs seen from either column.
int facingCell(const Block& blk, int i, int j, int k, int side) {
  int a, b;
  acrossSide(i, j, side, a, b);
  int slot = k;
  if (faceClass(i, j, side) == 0)
    slot = pairedSlot(blk, i, j, k, side);
  else if (onBlockEdge(blk, i, j, side) || cells(a, b) == 0)
    slot = 0;
  return slot == 0 ? 0 : GridCell[a][b][slot];
}

bool buildBlockCells(int b) {
  const Block& blk = Blocks[b];
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int n = cells(i, j);
      for (int k = GSets.NoGridK - n + 1, m = 1; k <= GSets.NoGridK; ++k, ++m) {
        const int cell = GridCell[i][j][k];
        if (!roomForCell(cell)) return false;
        NewCellRecord& c = NewCell;
        for (int corner = 1; corner <= 8; ++corner) {
          c.cornerX[corner] = GridX[cornerLineI(i, corner)][cornerLineJ(j, corner)];
          c.cornerY[corner] = GridY[cornerLineI(i, corner)][cornerLineJ(j, corner)];
          c.cornerZ[corner] = cornerLevel(i, j, k, m, corner);
        }
        for (int side = SideS; side <= SideW; ++side) c.neighbour[side] = facingCell(blk, i, j, k, side);
        c.neighbour[SideB] = GridCell[i][j][k - 1];
        c.neighbour[SideT] = GridCell[i][j][k + 1];

        // The cells west, south and below are built before this one.
        std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
        if (i > blk.iFirst && c.neighbour[SideW] != 0) c.knownSurface[SideW] = Csurfe[c.neighbour[SideW]];
        if (j > blk.jFirst && c.neighbour[SideS] != 0) c.knownSurface[SideS] = Csurfn[c.neighbour[SideS]];
        if (k >= 2) c.knownSurface[SideB] = Csurft[c.neighbour[SideB]];
        makeCellIJK(cell, i, j, k);
      }
    }
  }
  return true;
}

// Counts, classes and cells of block b; false when the arrays are full. A
// block without zLevelFlag 1 has no levels to number its cells by: its
// columns get no cells.
bool buildBlock(int b) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  if (blk.zLevelFlag != 1) {
    logWrite("Block %d has zLevelFlag %d: the F 64 = 9 grid builds cells only in blocks with zLevelFlag 1\n", b,
             blk.zLevelFlag);
    endBlockRanges(b);
    return true;
  }
  countLinesAndColumns(blk, linePoints);
  if (!numberBlock(blk)) return false;
  classifyFaces(blk);
  findSmallestClasses(blk);
  markLines(blk);
  if (FSets.StepFaceCleanUp == kGridSwitchOn) cleanUpStepFaces(blk);
  completeStepLines(blk);
  thinLooseEnds(blk);
  if (!buildBlockCells(b)) return false;
  endBlockRanges(b);
  return true;
}

}  // namespace

double steppedCornerFraction(int below, int m, bool top, int points, int lineMark, int smallestClass, bool step) {
  const double h = 1 / (points - 1 + 1e-20);
  const bool stepLine = lineMark == 2 && smallestClass >= 2 && step;
  double f = below * h;
  if (!top) {
    if (f > 1) {
      if (lineMark == 0)
        f = m == 1 ? 1 : 1 - h;
      else if (lineMark == 1)
        f = 1;
      else if (stepLine)
        f = std::min(f, (m == 1 ? smallestClass : smallestClass - 1) * h + 1);
    }
  } else if (lineMark == 0) {
    f = std::min(f, 1 - h);
  } else if (lineMark == 1) {
    if (f > 1) f = 1;
  } else if (stepLine) {
    f = std::min(f, (smallestClass - 1) * h + 1);
  }
  if (f < 1e-10) f = 0;
  return f;
}

int buildSteppedGrid() {
  if (!GridSlopeClassI.allocated()) {
    logWrite("The slope classes of the F 64 = 9 grid were not allocated: no cells are built\n");
    return 1;
  }
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1 || Blocks[b].lowerLayerFlag != 0) continue;
    if (!buildBlock(b)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
