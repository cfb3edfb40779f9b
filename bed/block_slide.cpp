// The sand slide of the lower-layer block: a stability potential finds the
// soil columns whose weight drive beats their friction and cohesion, the
// unstable columns are grouped into slides, and each slide's sliding level
// is deepened from the middle while its factor of safety falls. The
// interface levels (Byieldlevel) then sink to the level found; the block is
// split there when it is built again.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bed/bed.h"
#include "bed/block_slide.h"
#include "common/log.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

// A column is held by giving it this coefficient: beside 1e20 the neighbour terms vanish, so the
// solved value is the source divided by 1e20. The sweeps of the sliding levels also skip a column
// by this mark.
constexpr double kHeld = 1e20;
constexpr double kPotentialStiffness = 2e8;
constexpr double kSoilWeight = 13500;  // N/m3 of the potential's drive and friction

// The lower-layer block: the last block built as one.
const Block* lowerLayerBlock() {
  for (int bn = NoBlocks; bn >= 1; --bn)
    if (Blocks[bn].lowerLayerFlag == 1) return &Blocks[bn];
  return nullptr;
}

// Working sliding levels by bed cell, and the block searched, during one
// call.
std::vector<double> Level;
// Set only while computeSandSlide runs. While it is set, computeSlideSafetyFactor reads the
// working levels in Level instead of Byieldlevel, so each way out of the search has to clear it.
const Block* searchBlock = nullptr;

// Gives 0 for a bed cell number outside 1..NoBedCells, which is why the callers skip c <= 0 before
// they index any cell array.
int bottomCell(int b) { return b >= 1 && b <= NoBedCells ? Bcellt[b] : 0; }
int neighbourBed(const Vec1<int>& side, int c) { return side[c] > 0 ? Cbed[side[c]] : 0; }

double topLevel(int c) {
  const int t = topCellOf(c);
  return Czcenter[t] + Ckdist[t];
}
double bottomLevel(int c) { return Czcenter[c] - Ckdist[c]; }
double heightAbove(int c) { return columnHeightFrom(Ccellt[c]); }

// tan of the slope of a surface from its area vector.
double slopeTangent(int s) {
  if (s <= 0 || !(Fareas[s] > 0)) return 0;
  // nz is the cosine of the slope angle, so the tangent is sqrt(1 - nz * nz) / nz: a ratio of 0.8
  // gives 0.6 / 0.8 = 0.75. A missing, empty or vertical surface counts as level.
  const double nz = std::fabs(Fareaz[s]) / Fareas[s];
  return nz > 0 ? std::sqrt(std::max(0.0, 1 - nz * nz)) / nz : 0.0;
}

void hold(int c, double level) {
  Cap[c] = kHeld;
  Csource[c] = level * kHeld;
}

// Reads the field as it stands, so a sweep that writes its results back at once uses the new
// values of the columns it has already passed. Neighbours without a bed cell add nothing.
double neighbourSum(int c, const double* field) {
  double sum = 0;
  const double* a[4] = {&Cae[c], &Caw[c], &Can[c], &Cas[c]};
  const Vec1<int>* sides[4] = {&Ccelle, &Ccellw, &Ccelln, &Ccells};
  for (int n = 0; n < 4; ++n) {
    const int nb = neighbourBed(*sides[n], c);
    if (nb > 0 && *a[n] != 0) sum += *a[n] * field[nb];
  }
  return sum;
}

// A column at an open west or east side is held in either case; the north and south sides count
// only when the caller asks for them.
bool heldColumn(int c, bool alsoNorthSouth) {
  if (Ccelle[c] == 0 || Ccellw[c] == 0) return true;
  return alsoNorthSouth && (Ccelln[c] == 0 || Ccells[c] == 0);
}

// The source of the stability potential: resistance less drive.
double potentialSource(int b, int c) {
  const double area = Fareaz[Csurft[c]];
  const int top = Csurft[topCellOf(c)];
  // Drive is negative and resistance positive, so a column that cannot hold itself pulls the
  // potential below 0. Per m2, a slope of 0.5 with friction 0.3 gives -6750 + 4050 = -2700 N
  // before cohesion and seepage.
  double source = -std::fabs(kSoilWeight * slopeTangent(top)) * area;
  if (groundwaterOn() && Bwlinit.allocated()) {
    const int e = neighbourBed(Ccelle, c), w = neighbourBed(Ccellw, c);
    const int n = neighbourBed(Ccelln, c), s = neighbourBed(Ccells, c);
    // The groundwater gradient needs a bed cell on both sides; with one missing, that direction
    // adds no seepage.
    const double gx = e > 0 && w > 0 && Cidist[c] > 0 ? (Bwlinit[w] - Bwlinit[e]) / (4 * Cidist[c]) * 9810 : 0.0;
    const double gy = n > 0 && s > 0 && Cjdist[c] > 0 ? (Bwlinit[n] - Bwlinit[s]) / (4 * Cjdist[c]) * 9810 : 0.0;
    const double nx = Fareas[top] > 0 ? Fareax[top] / Fareas[top] : 0, ny = Fareas[top] > 0 ? Fareay[top] / Fareas[top] : 0;
    // The 1e-20 keeps the division defined on a level top, where nx and ny are 0 and the seepage
    // term vanishes.
    const double r = std::sqrt(nx * nx + ny * ny + 1e-20);
    source -= std::fabs(area * std::sqrt(std::pow(gx * nx / r, 2) + std::pow(gy * ny / r, 2)));
  }
  source += area * FSets.YieldFriction * kSoilWeight;
  // Bslide still holds the labels of the previous call here, because the geometry is worked out
  // after the potential. A column that was in a slide then keeps only 0.3 of its cohesion now.
  const bool inSlide = Bslide[b] != 0;
  // The 0.1 m keeps the divisor positive for a one-cell column in a slide too.
  const double h = heightAbove(c) + 0.1;
  // Cohesion holds along the slip face: its own area, not its plan.
  source += FSets.YieldCohesion * Fareas[Csurfb[c]] * (inSlide ? 0.3 : 1.0) / h;
  return source;
}

void assemblePotential(int first, int last) {
  for (int b = first; b <= last; ++b) {
    const int c = bottomCell(b);
    if (c <= 0) continue;
    Cae[c] = Ccelle[c] ? kPotentialStiffness * Cjdist[c] : 0;
    Caw[c] = Ccellw[c] ? kPotentialStiffness * Cjdist[c] : 0;
    Can[c] = Ccelln[c] ? kPotentialStiffness * Cidist[c] : 0;
    Cas[c] = Ccells[c] ? kPotentialStiffness * Cidist[c] : 0;
    const double sum = Cae[c] + Caw[c] + Can[c] + Cas[c];
    // A column without neighbours would have a zero coefficient; 1 keeps the division in the
    // solver defined.
    Cap[c] = sum <= 1 ? 1 : sum;
    Cat[c] = Cab[c] = 0;
    if (heldColumn(c, FSets.ColumnSettling == kBlockSlideHoldsOpenEdges)) {
      // With a source of 0 the potential of a held column is 0, which counts as stable.
      Cap[c] = kHeld;
      Csource[c] = 0;
    } else {
      Csource[c] = potentialSource(b, c);
    }
  }
}

void startLevels(int first, int last) {
  for (int b = first; b <= last; ++b) {
    const int c = bottomCell(b);
    if (c <= 0) continue;
    // Only the first search sets the levels. Later calls start from the interface and the
    // potential that the calls before them left.
    if (SandSlideStarted == 0) {
      // The interface starts at the top of the soil: nothing above it slides.
      Byieldlevel[b] = topLevel(c);
      BslideSol[b] = 0;
    }
    Cyield[c] = Byieldlevel[b];
    Level[b] = Byieldlevel[b];
  }
}

// The sliding-level equations: a slide column takes the mean of its
// neighbours, every other column is held at its interface level.
void assembleSlidingLevels(int first, int last) {
  for (int b = first; b <= last; ++b) {
    const int c = bottomCell(b);
    if (c <= 0) continue;
    Level[b] = Byieldlevel[b];
    Cae[c] = Ccelle[c] ? 0.25 : 0, Caw[c] = Ccellw[c] ? 0.25 : 0;
    Can[c] = Ccelln[c] ? 0.25 : 0, Cas[c] = Ccells[c] ? 0.25 : 0;
    // Dividing by the sum of the weights keeps the mean right at an edge: with three neighbours
    // the weighted sum is divided by 0.75, not by 1.
    Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c];
    Csource[c] = 0;
    // The columns outside the slides become the fixed rim from which the sliding surface hangs
    // down.
    if (Bslide[b] == 0 || Cap[c] <= 0) hold(c, Byieldlevel[b]);
  }
}

// A label of 0 marks a free table entry and also a column outside the slides, so without the first
// test a free entry would match each stable column.
bool inSlide(int b, int k) { return BVal[k] != 0 && Bslide[b] == BVal[k]; }

void sweepSlidingLevels(int first, int last) {
  auto update = [](int b) {
    const int c = bottomCell(b);
    if (c <= 0 || Bslide[b] == 0 || Cap[c] >= kHeld) return;
    const double z = (neighbourSum(c, Level.data()) + Csource[c]) / Cap[c];
    Level[b] = std::min(z, Czcenter[c] + Ckdist[c]);
  };
  // Sweeping in both directions carries a change across the slide either way, whatever the order
  // of the bed cell numbers.
  for (int sweep = 0; sweep < 30; ++sweep) {
    for (int b = first; b <= last; ++b) update(b);
    for (int b = last; b >= first; --b) update(b);
  }
}

// The sources are negative, so a factor above 1 deepens the slide and one below 1 makes it
// shallower.
void scaleSlideSource(int k, double factor, int first, int last) {
  for (int b = first; b <= last; ++b)
    if (inSlide(b, k) && bottomCell(b) > 0) Csource[bottomCell(b)] *= factor;
}

// Counts up to the first free entry, so the table must stay packed: a gap would hide the slides
// behind it.
int slideCount() {
  int n = 0;
  while (n < kSlideTableSize && BVal[n] != 0) ++n;
  return n;
}

double slideDiff(int k) {
  const int mid = SlideMidBedCell[k];
  const double z = mid >= 1 && mid < static_cast<int>(Level.size()) ? Level[mid] : 0.0;
  return (kLevel[k] - z) / (kHeight[k] + 1e-20);
}

// Appends a line of the slide search to the shared log with debug letter D.
void slideLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void slideLog(const char* fmt, ...) {
  if (FSets.DebugLetter != 'D') return;
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  if (!appendToFile("rezizo", "%s", line)) {
    // errno is saved first because the calls that follow may change it.
    const int error = errno;
    std::snprintf(StatusText2, sizeof StatusText2, "cannot open file 'rezizo' ");
    stopRun(-3, "Error: cannot open file 'rezizo' for the sand slide (%s)\n", std::strerror(error));
  }
}

// The two factors of safety belong to the last slide of the last cycle; the table lines that
// follow cover every slide.
void reportSlides(double diffmax, double previous, double current) {
  slideLog("Sand slide data, diffmax = %lf, sf1, sf2 = %lf %lf", diffmax, previous, current);
  for (int k = 0; k < slideCount(); ++k)
    slideLog("%d, BVal = %d, diff = %lf, kLevel = %lf kHeight = %lf, kLength = %lf\n", k, BVal[k], slideDiff(k),
             kLevel[k], kHeight[k], kLength[k]);
}

// Stops each slide whose factor of safety exceeds 1.1 (F 325 > 0): its
// interface returns to the top of the soil and its entry leaves the table.
void stopSafeSlides(int first, int last) {
  for (int k = 0; k < slideCount();) {
    // The search block is still set here, so the factor is taken from the working levels and not
    // from the interface levels being reset.
    if (computeSlideSafetyFactor(k) <= 1.1) {
      ++k;
      continue;
    }
    for (int b = first; b <= last; ++b) {
      if (!inSlide(b, k) || bottomCell(b) <= 0) continue;
      Byieldlevel[b] = topLevel(bottomCell(b));
      Bslide[b] = 0;
    }
    slideLog("Stopped slide no. %d\n", k);
    // The later entries move down one place; the entry now at k is tested next.
    for (int m = k; m + 1 < kSlideTableSize; ++m) {
      BVal[m] = BVal[m + 1], SlideCellCount[m] = SlideCellCount[m + 1];
      kHeight[m] = kHeight[m + 1], kLength[m] = kLength[m + 1], kLevel[m] = kLevel[m + 1];
      SlideMidBedCell[m] = SlideMidBedCell[m + 1];
      SlideSafetyPrev[m] = SlideSafetyPrev[m + 1], SlideSourceFactor[m] = SlideSourceFactor[m + 1];
    }
    // Frees the last place after the shift; with a full table the last slide would otherwise stay
    // in it twice.
    BVal[kSlideTableSize - 1] = 0;
  }
}

double levelFactor() {
  double phi = 0.3;
  if (FSets.SlideSurfaceOption == kSlideLevelFixed) phi = 0.2;
  else if (FSets.SlideSurfaceOption == kSlideLevelFromFriction) phi = 0.5 - FSets.YieldFriction;
  else if (FSets.SlideSurfaceOption == kSlideLevelFromCohesion) phi = 0.3 * std::log10(std::max(FSets.YieldCohesion, 1.0));
  // The limits matter most for the cohesion rule: a cohesion of 10 gives 0.3, 100 gives 0.6 and is
  // cut to 0.5, and 1 or less gives 0 and is raised to 0.1.
  return std::clamp(phi, 0.1, 0.5);
}

}  // namespace

void solveBedCellsBounded(double bound, double* field, int first, int last) {
  auto update = [&](int b) {
    const int c = bottomCell(b);
    if (c <= 0 || !(Cap[c] > 0)) return;
    // The bound is applied inside the sweep, so neighbours already see the limited value. With a
    // bound of 0, surplus resistance in one column cannot build up a positive potential that props
    // up the next.
    field[b] = std::min((neighbourSum(c, field) + Csource[c]) / Cap[c], bound);
  };
  for (int sweep = 0; sweep < 3; ++sweep) {
    for (int b = first; b <= last; ++b) update(b);
    for (int b = last; b >= first; --b) update(b);
  }
}

void computeSandSlideGeometry() {
  const Block* blk = searchBlock ? searchBlock : lowerLayerBlock();
  if (!blk) return;
  const int first = blk->firstBedCell, last = blk->lastBedCell;
  for (int b = first; b <= last; ++b) {
    const int c = bottomCell(b);
    if (c <= 0) continue;
    // Cap must still be that of the potential, with the stable columns held; assembling the
    // sliding levels overwrites it. A column labelled in an earlier call stays in a slide even if
    // it is held now.
    if (Cap[c] < 1e10 || Bslide[b] != 0) {
      Bslide[b] = b;
    } else {
      Bslide[b] = 0;
      hold(c, Byieldlevel[b]);
    }
  }
  for (int sweep = 0; sweep < 50; ++sweep)
    for (int b = first + 1; b <= last; ++b) {
      const int c = bottomCell(b);
      if (c <= 0 || Bslide[b] == 0) continue;
      // The smaller label wins: in a row of 5, 6 and 7, column 6 takes 5 and then 7 takes 5 in the
      // same sweep. Comparing Bkooi keeps a label from jumping from the end of one row to the
      // start of the next.
      if (Bslide[b - 1] != 0 && Bkooi[b - 1] == Bkooi[b]) Bslide[b] = std::min(Bslide[b], Bslide[b - 1]);
      const int w = neighbourBed(Ccellw, c);
      if (w > 0 && Bslide[w] != 0 && Bslide[w] < Bslide[b]) Bslide[b] = Bslide[w];
    }
  for (int k = 0; k < kSlideTableSize; ++k) BVal[k] = 0;
  for (int b = first; b <= last; ++b) {
    if (bottomCell(b) <= 0 || Bslide[b] == 0) continue;
    int k = 0;
    while (k < kSlideTableSize && BVal[k] != 0 && BVal[k] != Bslide[b]) ++k;
    // Once all 20 entries are taken, a further label gets none, and its columns are not deepened.
    if (k < kSlideTableSize && BVal[k] == 0) BVal[k] = Bslide[b];
  }
  const double phi = levelFactor();
  for (int k = 0; k < slideCount(); ++k) {
    SlideCellCount[k] = 0;
    int high = 0, low = 0;
    double highest = -10000, lowest = 10000;
    for (int b = first; b <= last; ++b) {
      if (!inSlide(b, k) || bottomCell(b) <= 0) continue;
      ++SlideCellCount[k];
      const double top = topLevel(bottomCell(b));
      if (top > highest) highest = top, high = b;
      // Not an else branch: the first column sets both ends, so a slide of one column has a high
      // and a low too.
      if (top < lowest) lowest = top, low = b;
    }
    kLevel[k] = kLength[k] = kHeight[k] = 0;
    SlideMidBedCell[k] = 0;
    if (high == 0 || low == 0) continue;
    const int ch = bottomCell(high), cl = bottomCell(low);
    kHeight[k] = highest - lowest;
    kLength[k] = std::hypot(Cxcenter[ch] - Cxcenter[cl], Cycenter[ch] - Cycenter[cl]);
    // Tops at 12 and 8 m that lie 20 m apart give 10 - 0.3 * 20 = 4 m with the default factor. The
    // search does not aim at this level; it is only compared with the level found in the log
    // lines.
    kLevel[k] = 0.5 * (highest + lowest) - phi * kLength[k];
    const int i = (Bkooi[high] + Bkooi[low]) / 2, j = (Bkooj[high] + Bkooj[low]) / 2;
    // The middle of the index ranges need not lie in the slide itself, and the indices are rounded
    // down.
    SlideMidBedCell[k] = pointbed[i][j];
  }
}

double computeSlideSafetyFactor(int k) {
  const Block* blk = searchBlock ? searchBlock : lowerLayerBlock();
  if (!blk || k < 0 || k >= kSlideTableSize || BVal[k] == 0) return 0;
  const bool groundwater = groundwaterOn() && Bwlinit.allocated();
  double drive = 0, friction = 0, cohesion = 0, seepage = 0;
  for (int i = blk->iFirst; i <= blk->iLast; ++i)
    for (int j = blk->jFirst; j <= blk->jLast; ++j) {
      const int b = pointbed[i][j], c = bottomCell(b);
      if (b <= 0 || c <= 0 || Bslide[b] != BVal[k]) continue;
      // During a search the working level, else the interface level.
      const double zs = searchBlock && b < static_cast<int>(Level.size()) ? Level[b] : Byieldlevel[b];
      const double height = topLevel(c) - zs;
      const double zw = groundwater ? Bwlinit[b] : zs;
      // Without groundwater zw equals zs, so the whole height is dry. Water standing above the top
      // makes wet larger than the height, and dry stops at 0.
      const double wet = std::max(zw - zs, 0.0), dry = std::max(height - wet, 0.0);
      const int top = Csurft[topCellOf(c)];
      const double area = Fareaz[top];
      drive += slopeTangent(top) * area * 9810 * height * 1.36;
      // Wet soil presses with 0.36 instead of 1.36 while the drive keeps the full weight. For a
      // slope of 0.5, friction 0.3 and 2 m of soil the ratio is 0.6 when dry and about 0.38 with
      // the lower metre wet, before cohesion and seepage.
      friction += area * FSets.YieldFriction * 9810 * (1.36 * dry + 0.36 * wet);
      // Cohesion along the slip face (its own area).
      cohesion += Fareas[Csurfb[c]] * (FSets.SlideResistance[1] + FSets.SlideResistance[0] * height);
      if (groundwater) {
        // Columns on the block's outer lines get no gradient, so pointbed is not read outside the
        // block.
        const bool insideI = i > blk->iFirst && i < blk->iLast, insideJ = j > blk->jFirst && j < blk->jLast;
        const double gx = insideI && Cidist[c] > 0
                              ? (Bwlinit[pointbed[i + 1][j]] - Bwlinit[pointbed[i - 1][j]]) * 0.25 / Cidist[c]
                              : 0.0;
        const double gy = insideJ && Cjdist[c] > 0
                              ? (Bwlinit[pointbed[i][j + 1]] - Bwlinit[pointbed[i][j - 1]]) * 0.25 / Cjdist[c]
                              : 0.0;
        seepage += area * 9810 * wet * std::sqrt(gx * gx + gy * gy);
      }
    }
  // The 1e-20 gives a level slide without seepage a very large factor instead of a division by
  // zero.
  return (friction + cohesion) / (drive + seepage + 1e-20);
}

void computeSandSlide() {
  const Block* blk = lowerLayerBlock();
  if (!blk) return;
  if (NoBedCells == 0) updateGridIndexes();
  if (!Byieldlevel.allocated() || !BslideSol.allocated() || !Cyield.allocated())
    stopRun(1, "Error for the sand slide: the interface-level arrays are not allocated (F 236 or F 248)\n");
  searchBlock = blk;
  const int first = std::max(blk->firstBedCell, 1), last = std::min(blk->lastBedCell, NoBedCells);
  // One place more than there are bed cells, since they are numbered from 1.
  Level.assign(NoBedCells + 1, 0.0);

  assemblePotential(first, last);
  startLevels(first, last);
  // Each call makes three double sweeps, so the potential gets 603 of them with no test of
  // convergence.
  for (int n = 0; n < 201; ++n) solveBedCellsBounded(0, BslideSol.data(), first, last);
  for (int b = first; b <= last; ++b)
    if (bottomCell(b) > 0 && BslideSol[b] > -1e-8) hold(bottomCell(b), Byieldlevel[b]);
  computeSandSlideGeometry();
  assembleSlidingLevels(first, last);
  const int slides = slideCount();
  for (int k = 0; k < slides; ++k) {
    // A previous factor this high makes the first cycle count as a fall, so the deepening starts
    // at once.
    SlideSafetyPrev[k] = 1000;
    SlideSourceFactor[k] = 1.2;
    // A slide 20 m long with 10 columns starts at -0.2 / 10 = -0.02 m below the mean of the
    // neighbours. A slide of one column has length 0 and is not deepened.
    const double deepening = -(kLength[k] * 0.01) / (SlideCellCount[k] + 1e-20);
    for (int b = first; b <= last; ++b)
      if (inSlide(b, k) && bottomCell(b) > 0) Csource[bottomCell(b)] = deepening;
  }
  double diffmax = 0, previous = 10, current = 10;
  for (int cycle = 0; cycle < 101; ++cycle) {
    sweepSlidingLevels(first, last);
    diffmax = 0;
    for (int k = 0; k < slides; ++k) {
      const double safety = computeSlideSafetyFactor(k);
      const double d = SlideSafetyPrev[k] - safety;
      diffmax = std::max(diffmax, std::fabs(d));
      double factor = SlideSourceFactor[k];
      // When safety rises, the factor flips to the other side of 1 and moves closer to it: 1.2
      // becomes 0.85, then about 1.15, then about 0.88. The source itself is scaled only in a
      // cycle where safety fell.
      if (safety > SlideSafetyPrev[k]) factor = SlideSourceFactor[k] > 1 ? 1.02 / factor : 0.98 / factor;
      if (d > 1e-8 && safety > 1e-8) scaleSlideSource(k, factor, first, last);
      previous = SlideSafetyPrev[k], current = safety;
      SlideSafetyPrev[k] = safety;
      SlideSourceFactor[k] = factor;
    }
    if (diffmax < 0.001) break;
  }
  // Set even if the search fails below, so the next call keeps the interface levels instead of
  // starting again from the top of the soil.
  SandSlideStarted = 1;
  // A change between 0.001 and 0.02 after the last cycle is still accepted. Otherwise, or without
  // slides, the interface levels stay as they were at the start of the search.
  if (diffmax >= 0.02 || slides == 0) {
    slideLog("Sand slide not converged, BVal = %d, diff = %lf\n", BVal[0], slideDiff(0));
    searchBlock = nullptr;
    return;
  }
  for (int b = first; b <= last; ++b) {
    const int c = bottomCell(b);
    if (c <= 0) continue;
    // The interface can only sink, and it stops 0.01 m above the column's bottom: from 5.0 with a
    // working level of 3.2 and a bottom at 3.5 it goes to 3.51.
    Byieldlevel[b] = std::max(std::min(Level[b], Byieldlevel[b]), bottomLevel(c) + 0.01);
  }
  // Reported before the stopped slides are removed, since their entries leave the table.
  reportSlides(diffmax, previous, current);
  if (FSets.SlideSurfaceOption >= kSlideLevelFixed) stopSafeSlides(first, last);
  searchBlock = nullptr;
}

}  // namespace quelm
