// Physical constants of the flow computation and the tests that many steps
// repeat, defined once. Pressures are relative, in pascals: a metre of water
// is kSpecificWeight pascals.
#pragma once

#include <cmath>

namespace quelm {

inline constexpr double kGravity = 9.81;          // m/s2
inline constexpr double kWaterDensity = 1000.0;   // kg/m3; mass fluxes are this times volume fluxes
// m3/kg: a mass flux (kg/s, as discharges are kept) times this is its volume
// flux (m3/s).
inline constexpr double kWaterVolumePerMass = 1 / kWaterDensity;
inline constexpr double kSpecificWeight = 9810.0; // N/m3, water density times gravity
inline constexpr double kKappa = 0.4;             // von Karman constant of the wall laws

// Added to a centre coefficient (and times the value to the source) to fix a
// cell's value.
inline constexpr double kFixedCell = 1e30;

// Time steps at or below this make a steady run.
inline constexpr double kSteadyTimeStep = 1e-8;

// Whether a run with this time step steps in time (F 17 time step above
// kSteadyTimeStep).
inline bool isTransientStep(double timeStep) { return timeStep > kSteadyTimeStep; }

// Whether iteration `iter` falls on an every-n-th one (an interval of output,
// a surface update): |fmod(iter, n)| < 0.001, never for n 0.
inline bool multipleOf(int iter, int n) { return n != 0 && std::fabs(std::fmod(static_cast<double>(iter), n)) < 0.001; }

}  // namespace quelm
