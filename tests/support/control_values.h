// Writable names of the control values for the tests: inside namespace
// quelm::test each name of model/params_*.h is the value itself, so a test
// sets the values its case needs; elsewhere they are read only. The test,
// fuzz and bench programs that include it are built with
// QUELM_CONTROL_WRITES, as control/ is.
#pragma once

#include "control/values.h"

namespace quelm::test {

#define QUELM_CONTROL_VALUE(group, name) inline constexpr auto& name = ValueAccess::name;
#include "model/control_values.inc"
#undef QUELM_CONTROL_VALUE

// The names of model/params_named.h, writable here as well.
inline constexpr auto& TriangleVariant = ValueAccess::F235Int1;
inline constexpr auto& BedFacePressureTerm = ValueAccess::F69Int2;
inline constexpr auto& BedFaceCorrection = ValueAccess::F69Int3;
inline constexpr auto& ReversedFlowWallDistance = ValueAccess::F312Int1;
inline constexpr auto& BoundaryPressureGradientOrder = ValueAccess::F69Int5;
inline constexpr auto& DensityCorrectedFlux = ValueAccess::F69Int6;
inline constexpr auto& CoriolisDamping = ValueAccess::F80Real2;
inline constexpr auto& VelocityCorrectionVariant = ValueAccess::F157Int1;
inline constexpr auto& FixedColumnSweeps = ValueAccess::F159Int1;
inline constexpr auto& DryLineVariant = ValueAccess::F159Int2;
inline constexpr auto& StandingColumnClip = ValueAccess::F159Int3;
inline constexpr auto& ColumnSettling = ValueAccess::F159Int4;
inline constexpr auto& CornerLevelRule = ValueAccess::F159Int5;
inline constexpr auto& CellsNumberedDownwards = ValueAccess::F165Int1;
inline constexpr auto& OutflowGroupSpread = ValueAccess::F180Int1;
inline constexpr auto& BoundedCorrectionArea = ValueAccess::F184Int1;
inline constexpr auto& WallCellValuesFixed = ValueAccess::F185Int1;
inline constexpr auto& SurfaceEpsilonDivisor = ValueAccess::F185Real1;
inline constexpr auto& BlockedFaceLimit = ValueAccess::F203Int1;
inline constexpr auto& WaterSurfaceFluxPass = ValueAccess::F226Int1;
inline constexpr auto& SteepSurfacePass = ValueAccess::F230Int1;
inline constexpr auto& HydrostaticOutflow = ValueAccess::F234Int1;
inline constexpr auto& NonErodibleLevelLowered = ValueAccess::F249Int1;
inline constexpr auto& OutflowVelocityWeight = ValueAccess::F252Real1;
inline constexpr auto& SideWallShear = ValueAccess::F273Int1;
inline constexpr auto& UnstrucGroupLevels = ValueAccess::F276Int1;
inline constexpr auto& BedLayerDefectKept = ValueAccess::F277Int1;
inline constexpr auto& BedShearFromNeighbours = ValueAccess::F279Int1;
inline constexpr auto& BedFormViscosity = ValueAccess::F281Int1;
inline constexpr auto& BedFormViscosityFactor = ValueAccess::F281Real1;
inline constexpr auto& BedCellStorage = ValueAccess::F284Int1;
inline constexpr auto& BedFormVerticalFactor = ValueAccess::F290Real1;
inline constexpr auto& SurfaceStorageSource = ValueAccess::F296Int1;
inline constexpr auto& CornerLimitOption = ValueAccess::F163Int1;
inline constexpr auto& SurfaceLimiterOption = ValueAccess::F178Int1;
inline constexpr auto& SurfaceDirectionalWeights = ValueAccess::F179Int1;
inline constexpr auto& SurfaceFroudeWeighting = ValueAccess::F179Int2;
inline constexpr auto& SlideSurfaceOption = ValueAccess::F325Int1;
inline constexpr auto& SurfaceSolutionUpwind = ValueAccess::F282Int1;
inline constexpr auto& BlockSlideOpenEdges = ValueAccess::F159Int4;
inline constexpr auto& DepthRatioShear = ValueAccess::F172Int1;
inline constexpr auto& DepthRatioCap = ValueAccess::F172Real1;
inline constexpr auto& DepthRatioExponent = ValueAccess::F172Real2;
inline constexpr auto& BedNormalAveragingDistance = ValueAccess::F204Real1;
inline constexpr auto& BankShear = ValueAccess::F214Int1;
inline constexpr auto& BankShearAngle = ValueAccess::F214Real1;
inline constexpr auto& BankSlopeShear = ValueAccess::F214Real2;
inline constexpr auto& BankSpeedShear = ValueAccess::F214Real3;
inline constexpr auto& BankSpeedConc = ValueAccess::F214Real4;
inline constexpr auto& BankTurnShear = ValueAccess::F215Int1;
inline constexpr auto& BankTurnShearCoef = ValueAccess::F215Real1;
inline constexpr auto& BankAddition = ValueAccess::F216Int1;
inline constexpr auto& BankAdditionAngle = ValueAccess::F216Real1;
inline constexpr auto& BankStepAddition = ValueAccess::F217Int1;
inline constexpr auto& BankStepAdditionRate = ValueAccess::F217Real1;
inline constexpr auto& BankStepAdditionAngle = ValueAccess::F217Real2;
inline constexpr auto& StepFaceCleanUp = ValueAccess::F232Int2;
inline constexpr auto& TriangleFluxRelaxation = ValueAccess::F244Real2;
inline constexpr auto& FreeCornerToNearerLine = ValueAccess::F245Int2;
inline constexpr auto& ElasticForm = ValueAccess::F259Int1;
inline constexpr auto& DensityDifferenceVariant = ValueAccess::F69Int2;

}  // namespace quelm::test
