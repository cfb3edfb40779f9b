// Bed-cell arrays. A bed cell is one water column; every per-bed-cell array
// has (NoGridI + 3) x (NoGridJ + 3) elements and the bed cell is the
// innermost index of every table.
#pragma once

#include "common/arrays.h"

namespace quelm {

inline Vec1<int> Bcellt, Bcellt_old;      // bottom cell of the column
inline Vec1<int> Bnocells, Bnocells_old;  // cells in the column
inline Vec1<int> Bkooi, Bkooj;            // structured i and j
inline Vec1<int> Bslide;                  // sand slide number, 0 none
inline Vec1<double> Bdepth, Bdepth_old;
inline Vec1<double> Barea;
inline Vec1<double> Bedmove;  // bed-level change of the step, positive deposition
inline Vec1<double> Boutflow;
inline Vec1<double> Bformheight;
inline Vec1<double> Broughness;
inline Vec1<double> Bd90;
inline Vec1<double> Bfroude;

inline Vec1<int> Bnest;           // F 261 > 0 or F 238 > 2
inline Vec1<int> BTopLayer;       // NoBedLayers > 2 or F 37 = 3
inline Vec1<double> Blevel;       // F 255 > 1 or F 37 = 3
inline Vec1<double> Byieldlevel;  // F 236 > 0 or F 248 > 0
inline Vec1<double> BslideSol;    // as Byieldlevel
inline Vec1<double> Bpres;        // F 233 = 6 or 7
inline Vec1<double> Bsurfchange;  // F 36 = 50 or F 271 > 0
inline Vec1<double> Bwlinit;      // F 262 > 0
inline Vec1<double> BSlopeCotNeg, BSlopeCotPos, BMinSlopeFactor, BSandSlideSlope;  // F 274 > 0
inline Vec1<double> BlayerDefect;  // F 277 > 0

// [layer 0..NoBedLayers][slot 0..NoSizes][bed cell]: slot 0 the layer
// thickness, slots 1..NoSizes the fraction of each size; layer 1 is the
// active layer, layer 0 the inactive layer below it.
inline Table3<double> BSedDistrib;
inline Table2<double> BSolidFraction;  // [layer][bed cell]; F 255 > 1 or F 37 = 3
inline Table2<double> Bconc;           // [size 0..NoSizes][bed cell]
inline Table2<double> BexchangeCoef;   // [size][bed cell]
inline Table2<double> BErosionFlux;    // [size][bed cell]
inline Table2<double> BSizeChange;     // [size][bed cell]; F 37 = 3
inline Table2<double> BWQArrays;       // [array 0..NoBedWQArrays-1][bed cell]
// Vegetation (F 115 > 0): [bed cell][time][variable 0..NoVegVariables][level].
inline Table4<double> Bveg;
inline Vec1<double> VegTime;  // 0..NoVegTimeSteps

}  // namespace quelm
