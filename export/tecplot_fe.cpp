// The Tecplot finite-element file: the three-dimensional grid as one zone of
// 8-node bricks, a node list (coordinates, horizontal velocity, block flag
// and one value per G 24 entry) followed by the corners of the cells.
//
// The solution is stored per cell, so a node shows the mean of the cells
// that touch it, across block joints and the outline of a nested block,
// where coincident grid points are written as one node; the letters of the
// structured grid are read at the nearest grid point, or between the two
// nearest. F 268 chooses all blocks, the ordinary blocks or the last run of
// nested blocks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/log.h"
#include "export/export.h"
#include "export/fields.h"
#include "export/grid_points.h"
#include "export/letters.h"
#include "export/tecplot_labels.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The numbered names carry no process number; exclusive creation keeps the
// processes of a block-mode run apart.
std::FILE* openCellFile(char* name, std::size_t size) {
  if (numberedOutput()) return createNumbered(name, size, "tec3_", nullptr, 5, ".dat");
  std::snprintf(name, size, "%s", plainViewerFileName(ViewerFile::TecplotCells).c_str());
  return openOrStop(name, "cannot open file '%s' ");
}

// ---- Zone ----------------------------------------------------------------------------

// The grid points and cells of the zone; element lines number the corners
// by the nodes written.
struct Zone {
  int firstNode, lastNode, firstElement, lastElement;
  int nodes() const { return lastNode - firstNode + 1; }
  int elements() const { return lastElement - firstElement + 1; }
};

Zone allBlocks() { return {1, NoPoints, 1, lastGridCell()}; }

int lastBlock() { return lastGridBlock(); }

// The last block of nesting level 0; 0 when there is none.
int lastOrdinaryBlock() {
  int last = 0;
  for (int b = 1; b <= lastBlock(); ++b)
    if (Blocks[b].nestLevel == 0) last = b;
  return last;
}

// The block that starts the last run of nested blocks, and the last nested
// block; 0 and 0 when no block is nested.
struct NestedRun {
  int first = 0, last = 0;
};

NestedRun lastNestedRun() {
  NestedRun run;
  for (int b = 1; b <= lastBlock(); ++b) {
    if (Blocks[b].nestLevel <= 0) continue;
    if (b == 1 || Blocks[b - 1].nestLevel == 0) run.first = b;
    run.last = b;
  }
  return run;
}

// The zone F 268 asks for; all blocks where it asks for none that exists.
Zone chosenZone() {
  if (FSets.PlotBlock == kPlotOrdinaryBlocks) {
    const int b = lastOrdinaryBlock();
    if (b > 0) return {1, Blocks[b].lastPoint, 1, Blocks[b].lastCell};
    logWrite("Warning: F 268 = 1 but no block has nesting level 0; the Tecplot cell file holds all blocks\n");
  } else if (FSets.PlotBlock == kPlotNestedBlocks) {
    const NestedRun run = lastNestedRun();
    if (run.first > 0)
      return {Blocks[run.first].firstPoint, Blocks[run.last].lastPoint, Blocks[run.first].firstCell,
              Blocks[run.last].lastCell};
    logWrite("Warning: F 268 = 2 but no block is nested; the Tecplot cell file holds all blocks\n");
  } else if (FSets.PlotBlock != kPlotAllBlocks) {
    logWrite("Warning: F 268 = %d is not 0, 1 or 2; the Tecplot cell file holds all blocks\n", FSets.PlotBlock);
  }
  return allBlocks();
}

// The first cell of the zone whose corners are not all nodes of the zone;
// 0 when every element line stays inside 1..N. -1 when the ranges
// themselves lie outside the grid.
int elementOutsideZone(const Zone& z) {
  if (z.firstNode < 1 || z.lastNode > NoPoints || z.nodes() < 0 || z.firstElement < 1 || z.lastElement > NoCells ||
      z.elements() < 0)
    return -1;
  for (int c = z.firstElement; c <= z.lastElement; ++c)
    for (int n = 1; n <= 8; ++n) {
      const int p = cellCorner(c, n);
      if (p < z.firstNode || p > z.lastNode) return c;
    }
  return 0;
}

// The chosen zone when its element lines stay inside it, else all blocks.
// False when not even all blocks make a consistent zone.
bool zoneToWrite(Zone& z) {
  z = chosenZone();
  int outside = elementOutsideZone(z);
  if (outside == 0) return true;
  if (outside > 0)
    logWrite("Warning: cell %d of the Tecplot cell file has a corner outside nodes %d..%d; the file holds all blocks\n",
             outside, z.firstNode, z.lastNode);
  else
    logWrite("Warning: the blocks F 268 = %d chooses lie outside the grid; the Tecplot cell file holds all blocks\n",
             FSets.PlotBlock);
  z = allBlocks();
  outside = elementOutsideZone(z);
  if (outside == 0) return true;
  logWrite("Error: cell %d has a corner outside points 1..%d; no Tecplot cell file written\n", outside, NoPoints);
  return false;
}

// ---- Grid values ---------------------------------------------------------------------

// The nearest structured grid point to (x, y) in |dx| + |dy| other than
// (skipI, skipJ), whatever its distance; the first of equally near points
// wins, i in the outer loop.
bool nearestGridPoint(double x, double y, int skipI, int skipJ, int& ni, int& nj, double& d) {
  d = std::numeric_limits<double>::infinity();
  const int lastI = std::min<long>(GSets.NoGridI, static_cast<long>(GridX.rows()) - 1);
  const int lastJ = std::min<long>(GSets.NoGridJ, static_cast<long>(GridX.cols()) - 1);
  bool found = false;
  for (int i = 1; i <= lastI; ++i)
    for (int j = 1; j <= lastJ; ++j) {
      if (i == skipI && j == skipJ) continue;
      const double dist = std::fabs(GridX[i][j] - x) + std::fabs(GridY[i][j] - y);
      if (dist < d) {
        d = dist;
        ni = i;
        nj = j;
        found = true;
      }
    }
  return found;
}

// The value of a grid letter at (x, y): that of the nearest grid point when
// the node stands on it, else interpolated towards the second nearest by
// the distances. 0 when the grid has no point.
double gridLetterValue(LetterValues& values, char letter, double x, double y) {
  int i1 = 0, j1 = 0, i2 = 0, j2 = 0;
  double d1 = 0, d2 = 0;
  if (!nearestGridPoint(x, y, 0, 0, i1, j1, d1)) return 0;
  const double v1 = values.atGridPoint(letter, i1, j1);
  if (d1 < 0.001 || !nearestGridPoint(x, y, i1, j1, i2, j2, d2)) return v1;
  const double w = d1 / (d1 + d2);
  return (1 - w) * v1 + w * values.atGridPoint(letter, i2, j2);
}

// ---- Node lines ----------------------------------------------------------------------

// Node values are summed per node over its cells and written at once.
struct NodeLines {
  std::FILE* f;
  const ViewerPoints& points;
  int flagAbove;  // nodes above this point number belong to nested blocks
  std::vector<LetterValues> values;
  std::vector<FieldCheck> checks;
  FieldCheck position;
  std::vector<double> sums;

  void write(int node) {
    const int p = points.point(node);
    double u = 0, v = 0;
    int n = 0;
    std::fill(sums.begin(), sums.end(), 0.0);
    points.forEachCell(node, [&](int c) {
      u += U[c];
      v += V[c];
      for (int e = 0; e < NoOutputVariables; ++e) {
        OutputSize = OutputVariable[e].size;
        sums[e] += values[e].atCell(OutputVariable[e].letter, c);
      }
      ++n;
    });
    const double share = n > 0 ? 1.0 / n : 0.0;
    std::fprintf(f, "%lf %lf %lf %lf %lf %d", position(Px[p]), position(Py[p]), position(Pz[p]), position(u * share),
                 position(v * share), p > flagAbove ? 1 : 0);
    for (int e = 0; e < NoOutputVariables; ++e) {
      const char letter = OutputVariable[e].letter;
      const double value =
          isGridLetter(letter) ? gridLetterValue(values[e], letter, Px[p], Py[p]) : sums[e] * share;
      std::fprintf(f, " %le", checks[e](value));
    }
    std::fprintf(f, "\n");
  }
};

}  // namespace

void writeTecplotFE(int /*caller*/) {
  Zone zone{};
  if (!zoneToWrite(zone)) return;
  char name[FileNameSize];
  std::FILE* f = openCellFile(name, sizeof name);
  fillPointGridIndexes();

  std::fprintf(f, "TITLE = %cFE_%s %lf sec. %c\n", '"', TSets.Title + 1, Time, '"');
  std::fprintf(f, "VARIABLES=%cX1%c,%cX2%c,%cX3%c,%cUx%c,%cUy%c,%cNo%c", '"', '"', '"', '"', '"', '"', '"', '"', '"',
               '"', '"', '"');
  const ViewerPoints points(zone.firstNode, zone.lastNode);
  NodeLines nodes{f, points, 0, std::vector<LetterValues>(NoOutputVariables), {}, FieldCheck(name, "X1 X2 X3 Ux Uy"),
                  {}};
  for (int e = 0; e < NoOutputVariables; ++e) {
    const std::string label = tecplotLabel(TecplotFile::Cells, OutputVariable[e]);
    std::fprintf(f, ",%c%s%c", '"', label.c_str(), '"');
    nodes.checks.emplace_back(name, label);
  }
  std::fprintf(f, "\n");
  FieldCheck discharge(name, "ZONE");
  std::fprintf(f, "ZONE T=%cDischarge: %lf l/s, time: %lf sec%c N=%d,E=%d,F=FEPOINT, ET=BRICK, %s\n", '"',
               discharge(GroupDischarge[1]), discharge(Time), '"', points.count(), zone.elements(),
               tecplotDataTypes(6 + NoOutputVariables).c_str());
  discharge.report();

  const int ordinary = lastOrdinaryBlock();
  nodes.flagAbove = ordinary > 0 ? Blocks[ordinary].lastPoint : 0;
  nodes.sums.assign(NoOutputVariables, 0.0);
  for (int n = 1; n <= points.count(); ++n) nodes.write(n);
  nodes.position.report();
  for (int e = 0; e < NoOutputVariables; ++e)
    nodes.checks[e].report(nodes.values[e].missing, e, OutputVariable[e].letter);

  for (int c = zone.firstElement; c <= zone.lastElement; ++c) {
    for (int k = 1; k <= 8; ++k) std::fprintf(f, k == 1 ? "%d" : " %d", points.index(cellCorner(c, k)));
    std::fprintf(f, "\n");
  }
  closeWritten(f, name);
}

}  // namespace quelm
