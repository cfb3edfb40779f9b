// Gradients of a cell field at one cell, with horizontal differences taken at
// the cell's own level so that sloping grid layers do not enter them.
#include "flow/discretisation/sources.h"
#include "model/arrays.h"

namespace quelm {

double interpolateToLevel(Row<double> field, int c, int nb) {
  const double z = Czcenter[c];
  int m = nb;
  if (Czcenter[nb] > z) {
    for (int steps = 0; isCell(Ccellb[m]) && !(Czcenter[m] < z) && steps < NoCells; ++steps) m = Ccellb[m];
    // A column of one cell has no second cell to interpolate with.
    const int above = Ccellt[m];  // m + 1: a column is numbered upwards
    if (above <= 0) return field[m];
    const double f = (z - Czcenter[m]) / (Ckdist[m] + Ckdist[above]);
    return (1 - f) * field[m] + f * field[above];
  }
  if (Czcenter[nb] < z) {
    for (int steps = 0; isCell(Ccellt[m]) && !(Czcenter[m] > z) && steps < NoCells; ++steps) m = Ccellt[m];
    const int below = Ccellb[m];
    if (below <= 0) return field[m];
    const double f = (Czcenter[m] - z) / (Ckdist[m] + Ckdist[below]);
    return (1 - f) * field[m] + f * field[below];
  }
  return field[nb];
}

namespace {

// The difference across c from the minus to the plus neighbour (0 = none),
// both given at c's level.
double levelDifference(Row<double> field, int c, int m, int p) {
  if (m <= 0 && p <= 0) return 0;
  if (m > 0 && p > 0) return 0.5 * (interpolateToLevel(field, c, p) - interpolateToLevel(field, c, m));
  if (p <= 0) return field[c] - interpolateToLevel(field, c, m);
  return interpolateToLevel(field, c, p) - field[c];
}

// The difference across c between its own neighbours, without substitution
// or interpolation.
double ownDifference(Row<double> field, int c, int m, int p) {
  if (m > 0 && p > 0) return 0.5 * (field[p] - field[m]);
  if (p > 0) return field[p] - field[c];
  if (m > 0) return field[c] - field[m];
  return 0;
}

// The horizontal level differences dI and dJ of c. A missing side neighbour
// is replaced by that side's neighbour of the column's bottom cell.
struct LevelDifferences {
  double dI, dJ;
};

LevelDifferences levelDifferences(Row<double> field, int c, bool ownJAtColumnEnds) {
  const int bottom = Bcellt[Cbed[c]];
  int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], s = Ccells[c];
  if (e <= 0) e = Ccelle[bottom];
  if (w <= 0) w = Ccellw[bottom];
  if (n <= 0) n = Ccelln[bottom];
  if (s <= 0) s = Ccells[bottom];
  LevelDifferences d;
  d.dI = levelDifference(field, c, w, e);
  if (ownJAtColumnEnds && (Ccellt[c] <= 0 || Ccellb[c] <= 0))
    d.dJ = ownDifference(field, c, Ccells[c], Ccelln[c]);
  else
    d.dJ = levelDifference(field, c, s, n);
  return d;
}

// Half the sums of a component over the i faces and over the j faces.
struct SideWeights {
  double i, j;
};

SideWeights sideWeights(const Vec1<double>& component, int c) {
  return {0.5 * (component[Csurfw[c]] + component[Csurfe[c]]), 0.5 * (component[Csurfs[c]] + component[Csurfn[c]])};
}

}  // namespace

double computeGradientVolume(Row<double> field, int direction, int c) {
  if (direction == 3) {
    const int t = Ccellt[c], b = Ccellb[c];
    if (t > 0 && b > 0) return (field[t] - field[b]) / (2 * Ckdist[c] + Ckdist[t] + Ckdist[b]);
    if (t > 0) return (field[t] - field[c]) / (Ckdist[c] + Ckdist[t]);
    if (b > 0) return (field[c] - field[b]) / (Ckdist[b] + Ckdist[c]);
    return 0;
  }
  if (direction != 1 && direction != 2) return 0;
  const LevelDifferences d = levelDifferences(field, c, false);
  const SideWeights a = sideWeights(direction == 1 ? Fareax : Fareay, c);
  return (a.i * d.dI + a.j * d.dJ) / Cvol[c];
}

double computeGradientCurvilinear(Row<double> field, int direction, int c) {
  if (direction == 3) return ownDifference(field, c, Ccellb[c], Ccellt[c]);
  if (direction != 1 && direction != 2) return 0;
  const LevelDifferences d = levelDifferences(field, c, false);
  const SideWeights a = sideWeights(direction == 1 ? FvecX : FvecY, c);
  return a.i * d.dI + a.j * d.dJ;
}

double computeGradientArea(Row<double> field, int direction, int c) {
  if (direction == 3) return Fareaz[Csurft[c]] * ownDifference(field, c, Ccellb[c], Ccellt[c]);
  if (direction != 1 && direction != 2) return 0;
  const LevelDifferences d = levelDifferences(field, c, true);
  const SideWeights a = sideWeights(direction == 1 ? Fareax : Fareay, c);
  return a.i * d.dI + a.j * d.dJ;
}

}  // namespace quelm
