// Boundary conditions of the current equation: the discharge groups and the
// exchange of interface values with the neighbouring processes.
#pragma once

#include "common/arrays.h"

namespace quelm {

// Adds the boundary conditions of equation `Equation` to Cap and Csource
// after its coefficients are assembled:
// - sets GroupDischarge of every group for the current Time (from the time
//   series when there is one) and applies the F 287 outflow rule;
// - gives the cells behind the surfaces of inflow groups the inflow as an
//   upwind neighbour (Cap += A q, Csource += A q x inflow value), with the
//   uniform, inflow-file, logarithmic, cyclic or coarse-level profile;
// - rebuilds Cgroup (+g inflow, -g outflow);
// - last, exchanges the interface values with the neighbouring processes
//   (exchangeInterfaceValues).
// Every process of a chain must call it for the same equations in the same
// order. Serial code.
void boundary();

// The outflow discharge of group g (kg/s) from the balance of the other
// groups (a group whose G 7 record has a non-zero first integer counts
// negative) and the water-volume decrease of the latest free-surface
// update; never negative.
double computeGroupOutflow(int g);

// The inflow condition of the coupled five-variable solver: Cgroup marks,
// and the inflow added to the centre coefficients (CinvApVar rows 0..4) and
// sources (CsourceVar rows 0..4) of the cells behind inflow surfaces.
void setInflowCoupled();

// Exchanges the interface values of the current equation (1 U, 2 V, 3 W,
// 5 k, 6 epsilon; other equations exchange nothing) with the previous and
// the next process, and enters them into Cap and Csource of the interface
// cells as a fixed neighbour: each process sends the values one cell line
// inside its interface lines, with the U equation also the coupling
// coefficients (Caw downstream, Cae upstream), which then serve every later
// equation until the next U. Does nothing in a run with one process.
void exchangeInterfaceValues();

// The same exchange for a scalar of the current equation (a water-quality
// component): the values of `phi` one line inside each interface line go
// with the current equation's own coupling coefficients, so that the
// interface cells of both sides solve the equation they would solve inside
// one block. Every process of a chain must call it for the same equations
// in the same order; does nothing in a run with one process.
void exchangeInterfaceScalar(const Row<double>& phi);

// Sets GroupDischarge of groups 1..9 (kg/s) for the current Time: from the
// time series where one is in use (groups 1 and 2 always, the others when
// they have surfaces), from the stored discharges otherwise.
void setGroupDischarges();

}  // namespace quelm
