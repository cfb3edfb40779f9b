// Record types of the block table and the discharge groups.
#pragma once

#include "common/arrays.h"

namespace quelm {

struct Block {
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
  int firstCell = 0, lastCell = 0;
  int firstSurface = 0, lastSurface = 0;
  int firstPoint = 0, lastPoint = 0;
  int firstBedCell = 0, lastBedCell = 0;
  int nestLevel = 0;
  int blockType = 0;  // 0 3D, 1 depth-averaged layer, 2 multigrid coarse block
  int skipFlag = 0;
  int zLevelFlag = 0;
  // Uniform-level settings of the block, kept for the unstruc file.
  int uniformLevels = 0;
  int storedInt1 = 0, storedInt2 = 0, storedInt3 = 0;
  double uniformThickness = 0, uniformTop = 0;
  int activeFlag = 0;
  int lowerLayerFlag = 0;
  int initFlag = 0;
};

inline constexpr int MaxBlocks = 100;  // blocks 1..99
inline Block Blocks[MaxBlocks];
inline int NoBlocks = 0;
// Counts of the three-dimensional grid, kept before a depth-averaged layer or
// coarse levels are appended; the unstruc writer writes these.
inline int NoBlocks3D = 0;
inline int NoConnections3D = 0;
// The largest nesting level of all blocks.
inline int MaxNestKind = 0;

inline constexpr int MaxGroupPolygonPoints = 5000;
inline constexpr int MaxGroupSurfaces = 1000000;

struct DischargeGroup {
  int groupKind = 1;  // 1 inflow, otherwise outflow
  int boundaryType = 0;  // 0 fixed values, 1 zero gradient
  int componentNo = 0;   // water-quality component of componentValue
  int fromLevel = 1, toLevel = 151;
  int surfaceCount = 0;
  int xyCount = 0;
  double discharge = 0;  // kg/s of water (1000 x m3/s)
  double componentValue = 0;
  double kInflow = 0, epsInflow = 0;  // set by the flow solver
  double totalArea = 0;
  double polygonX[MaxGroupPolygonPoints] = {0};
  double polygonY[MaxGroupPolygonPoints] = {0};
  // The group's surfaces and the level of each surface's cell, from index 0;
  // MaxGroupSurfaces entries each, allocated with the data model.
  Vec1<int> surfaceList;
  Vec1<int> surfaceLevel;
};

// Discharge groups are numbered 1..MaxDischargeGroups - 1 (9); every table of
// the groups has this extent, its entry 0 unused.
inline constexpr int MaxDischargeGroups = 10;
inline DischargeGroup DischargeGroups[MaxDischargeGroups];

// A list of cells whose value the water-quality step spreads over their top
// areas (listId names the component or variable); the first cell is also the
// reference point of the time-series output.
inline constexpr int MaxListCells = 100;
struct CellList {
  int listId = 0;
  int cellCount = 0;
  double listValue = 0;
  int listCells[MaxListCells] = {0};
};

inline constexpr int NoCellLists = 10;
inline CellList CellLists[NoCellLists];

// Sets the block table and the discharge groups to their start values.
void setRecordDefaults();

}  // namespace quelm
