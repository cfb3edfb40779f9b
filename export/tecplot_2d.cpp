// The Tecplot plan-view file: one block at the P 3 level as one ordered zone
// of points, each with x, y, a level, the horizontal velocity and one value
// per G 24 entry.
//
// The plan points are those of the ParaView plan view: the block's columns
// and one boundary line on each side. Structured values are the mean of the
// grid points around a point, cell values those of the nearest column of the
// block, all at the one level of the plan (P 3) that the title names, so
// that the columns of a point line agree with each other.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "export/export.h"
#include "export/fields.h"
#include "export/letters.h"
#include "export/plan_points.h"
#include "export/tecplot_labels.h"
#include "grid/column_walk.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

// The whole-grid plan shows block F 268 when that is above 1 and the block
// has cells, otherwise block 1.
int wholeGridBlock() {
  if (plotBlockNumbered() && FSets.PlotBlock <= NoBlocks && FSets.PlotBlock < MaxBlocks && Blocks[FSets.PlotBlock].lastCell > 1)
    return FSets.PlotBlock;
  return 1;
}

// Numbered when P 10 or P 15 asks for it; a block's numbered plan carries
// the block number but no process number. A block's plain plan carries the
// block number too, so that the plans of the blocks and of the whole grid
// do not replace one another.
std::FILE* openPlanFile(int block, char* name, std::size_t size) {
  char stem[FileNameSize];
  if (numberedOutput()) {
    if (block < 1) return createNumbered(name, size, "tec2_", "tec2.mpi%d.", 5, ".dat");
    std::snprintf(stem, sizeof stem, "tec2_n%d_", block);
    return createNumbered(name, size, stem, nullptr, 5, ".dat");
  }
  if (block < 1) {
    std::snprintf(name, size, "%s", plainViewerFileName(ViewerFile::TecplotPlan).c_str());
  } else {
    std::snprintf(stem, sizeof stem, "tecplot2_n%d", block);
    processFileName(name, size, stem, ".dat");
  }
  return openOrStop(name, "cannot open file '%s' ");
}

// ---- Values --------------------------------------------------------------------------

// The label of entry e: a cell letter prints the plan's level, where its
// value is taken, in place of the entry's own.
std::string planLabel(const OutputVariableRec& e) {
  OutputVariableRec shown = e;
  if (!isBedLetter(e.letter)) shown.level = PSets.PlotLevel;
  return tecplotLabel(TecplotFile::Plan, shown);
}

// The value of entry e at a plan point: the cell letters at the plan's
// level, the bed letters N and m at the bottom cell.
double entryValue(LetterValues& values, const OutputVariableRec& e, int shown, const PlanPoint& p) {
  if (isGridLetter(e.letter))
    return cornerMean(p, [&](int i, int j) { return values.atGridPoint(e.letter, i, j); });
  if (e.letter == 'N') {
    OutputLayer = e.level;
    return values.atCell('N', planCell(shown, p, 1));
  }
  if (e.letter == 'm') return values.atCell('m', planCell(shown, p, 1));
  OutputSize = e.size;
  OutputLayer = std::max(e.level - 1, 0);
  return values.atCell(e.letter, planCell(shown, p, PSets.PlotLevel));
}

// The level of a plan point: the water level when the plot level is above
// the grid, the bed level at level 1 or where the column has no cell, else
// the centre of the plot cell.
double planLevel(LetterValues& grid, const PlanPoint& p, int plotCell) {
  if (PSets.PlotLevel == GSets.NoGridK + 1) return cornerMean(p, [&](int i, int j) { return grid.atGridPoint('v', i, j); });
  if (PSets.PlotLevel == 1 || plotCell == 0) return cornerMean(p, [&](int i, int j) { return grid.atGridPoint('z', i, j); });
  return Czcenter[plotCell];
}

}  // namespace

void writeTecplot2D(int /*caller*/, int block) {
  const int shown = block >= 1 ? block : wholeGridBlock();
  if (shown > NoBlocks || shown >= MaxBlocks || !planFits(Blocks[shown])) {
    logWrite("Warning: no Tecplot plan-view file: block %d has no grid lines in the structured grid\n", shown);
    return;
  }
  const Block& k = Blocks[shown];

  char name[FileNameSize];
  std::FILE* f = openPlanFile(block, name, sizeof name);
  std::fprintf(f, "TITLE = %cPLAN-%d_%s %s, level %d%c\n", '"', PSets.PlotJ, TSets.Title + 1, WrittenFromText, PSets.PlotLevel, '"');
  std::fprintf(f, "VARIABLES=%cX1%c,%cX2%c,%cX3%c,%cUx%c,%cUy%c", '"', '"', '"', '"', '"', '"', '"', '"', '"', '"');
  std::vector<FieldCheck> checks;
  for (int n = 0; n < NoOutputVariables; ++n) {
    const std::string label = planLabel(OutputVariable[n]);
    std::fprintf(f, ",%c%s%c", '"', label.c_str(), '"');
    checks.emplace_back(name, label);
  }
  std::fprintf(f, "\n");
  // The counts of the points written, wherever the block begins.
  std::fprintf(f, "ZONE I=%d,J=%d,F=POINT,%s\n", planPointsI(k), planPointsJ(k),
               tecplotDataTypes(5 + NoOutputVariables).c_str());
  std::fprintf(f, "SOLUTIONTIME=%lf\n", Time);

  std::vector<LetterValues> values(NoOutputVariables);
  LetterValues grid;
  FieldCheck position(name, "X1 X2 X3 Ux Uy");
  forEachPlanPoint(k, [&](int, int, const PlanPoint& p) {
    const int c = planCell(shown, p, PSets.PlotLevel);
    const double x = cornerMean(p, [](int i, int j) { return GridX[i][j]; });
    const double y = cornerMean(p, [](int i, int j) { return GridY[i][j]; });
    const double z = planLevel(grid, p, c);
    const double u = c == 0 ? 0 : U[c], v = c == 0 ? 0 : V[c];
    std::fprintf(f, "%lf %lf %lf %lf %lf", position(x), position(y), position(z), position(u), position(v));
    for (int n = 0; n < NoOutputVariables; ++n)
      std::fprintf(f, " %le", checks[n](entryValue(values[n], OutputVariable[n], shown, p)));
    std::fprintf(f, "\n");
  });
  position.report();
  for (int n = 0; n < NoOutputVariables; ++n) checks[n].report(values[n].missing, n, OutputVariable[n].letter);
  closeWritten(f, name);
}

}  // namespace quelm
