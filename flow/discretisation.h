// Discretisation of the transport equations: surface mass fluxes and the
// neighbour coefficients of the current equation.
//
// Sign and slot conventions: Fflux[s] (kg/s, 1000 times the volume flux) is
// positive from Fcell1[s] towards Fcell2[s]. A surface sets one coefficient
// slot of each of its two cells, the slot named by that cell's side code
// (1 Cas, 2 Cae, 3 Can, 4 Caw, 5 Cab, 6 Cat); every coefficient is a
// conductance in kg/s. The coefficient routines never write Cap or Csource.
#pragma once

namespace quelm {

// --- Surface mass fluxes ------------------------------------------------------

// Sets Fflux of every surface first..last from the velocities of its two
// cells with the pressure-weighted (Rhie-Chow) correction of the variant that
// FluxScheme (F 113), DensityCorrectedFlux, TriangleVariant and FreeSurfaceOption choose; a
// surface with one cell gets 0. Then, over the whole grid, zeroes the
// nested-block boundary surfaces and (MultiNeighbourFlag > 0) sums the fluxes
// of multi-neighbour sides, and over the range applies the flat-cell limiter
// (BlockedFaceLimit 4) and the water-surface fluxes (FreeSurfaceOption 50 or
// WaterSurfaceFluxPass 1). Serial: the whole-grid passes make it unfit for calls from
// several threads at once; use computeFluxesInParts for a parallel step.
void computeFluxes(int first, int last);

// Replaces Fflux of every surface first..last whose two cells exist and of
// which exactly one cell has a far cell (the cell beyond it on the line
// through the surface) by the flux of the face value interpolated
// quadratically through that far cell, its cell and the other cell (weights
// -1/8, 6/8 and 3/8 on a uniform line): the pseudo-velocity fluxes next to
// the ends of grid lines.
void computeEndFaceFluxes(int first, int last);

// The same fluxes as computeFluxes(first, last), the range cut into NoThreads
// parts that the threads compute side by side; the whole-grid passes run once,
// between the main pass and the range passes, as in a serial call.
void computeFluxesInParts(int first, int last);

// --- Convection-diffusion coefficients ---------------------------------------

// Fills Cas .. Cat of the cells of the surfaces first..last for the current
// Equation: the power-law scheme, or second-order upwind (also Cass .. Catt)
// when SchemeFlag[Equation] is 1. In transient runs with TimeWeight the six
// coefficients of every cell are then scaled by (1 - TimeWeight) (power-law
// only), and with MultiNeighbourFlag > 0 the multi-neighbour lists follow.
// Sets element 0 of Cidist, Cjdist, U and V to 0.
void computeCoefficients(int first, int last);

// The same coefficients as computeCoefficients(first, last), the surface
// loop cut into NoThreads parts that the threads compute side by side; the
// time weighting and the multi-neighbour pass run once after all parts.
void computeCoefficientsInParts(int first, int last);

// Extra friction conductance (kg/s) of side surface s between cells p and q
// by SideFrictionOption (F 176); 0 on bed/top surfaces and for other options.
double computeSurfaceFriction(int s, int p, int q);

// Richardson-number damping factor of bed/top surface s between the lower
// cell p and the upper cell q, from the temperatures (Ccomp row 0) and the
// horizontal speeds: 1 for no damping, below 1 for stable stratification.
double computeStratificationDamping(int s, int p, int q);

// Fills the multi-neighbour coefficient lists (CaeList .. CasList, and the
// second-order lists) of cells FirstCell..LastCell and the facing cells'
// slots towards them; sets the cell's own slot of a listed side to 0. Does
// nothing when MultiNeighbourFlag is 0. Serial.
void computeCoefficientsMultiNeighbour();

// --- Services still to be built ------------------------------------------------
//
// Entry points that the flow steps already call. Until a body is filled in it
// logs once that it is not built; the two coefficient routines then fall back
// to computeCoefficients, the others change nothing.

// Second-order upwind coefficients of the surfaces first..last.
void computeCoefficientsSecondOrder(int first, int last);

// Neighbour coefficients of the k equation for the surfaces first..last.
void coefficient1(int first, int last);

// Replaces the fluxes of the slanted sides of the triangular cells of
// first..last (F 235) by their relaxed half sum or difference.
void setTriangleSurfaceValues(int first, int last);

// Pres and the pressure correction Cf set to their column averages in every
// column whose depth-averaged speed is supercritical (F 209).
void averageSupercriticalColumns();

// Vertical surface fluxes and W of every column from continuity (F 69).
void computeVerticalFluxFromContinuity();

}  // namespace quelm
