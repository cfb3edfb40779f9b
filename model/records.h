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
  int activeFlag = 0;
  int lowerLayerFlag = 0;
  int initFlag = 0;
};

inline constexpr int MaxBlocks = 100;
inline Block Blocks[MaxBlocks];
inline int NoBlocks = 0;

inline constexpr int MaxGroupPolygonPoints = 5000;
inline constexpr int MaxGroupSurfaces = 1000000;

struct DischargeGroup {
  int groupKind = 1;  // 1 inflow, otherwise outflow
  int boundaryType = 0;
  int fromLevel = 1, toLevel = 151;
  int surfaceCount = 0;
  int xyCount = 0;
  double discharge = 0;
  double totalArea = 0;
  double polygonX[MaxGroupPolygonPoints] = {0};
  double polygonY[MaxGroupPolygonPoints] = {0};
  // The group's surfaces and the level of each surface's cell, from index 0;
  // MaxGroupSurfaces entries each, allocated with the data model.
  Vec1<int> surfaceList;
  Vec1<int> surfaceLevel;
};

inline constexpr int MaxDischargeGroups = 10;
inline DischargeGroup DischargeGroups[MaxDischargeGroups];

// Sets the block table and the discharge groups to their start values.
void setRecordDefaults();

}  // namespace quelm
