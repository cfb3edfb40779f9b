// TEMPORARY: declarations of the turbulence, SIMPLE-correction and
// convergence services that the flow solver calls, until those modules are
// merged. Remove this file (and watersolve_pending.cpp) then.
#pragma once

namespace quelm {

inline int QuietFlag = 0;
inline int FlushCount = 0;
inline double ContDefect = 0;
inline double DefMax = 0;
inline int DefMaxCell = 0;

void computeEddyViscosity(int first, int last);
void computeTurbProduction(int first, int last);
void applyWallLaws(int first, int last);

void computeContinuitySource();
void correctVelocitiesAndPressure(int innerIter, int firstSurface, int lastSurface, int firstCell, int lastCell);
void correctVelocitiesAndPressureInParts(int innerIter);
void adjustEdgePressures();
void exchangeBoundaryPressureSource();
void exchangeBoundaryPressureSource2();
void exchangeBoundaryPressure();
void limitPressureToReference();

int checkConvergence(int innerIter);
bool timeSeriesDue();
void startTimeSeries();
void writeTimeSeries();
void initCoefficientsForCheck(int first, int last);
void checkCoefficients();
void checkGridConnectivity();
void writeBugtrap(int innerIter);
void writePressureCorrectionDebug();
void writeBugtrapTriangle(int cell, int innerIter);
[[noreturn]] void reportBadCap(int cell);

}  // namespace quelm
