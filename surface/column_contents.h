// What the columns hold of the water-quality components (heat among them)
// across a surface update of the column volume balance in time.
//
// The transport keeps each component's mass in the water the fluxes give
// the cells over a time step, the storage of the surface included. The
// update then spreads each column's gain over the corners it shares with
// its neighbours, so a column's rebuilt cells hold part of its neighbours'
// gain and they part of its own: water moved without its heat and matter.
// A tracer entering with a rising wave lost 0.067 % of itself that way on a
// reach of 120 m. The contents are carried with that water: the column
// differences between the water the update built and the water the fluxes
// left are met by exchanges between neighbouring columns (the least ones,
// from a potential over the columns), each carrying the value of the top
// cell it leaves, and each column's cells take the mass it then holds by
// one shift, so a uniform field stays uniform.
#pragma once

#include <vector>

namespace quelm {

// Columns joined side by side: `neighbours[m]` lists the columns beside
// column m (each pair named from both sides).
using ColumnLinks = std::vector<std::vector<int>>;

// The potential psi over the columns whose exchanges psi[n] - psi[m] from
// each neighbour n into column m add up to `gain[m]` (m3) in every column,
// by conjugate gradients on the columns' Laplacian. The gains are taken
// less their mean, which no exchange can meet; each connected set of
// columns shares the rest. `tolerance` bounds the largest column's
// shortfall against the largest gain.
std::vector<double> exchangePotential(const ColumnLinks& links, const std::vector<double>& gain,
                                      double tolerance = 1e-12);

// The mass (value times m3) each column holds after the exchanges of the
// potential `psi`: `mass[m]` plus, over its neighbours, what comes in at the
// top value of the column it leaves (`top`), less what goes out at its own.
std::vector<double> massAfterExchange(const ColumnLinks& links, const std::vector<double>& psi,
                                      const std::vector<double>& mass, const std::vector<double>& top);

// Before a surface update of the column volume balance in a transient run
// with components: takes each column's water as the fluxes of the step
// leave it and the mass of each component in it. Nothing in other runs.
void takeColumnContents();

// After the grid was rebuilt under the moved levels: carries the contents
// taken with the water the update moved between columns and gives each
// column's cells the mass it holds.
void carryColumnContents();

}  // namespace quelm
