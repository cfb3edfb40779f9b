// Sediment transport.
#pragma once

#include <vector>

#include <span>

#include "model/params_named.h"

namespace quelm {

void morphology_tsc();  // letter S
void concRijn();        // letter I

// Letter K: the bed roughness of block 1's columns from the surveyed points
// in their bed cells, spread by the surface equation's averaging solve and
// written to the bedrough file.
int computeBedRoughness();

// --- Services of the sediment loop that other parts provide ------------------
//
// Each is called at its fixed place in every sediment time step; until it is
// built it logs once that it is not.

// Sediment inflow at the inflow boundaries: into Csource for one size
// (NoSizes 1, F 37 <= 2), else into CsourceVar of the size; adds what entered
// to SedInflowSize and SedInflowTotal.
void setSedimentInflowOneSize();
void setSedimentInflow(int size);
// Between the sediment iterations of a step on a chain: the concentrations
// beyond each join are sent again and the line cells' sources take the
// change, for the one-size equation (size 0) or for one of several sizes.
void refreshSedimentJoins(int size);

// Continuity bookkeeping: the start mass of the bed layers (start-up), the
// suspended mass after the sediment solve, the outflow through the outflow
// groups, the per-step totals and reports, and the end-of-run report.
// `waterGain` holds, by cell number, the water (kg/s) each cell kept over
// the step where the surface stores water, and is empty otherwise.
void takeBedLayerMassStart();
void recordSuspendedMass();
void recordSedimentOutflow(const std::vector<double>& waterGain);
void recordSedimentContinuity();
void reportSedimentRunEnd();

// Transverse bed slope: the deflection of the bottom velocities before the
// sediment coefficients are rebuilt, and the lateral transfer between bottom
// cells of one size inside the sediment iterations.
void deflectVelocityByBedSlope();
void addTransverseSlopeFlux(int size);
// Net water outflow (kg/s) that the deflection of the step adds to `cell`,
// for the centre coefficient of the sediment equation; 0 without one.
double slopeDeflectionOutflow(int cell);

// The water (m3) a cell of volume `volume` holds at the end of a step of
// `dt` s in which the fluxes left `gain` kg/s in it.
double cellWaterAfterStep(double volume, double gain, double dt);

// The water (kg/s) an outflow cell lets out through its outflow faces: what
// its other faces bring in (`broughtIn`) less what it keeps over the step
// (`kept`, the water its rising surface stores).
double outflowLetOut(double broughtIn, double kept);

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

// Factor min(3 d90 / ks, 1)^0.25 that keeps the grain part of a bed shear
// over a bed of roughness ks (1 without a roughness).
double grainShearFactor(double d90, double ks);

// The bed shear (Pa) that sets the bed forms' transport stage under F 90
// option `roughness`: the grain-related part tau x grainFactor where the
// roughness the flow uses holds the bed forms (3 to 5), else tau. Taken from
// the total shear, a rougher bed would raise the stage, lower its forms and
// smooth itself, and the roughness would flip from step to step.
double formStageShear(double tau, double grainFactor, int roughness);

// Roughness (m) of grains of d90 under bed forms of height Delta in water of
// depth h: 3 d90 + 1.1 Delta (1 - e^(-25 Delta / (7.3 h))).
double grainAndFormRoughness(double d90, double delta, double depth);

// --- Bed-slope and bank corrections of concRijn ------------------------------

// F 182: the formula of the bed-slope factor K on the critical shear. The
// odd options (1, 3, 5, 7) apply formula A, B, C, D at every bed cell, the
// even ones (2, 4, 6, 8) the same formula only next to a dry column.
enum class SlopeFormula { None, A, B, C, D };
SlopeFormula slopeFormulaOf(int option);
bool slopeFactorOnlyNextToDry(int option);

// What the bed-slope factor sees at one bed cell.
struct BedSlopeInputs {
  double nx, ny, nz;  // unit normal of the bed surface; its horizontal part points down the slope
  double slopeNz;     // vertical normal component that sets the slope angle (formula A may average it)
  double u, v;        // horizontal velocity of the bottom cell
  double cotUp;       // cotangent of the angle of repose for flow straight up the slope (F 109)
  double cotDown;     // the same for flow straight down the slope
  double minFactor;   // lower limit of K
};

// Factor K on the critical shear of a grain on the sloping bed: below 1
// where the flow goes down the slope, above 1 where it goes up, raised to
// minFactor when not above it. A horizontal bed gives 1 (formula C 0.954).
double bedSlopeFactor(SlopeFormula formula, const BedSlopeInputs& in);

// One cell of the 3 x 3 neighbourhood of a bottom cell: its offset from the
// bottom cell (bottom cell's centre minus its own), its velocity and, when
// its column has more than one cell, the velocity of the column's top cell.
struct BankSlot {
  bool exists = false;
  double dx = 0, dy = 0;
  double u = 0, v = 0;
  bool hasTop = false;
  double uTop = 0, vTop = 0;
};

// The bed of the bank cell: the bed surface's vertical normal component and
// area, the depth, the bottom cell's volume, the solid fraction of the bed
// and the time step.
struct BankBed {
  double nz, area, depth, volume, solidFraction, timeStep;
};

// F 214 to F 217.
struct BankOptions {
  int shear = 0;               // F 214: 1, 2 (2 weighted by the turning)
  double shearAngle = 0;       // degrees of slope without effect
  double slopeShear = 0, speedShear = 0, speedConc = 0;
  int turnShear = 0;           // F 215: 1 by the turning angle, 2 by the curvature
  double turnShearCoef = 0;
  int addition = 0;            // F 216: 1, 2 (2 weighted by the turning)
  double additionAngle = 0;
  int stepAddition = 0;        // F 217
  double stepAdditionRate = 0, stepAdditionAngle = 0;
};
BankOptions bankOptionsFromControl();

// Bank shear factor P, bank concentration factor R and bank addition S of a
// bed cell next to a dry column: neutral (1, 1, 0) unless the curvature of
// the flow around the cell and the turning of the velocity from the bottom
// to the top have the same sign, and neutral without neighbours.
struct BankFactors {
  double P = 1, R = 1, S = 0;
};
BankFactors bankFactors(const BankSlot (&slots)[9], const BankBed& bed, const BankOptions& options);

// --- Transverse bed-slope flux -------------------------------------------------

// Sine of the angle from the down-slope direction of the bed normal
// (nx, ny) to the flow (u, v); 0 for a zero vector.
double flowSineToSlope(double nx, double ny, double u, double v);

// theta^-0.5 coef sin(slope) at Shields parameter theta on a bed whose
// normal has the vertical component nz: how far sediment turns down the
// slope. 0 where theta is not positive, since at zero bed shear nothing
// moves, and where the value would not be finite.
double transverseSlopeFactor(double theta, double coef, double nz);

// --- The other bed-concentration formulas (F 10 E, A, S, Y, I, M) ------------
//
// computeBedConcFormula gives every wet bed cell of FirstBedCell..LastBedCell
// and every size the bed concentration Bconc of the F 10 transport formula:
// the formula's transport divided by the flux that a Rouse profile of unit
// bed value carries through the column (Einstein's bed load: by the flux
// through the bottom cell), so that the suspended-sediment equation carries
// that transport. It updates Bd90, Bformheight and Broughness on the way.
// Dry columns and bed cells outside the range keep their values. Serial.
void computeBedConcFormula();

// Hook that replaces the bed-concentration formula when F 111 is non-zero:
// Bconc keeps the values of the previous step. Does nothing.
void applyBedConcHook();

// The bed concentration of a sediment step: applyBedConcHook with F 111,
// otherwise concRijn for F 10 = R, computeBedConcFormula for E, A, S, Y, I
// and M, nothing for another letter.
void computeEquilibriumBedConc();

// Start value of the bed concentration: logs the formula in use (only when
// F 1 is not N), refuses an F 10 letter without a formula (exit code 1) and
// returns without a value when a size has no diameter; otherwise runs
// computeEquilibriumBedConc over the current bed-cell range.
void suspinit();

// One cell of a water column, from the bottom cell upwards: half height
// (Ckdist) and horizontal speed.
struct ColumnCell {
  double halfHeight, speed;
};

// Flux (m2/s) through the column of the Rouse profile of exponent Z whose
// value at the bottom cell's centre is 1: the sum over the cells of
// 2 halfHeight speed ((h - z) / z (a / (h - a)))^Z, z the cell centre's
// height, a the bottom cell's half height, h the depth.
double rouseProfileFlux(std::span<const ColumnCell> column, double Z);

// What the transport formulas see for one size at the bed of a wet column.
struct TransportInputs {
  double depth;        // h (m)
  double meanSpeed;    // depth-averaged horizontal speed Um (m/s)
  double tau;          // bed shear (Pa)
  double uStar;        // shear velocity (m/s)
  double slope;        // energy slope tau / (rho g h)
  double bottomFlux;   // w0: 2 Ckdist |u| of the bottom cell (m2/s)
  double profileFlux;  // P: rouseProfileFlux of the column (m2/s)
  double d, ws;        // diameter (m), fall velocity (m/s)
  double s;            // relative density of the grains
  double tauc;         // critical shear (Pa)
};

// Shields parameter tau / ((s - 1) rho g d).
double shieldsParameter(double tau, double d, double s);

// Engelund-Hansen total load q = 0.05 Um^2 sqrt(d / ((s - 1) g)) theta^1.5 (m2/s).
double engelundHansenTransport(const TransportInputs& in);

// Ackers and White: dimensionless grain size Dgr and the coefficients that
// depend on it. Below Dgr = 1 the fit does not hold: `valid` is false and n
// is taken as 1.
struct AckersWhiteCoefficients {
  double n, A, m, C;
  bool valid;
};
double ackersWhiteGrainSize(double d, double s);
AckersWhiteCoefficients ackersWhiteCoefficients(double dgr);
// Transport concentration (ppm by weight of the water carried).
double ackersWhiteConcentration(const TransportInputs& in);

// Shen and Hung's transport concentration (ppm by weight), with the
// published constants of the fit in feet and seconds.
double shenHungConcentration(const TransportInputs& in);

// Yang's critical speed over the fall velocity at the grain Reynolds number
// u* d / nu: 2.5 / (log10 Re* - 0.06) + 0.66 below 70, 2.05 from 70 on;
// infinite where log10 Re* - 0.06 is not positive (no grain moves).
double yangCriticalSpeedRatio(double grainReynolds);
// Yang's transport concentration (ppm by weight); 0 at or below the
// critical speed, where its logarithm has no value.
double yangConcentration(const TransportInputs& in);

// Einstein-Brown bed load 40 theta^3 F sqrt((s - 1) g d^3) (m2/s).
double einsteinTransport(const TransportInputs& in);

// Excess-shear bed load 0.02578 (s / (s - 1)) (tau - tauc)^1.5 / (rho s)
// (m2/s); 0 below the critical shear.
double excessShearTransport(const TransportInputs& in);

// Volume transport (m2/s) of a column that carries the concentration Ct
// (ppm by weight of the water) at its mean speed: Ct 1e-6 Um h / s.
double transportOfConcentration(double ppm, const TransportInputs& in);

// Volume transport (m2/s) of the F 10 formula; 0 for van Rijn's or none.
double formulaTransport(BedConcFormula formula, const TransportInputs& in);

// Bconc of the F 10 formula: its transport over P (Einstein's bed load: over
// w0, which the caller has checked); 0 when P is below 1e-10 and for van
// Rijn's or no formula.
double bedConcByFormula(BedConcFormula formula, const TransportInputs& in);

}  // namespace quelm
