// The drivers of the flow solver: what starts a flow computation, runs its
// outer iterations and ends it.
//
// watersolve.cpp runs the outer and inner iterations of the
// three-dimensional solver, watersolve_fast.cpp those of the fast solver,
// whose momentum and turbulence equations are solved as one coupled system;
// watersolve.h holds the pieces they share with the modular solver of
// flow/variants/. setup.cpp prepares a computation: residual norms, inflow
// turbulence, relaxation factors, the starting field.
// steady_surface_schedule.h decides when a steady run's surface moves and
// when the run may end on it. regenerate_grid.cpp rebuilds the grid after
// the water surface or the bed has moved. The rules they take once per
// outer iteration are in flow/steps/outer_iteration.h.
//
// What callers outside flow/ use of them is declared in flow/flow.h.
#pragma once
