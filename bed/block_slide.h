// The sand slide of the lower-layer block (letter N with F 248 = 2, and
// F 289 = 4 inside the flow iterations): the slide table and the services
// of the slide search.
#pragma once

namespace quelm {

// The slide table, rebuilt on every call: entry k = 0..19 holds the label
// of a slide (0 free), its number of columns, the height and horizontal
// length between its highest and lowest column top, the level those give,
// the bed cell in its middle, and the factor of safety and source factor of
// the last cycle of the level search.
inline constexpr int kSlideTableSize = 20;
inline int BVal[kSlideTableSize] = {0};
inline int SlideCellCount[kSlideTableSize] = {0};
inline double kHeight[kSlideTableSize] = {0};
inline double kLength[kSlideTableSize] = {0};
inline double kLevel[kSlideTableSize] = {0};
inline int SlideMidBedCell[kSlideTableSize] = {0};
inline double SlideSafetyPrev[kSlideTableSize] = {0};
inline double SlideSourceFactor[kSlideTableSize] = {0};

// 0 until the first slide search has set the interface levels.
inline int SandSlideStarted = 0;

// Labels the unstable columns of the lower-layer block into connected
// slides (Bslide) and fills the slide table.
void computeSandSlideGeometry();

// The factor of safety of table entry k with the current working levels:
// resistance (friction, F 330) over drive (weight, seepage).
double computeSlideSafetyFactor(int k);

// Three forward and backward Gauss-Seidel sweeps of the bed-cell field over
// the bed cells first..last with the coefficients of their bottom cells,
// every value held at most at `bound`.
void solveBedCellsBounded(double bound, double* field, int first, int last);

}  // namespace quelm
