// What kread does after its first pass: the checks of the values read, the
// structured arrays, the second pass for the B data sets, the default grid
// and the inflow side files.
#pragma once

namespace quelm {

// The line of a K 1 data set that gives fewer than 1 outer iteration, 0
// when there is none: the checks refuse it when a task letter computes the
// water flow.
inline int K1ZeroLine = 0;

// Runs every step below in order.
namespace control { void finishControlReading(); }
using control::finishControlReading;

// Without a W 1 data set, the water level and the level table from the bed
// points of the file geodata.
namespace control { void takeLevelsFromBedPoints(); }
using control::takeLevelsFromBedPoints;
// Summary lines, the thread count, the presence of a fracres file, and the
// refusals that need no structured arrays.
namespace control { void checkBeforeAllocation(); }
using control::checkBeforeAllocation;
// The refusals and notes that follow the allocation of the structured arrays.
namespace control { void checkAfterAllocation(); }
using control::checkAfterAllocation;
// Whether variable k of the M data sets is a water-quality component and a
// sediment size at once (components count from 0, sizes from 1) in a run
// that computes both: one M data set then gives the inflow of both.
namespace control { bool inflowVariableShared(int k, int noComponents, int noSizes, bool sediment); }
using control::inflowVariableShared;
// Second pass over the control file: the B data sets.
namespace control { void readBDataSets(); }
using control::readBDataSets;
// A grid of unit spacing with levels evenly from 0 to the water level.
namespace control { void fillDefaultGrid(); }
using control::fillDefaultGrid;

// The side files, each optional.
namespace control { void readCyclicFile(); }
using control::readCyclicFile;
namespace control { void readInflowFile(); }
using control::readInflowFile;
namespace control { void clearMonitoringRecords(); }
using control::clearMonitoringRecords;
namespace control { void readInspaceFile(); }
using control::readInspaceFile;
namespace control { void readSideFiles(); }
using control::readSideFiles;

}  // namespace quelm
