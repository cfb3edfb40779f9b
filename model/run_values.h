// Values that the run starts from the control values (the "...Given" ones of
// the params headers) and then changes: the roughness height, time step and
// flux scheme in use, the dry depth computed from the grid, the reference
// column found, the mode switches held for one call, and alike. The control
// reader sets them from the control values once it has read the file; the
// control values themselves are never written after reading.
#pragma once

#include "common/constants.h"
#include "model/control_values.h"
#include "model/params_named.h"

namespace quelm {

// From the F data sets 1 to 159.
inline double Roughness = -2.0;           // bed roughness height, m (negative: from the Strickler coefficient)
inline double TimeStep = 1e-20;           // time step in use; a time series changes it
inline double RhieChowRelax = 1.0;        // Rhie-Chow factor; switched off for one pressure step
inline int OutputOption = 0;              // output variant; the diverged-field dump sets its own
inline int iPres = 0, jPres = 0;          // reference column of the free surface
inline double DryDepth = -0.001;          // dry depth; computed from the grid when negative
inline double OneCellDepth = 0.01;        // depth of one cell, as DryDepth
inline int FluxScheme = 0;                // flux scheme in use; a flushed restart may change it
inline int MultiNeighbourFlag = 0;        // several neighbours per side; off inside the multigrid
inline int PauseFlag = 0;                 // pause and stop requests of the run
inline SurfaceMethodTraits SurfaceMethodChoice = surfaceMethodOf(0);  // from F 36
inline BedConcFormula BedConcFormulaChoice = BedConcFormula::VanRijn;  // from F 10
inline int PressureDebugDump = 0;         // F 183 in use (PressureDebugDumpCode)
inline bool pressureDebugDumpOn() { return PressureDebugDump > 0 && PressureDebugDump <= kPressureDebugStop; }

// From the F data sets 160 to 337.
inline FlowSolver FlowSolverChoice = FlowSolver::Segregated;  // from F 328, F 170, F 68 and F 152
inline bool CoupledSweepChoice = false;   // from F 170 and the flow solver (coupledSweepOf)
inline int DebugDumpFlag = 0;             // 2 once the diverged field is written
inline int BedAngleFileFlag = 0;          // 2 once the bedangle file is read
inline int MpiLevelExchange = 0;          // level exchange along the chain; 0 where nothing is shared

// From the G, K, P and W data sets.
inline int SurfaceRefCell = 0;            // reference cells, moved to the bottom of their columns
inline int SurfaceRefCell2 = 0;
inline OutputVariableRec OutputVariable[MaxOutputVariables + 1];
inline int NoOutputVariables = 0;
inline int NoBlockGroupEntries = 0;
inline int BlockGroup[100] = {0};
inline int divisionMPI[DivisionMPISize] = {0};
inline int SchemeFlag[EquationTableSize] = {0};
inline char Plot2DLetter = 'g';
inline int NoMovePointI[NoMovePointSize] = {0};  // fixed points, the chain's interface lines added
inline int NoMovePointJ[NoMovePointSize] = {0};
inline int NoMovePointCount = 0;

// Whether the run steps in time: the time step in use above kSteadyTimeStep.
inline bool isTransient() { return isTransientStep(TimeStep); }

}  // namespace quelm
