// Names for the control values that the control reader keeps under their
// data-set positions (F235Int1: F 235, first integer) but that physics code
// reads: each name says what the value does there, and its codes are named
// beside it. The reader and "control.new" keep the positional names, so the
// reader's tables stay in the shape of the data sets.
#pragma once

#include "model/params_f160_337.h"
#include "model/params_f1_159.h"

namespace quelm {

// F 235 (and F 245): the special variant for the triangular cells (Ctrekant
// not 0) spread over the grid, the discretisation and the flow solver.
inline int& TriangleVariant = F235Int1;
enum TriangleVariantCode : int {
  kTriangleTransientTwice = 1,         // transient term added twice
  kTriangleSideAreasDoubled = 2,       // metric: areas of the sides towards neighbours doubled
  kTriangleVolumeDoubled = 3,          // metric: volume doubled
  kTriangleSideAreasHalved = 4,        // metric: areas of the sides towards neighbours halved
  kTriangleTransientOnly = 5,          // source set to 0 after the transient term
  kTriangleSmoothedCorrection = 6,     // pressure correction smoothed with the four neighbours
  kTriangleHalvedContinuity = 7,       // continuity source halved
  kTriangleSurfaceValuesFirst = 8,     // 8..23: values on the slanted surfaces set
  kTriangleRelaxed = 10,               // new values relaxed towards the previous ones (F 244)
  kTriangleDoubledCentre = 11,         // momentum centre coefficient doubled
  kTriangleFluxDoubling = 13,          // face flux with doubled inverse centre coefficient
  kTriangleTransientPseudo = 21,       // transient term towards the current value
  kTriangleLargestSideAreas = 22,     // metric: cell areas from the larger opposite surface
  kTriangleSurfaceValuesLast = 23,
  kTriangleAveragedViscosity = 24,     // eddy viscosity averaged with its previous value
};
inline bool triangleSurfaceValuesOn() {
  return TriangleVariant >= kTriangleSurfaceValuesFirst && TriangleVariant <= kTriangleSurfaceValuesLast;
}

// F 69, second integer: above 9 the pressure term of the face flux is 0 on
// the bed and top faces of the cells.
inline int& BedFacePressureTerm = F69Int2;
inline constexpr int kBedFacePressureTermOff = 10;  // this value and above

// F 69, third integer: how the SIMPLE corrections treat the vertical
// direction. 0 corrects every face flux and W; 1 leaves the correction out of
// the flux of bed faces and W uncorrected; 2 takes the velocity-correction
// variant of F 157.
inline int& BedFaceCorrection = F69Int3;
enum BedFaceCorrectionCode : int {
  kBedFaceCorrected = 0,
  kBedFaceUncorrected = 1,
  kBedFaceVariant = 2,
};

// F 312: above 0 the wall laws enlarge the wall distance where the flow
// reverses next to the wall.
inline int& ReversedFlowWallDistance = F312Int1;

}  // namespace quelm
