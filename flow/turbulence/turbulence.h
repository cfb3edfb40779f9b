// Turbulence and wall laws: the eddy viscosity of the equation being
// assembled, the production and sink terms of k and epsilon, and the wall
// laws that replace the terms of cells next to a wall.
//
// Units follow the equation system: Cgamma and CgammaVert are an eddy
// viscosity times the water density (kg/(m s)), for the k-omega models 15
// and 16 as for the others (1000 k/omega); Cap is a conductance in kg/s and
// Csource the matching source. A wall face is a
// surface whose Fflagflow is -1; a cell with at least one wall face is a
// wall cell.
//
// Every routine writes only the cells of its own range first..last, so the
// parts of a parallel loop may call it side by side. Where a step works on
// whole water columns (the column forms of the eddy viscosity, the
// thin-column wall terms) each call still writes only its own cells, with
// the column quantities taken over the whole column, so the result does not
// depend on how the range is cut.
#pragma once

#include "common/arrays.h"
#include "flow/turbulence/bed_layer.h"

namespace quelm {

// --- Eddy viscosity -------------------------------------------------------------

// Sets Cgamma (side faces) and CgammaVert (bottom and top faces) of cells
// first..last for the current Equation by TurbulenceModel (F 24): the base
// value, the reduced epsilon diffusivity, stratification damping (F 71), the
// fixed viscosity of a yield block (F 236), the low-Reynolds and
// shallow-column forms of CgammaVert (models 8 to 13), the global additions
// and factors (F 14, F 149) and the bed-form and bed-smoothing terms
// (F 290, F 281, F 144).
void computeEddyViscosity(int first, int last);

// --- Production and sink terms of k and epsilon -----------------------------------

// Assigns Csource (production) and Cap (sink) of cells first..last for the
// k equation (Equation 5) or the epsilon equation (6): the first
// contribution to both. A wall cell gets no production. Does nothing for
// TurbulenceModel 2 to 7. Reads Cgamma, so computeEddyViscosity must have
// run for the same Equation.
// `strain` says what happens to the strain part of the production (the
// squared velocity gradients, which k and epsilon share while the velocities
// stay): computed, computed and kept in CstrainRate, or taken from there.
enum class StrainRate { Compute, ComputeAndKeep, Reuse };
void computeTurbProduction(int first, int last, StrainRate strain = StrainRate::Compute);

// The same terms for the coupled five-variable system on
// FirstCell..LastCell: the production into CsourceVar slot 3 (wall cells keep
// their value), the sinks into CinvApVar slots 3 and 4 and the epsilon source
// into CsourceVar slot 4. Does nothing when the coupled arrays do not exist.
void computeTurbProductionCoupled();
// C1 of the coupled epsilon production of turbulence model `model`.
double coupledEpsilonProductionFactor(int model);

// The strain term R of the RNG-type epsilon sink C2* = 1.68 + R, with
// eta = strain rate x k / epsilon: 0.0845 eta^3 (1 - eta/4.38) /
// (1 + 0.012 eta^3); negative beyond eta 4.38, below -1.68 beyond about 5.4.
double rngC2Correction(double eta);

// The specific dissipation omega = epsilon / (Cmu k) that goes with k and
// epsilon: the k-omega models start and enter with it where a k-epsilon
// estimate is given.
inline double omegaFromEpsilon(double k, double eps) { return eps / (0.09 * k + 1e-20); }

// --- Wall laws ---------------------------------------------------------------------

// Replaces the terms of the wall cells of first..last for the current
// Equation by the wall laws of WallLawType (F 15): wall shear in the
// momentum equations 1 to 3, production and dissipation (or a fixed value)
// of k in equation 5, a fixed wall value of epsilon (omega for model 16) in
// equation 6. Every wall cell starts from Cap = Csource = 0. With F 305 = 1
// it hands the whole call to applyWallLawsPerFace. Otherwise it raises
// Roughness (F 16) to at least 1e-6 and sets Kappa to 0.4. In both forms a
// wedge bed cell and the cell above it take the bed's shear as one layer
// (wedgePartnerAbove); the cell above adds its share itself.
void applyWallLaws(int first, int last);

// The compact face-by-face form of the wall laws for cells first..last, with
// u+ from computeWallLawUplus (types 0, 5 and 8; other types clear the wall
// cells and add nothing).
void applyWallLawsPerFace(int first, int last);

// The wall distance (m) at which the rough-wall law 2.5 ln(30 y / ks) is
// taken for a cell centre y above a wall of roughness ks: y itself, but not
// below half the roughness. A cell thinner than its roughness (a film at a
// wetting edge) sits among the roughness elements, where the log law has no
// meaning: its argument falls below 1, u+ hits its floor and the friction
// velocity becomes the cell's whole speed, so k and the wall shear run away.
// There the cell is taken as one roughness height deep.
double roughLawDistance(double y, double ks);

// The squared speed of a wall cell along a wall of unit normal (nx, ny, nz):
// the squared speed less the square of its part through the wall. The wall
// shear that produces k near a wall acts along it; flow against a wall,
// as behind a step against the step's face, shears nothing there.
double speedAlongWallSquared(double u, double v, double w, double nx, double ny, double nz);

// The dimensionless velocity u+ at a wall cell's centre from its wall
// distance in wall units y+ and its relative distance y/ks, by WallLawType:
// 0 rough wall, 5 smooth wall, 8 transitional roughness; any other type
// takes the rough-wall value.
double computeWallLawUplus(double yPlus, double yOverKs);

// The per-face terms of one wall cell: `faces` is the surface array of the
// wall's side (one of Csurfe .. Csurft) and `halfExtent` the half-extent
// array of its direction (Cidist, Cjdist or Ckdist).
void addWallShearMomentum(int cell, const Vec1<int>& faces, const Vec1<double>& halfExtent);
void addWallProductionK(int cell, const Vec1<double>& halfExtent);
void fixWallEpsilon(int cell, const Vec1<double>& halfExtent);

// The cell above bed cell c when c is a wedge bed cell that the bed's wall
// laws sample together with it (bed_layer.h's rule on the cell's corner
// heights and the two volumes), else 0.
int wedgePartnerAbove(int c);
// The layer of wedge bed cell `bed` and the cell above it: the pair's wall
// distance, volume-weighted k and volume shares.
turbulence::BedLayer wedgeBedLayer(int bed, int above);
// The k of the bed's shear at bed cell `bed` (the sediment routines take
// the bed shear from it): the k of its layer with the cell above for a
// wedge bed cell, the k the wall law takes, else the cell's own Ck.
double bedLayerK(int bed);

// --- Wall laws of the coupled system ---------------------------------------------

// The wall laws of the coupled five-variable system on FirstCell..LastCell,
// into the centre coefficients (CinvApVar, not yet inverted) and sources
// (CsourceVar) of U, V, W, k and epsilon: every wall cell starts from zero,
// then each wall face adds the rough-wall shear on the wall-parallel
// velocity, the k production and dissipation, and a fixed epsilon (weight
// 1e30). A wedge bed cell shares the bed's shear with the cell above it, as
// in the other wall laws (wedgePartnerAbove). Raises Roughness (F 16) to at least 1e-4, a bed cell's Croughness
// counts as at least 1e-6, and sets Kappa to 0.4. Adds nothing for
// TurbulenceModel 4 to 7 or without the coupled arrays.
void applyWallLawsCoupled();

// u+ of the coupled wall laws at wall distance y (m) with y+ = yPlus, the
// roughness ks and the sediment factor (1 + 2.5 c at the bed, else 1):
// y+ itself in the viscous sublayer of F 70 = 3 (y+ below 11.63), else the
// rough-wall law 2.5 ln(30 y / ks) times the factor, not below MinUplus.
double coupledWallUplus(double yPlus, double y, double ks, double factor);

// The value at the plus face minus the value at the minus face of a cell of
// value phi and half-width d, each face value interpolated linearly by
// distance between the cell and its neighbour on that side (value and
// half-width); a missing neighbour is given as the cell itself.
double faceDifference(double phi, double d, double phiPlus, double dPlus, double phiMinus, double dMinus);

}  // namespace quelm
