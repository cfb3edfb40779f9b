// The rules of the vegetation terms, as pure functions: the vegetation
// parameter at a level of a profile, the time step of the profiles at a
// time, and the drag of one cell. addVegetationTerms (sources.h) applies
// them to the grid.
#pragma once

#include "common/arrays.h"

namespace quelm {

// How a profile treats a level on one of its levels. A single time step
// gives a centre on a level the value of the segment below it and one on
// the top level the top value; several time steps give a centre on a level
// the segment above it and one on or above the top level 0.
enum class VegProfileForm { OneStep = 1, SeveralSteps = 2 };

// The vegetation parameter at level z of the profile of `count` rising
// levels and their values: the lowest value below the lowest level, 0 above
// the profile, linear between two levels.
double vegetationProfileValue(Row<double> levels, Row<double> values, int count, double z,
                              VegProfileForm form);

// The time step of the profiles at `time` among `count` rising step times,
// and its weight against the step before it. One step: step 0, weight 1.
// Before the first time, the first step alone (step 1, weight 0); at or past
// the last time, the last step alone (weight 1).
struct VegTimeWeight {
  int step;
  double weight;
};
VegTimeWeight vegetationTimeWeight(Row<double> times, int count, double time);

// The codes of VegetationOption (F 115) above 0.
enum VegetationOptionCode { VegDragImplicit = 1, VegDragExplicit = 2 };

// The drag of one cell in the equation of velocity component `equation`
// (1 U, 2 V, 3 W), whose value in the cell is `velocity`: the vegetation
// parameter times the cell's half height, 1000 and the cell's speed (the
// size of its whole velocity, so that the drag opposes the flow the same
// way whichever way the grid points), times `area` (1, or the bottom area
// where the file held only A or C records). Option 1 adds it to the centre
// coefficient; option 2 subtracts it times the velocity from the source,
// except in the W equation; any other option gives nothing.
struct VegDrag {
  double cap = 0, source = 0;
};
VegDrag vegetationDrag(int option, int equation, double parameter, double halfHeight, double speed, double velocity,
                       double area);

}  // namespace quelm
