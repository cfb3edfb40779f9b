// The additive-correction multigrid steps on the coarse levels of
// makeMultigridCells. Only the four lateral couplings are kept: a column of
// cells becomes one cell, and groups of up to 2 x 2 cells the next levels.
// Each level, solved from the coarsest down, gives the level below its
// starting values; the column level then gives the fine grid either its
// values (pressure correction, water level) or a correction (the other
// equations, from their residual fields).
#include <atomic>
#include <cstddef>
#include <optional>

#include "common/log.h"
#include "common/scoped.h"
#include "common/stop.h"
#include "common/threads.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/levels.h"
#include "solver/solver.h"
#include "solver/system.h"

namespace quelm {

using namespace solver;

namespace {

// A cell whose Cap is at least this is held at a fixed value: it adds
// nothing to the coarse equations but still takes the coarse value.
constexpr double kHeldCap = 1e15;
// A coarse cell without couplings gets this centre coefficient.
constexpr double kEmptyCap = 1e-15;
constexpr double kEmptyCapValue = 100;

// Sweeps of a coarse level and of the column level per call.
constexpr int kLevelSweeps = 3;
constexpr int kColumnSweeps = 1;

// How the coarse equations are formed from the fine ones.
enum class Form { Values, Corrections, WaterLevel };

const Block& levelBlock(int level) { return Blocks[MultigridColumnBlock + level - 2]; }

// The levels still describe the present grid: the column level follows the
// last fine cell and block.
bool levelsCurrent() {
  return MultigridColumnBlock == NoBlocks + 1 && NoGridLevels >= 2 && levelBlock(2).firstCell == NoCells + 1;
}

// Makes the levels again when the grid has changed since they were built.
// False when there are none: the grid then has no coarse levels, the step is
// skipped and the solver works on the fine cells alone, which the log says
// once.
bool levelsReady() {
  if (MultigridColumnBlock > 0 && !levelsCurrent()) makeMultigridCells();
  if (MultigridColumnBlock > 0) return true;
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true))
    logWrite("Multigrid: the grid has no coarse levels; the multigrid step is skipped and the equations are "
             "solved on the fine cells alone\n");
  return false;
}

// Calls visit(f) for the fine cells of column cell c, from its first child
// upwards.
template <class Visit>
void forFineCells(int c, Visit&& visit) {
  int steps = 0;
  for (int f = CmgLinks[c][FirstChild]; f > 0; f = Ccellt[f]) {
    if (f > NoCells || ++steps > NoCells)
      stopRun(-1, "Multigrid: the fine cells of column cell %d leave the cell range 1 to %d\n", c, NoCells);
    visit(f);
  }
}

// The residual field of a transported equation; refuses the call without it.
Vec1<double>& residualFieldOf(int equation) {
  Vec1<double>* fields[] = {nullptr, &Cu_res, &Cv_res, &Cw_res, nullptr, &Ck_res, &Ceps_res};
  Vec1<double>* r = fields[equation];
  if (!r || !r->allocated())
    stopRun(-1, "Multigrid: equation %d needs its residual field, which exists only with F 153 = 1\n", equation);
  return *r;
}

// Parts of the column level for its per-column loops (restriction,
// prolongation, the start scale): NoThreads, or one when there are no
// threads or G 50 makes the linear solver serial. Each column writes only
// its own column cell and fine cells, so the parts give the serial values.
int columnParts() { return FSets.NoThreads > 0 && GSets.OmpSwitches[kOmpLinearSolvers] != kOmpSerial ? FSets.NoThreads : 1; }

// Calls visit(c) for every column cell, the column level cut into
// columnParts() parts side by side.
template <class Visit>
void forColumnCells(Visit visit) {
  const Block& b = levelBlock(2);
  forThreadParts(b.firstCell, b.lastCell, columnParts(), [&visit](int lo, int hi) {
    for (int c = lo; c <= hi; ++c) visit(c);
  });
}

// The column level from the fine equations.
void restrictColumns(Form form) {
  Vec1<double>* residual = form == Form::Corrections ? &residualFieldOf(Equation) : nullptr;
  forColumnCells([form, residual](int c) {
    if (form == Form::WaterLevel) {
      const int f = CmgLinks[c][FirstChild];
      Csource[c] = Csource[f], Cae[c] = Cae[f], Caw[c] = Caw[f], Can[c] = Can[f], Cas[c] = Cas[f], Cap[c] = Cap[f];
      Cf[c] = 0;
      return;
    }
    double source = 0, ae = 0, aw = 0, an = 0, as = 0;
    int count = 0, held = 0;
    forFineCells(c, [&](int f) {
      ++count;
      if (Cap[f] >= kHeldCap) {
        if (!held) held = f;
        return;
      }
      source += residual ? (*residual)[f] : Csource[f];
      ae += Cae[f], aw += Caw[f], an += Can[f], as += Cas[f];
    });
    Cae[c] = ae, Caw[c] = aw, Can[c] = an, Cas[c] = as;
    Cap[c] = ae + aw + an + as;
    if (Cap[c] < kEmptyCap) Cap[c] = kEmptyCapValue;
    Csource[c] = source;
    if (form == Form::Values && held) {
      // The column of a cell held at a value (the pressure correction's
      // reference cell) is held at it: the column level keeps only the
      // couplings between columns, and without the hold it fixed its values
      // only up to a constant, which its sweeps left at any size. The fine
      // cells took it while the held cell went back to its value, and in
      // columns of many thin layers the jump between them made the flow
      // diverge.
      Cap[c] = Cap[held], Csource[c] = Csource[held];
    }
    if (form == Form::Corrections) {
      // The column's mean residual times the coarse centre coefficient, on a
      // centre doubled to damp the correction.
      Csource[c] = Cap[c] * (source / count);
      Cap[c] *= 2;
    }
    Cf[c] = 0;
  });
}

// The factor of a group's side coefficients on the sum of its children's.
// A side of a 2 x 2 group has twice a child's face area, but the centres it
// links lie twice as far apart, so its coefficient is half the children's
// sum; the plain sum makes every level twice as stiff as the one below, and
// a smooth correction that the coarsest levels carry comes out 2, 4, 8 ...
// times too small. The pressure correction takes its values from these
// levels and gets the halved sum.
double groupSideScale(Form form) { return form == Form::Values ? 0.5 : 1.0; }

// Level L >= 3 from level L - 1: the sources of the children, and on each
// side the coefficients of the two children on that side.
void restrictGroups(int level, Form form) {
  const Block& b = levelBlock(level);
  for (int c = b.firstCell; c <= b.lastCell; ++c) {
    double source = 0, held = 0;
    int count = 0;
    for (int k = ChildSW; k <= ChildSE; ++k) {
      const int child = CmgLinks[c][k];
      if (child == 0) continue;
      ++count;
      source += form == Form::Corrections ? Csource[child] / Cap[child] : Csource[child];
      // A held cell keeps its parent held in the water-level and value forms.
      if (form != Form::Corrections && Cap[child] > kHeldCap) held += Cap[child];
    }
    auto side = [c](const Vec1<double>& a, int k1, int k2) {
      const int x = CmgLinks[c][k1], y = CmgLinks[c][k2];
      return (x > 0 ? a[x] : 0.0) + (y > 0 ? a[y] : 0.0);
    };
    const double scale = groupSideScale(form);
    Caw[c] = scale * side(Caw, ChildSW, ChildNW);
    Cas[c] = scale * side(Cas, ChildSW, ChildSE);
    Can[c] = scale * side(Can, ChildNW, ChildNE);
    Cae[c] = scale * side(Cae, ChildNE, ChildSE);
    Cap[c] = held + Cae[c] + Caw[c] + Can[c] + Cas[c];
    if (Cap[c] < kEmptyCap) Cap[c] = kEmptyCapValue;
    Csource[c] = source;
    if (form == Form::Corrections) {
      Csource[c] = Cap[c] / (count + 1e-20) * source;
      Cap[c] *= 2;
    }
    Cf[c] = 0;
  }
}

// The coarse levels from the coarsest down to level 3, each solved from the
// values its parents gave it, each giving its children their start values.
void solveGroupLevels() {
  for (int level = NoGridLevels; level >= 3; --level) {
    const Block& b = levelBlock(level);
    if (b.skipFlag <= 2) continue;
    solveLinearSystem2D(b.firstCell, b.lastCell, kLevelSweeps);
    for (int c = b.firstCell; c <= b.lastCell; ++c)
      for (int k = ChildSW; k <= ChildSE; ++k)
        if (CmgLinks[c][k] > 0) Cf[CmgLinks[c][k]] = Cf[c];
  }
}

// The column level, swept in one call whatever the thread parts. Cut into
// parts of consecutive column cells, it is cut into strips along the grid's
// i lines (the cells run i fastest), and each strip's sweep takes the j
// neighbours of the next strip at their old values: on cells longer than
// wide the j couplings are the strongest lateral ones, and a channel of
// 40 x 6 columns of cells 5 times as long as wide then needed 317 outer
// iterations in 4 parts where one part needs 214. The level has one cell
// per water column and takes one sweep, a small part of the fine solve.
void solveColumnLevel() {
  const Block& b = levelBlock(2);
  solveLinearSystem2D(b.firstCell, b.lastCell, kColumnSweeps);
}

// The cycle of one form; the coarse solves use the four-point form whatever
// the stencil of the fine equation is.
void cycle(Form form) {
  ScopedValue<int> fourPoint(SchemeFlag[Equation], 0);
  ScopedValue<int> singleNeighbours(MultiNeighbourFlag, 0);
  restrictColumns(form);
  if (FSets.NoMultigridLevels > 1) {
    for (int level = 3; level <= NoGridLevels; ++level) restrictGroups(level, form);
    solveGroupLevels();
  }
  solveColumnLevel();
}

// The prolonged coarse solution e is the start of the fine pressure
// correction in place of zero: scaled by the factor that minimises the
// energy of the fine equations along e, s = (b . e) / (e . A e). The coarse
// levels keep only the lateral couplings of a column and see cells many
// times longer than wide with the same weight as square ones, so on such
// grids e can be several times too large, and a start worse than zero makes
// the fine solve and the outer iterations run away. Scaled, the start is
// never worse than zero in that energy; where it is already good, s is near
// 1. A factor above 1 is not taken (the coarse solution is then too small
// but points the right way), nor one that is not a number.
double startScale(double bDotE, double eAe) {
  if (!(eAe > 0) || !(bDotE > 0)) return 0;
  const double s = bDotE / eAe;
  return s < 1 ? s : 1;
}

// The two sums of the start scale, added part by part.
struct EnergySums {
  double bDotE = 0, eAe = 0;
  EnergySums& operator+=(const EnergySums& o) {
    bDotE += o.bDotE;
    eAe += o.eAe;
    return *this;
  }
};

// Scales the prolonged start Cf of the columns and their fine cells by
// startScale.
void scaleStartToLeastEnergy() {
  const System q = currentSystem();
  const bool second = secondOrderStencil(Equation);
  const Plain x = accessOf<Plain>(Cf);
  const bool multi = multiNeighbourGrid();
  const std::optional<MultiSides> sides = multi ? std::optional<MultiSides>(currentSides()) : std::nullopt;
  // The neighbour sum of fine cell f (its source plus the neighbour terms of
  // the fine stencil) at the values Cf.
  auto neighbourSum = [&](int f) {
    if (multi) return second ? multiSum<true, true>(q, *sides, f, x) : multiSum<false, true>(q, *sides, f, x);
    return second ? pointSum<true, true>(q, f, x, x, x) : pointSum<false, true>(q, f, x, x, x);
  };
  const Block& b = levelBlock(2);
  const EnergySums sums = sumThreadParts<EnergySums>(b.firstCell, b.lastCell, columnParts(), [&](int lo, int hi) {
    EnergySums part;
    for (int c = lo; c <= hi; ++c)
      forFineCells(c, [&](int f) {
        if (Cap[f] >= kHeldCap) return;
        const double e = Cf[f];
        part.bDotE += Csource[f] * e;
        part.eAe += e * (Cap[f] * e - (neighbourSum(f) - Csource[f]));
      });
    return part;
  });
  const double s = startScale(sums.bDotE, sums.eAe);
  if (s == 1) return;
  // The column cells too: every fine cell keeps the value of its column.
  forColumnCells([s](int c) {
    Cf[c] *= s;
    forFineCells(c, [s](int f) { Cf[f] *= s; });
  });
}

}  // namespace

void solveMultigrid() {
  // Only the flow equations 1 to 6 have a residual field; the flow solvers
  // call this for no other.
  if (Equation < 1 || Equation > 6) return;
  if (!levelsReady()) return;
  const bool values = Equation == 4;
  cycle(values ? Form::Values : Form::Corrections);
  // One store per fine cell: cheaper on this thread than waking the threads.
  const Block& b = levelBlock(2);
  for (int c = b.firstCell; c <= b.lastCell; ++c) {
    const double v = Cf[c];
    if (values)
      forFineCells(c, [v](int f) { Cf[f] = v; });
    else
      forFineCells(c, [v](int f) { Cf[f] += v; });
  }
  if (values) scaleStartToLeastEnergy();
}

void solveMultigrid2D() {
  if (!levelsReady()) return;
  cycle(Form::WaterLevel);
  const Block& b = levelBlock(2);
  for (int c = b.firstCell; c <= b.lastCell; ++c) Cf[CmgLinks[c][FirstChild]] = Cf[c];
}

void checkMultigridChoices() {
  if (FSets.NoMultigridLevels <= 0 || FSets.ResFieldFlag == kResidualFieldsKept) return;
  for (int equation : {1, 2, 3, 5, 6}) {
    const int choice = KSets.SolverChoice[equation];
    if (choice >= 10 && choice <= 12)
      stopRun(-1,
              "Error: K 5 gives equation %d the multigrid solution (%d), which needs the residual fields; "
              "they exist only with F 153 = 1, not %d\n",
              equation, choice, FSets.ResFieldFlag);
  }
}

}  // namespace quelm
