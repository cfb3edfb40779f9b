// Water quality: up to ten components carried by the computed flow with
// turbulent diffusion, their inflow, release and surface heat exchange, and
// the process terms of the Q records. Component c is solved as Equation
// 8 + c in the single-equation arrays and kept in Ccomp[c].
#pragma once

namespace quelm {

// Letter C: transport over the flow field in memory, which is not changed
// (a missing one is first set up). One step of InnerIterMax passes per
// component in a steady run; in a transient one the concentrations start
// from zero and iterGlobalMax steps of InnerIterMax passes are made, Time
// advancing by TimeStep each. Logs "Started components".
double solveComponents();

// One component pass inside the flow iterations, on the current cell and
// surface ranges: the coefficients of equation 8 from the current flow, then
// for each component its equation (transient term from Ccomp_old in a
// transient run), its sources and two solver calls. Leaves Equation at 8 +
// the last component and Cf at its row.
void solveComponentsInFlow();

// Adds the sources of the component of the current Equation (component
// Equation - 8) to Csource, and the inflow coefficients to Cap: the release
// of the cell lists in the first step of a transient run, the inflow of the
// discharge groups (their own values and the M data sets, constant or in
// time), the process records and the surface heat exchange of code 1060.
void addComponentSources();

// --- Process records of the Q data sets --------------------------------------
//
// Called by addComponentSources in this order for the component c being
// solved; each adds the terms of the records of c to Csource (and Cap where a
// term fixes a value).

// The records of the surface cells, the bottom cells and all cells.
void addCellProcessTerms(int c);

// The light, growth, buoyancy and relaxation records.
void addWaterQualityProcesses();

// The records of one code among the ones evaluated after the table above:
// 2030, 123, 1102, 122, 11 and 2149 (1060 is the heat exchange).
void addProcessTermsOfCode(int c, int code);

}  // namespace quelm
