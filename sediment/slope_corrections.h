// The bed-slope factor and the bank factors of concRijn as they are taken
// from the grid around one bed cell.
#pragma once

#include <optional>

#include "model/records.h"
#include "sediment/sediment.h"

namespace quelm {

// Number of the four side columns of column (i, j) that have no cell, a
// side counted only inside the block.
int dryNeighbourCount(const Block& block, int i, int j);

// The F 182 factor on the critical shear of the bed cell `bed` with bottom
// cell v, or none where it does not apply: the option is off, it asks for a
// dry neighbour and there is none, or the bed holds less than one coarsest
// grain. With formula A and F 274 above 1 the bed cell's own F 109 values
// from the bedangle file apply.
std::optional<double> bedSlopeFactorAt(int bed, int v, int dryNeighbours);

// Whether any of F 214 to F 217 asks for the bank factors, and whether
// F 214 or F 215 asks for the bank shear factor.
bool bankCorrectionsOn();
bool bankShearOn();

// The bank factors of the bed cell with bottom cell v in water of the given
// depth; neutral away from dry columns.
BankFactors bankFactorsAt(int v, int dryNeighbours, double depth);

}  // namespace quelm
