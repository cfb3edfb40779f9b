// The pieces of the outer iteration that the three-dimensional flow solver
// (watersolve) and the modular solver share. Internal to flow/.
#pragma once

namespace quelm {

// The start of a flow computation: checks the multigrid choices, refuses
// the generator's debug letter Q (-5), renews the geometry, renumbers the
// grid indexes (always when `renumberAlways`, else under the
// three-dimensional solver's conditions), the residual norms and the range,
// makes the first fluxes and clears the running totals while FlowFieldReady
// is 0, clears the yield state, empties "timeo" and restarts a transient
// run's Time outside the sediment loop, and builds the coarse multigrid
// cells. Returns the number of outer iterations of the call.
int startFlowSolution(bool renumberAlways);

// The start of outer iteration j: Iter (outside the sediment loop and the
// flow levels), the working relaxation factors, the thread-part sizes, the
// quiet flag, the next time step of a transient run and the time-series
// line.
void beginOuterIteration(int j);

// The start of inner iteration f: status text and stamp 1, the geometry
// renewed after a grid move, the yield ratio (F 236 > 1) and the sand slide
// (F 289 = 4) in the first inner iteration.
void beginInnerIteration(int f);

// The working relaxation factors from K 3: they undo the halving of a
// previous solution flush.
void loadRelaxation();

// Outer iterations of one call: 300 with flow levels (F 152), F 326 for a
// lower-layer block group, 1 inside the sediment loop, else K 1.
int outerIterationCount();

// Whether the outer iterations go on after the column balance of F 36 = 6
// moved the surface inside the last inner iteration: they do in a run that
// steps its own time (the time step ends there), not in the single
// iteration of a sediment step (the solver returns).
bool timeStepGoesOnAfterInsideUpdate();

// After the last inner iteration: the flagged triangular cell of the largest
// continuity defect counted, and dumped with debug letter D.
void countTriangleResidual(int f);

// The kinematic surface (F 36 = 50) gathers the flow of the last inner
// iteration also when the iterations of a time step converged before the
// last (`done` of InnerIterMax).
void gatherKinematicChangeAfterEarlyEnd(int done, double largest);

// The calls after the inner iterations of an outer iteration: results, the
// running totals and InnerIterUsed, the average line, the top-pressure
// sampling (F 143) and the surface updates by F 36 and the yield block.
// The updates of F 36 = 0 and 2..10 of a steady run wait until the flow has
// answered the previous one (flowAnsweredSurfaceUpdate).
void afterInnerIterations(int done, double largest);

// After the last outer iteration: the pressure limit of F 316 = 8 and the
// results in MPI block mode, else the relaxation factors and the flux scheme
// set back.
void endOuterIterations();

}  // namespace quelm
