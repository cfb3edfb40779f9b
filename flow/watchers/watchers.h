// The watchers of the flow solver: what measures a computation while it runs
// and tells the user and the drivers how it goes.
//
// residuals.cpp and residuals_coupled.cpp: the residual sums of the
// segregated and of the coupled equations. convergence.cpp: the monitor
// lines and the decision to go on, stop as converged or stop on divergence.
// flow_report.cpp: the residual lines, the progress line and the state at
// the end. step_convergence.h: whether each time step of a transient run
// converged. stall.h: whether the residuals still fall.
// transient_surface_check.h and explicit_step.h: the checks of a transient
// run whose surface moves, with the gravity-wave step limit of the explicit
// surface methods. water_account.h: the water a moving surface gains
// against what the discharge groups bring. group_discharge.cpp: what each
// discharge group carries through its faces. grid_shape.h: the cells'
// aspect ratios against the solver settings. checks.cpp: the diagnostic
// checks and dumps that control values switch on.
//
// What callers outside flow/ use of them is declared in flow/flow.h.
#pragma once
