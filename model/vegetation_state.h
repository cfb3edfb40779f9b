// What the vegetation terms keep between their calls: the time step of the
// vegdata file in use and its weight, and what the file held. The profiles
// themselves are Bveg and VegTime (bed_arrays.h); VegdataRead (state.h) says
// whether the file has been read.
#pragma once

namespace quelm {

// The time step of the vegdata file in use and the weight of that step
// against the step before it (1: that step alone).
inline int iTime = 0;
inline double midt = 1;

// The kinds of profile records the file held: 0 none, 1 only V, 2 only A or
// C, 3 both. Kind 2 scales the drag by the bottom area of each cell.
inline int VegRecordKind = 0;

// 1 when the file held a U record.
inline int VegURecordRead = 0;

}  // namespace quelm
