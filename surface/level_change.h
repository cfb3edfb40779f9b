// The level-change equations of the free surface (F 36 = 4, and the later
// 7 and 8) and what they share: the face factor and face term that couple a
// water column with its neighbours, the column solution carried to the grid
// corners, the wetting front at the edge of the wet area, and the report of
// columns whose equation looks wrong.
#pragma once

#include "surface/surface_internal.h"

namespace quelm {

// --- Face factor and face term -------------------------------------------------

// The rule of the face factor: the F 36 method it serves, the F 278 variant
// (read only by method 7) and what F 154 = 5 adds to the first variant of
// method 7.
struct FaceFactorRule {
  int method = 4;
  int variant = 0;
  double smoothingAdd = 0;
};

// The weight of the coupling of a column with a neighbour, from the cosine a
// between the column's surface velocity and the direction to the neighbour
// and the column's Froude number b: in subcritical flow only neighbours
// downstream (a > 0) couple, in supercritical flow only those upstream. A
// method 7 variant above 7 has no factor (the control reader refuses it)
// and gives 0.
double surfaceFaceFactor(double a, double b, const FaceFactorRule& rule);

// The rule that F 36, F 278 and F 154 give.
FaceFactorRule faceFactorRuleFromControl();

// surfaceFaceFactor by the control values.
double computeSurfaceCoefficientFactor(double a, double b);

// The wanted change of the level difference between a column and its
// neighbour at plan distance d: the pressure-head slope (pc - pn) / 9810 d,
// clamped to [-limit, limit], over d, less the present level difference
// zc - zn.
double surfaceFaceTerm(double pc, double pn, double zc, double zn, double d, double limit);

// surfaceFaceTerm of column top cell c against neighbour top cell n, from
// their pressures and the tops of the cells, with the limit of F 246.
double computeSurfaceFaceTerm(int n, int c, double d);

// The plan distance of the centres of cells a and b.
double computeCellHorizontalDistance(int a, int b);

// --- The column solution at the grid corners -------------------------------------
//
// The column values are Cf at the bottom cells. Each corner of a level
// block is moved once per update, also where two blocks share its grid line.

// Every corner moved by the relaxed mean of the columns around it (with
// F 36 = 9 set to that mean); the jump is kept in Grid2D surfaceChange.
void applySurfaceSolution();

// The same mean weighted by how far the flow of each column points at the
// corner (F 282).
void applySurfaceSolutionUpwind();

// F 229: 1 raises the dry-side corners of wet columns along the flow towards
// the column's level less the friction loss to the corner; 2 lifts the
// corners of a nearly dry channel column to the dry depth.
void advanceWettingFront();

// Logs the bottom cells whose coefficients or solution look wrong (debug
// letters E and D).
void reportStrangeSurfaceValues();

// Head loss (m) of flow at `speed` over length L in water of depth D with
// Strickler coefficient M.
double frictionHeadLoss(double L, double speed, double D, double M);

// The lift of a wetting-front corner: the gap to the column level less the
// loss, scaled by the flow direction cosine and by how far the flow gets in
// a time step.
double wettingFrontLift(double columnLevel, double loss, double level, double cosine, double timeStep, double speed,
                        double L);

// --- The Froude-weighted level change (F 36 = 4) -----------------------------------

// The lowest level change a column of depth D and speed V allows where the
// flow leaves a neighbour behind: supercritical (Froude number Fr > 1) it
// keeps the normal depth on a steep bed (bed normal nz < 0.9, roughness ks)
// or the critical depth on a mild one (nz > 0.9); otherwise no floor.
double supercriticalChangeFloor(double D, double V, double Fr, double nz, double ks);

// Assembles the level-change equation of every column (F 36 = 4).
void assembleSurfaceFroude();

// Holds the reference columns and reference-group surfaces in a level-change
// equation. The default driver's own sections hold the reference column and
// the first reference group only (F 36 = 7 the second group too); the
// modular driver holds every reference.
void holdSurfaceReferences(SurfaceDriver driver);

// F 36 = 4: assemble, hold the references, solve, carry the changes to the
// corners.
void changeLevelsByFroude(SurfaceDriver driver);

}  // namespace quelm
