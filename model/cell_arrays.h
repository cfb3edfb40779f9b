// Per-cell arrays and tables. Every per-cell array has MaxCeller + 2
// elements (cells 1..NoCells; element 0 unused, one spare past the end);
// a cell-major table has that many rows, a row-major table rows of that length.
#pragma once

#include "common/arrays.h"

namespace quelm {

// Topology. Side order s, e, n, w, b, t; 0 means none.
inline Vec1<int> Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft;
inline Vec1<int> Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt;
// Corners 1-4 at the bottom on (i-1, j-1), (i, j-1), (i, j), (i-1, j); 5-8 above them.
inline Vec1<int> Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8;
inline Vec1<int> Ckind;        // 0 3D cell, 1 depth-averaged layer or multigrid coarse block, 2 nested block
inline Vec1<int> CnestParent;  // nearest cell of the enclosing block
inline Vec1<int> Cgroup;       // +g inflow group g, -g outflow group g, 0 none
inline Vec1<int> Cdeadend;     // 1 dead-end cell
inline Vec1<int> Ctrekant;     // 1..4 triangular cell (n+e, n+w, s+w, s+e form one side)
inline Vec1<int> Cwallcell;    // 1 cell with a wall face (Fflagflow -1); set by markWallCells
inline Vec1<int> Cbed;         // bed cell of the cell's column

// Neighbours of the column's bottom cell for cells without a side neighbour
// (F 114 = 20).
inline Vec1<int> CcelleBed, CcellwBed, CcellsBed, CcellnBed;
// Multi-neighbour grids (F 137 > 0): number of neighbours on a side.
inline Vec1<int> CcelleNo, CcellwNo, CcellsNo, CcellnNo;
// Yield test (F 236 > 0 or F 248 > 0).
inline Vec1<int> Cyieldcount;
inline Vec1<double> Cyield;

// Geometry: direction vectors, half extents, centre, volume, areas.
inline Vec1<double> Cdxdi, Cdydi, Cdzdi, Cdxdj, Cdydj, Cdzdj, Cdxdk, Cdydk, Cdzdk;
inline Vec1<double> Cidist, Cjdist, Ckdist;
inline Vec1<double> Cxcenter, Cycenter, Czcenter;
inline Vec1<double> Cvol;
inline Vec1<double> Careax, Careay, Careaz;

// Flow variables and properties.
inline Vec1<double> U, V, W, Pres, Ck, Ceps;
inline Vec1<double> Cgamma, CgammaVert;
inline Vec1<double> Croughness;
inline Vec1<double> CdensGradI, CdensGradJ;
inline Vec1<double> CinvAp;
inline Vec1<double> Cporosity;  // F 115 > 0

// The variable being solved and its old-time values. Cf and Cf_old are
// views that the solvers point at the arrays of the current variable and
// restore to their own arrays; CfOwn holds the pressure correction. Cf_old2
// views the values two time steps back (F 208) and is empty unless a solver
// points it at them.
inline Vec1<double> CfOwn, Cf_oldOwn;
inline Row<double> Cf{nullptr, 0};
inline Row<double> Cf_old{nullptr, 0};
inline Row<double> Cf_old2{nullptr, 0};

// A view of a whole per-cell array, for pointing Cf and Cf_old at it.
inline Row<double> viewOf(Vec1<double>& a) { return Row<double>(a.data(), a.size()); }

// The current equation: Cap Cf = sum of neighbour coefficients x neighbour
// values + Csource.
inline Vec1<double> Cap, Cae, Caw, Cas, Can, Cat, Cab;
inline Vec1<double> Csource;
inline Vec1<double> Cf_work, CinvApSolver;
// The strain part of the k production, kept from the k equation for the
// epsilon equation of the same inner iteration.
inline Vec1<double> CstrainRate;
// Coefficients of the second neighbours east-east, west-west, south-south,
// north-north, top-top and bottom-bottom (second-order schemes, F 63). The
// level equation of the surface (F 36 7..10) holds its diagonal neighbours
// in the first four instead: Caee north-east, Caww south-west, Cass
// south-east, Cann north-west.
inline Vec1<double> Caee, Caww, Cass, Cann, Catt, Cabb;

// Copies of the previous time step or from before a grid change (transient runs).
inline Vec1<double> U_old, V_old, W_old, Pres_old, Ck_old, Ceps_old;
inline Vec1<double> CinvAp_old;
inline Vec1<double> U_old2, V_old2, W_old2, Ck_old2, Ceps_old2;  // F 208 > 0
// Pressure-velocity coupling variants (F 171).
inline Vec1<double> CrelaxAp;
inline Vec1<double> U_hat, V_hat, W_hat;
// Residual fields of equations 1 to 6 (F 153 = 1).
inline Vec1<double> Cu_res, Cv_res, Cw_res, Cpres_res, Ck_res, Ceps_res;
// Vertical tridiagonal solver (F 186 > 0 or F 261 = 18).
inline Vec1<double> CtdmaP, CtdmaQ;
// Old grid kept for the interpolation onto a new grid (F 147).
inline Vec1<double> Czcenter_old;
inline Vec1<double> Ckdist_old;
// Cell volumes of the previous grid: a column whose cell count changes keeps
// its mean velocity by them.
inline Vec1<double> Cvol_old;

// Cell-major tables [cell][slot].
inline Table2<int> CcelleList, CcellwList, CcellsList, CcellnList;      // F 137, NoGridK slots
inline Table2<double> CaeList, CawList, CasList, CanList;               // F 137
inline Table2<double> CaeeList, CawwList, CassList, CannList;           // F 137 and second order
inline Table2<int> CmgLinks;  // slot 0 parent, 1..4 children (2 slots when NoFlowLevels = 2)

// Row-major tables [row][cell]; conc and conc_old are in model/arrays.h.
inline Table2<double> CatSize, CabSize, CapSize;  // per sediment size
inline Table2<double> CsourceVar;                 // per size, or per coupled variable 0..4
inline Table2<double> CinvApVar, CfVar;           // coupled variables 0..4 (F 170 > 0)
inline Table2<double> Ccomp, Ccomp_old;           // water-quality components
inline Table2<double> Cforces;                    // 13 force and stress components (F 248 > 0)
inline Table2<double> CswState;                   // shallow water: h, h u, h v (F 311 > 0)
inline Table2<double> CswFluxX, CswFluxY;

}  // namespace quelm
