// Monitoring points of the time-series output, filled by the time-series
// reader and located again by the grid generator after a grid change.
#pragma once

namespace quelm {

inline constexpr int MaxTimeoRecords = 20;
inline constexpr int MaxTimeoItems = 25;

struct TimeoRec {
  double startTime = 0;    // time from which the record is used
  int itemCount = 0;       // items in use, 0..25
  char letter[MaxTimeoItems] = {};
  int cell[MaxTimeoItems] = {};    // cell number (grid i for z and h)
  int gridI[MaxTimeoItems] = {};
  int gridJ[MaxTimeoItems] = {};
  int level[MaxTimeoItems] = {};   // cells below the item's cell in its column
  int index[MaxTimeoItems] = {};   // size (c) or component (q)
};

// Records 0..NoTimeoRecords - 1 (model/state.h) are in use.
inline TimeoRec TimeoRecord[MaxTimeoRecords];

// The outer iteration of the last line a flow computation wrote to "timeo",
// -1 before its first: the end of the computation writes its last moment
// unless that line is already there.
inline int TimeoLastIter = -1;

}  // namespace quelm
