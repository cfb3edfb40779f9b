// The G 24 output letters of the viewer writers: what each letter means and
// how its value is computed, shared by the plan-view and three-dimensional
// files of both viewers. Internal to export/.
#pragma once

namespace quelm {

// Radians to degrees as the viewer files have always shown angles
// (180 / 3.1415, not 180 / pi).
inline constexpr double PlotDegreeFactor = 57.29746936176985;

// Evaluates letters for one field of a file. A value that needs an array the
// run has not allocated (residual fields without F 153 = 1, the yield ratio,
// porosity, stresses, solid fractions, a component beyond F 50, ...) is 0,
// and `missing` turns true so that the writer can say so once.
// The size letters read OutputSize and the layer letters PlotLayer: a writer
// sets OutputSize and OutputLayer before it evaluates an entry.
struct LetterValues {
  bool missing = false;

  // The value of the letter for reference cell c (0 = no cell, whose arrays
  // hold 0). The structured letters s, t, v, y, z and M give 0 here, like
  // every character the table does not list.
  double atCell(char letter, int c);

  // The structured letters at grid point (i, j): s bed movement, t sediment
  // thickness, v water level, y depth, z bed level, M slide movement. Any
  // other letter gives 0.
  double atGridPoint(char letter, int i, int j);

  // The bed letters at bed cell b: L and N of layer PlotLayer, O and f of
  // sediment size `size`, a the grain size at fraction F 265, b bed-form
  // height, l bed sediment thickness, r the bed roughness itself (without
  // the cell roughness where it is 0). Any other letter gives 0.
  double atBedCell(char letter, int b, int size);

  // The grain size at fraction F 265 of the bed layer PlotLayer of bed cell b.
  double grainSizeAtFraction(int b);
};

// True for the letters that describe the structured grid and are read at a
// grid point by the three-dimensional writers: s, t, v, y and z.
bool isGridLetter(char letter);

// True for the letters of the bed, which a plan view shows whatever its
// level: the bed shear of the bottom cell and the bed layers (m, N, L, a, f).
bool isBedLetter(char letter);

// The cell at level L of structured column (i, j): from the bottom cell up
// through Ccellt while there is a cell above and fewer than L levels are
// counted. Levels 0 and 1 give the bottom cell, a level above the column its
// top cell, a column without cells 0.
int cellAtLevel(int i, int j, int level);

// int(100 x F 265), the number the labels of letter a print.
int dxxPercent();

}  // namespace quelm
