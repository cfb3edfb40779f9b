// Sediment continuity of a sediment run: the bed-layer masses and the
// defects of the balance per size.
#pragma once

#include <vector>

#include "model/params.h"

namespace quelm {

// Sediment in the bed layers of each size 1..NoSizes (kg) at the start of the
// run, and now minus that.
inline double BedLayerMassStart[MaxSizes + 1] = {0};
inline double BedLayerChange[MaxSizes + 1] = {0};

// Of the inflow of each size (kg), what came across the join with the
// upstream process of a chain (booked with several sizes); the chain's
// balance leaves it out, since inside the chain it is no inflow.
inline double SedJoinInflowSize[MaxSizes + 1] = {0};

// Suspended sediment of each size (kg) when the run started, from a
// con2res file read before it: the balance counts the change from it.
inline double SuspMassStart[MaxSizes + 1] = {0};

// Bed level (m) of every grid point (i, j) at the start of the run, at
// i x (NoGridJ + 2) + j. The grid generator takes the initial bed level
// afresh at every grid update, so the run's total bed change is measured
// against these.
inline std::vector<double> RunStartBedLevel;

// Sediment of size g in the bed layers of the bed-cell range (kg): layers 1
// and 0 with the run's solid fraction, or with F 37 = 3 every layer with its
// own.
double bedLayerMass(int g);

// Sediment of size g in suspension in the cell range (kg).
double suspendedMass(int g);

// The balance of one size from the start of the run: what entered, less
// what left, what is in suspension and what the bed gained, counted once
// by the bed layers (`defect`) and once by the bed-level changes
// (`defect2`); and each as a percentage of the sum of the magnitudes of its
// terms (0 when they are all 0).
struct SizeDefects {
  double defect, defect2, percent, percent2;
};
SizeDefects sizeDefects(double inflow, double outflow, double suspended, double bedLayerChange,
                        double bedchangeMass);

// The bed's own balance: the volume change of the grid's bed (m3, from its
// corner levels) against what the books say it must be, the bed change of
// the sediment table less the defects the bed-change steps booked for what
// they could not place or took away. They part when the grid's bed moved
// sand the books do not hold (or the books hold sand the grid did not move).
struct BedBalance {
  double grid, books, apart, percent;
  bool parted;
};
// The grid parts from the books when the two differ by more than 0.1 % of
// the books and by more than a cubic centimetre; the percentage is of the
// books (of the grid when the books hold nothing).
BedBalance bedBalance(double grid, double books);

}  // namespace quelm
