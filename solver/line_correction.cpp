// The additive line correction of the current equation. The equation is
// summed over each grid line of a block (a row of water columns), which gives
// one unknown per line: the amount by which every value of the line moves.
// These unknowns form a tridiagonal system along the block, solved at once,
// so a long-wave error that point sweeps carry a cell per sweep is removed in
// one pass. Lines of constant j come first, then lines of constant i.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

// A cell whose Cap is at least this is held at a fixed value: it is left out
// of the line sums but moves with its line.
constexpr double kHeldCap = 1e15;

// Which way a line runs. A j-line (constant j) runs along i: its cells are
// coupled inside the line through Cae and Caw and to the neighbouring lines
// through Can and Cas. An i-line runs along j the other way round.
enum class LineKind { ConstantJ, ConstantI };

// The equation summed over one line:
//   b d_k = n d_(k+1) + s d_(k-1) + r
// for the correction d of line k and those of its neighbouring lines.
struct LineSums {
  double b = 0, n = 0, s = 0, r = 0;
};

// One column of a line, and whether its couplings towards the lower and the
// higher index along the line reach a column of the same line.
struct LineColumn {
  int i, j;
  bool innerLow, innerHigh;
};

// The cells of column (i, j) from the bottom cell upwards; none when the
// column is empty. A chain that leaves the cell range is a broken grid.
template <class F>
void forColumnCells(int i, int j, F&& visit) {
  int c = static_cast<int>(GridZ[i][j][0]);
  for (int steps = 0; c > 0; ++steps) {
    if (c > NoCells || steps >= NoCells)
      stopRun(-1, "Line correction: the cells of column (%d, %d) leave the cell range 1 to %d\n", i, j, NoCells);
    visit(c);
    c = Ccellt[c];
  }
}

// Adds the cells of one column to the sums of its line. The residual is
// taken with the present values f.
void addColumn(const System& q, const Plain& f, LineKind kind, const LineColumn& col, LineSums& sums) {
  const bool alongI = kind == LineKind::ConstantJ;
  const Row<const double>& low = alongI ? q.aw : q.as;
  const Row<const double>& high = alongI ? q.ae : q.an;
  const Row<const double>& next = alongI ? q.an : q.ae;
  const Row<const double>& previous = alongI ? q.as : q.aw;
  forColumnCells(col.i, col.j, [&](int c) {
    if (q.ap[c] >= kHeldCap) return;
    double b = q.ap[c] - q.at[c] - q.ab[c];
    if (col.innerLow) b -= low[c];
    if (col.innerHigh) b -= high[c];
    sums.b += b;
    sums.n += next[c];
    sums.s += previous[c];
    sums.r += pointSum<false, true>(q, c, f, f, f) - q.ap[c] * f.get(c);
  });
}

void addToColumn(const Plain& f, int i, int j, double d) {
  forColumnCells(i, j, [&](int c) { f.set(c, f.get(c) + d); });
}

bool correctedBlock(const Block& b) { return b.blockType == 0 && b.activeFlag == 1; }

// The columns of every corrected block lie inside the structured grid.
void checkBlockColumns() {
  const long lines = static_cast<long>(GridZ.size0()), rows = static_cast<long>(GridZ.size1());
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!correctedBlock(b)) continue;
    if (b.iFirst < 1 || b.jFirst < 1 || b.iLast >= lines || b.jLast >= rows)
      stopRun(-1, "Line correction: the columns i %d..%d, j %d..%d of block %d lie outside the grid\n", b.iFirst,
              b.iLast, b.jFirst, b.jLast, n);
  }
}

// The columns of line k (j-line k = j, i-line k = i) of block b.
std::vector<LineColumn> blockLine(const Block& b, LineKind kind, int k) {
  std::vector<LineColumn> cols;
  if (kind == LineKind::ConstantJ) {
    for (int i = b.iFirst; i <= b.iLast; ++i) cols.push_back({i, k, i != b.iFirst, i != b.iLast});
  } else {
    for (int j = b.jFirst; j <= b.jLast; ++j) cols.push_back({k, j, j != b.jFirst, j != b.jLast});
  }
  return cols;
}

// The Thomas algorithm over the lines first..last of one system, with the
// work lines P (LineBuffer2) and Q (LineBuffer1). `sumsOf(k)` sums line k
// with the present values; `apply(k, d)` adds the correction d to line k.
// The recursion starts from zero before the first line, and a line whose
// reduced centre sum nearly vanishes gets a correction of practically 0.
template <class Sums, class Apply>
void solveLines(int first, int last, Sums&& sumsOf, Apply&& apply) {
  if (first > last) return;
  const std::size_t length = std::min(LineBuffer1.size(), LineBuffer2.size());
  if (first < 1 || static_cast<std::size_t>(last) >= length)
    stopRun(-1, "Line correction: lines %d to %d do not fit the work lines of %zu entries\n", first, last, length);
  Vec1<double>& P = LineBuffer2;
  Vec1<double>& Q = LineBuffer1;
  P[first - 1] = 0;
  Q[first - 1] = 0;
  for (int k = first; k <= last; ++k) {
    const LineSums l = sumsOf(k);
    double den = l.b - P[k - 1] * l.s;
    if (std::fabs(den / (l.b + 1e-20)) < 1e-10) den = 1e30;
    P[k] = l.n / den;
    Q[k] = (Q[k - 1] * l.s + l.r) / den;
  }
  double d = 0;
  for (int k = last; k >= first; --k) {
    d = Q[k] + P[k] * d;
    apply(k, d);
  }
}

// The lines of constant j, then of constant i, of every corrected block,
// each a system of its own.
void correctPerBlock(const System& q, const Plain& f) {
  for (LineKind kind : {LineKind::ConstantJ, LineKind::ConstantI}) {
    for (int n = 1; n <= NoBlocks; ++n) {
      const Block& b = Blocks[n];
      if (!correctedBlock(b)) continue;
      const bool jLines = kind == LineKind::ConstantJ;
      solveLines(
          jLines ? b.jFirst : b.iFirst, jLines ? b.jLast : b.iLast,
          [&](int k) {
            LineSums s;
            for (const LineColumn& col : blockLine(b, kind, k)) addColumn(q, f, kind, col, s);
            return s;
          },
          [&](int k, double d) {
            for (const LineColumn& col : blockLine(b, kind, k)) addToColumn(f, col.i, col.j, d);
          });
    }
  }
}

// One system of the j-lines of all corrected blocks, numbered one after
// another from 2 in block order.
void correctJLinesAcrossBlocks(const System& q, const Plain& f) {
  struct Line {
    int block, j;
  };
  std::vector<Line> lines(2);
  for (int n = 1; n <= NoBlocks; ++n)
    if (correctedBlock(Blocks[n]))
      for (int j = Blocks[n].jFirst; j <= Blocks[n].jLast; ++j) lines.push_back({n, j});
  solveLines(
      2, static_cast<int>(lines.size()) - 1,
      [&](int k) {
        LineSums s;
        for (const LineColumn& col : blockLine(Blocks[lines[k].block], LineKind::ConstantJ, lines[k].j))
          addColumn(q, f, LineKind::ConstantJ, col, s);
        return s;
      },
      [&](int k, double d) {
        for (const LineColumn& col : blockLine(Blocks[lines[k].block], LineKind::ConstantJ, lines[k].j))
          addToColumn(f, col.i, col.j, d);
      });
}

// The columns of i-line i across all corrected blocks: every block whose i
// range holds i gives its columns at i, so blocks side by side in i count
// each column once. Along the line the couplings stay inside it except at
// its lowest and highest row.
std::vector<LineColumn> acrossBlocksILine(int i) {
  int low = 0, high = -1;
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!correctedBlock(b) || i < b.iFirst || i > b.iLast) continue;
    low = high < low ? b.jFirst : std::min(low, b.jFirst);
    high = std::max(high, b.jLast);
  }
  std::vector<LineColumn> cols;
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!correctedBlock(b) || i < b.iFirst || i > b.iLast) continue;
    for (int j = b.jFirst; j <= b.jLast; ++j) cols.push_back({i, j, j != low, j != high});
  }
  return cols;
}

// One system of the i-lines i = 2 .. the largest last i of the corrected
// blocks.
void correctILinesAcrossBlocks(const System& q, const Plain& f) {
  int last = 2;
  for (int n = 1; n <= NoBlocks; ++n)
    if (correctedBlock(Blocks[n])) last = std::max(last, Blocks[n].iLast);
  solveLines(
      2, last,
      [&](int i) {
        LineSums s;
        for (const LineColumn& col : acrossBlocksILine(i)) addColumn(q, f, LineKind::ConstantI, col, s);
        return s;
      },
      [&](int i, double d) {
        for (const LineColumn& col : acrossBlocksILine(i)) addToColumn(f, col.i, col.j, d);
      });
}

}  // namespace

void applyBlockCorrection() {
  checkEquationNumber("Line correction");
  // The correction knows the seven-point stencil only.
  if (secondOrderStencil(Equation) && Caee.allocated()) return;
  if (multiNeighbourGrid()) return;
  if (FSets.BlockCorrectionMode != BlockCorrectionPerBlock && FSets.BlockCorrectionMode != BlockCorrectionAcrossBlocks) return;
  checkBlockColumns();
  const System q = currentSystem();
  const Plain f = accessOf<Plain>(Cf);
  if (FSets.BlockCorrectionMode == BlockCorrectionPerBlock) {
    correctPerBlock(q, f);
  } else {
    correctJLinesAcrossBlocks(q, f);
    correctILinesAcrossBlocks(q, f);
  }
}

}  // namespace quelm
