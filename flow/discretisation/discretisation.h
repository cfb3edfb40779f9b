// Discretisation of the transport equations: surface mass fluxes and the
// neighbour coefficients of the current equation.
//
// Sign and slot conventions: Fflux[s] (kg/s, 1000 times the volume flux) is
// positive from Fcell1[s] towards Fcell2[s]. A surface sets one coefficient
// slot of each of its two cells, the slot named by that cell's side code
// (1 Cas, 2 Cae, 3 Can, 4 Caw, 5 Cab, 6 Cat); every coefficient is a
// conductance in kg/s. The coefficient routines never write Cap or Csource.
//
// The room flow/discretisation/ holds the fluxes of this header
// (fluxes.cpp, higher_order.cpp) and its coefficients (coefficients.cpp,
// coefficient_variants.cpp, multi_neighbour.cpp, with the helpers of
// coefficient_slots.h), the source terms and gradients of sources.h
// (sources.cpp, gradients.cpp, pressure_source.cpp, density_sources.cpp,
// vegetation.cpp with the rules of vegetation.h), the storage of a moving
// water surface in the pressure correction (surface_storage.h) and the
// boundary conditions of boundary.h.
#pragma once

#include "common/arrays.h"

namespace quelm {

// --- Surface mass fluxes ------------------------------------------------------

// Sets Fflux of every surface first..last from the velocities of its two
// cells with the pressure-weighted (Rhie-Chow) correction of the variant that
// FluxScheme (F 113), DensityCorrectedFlux, TriangleVariant and the surface method choose; a
// surface with one cell gets 0. Then, over the whole grid, zeroes the
// nested-block boundary surfaces and (MultiNeighbourFlag > 0) sums the fluxes
// of multi-neighbour sides, and over the range applies the flat-cell limiter
// (BlockedFaceLimit 4) and the water-surface fluxes (surface method UnstructuredPoints or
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

// computeFluxesInParts(first, last) with cellWork(lo, hi) run on the same
// parts of the cell range FirstCell..LastCell in the same thread region,
// each part's cells before its surfaces: the threads are woken once for
// both. The cell work must neither read Fflux nor write what the flux pass
// reads (velocities, pressure, inverse centres, geometry).
void computeFluxesInParts(int first, int last, void (*cellWork)(int lo, int hi));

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

// Deferred correction of an equation assembled with the current Equation's
// diffusivity to `ratio` times that diffusivity: adds to source the
// diffusive flow that the changed conductance of each inner surface of
// FirstSurface..LastSurface carries between the values phi of its two
// cells, in the power-law or (second) the second-order form. At convergence
// the solution is that of the equation with the changed diffusivity.
void addDiffusionRatioCorrection(double ratio, const Vec1<double>& phi, Row<double> source, bool second);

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

// --- Coefficient variants ------------------------------------------------------

// Second-order upwind coefficients of the surfaces first..last (also Cass ..
// Catt): the face value of a flux is 1.5 times the upstream cell minus 0.5
// times the cell beyond it (upwind where that cell is missing), the -0.5
// share of the flux leaving a cell through its opposite surface moved onto
// the slot of the present side; boundary surfaces get 0. An inner surface
// whose first cell is not on its w, s or b side ends the process with -77,
// one whose second cell is not on its e, n or t side with -78, after a log
// line naming the surface, the cell and the side code. Sets element 0 of
// Cidist, Cjdist and Fflux to 0.
void computeCoefficientsSecondOrder(int first, int last);

// The same coefficients, the surface loop cut into NoThreads parts: every
// slot belongs to one surface.
void computeCoefficientsSecondOrderInParts(int first, int last);

// Power-law coefficients of the k equation for the surfaces first..last;
// with stratification damping the face diffusivity stays at least MinGamma.
// A side code that a surface should not have is reported in the shared log
// and its slot left as it is. Sets element 0 of Cidist, Cjdist, U and V to 0.
void coefficient1(int first, int last);

// The same, the surface loop cut into NoThreads parts.
void coefficient1InParts(int first, int last);

// Stiffness coefficients of the elastic displacement equation of `direction`
// (1 x, 2 y, 3 z) for the surfaces first..last by `form` (9 normal and shear
// stiffness, 5 the shear modulus `shearModulus2` (E / (1 + nu)) over the
// horizontal area, 2 half the modulus; other forms set nothing); Fflux holds
// the stress computation's own values. A boundary surface gives its cell 0.
void computeCoefficientsScalar(int direction, int first, int last, int form, double shearModulus2);

// The stiffness of a face of `area` between two points `distance` apart for
// elastic modulus e and Poisson ratio nu: E A / ((1 - nu^2) d) for the
// displacement along the face normal, E A / ((nu + 2) d) across it.
double elasticStiffness(bool alongNormal, double e, double nu, double area, double distance);

// --- Higher-order convection -------------------------------------------------------

// The limiter psi(r) of K 6 value `scheme` (10..18) for the ratio r of the
// downstream to the upstream difference: the face value is the upstream
// value plus 0.5 psi times the upstream difference. 0 for other values.
double higherOrderLimiter(int scheme, double r);

// --- Column corrections ----------------------------------------------------------
//
// Applied after a solver step, outside the equation system. Serial.

// Replaces the fluxes of the slanted sides of the triangular cells of
// first..last (Ctrekant 1..4) by values relaxed with TriangleFluxRelaxation towards their
// common half sum or difference; with TriangleVariant above 8 and SolverMethod
// below 20 also the larger shapes reaching into the neighbouring cells
// (codes 5 to 22). A shape with a missing surface is left alone.
void setTriangleSurfaceValues(int first, int last);

// (1 - r) value + r target: the relaxation of a triangular cell's surface.
double relaxTowards(double value, double target, double r);

// Pres and the pressure correction Cf set to their column means in every
// column of FirstCell..LastCell (by its bottom cell) whose depth-averaged
// flow is supercritical (F 93).
void averageSupercriticalColumns();

// The test of a column: 9.81 x depth below the square of the mean speed
// (strictly).
bool supercriticalColumn(double depth, double meanSpeed);

// The fluxes through the horizontal surfaces and W of every column of
// FirstCell..LastCell from the continuity defects (Csource of the pressure
// correction) by WContinuityOption 1..5. A column of one cell is not
// handled; a column with a top surface of zero area keeps its fluxes and W.
void computeVerticalFluxFromContinuity();

}  // namespace quelm
