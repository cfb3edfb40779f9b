// Arrays over surfaces, points, nested-block boundary records, joined
// surface pairs and time-series entries.
#pragma once

#include "common/arrays.h"

namespace quelm {

// Surfaces 1..NoSurface, MaxFlater + 2 elements. Side codes 1 s, 2 e, 3 n,
// 4 w, 5 b, 6 t.
inline Vec1<int> Fcell1, Fcell2;
inline Vec1<int> Fcell1far, Fcell2far;
inline Vec1<int> Ftype1, Ftype2;
inline Vec1<int> Fflagflow;  // 1 inner, -1 wall, 0 boundary that is no wall
inline Vec1<int> Fpoint1, Fpoint2, Fpoint3, Fpoint4;
inline Vec1<int> Fsign;
inline Vec1<int> FmultiNb;
inline Vec1<double> Fflux;  // kg/s
inline Vec1<double> Fareas;
inline Vec1<double> Fareax, Fareay, Fareaz;
inline Vec1<double> FvecX, FvecY, FvecZ;
inline Vec1<double> Fdist1, Fdist2;
// Density correction of the face-flux interpolation, written by the density
// sources (m: relative density times height).
inline Vec1<double> FdensCorr;
// Shallow-water fluxes [row][surface]: rows 0..2 the flux vector, 3 the depth (F 311 > 0).
inline Table2<double> FswFluxX, FswFluxY;

// Points 1..NoPoints, MaxPoints + 2 elements.
inline Vec1<double> Px, Py, Pz;
inline Vec1<int> Plink;
inline Vec1<int> Pgridi, Pgridj;

// Nested-block boundary records 1..NoNestBoundSurf, MaxNestBoundSurf rows.
inline Vec1<int> NestBoundSurf, NestBoundCell, NestBoundBlock, NestBoundFileInt;
inline Vec1<double> NestBoundFlux;
inline Table2<int> NestDonorCell;        // [record][4]
inline Table2<double> NestDonorWeight;   // [record][4]
inline Table3<double> NestDonorDir;      // [record][4][x, y, z]

// Surfaces joined across block joints: pairs 1..NoConnSurfaces, MaxConnSurfaces rows.
inline int NoConnSurfaces = 0;
inline int NoConnSurfaces3D = 0;
inline Table2<int> ConnSurfPair;  // [pair][2]

// Time series entries 0..MaxTimeSteps (transient runs).
inline Vec1<double> TimeiTime, TimeiTimeStep;
inline Vec1<double> TimeiZRef, TimeiZRef2;
inline Vec1<double> TimeiIrradiance, TimeiAirTemp;
inline Table2<double> TimeiWind;       // [entry][3]
inline Table2<double> TimeiConc;       // [entry][MaxInflowVariables], slot group x NoSizes + size
inline Table2<double> TimeiDischarge;  // [entry][MaxDischargeGroups]

}  // namespace quelm
