// Moving the cell values of the previous grid onto a regenerated one, column
// by column; filling the columns that are new from their neighbours;
// restoring the suspended-sediment volume; and the copies of the next change.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// The seven flow values that follow a cell onto the new grid.
struct Values {
  double u = 0, v = 0, w = 0, p = 0, k = 0, e = 0, a = 0;

  Values& operator+=(const Values& o) {
    u += o.u, v += o.v, w += o.w, p += o.p, k += o.k, e += o.e, a += o.a;
    return *this;
  }
};

Values scaled(const Values& x, double f) {
  return {x.u * f, x.v * f, x.w * f, x.p * f, x.k * f, x.e * f, x.a * f};
}

Values oldValues(int o) { return {U_old[o], V_old[o], W_old[o], Pres_old[o], Ck_old[o], Ceps_old[o], CinvAp_old[o]}; }
Values cellValues(int c) { return {U[c], V[c], W[c], Pres[c], Ck[c], Ceps[c], CinvAp[c]}; }

void setValues(int c, const Values& x) {
  U[c] = x.u, V[c] = x.v, W[c] = x.w, Pres[c] = x.p, Ck[c] = x.k, Ceps[c] = x.e, CinvAp[c] = x.a;
}

// Sizes 1..sizes() have concentrations in both tables.
int sizes() {
  const long rows = std::min<long>(conc.rows(), conc_old.rows());
  return static_cast<int>(std::clamp<long>(GSets.NoSizes, 0, rows - 1));
}

// The cells of a column are consecutive numbers from its bottom cell up.
bool newColumnFits(int c0, int n) { return n <= 0 || (c0 >= 1 && static_cast<long>(c0) + n - 1 <= NoCells); }
bool oldColumnFits(int o0, int n) {
  return n <= 0 || (o0 >= 1 && static_cast<long>(o0) + n <= static_cast<long>(U_old.size()) &&
                    static_cast<long>(o0) + n <= static_cast<long>(conc_old.cols()));
}

bool isNewColumn(int b) { return Bnocells_old[b] == 0 && Bnocells[b] > 0; }

// New cell c takes fa x old cell a + fb x old cell b, values and
// concentrations alike, the concentrations times r.
void blend(int c, int a, double fa, int b, double fb, double r = 1) {
  Values x = scaled(oldValues(a), fa);
  x += scaled(oldValues(b), fb);
  setValues(c, x);
  for (int g = 1; g <= sizes(); ++g) conc[g][c] = (fa * conc_old[g][a] + fb * conc_old[g][b]) * r;
}

void copyOld(int c, int o, double r) { blend(c, o, 1, o, 0, r); }

// Inner cells of a column of nc new and no old cells (both at least 2).
void interpolateInner(int c0, int nc, int o0, int no) {
  for (int k = 1; k <= nc - 2; ++k) {
    const int c = c0 + k;
    double f = 0;  // weight of old[m]; old[m - 1] takes 1 - f
    int m = 1;
    if (FSets.RegridInterpMethod == kRegridByCentres) {
      if (!Czcenter_old.allocated()) return;
      m = no - 1;
      for (int n = 1; n <= no - 1; ++n) {
        if (Czcenter_old[o0 + n] > Czcenter[c]) {
          m = n;
          break;
        }
      }
      const double span = Czcenter_old[o0 + m] - Czcenter_old[o0 + m - 1];
      // Two old centres at one level (collapsed cells): the upper one.
      const double w = span > 0 ? std::clamp((Czcenter_old[o0 + m] - Czcenter[c]) / span, 0.0, 1.0) : 0.0;
      f = 1 - w;
    } else if (FSets.RegridInterpMethod == kRegridByCounts) {
      const double x = std::clamp(static_cast<double>(k + 1) * no / nc, 1.0, static_cast<double>(no - 1));
      m = static_cast<int>(x);
      f = x - m;
    } else if (FSets.RegridInterpMethod == kRegridByHalfHeights) {
      const double x = 0.5 + (k + 0.5) * no / nc;
      m = std::clamp(static_cast<int>(x), 1, no - 1);
      f = std::clamp(x - m, 0.0, 1.0);
    } else {
      return;
    }
    blend(c, o0 + m - 1, 1 - f, o0 + m, f);
  }
}

// Method 2 keeps the column's sediment: each size's sum of concentration
// times half height is that of the old column.
void keepColumnSediment(int c0, int nc, int o0, int no) {
  if (!Ckdist_old.allocated()) return;
  for (int g = 1; g <= sizes(); ++g) {
    double before = 0, after = 0;
    for (int m = 0; m < no; ++m) before += conc_old[g][o0 + m] * Ckdist_old[o0 + m];
    for (int k = 0; k < nc; ++k) after += conc[g][c0 + k] * Ckdist[c0 + k];
    const double factor = before / (after + 1e-30);
    for (int k = 0; k < nc; ++k) conc[g][c0 + k] *= factor;
  }
}

// The velocities of a column that gained or lost cells keep the column's
// mean velocity (columnMeanShift), each component shifted alike in all its
// new cells; nothing without the old cells' volumes.
void keepColumnMomentum(int c0, int nc, int o0, int no) {
  if (!Cvol_old.allocated() || static_cast<long>(o0) + no > static_cast<long>(Cvol_old.size())) return;
  std::vector<double> oldVolumes(no), newVolumes(nc), before(no), after(nc);
  for (int m = 0; m < no; ++m) oldVolumes[m] = Cvol_old[o0 + m];
  for (int k = 0; k < nc; ++k) newVolumes[k] = Cvol[c0 + k];
  for (auto [value, old] : {std::pair{&U, &U_old}, std::pair{&V, &V_old}, std::pair{&W, &W_old}}) {
    for (int m = 0; m < no; ++m) before[m] = (*old)[o0 + m];
    for (int k = 0; k < nc; ++k) after[k] = (*value)[c0 + k];
    const double shift = columnMeanShift(before, oldVolumes, after, newVolumes);
    for (int k = 0; k < nc; ++k) (*value)[c0 + k] += shift;
  }
}

void interpolateColumn(int b) {
  const int nc = Bnocells[b], no = Bnocells_old[b];
  const int c0 = Bcellt[b], o0 = Bcellt_old[b];
  if (nc <= 0 || no < 0 || !newColumnFits(c0, nc) || !oldColumnFits(o0, no)) return;
  const double r = Bdepth_old[b] / (Bdepth[b] + 1e-20);
  if (nc == no) {
    for (int k = 0; k < nc; ++k) copyOld(c0 + k, o0 + k, r);
  } else if (no == 0) {
    // A new column: filled from its neighbours afterwards.
  } else if (no == 1) {
    for (int k = 0; k < nc; ++k) copyOld(c0 + k, o0, r);
  } else if (nc == 1) {
    Values sum;
    for (int m = 0; m < no; ++m) sum += oldValues(o0 + m);
    setValues(c0, scaled(sum, 1.0 / no));
    for (int g = 1; g <= sizes(); ++g) {
      double s = 0;
      for (int m = 0; m < no; ++m) s += conc_old[g][o0 + m];
      conc[g][c0] = s / no * r;
    }
  } else {
    copyOld(c0, o0, 1);
    copyOld(c0 + nc - 1, o0 + no - 1, 1);
    interpolateInner(c0, nc, o0, no);
    if (FSets.RegridInterpMethod == kRegridByHalfHeights) keepColumnSediment(c0, nc, o0, no);
  }
  if (nc != no && no > 0) keepColumnMomentum(c0, nc, o0, no);
}

// Calls visit(c) for the cells of bed cell b's column above its bottom cell.
template <class Visit>
void forCellsAbove(int b, Visit visit) {
  const int c0 = Bcellt[b], nc = Bnocells[b];
  if (!newColumnFits(c0, nc)) return;
  for (int k = 1; k < nc; ++k) visit(c0 + k);
}

// Bottom cell c of a new column takes the mean of n contributions, with the
// factors of F 147; the velocities take the factor times their sum.
void setFromNeighbours(int c, const Values& sum, int n) {
  Pres[c] = sum.p / n;
  Ck[c] = FSets.NewCellKFactor * sum.k / n;
  Ceps[c] = FSets.NewCellEpsFactor * sum.e / n;
  CinvAp[c] = sum.a / n;
  U[c] = FSets.NewCellVelFactor * sum.u;
  V[c] = FSets.NewCellVelFactor * sum.v;
  W[c] = FSets.NewCellVelFactor * sum.w;
}

// The cells above the bottom cell c of new column b take its values, and
// the column holds no sediment.
void spreadUpWithoutSediment(int b, int c) {
  for (int g = 0; g <= sizes(); ++g) conc[g][c] = 0;
  const Values x = cellValues(c);
  forCellsAbove(b, [&x](int cell) {
    setValues(cell, x);
    for (int g = 0; g <= sizes(); ++g) conc[g][cell] = 0;
  });
}

struct Side {
  const Vec1<int>* neighbour;
  int di, dj;
};

bool bottomFits(int b) { return isCell(Bcellt[b]) && newColumnFits(Bcellt[b], Bnocells[b]); }

void extrapolatePressureToNewColumns() {
  for (int b = 1; b <= NoBedCells; ++b) {
    if (!isNewColumn(b) || !bottomFits(b)) continue;
    for (int k = 0; k < Bnocells[b]; ++k) Pres[Bcellt[b] + k] = 0;
  }
  const Side sides[4] = {{&Ccelle, 1, 0}, {&Ccellw, -1, 0}, {&Ccelln, 0, 1}, {&Ccells, 0, -1}};
  for (int sweep = 1; sweep <= FSets.NoExtrapolationSweeps; ++sweep) {
    for (int b = 1; b <= NoBedCells; ++b) {
      if (!isNewColumn(b) || !bottomFits(b)) continue;
      const int c = Bcellt[b], i = Bkooi[b], j = Bkooj[b];
      Values sum;
      int n = 0;
      for (const Side& s : sides) {
        if ((*s.neighbour)[c] <= 0) continue;
        const int nb = pointbed[i + s.di][j + s.dj];
        if (nb < 1 || nb > NoBedCells || !isCell(Bcellt[nb])) continue;
        if (Bnocells_old[nb] > 0) {
          const int o = Bcellt_old[nb];
          if (!oldColumnFits(o, 1)) continue;
          sum += oldValues(o);
          ++n;
        } else if (FSets.ExtrapolationOption == kExtrapolationPressure && sweep >= 2 && std::fabs(Pres[Bcellt[nb]]) > 1e-8) {
          sum += cellValues(Bcellt[nb]);
          ++n;
        }
      }
      if (n == 0) continue;
      setFromNeighbours(c, sum, n);
      spreadUpWithoutSediment(b, c);
    }
  }
}

// Fills each new column once, from the neighbour cells of its bottom cell
// that hold a pressure; a column filled early in a sweep feeds later ones.
void extrapolateVariablesToNewColumns() {
  for (int b = 1; b <= NoBedCells; ++b) {
    if (!isNewColumn(b) || !bottomFits(b)) continue;
    for (int k = 0; k < Bnocells[b]; ++k) setValues(Bcellt[b] + k, Values{});
  }
  std::vector<char> filled(NoBedCells + 1, 0);
  const Vec1<int>* sides[4] = {&Ccelle, &Ccellw, &Ccells, &Ccelln};
  for (int sweep = 1; sweep <= FSets.NoExtrapolationSweeps; ++sweep) {
    int filledNow = 0;
    for (int b = 1; b <= NoBedCells; ++b) {
      if (filled[b] || !isNewColumn(b) || !bottomFits(b)) continue;
      const int c = Bcellt[b];
      Values sum;
      int n = 0;
      for (const Vec1<int>* s : sides) {
        const int d = (*s)[c];
        if (!isCell(d) || !(std::fabs(Pres[d]) > 1e-8)) continue;
        sum += cellValues(d);
        ++n;
      }
      if (n == 0) continue;
      setFromNeighbours(c, sum, n);
      filled[b] = 1;
      ++filledNow;
    }
    if (filledNow == 0) break;
  }
  for (int b = 1; b <= NoBedCells; ++b)
    if (isNewColumn(b) && bottomFits(b)) spreadUpWithoutSediment(b, Bcellt[b]);
}

// Old bottom cell of column (i, j), 0 for none.
int oldBottom(int i, int j) {
  const int nb = pointbed[i][j];
  return (nb >= 1 && nb <= NoBedCells) ? Bcellt_old[nb] : 0;
}

double oldPressure(int o) { return (o >= 0 && static_cast<std::size_t>(o) < Pres_old.size()) ? Pres_old[o] : 0; }

// The lines that close every report of the extrapolation check.
void reportColumn(std::string& text, int b) {
  const int i = Bkooi[b], j = Bkooj[b];
  appendFormat(text, "Iter %d, Grid no. [%d,%d]\n", Iter, i, j);
  appendFormat(text, "Bcellt_old(%d) = %d, Bnocells_old = %d, Bnocells = %d\n", b, Bcellt_old[b], Bnocells_old[b],
          Bnocells[b]);
  const struct {
    const char* format;
    int i, j;
  } around[4] = {{"Bcellt_old, Pres_old, n = %d, %lf\n", i, j + 1},
                 {"Bcellt_old, Pres_old, s = %d, %lf\n", i, j - 1},
                 {"Bcellt_old, Pres_old, e = %d, %lf\n", i + 1, j},
                 {"Bcellt_old, Pres_old, w = %d, %lf\n", i - 1, j}};
  for (const auto& a : around) {
    const int o = oldBottom(a.i, a.j);
    appendFormat(text, a.format, o, oldPressure(o));
  }
  text += "\n";
}

void checkPressureExtrapolation() {
  if (FSets.DebugLetter != 'D') return;
  const char* hint = "The problem could be due to the choise on the F 147 data set in the control file.\n";
  const struct {
    const Vec1<int>* neighbour;
    const Vec1<double>* width;
    const char* warning;
    const char* values;
  } sides[4] = {
      {&Ccells, &Cjdist, "Warning in extrapolation, too high pressure gradients-south\n",
       "Pres = %lf, Pres_old = %lf, Pres_s = %lf\n"},
      {&Ccelln, &Cjdist, "Warning in extrapolation, too high pressure gradients-north\n",
       "Pres = %lf, Pres_old = %lf, Pres_n = %lf\n"},
      {&Ccelle, &Cidist, "Warning in extrapolation, too high pressure gradients-east\n",
       "Pres = %lf, Pres_old = %lf, Pres_e = %lf\n"},
      {&Ccellw, &Cidist, "Warning in extrapolation, too high pressure gradients-west\n",
       "Pres = %lf, Pres_old = %lf, Pres_w = %lf\n"},
  };
  for (int b = 1; b <= NoBedCells; ++b) {
    const int c = Bcellt[b], o = Bcellt_old[b];
    if (!isCell(c)) continue;
    const int i = Bkooi[b], j = Bkooj[b];
    if (o == 0 && std::fabs(Pres[c]) < 1e-8) {
      std::string text = "Error in extrapolation, non-interpolated pressure\n";
      if (FSets.ExtrapolationOption == kExtrapolationHinted) text += hint;
      appendFormat(text, "BCell = %d, pointbed = %d, Cellno = %d\n", b, pointbed[i][j], c);
      appendFormat(text, "Pres = %lf, Pres_old = %lf\n", Pres[c], oldPressure(o));
      reportColumn(text, b);
      logWrite("%s", text.c_str());
    }
    if (Bnocells_old[b] != 0) continue;
    for (const auto& s : sides) {
      const int d = (*s.neighbour)[c];
      if (!isCell(d)) continue;
      const double grad = 1e-4 * std::fabs(Pres[d] - Pres[c]) / ((*s.width)[d] + (*s.width)[c]);
      if (!(grad > 0.2)) continue;
      std::string text = s.warning;
      if (FSets.ExtrapolationOption == kExtrapolationHinted) text += hint;
      appendFormat(text, "BCell = %d, pointbed = %d, Cellno = %d, grad = %lf\n", b, pointbed[i][j], c, grad);
      appendFormat(text, s.values, Pres[c], oldPressure(o), Pres[d]);
      reportColumn(text, b);
      logWrite("%s", text.c_str());
    }
  }
}

// The suspended volume of size g (m3) over all cells.
double suspendedVolume(int g) {
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += conc[g][c] * Cvol[c];
  return volume;
}

// Whether the volumes are restored for the chain as a whole: only in a
// sediment run's changes, which every process of the chain makes together.
bool restoresOverChain(CarryOverReach reach) {
  return reach == CarryOverReach::WholeChain && NoProcesses > 1 && SedimentFlag != 0 && !mpiFinished();
}

// Each size's suspended volume is brought back to the one the sediment loop
// recorded. A size without a recorded volume (0: no sediment step yet, for
// instance concentrations read from a file) is left as it is. A chain takes
// one factor per size from its volumes with each column once, as one block
// over the whole grid does. A factor of each process's own would scale its
// copy of a shared column apart from the neighbour's copy whenever a change
// of the grid moved sand in one process only, and the sand it added to that
// copy would count for no process.
void restoreSuspendedVolume(CarryOverReach reach) {
  const int last = std::min(sizes(), static_cast<int>(std::size(SuspVolumeStart)) - 1);
  if (last < 1) return;
  std::vector<double> recorded(last + 1, 0.0), now(last + 1, 0.0);
  for (int g = 1; g <= last; ++g) {
    recorded[g] = SuspVolumeStart[g];
    now[g] = suspendedVolume(g);
  }
  if (restoresOverChain(reach)) {
    for (int g = 1; g <= last; ++g) {
      recorded[g] -= SuspVolumeShared[g];
      now[g] -= downstreamSharedVolume(g, 1, NoCells);
    }
    MPI_Allreduce(MPI_IN_PLACE, recorded.data(), last + 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, now.data(), last + 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  }
  for (int g = 1; g <= last; ++g) {
    if (!(recorded[g] > 0)) continue;
    const double factor = recorded[g] / (now[g] + 1e-30);
    for (int c = 1; c <= NoCells; ++c) conc[g][c] *= factor;
  }
}

void keepAsOld() {
  for (int g = 1; g <= sizes(); ++g)
    for (int c = 1; c <= NoCells; ++c) conc_old[g][c] = conc[g][c];
  for (int c = 1; c <= NoCells; ++c) {
    U_old[c] = U[c], V_old[c] = V[c], W_old[c] = W[c];
    Pres_old[c] = Pres[c], Ck_old[c] = Ck[c], Ceps_old[c] = Ceps[c];
  }
  for (int b = 0; b <= NoBedCells; ++b) {
    Bcellt_old[b] = Bcellt[b];
    Bnocells_old[b] = Bnocells[b];
    Bdepth_old[b] = Bdepth[b];
  }
}

// Cells of the lower-layer columns above the yield level start yielding;
// the others take the state of the block below.
void resetYieldState() {
  if (!yieldBlockOn()) return;
  if (Byieldlevel.allocated() && Cyield.allocated() && Cyieldcount.allocated()) {
    for (int k = 1; k <= std::min(NoBlocks, MaxBlocks - 1); ++k) {
      const Block& blk = Blocks[k];
      if (blk.lowerLayerFlag <= 0) continue;
      for (int i = blk.iFirst; i <= blk.iLast; ++i) {
        for (int j = blk.jFirst; j <= blk.jLast; ++j) {
          if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= pointbed.rows() ||
              static_cast<std::size_t>(j) >= pointbed.cols())
            continue;
          const int b = pointbed[i][j];
          if (b < 1 || b > NoBedCells) continue;
          const double level = Byieldlevel[b];
          forEachCellFrom(Bcellt[b], Ccellt, [level](int c) {
            const bool above = Czcenter[c] > level;
            Cyieldcount[c] = above ? FSets.InnerIterMax / 2 : -2;
            Cyield[c] = above ? 1.2 : 0;
          });
        }
      }
    }
  }
  if (NoBlocks >= 2 && Blocks[2].lowerLayerFlag > 0) {
    const int first = Blocks[2].firstCell;
    for (int q = std::max(1, first); q <= std::min(Blocks[2].lastCell, NoCells); ++q) {
      if (Ccellt[q] != 0 && Ccellt[q] >= first) continue;
      double depth = 0;
      forEachCellFrom(q, Ccellb, [&depth](int c) {
        depth += Ckdist[c];
        Pres[c] = kSpecificWeight * depth;
        depth += Ckdist[c];
      });
    }
  }
}

bool oldValuesExist() {
  for (const Vec1<double>* a : {&U_old, &V_old, &W_old, &Pres_old, &Ck_old, &Ceps_old, &CinvAp_old})
    if (!a->allocated()) return false;
  return conc_old.allocated() && conc.allocated();
}

bool columnArraysExist() {
  return Bcellt.allocated() && Bnocells.allocated() && Bdepth.allocated() && Bcellt_old.allocated() &&
         Bnocells_old.allocated() && Bdepth_old.allocated() && pointbed.allocated();
}

}  // namespace

double downstreamSharedVolume(int g, int first, int last, const std::vector<double>* water) {
  if (NoProcesses <= 1 || MpiRank >= NoProcesses - 1) return 0;
  double volume = 0;
  for (int k = 0; k < NoDownstreamCells && k < MaxInterfaceCells; ++k) {
    const int c = DownstreamCells[k];
    if (c < first || c > last || !isCell(c)) continue;
    const std::size_t at = static_cast<std::size_t>(c - first);
    volume += conc[g][c] * (water && at < water->size() ? (*water)[at] : Cvol[c]);
  }
  return volume;
}

double columnMeanShift(const std::vector<double>& oldValues, const std::vector<double>& oldVolumes,
                       const std::vector<double>& newValues, const std::vector<double>& newVolumes) {
  auto mean = [](const std::vector<double>& values, const std::vector<double>& volumes, double& result) {
    double sum = 0, volume = 0;
    for (std::size_t n = 0; n < values.size() && n < volumes.size(); ++n) {
      sum += values[n] * volumes[n];
      volume += volumes[n];
    }
    if (!(volume > 0)) return false;
    result = sum / volume;
    return true;
  };
  double before = 0, after = 0;
  if (!mean(oldValues, oldVolumes, before) || !mean(newValues, newVolumes, after)) return 0;
  return before - after;
}

void InterpolateGrid(CarryOverReach reach) {
  if (!columnArraysExist() || !oldValuesExist()) return;
  for (int g = 1; g <= sizes(); ++g)
    for (int c = 1; c <= NoCells; ++c) conc[g][c] = 0;
  if (Cyield.allocated() && Cyieldcount.allocated()) {
    for (int c = 1; c <= NoCells; ++c) {
      Cyield[c] = 0;
      Cyieldcount[c] = 0;
    }
  }
  for (int b = 1; b <= NoBedCells; ++b) interpolateColumn(b);
  if (FSets.ExtrapolationOption == kExtrapolationAll)
    extrapolateVariablesToNewColumns();
  else
    extrapolatePressureToNewColumns();
  if (Iter > 1) checkPressureExtrapolation();
  restoreSuspendedVolume(reach);
  keepAsOld();
  resetYieldState();
  if (FSets.DebugLetter == 'D') logWrite("End InterpolateGrid\n");
}

}  // namespace quelm
