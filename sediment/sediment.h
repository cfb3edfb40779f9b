// Sediment transport.
#pragma once

namespace quelm {

void morphology_tsc();  // letter S
void concRijn();        // letter I

// --- Services of the sediment loop that other parts provide ------------------
//
// Each is called at its fixed place in every sediment time step; until it is
// built it logs once that it is not.

// Sediment inflow at the inflow boundaries: into Csource for one size
// (NoSizes 1, F 37 <= 2), else into CsourceVar of the size; adds what entered
// to SedInflowSize and SedInflowTotal.
void setSedimentInflowOneSize();
void setSedimentInflow(int size);

// Continuity bookkeeping: the start mass of the bed layers (start-up), the
// suspended mass after the sediment solve, the outflow through the outflow
// groups, the per-step totals and reports, and the end-of-run report.
void takeBedLayerMassStart();
void recordSuspendedMass();
void recordSedimentOutflow();
void recordSedimentContinuity();
void reportSedimentRunEnd();

// Transverse bed slope: the deflection of the bottom velocities before the
// sediment coefficients are rebuilt, and the lateral transfer between bottom
// cells of one size inside the sediment iterations.
void deflectVelocityByBedSlope();
void addTransverseSlopeFlux(int size);

// Gives the bottom cell behind each face of the inflow groups the k of the
// interior cell opposite the face (two cells in with F 320 = 2 or 12); a
// cell without such a neighbour keeps its k.
void copyInflowTurbulence();

// --- Coefficients of the suspended-sediment equation -------------------------
//
// The neighbour coefficients of the concentration equation of the sediment
// loop (Equation and SchemeFlag set by the loop; always the power-law form).
// On bed/top surfaces (a side code 6) the water flux is replaced by the flux
// of the sediment, which settles at its fall velocity: F = Fflux - 1000 ws
// Fareaz. Cap and the sources are left to the loop. Serial.

// One size (NoSizes 1, F 37 <= 2): Cas .. Cat of the cells of the surfaces
// first..last with the fall velocity of size 1; then the time weighting of
// every cell and, with F 137, the multi-neighbour lists.
void computeCoefficientsSediment(int first, int last);

// Several sizes, or F 37 = 3: the side coefficients Cas .. Caw, shared by
// all sizes, and the bed/top coefficients CabSize[g], CatSize[g] of every
// size g = 1..NoSizes with its own fall velocity; then the time weighting
// and, with F 137, the multi-neighbour lists.
void computeCoefficientsFractions(int first, int last);

// Rewrites only the side coefficients Cas, Cae, Can, Caw of the side surfaces
// of first..last from the current fluxes (upwind convection plus diffusion,
// no Peclet reduction, no time weighting); the bed/top coefficients stay.
void computeCoefficientsSedimentHorizontal(int first, int last);

// --- Formulas of concRijn ----------------------------------------------------
//
// concRijn gives every wet bed cell of the active blocks and every size the
// equilibrium bed concentration Bconc from the bed shear stress (300 k of the
// bottom cell), and updates Bd90, Bformheight and Broughness on the way.

// d90, d50 and mean diameter of a bed layer: diameter[k] and fraction[k] of
// sizes k = 1..noSizes, coarsest first.
struct GrainDiameters {
  double d90, d50, dm;
};
GrainDiameters layerGrainDiameters(int noSizes, const double* diameter, const double* fraction);

// Critical Shields parameter at the grain Reynolds number u* d / nu by the
// curve fit of F 251 (0..3; another value takes fit 0).
double criticalShieldsParameter(int curveOption, double grainReynolds);

// Reference concentration (volume) at the level `level` above the bed of
// grains of diameter d at transport stage T with dimensionless grain size
// D*: coef d T^expShear / (D*^expGrain level).
double referenceConcentration(double d, double stage, double dStar, double level, double coef, double expShear,
                              double expGrain);

// Share of the fluctuating bed shear that exceeds the critical one (F 90 = 5)
// for H = (tauc / tau - 1) / 0.45, from the normal distribution at |H|.
double shearExceedanceFactor(double H);

// Bed-form height (m) at mean transport stage T over the depth h for the
// mean diameter dm; 0 above a stage of 25.
double bedFormHeight(double meanStage, double depth, double dm);

}  // namespace quelm
