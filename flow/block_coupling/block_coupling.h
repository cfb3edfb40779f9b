// The couplings between blocks: where the flow of one block meets that of
// another.
//
// interface_exchange.cpp: the values of the current equation (and, with the
// U, k and epsilon equations, their coupling coefficients) exchanged with
// the neighbouring processes of the chain and entered as fixed neighbours
// of the interface cells; interface_lines.h: the values of the interface
// lines, one per interface cell. pressure_exchange.cpp: the pressure
// coupled across the interfaces of the chain. nested_coupling.cpp: the
// donor inflow into the boundary cells of a nested block and the fine
// solution carried back to the parent cells.
//
// What callers use of them is declared in flow/flow.h and
// flow/discretisation/boundary.h.
#pragma once
