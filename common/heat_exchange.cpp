#include "common/heat_exchange.h"

#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// The temperature constant of the Magnus-Tetens formula that goes with
// 17.27, and Bowen's coefficient (mmHg per degree C), which relates the
// vapour-pressure difference of evaporation to the temperature difference
// of conduction under the same wind.
constexpr double kMagnusConstant = 237.3;
constexpr double kBowenCoefficient = 0.47;

// The weather the reading of the coefficients tries: the ends of the
// temperatures and winds a water body sees.
constexpr double kTemperatures[] = {0, 40};
constexpr double kWinds[] = {0, 20};

}  // namespace

double saturationVapourPressure(double t) { return 4.596 * std::exp(17.27 * t / (kMagnusConstant + t)); }

double incomingRadiation(const double* p, const SurfaceWeather& weather) {
  return p[0] * weather.irradiance +
         0.0049 * std::pow(weather.airTemp + 273, 4) * (p[1] + 0.031 * std::sqrt(p[2])) * (1 - p[3]);
}

double surfaceHeatFlux(const double* p, const SurfaceWeather& weather, double tw) {
  const double ta = weather.airTemp;
  const double backRadiation = 0.0049 * p[4] * std::pow(tw + 273, 4);
  const double conduction = p[5] * weather.wind * (tw - ta);
  // Evaporation under the wind function of conduction: it takes heat from
  // the water while the air is drier than saturated at the water's
  // temperature.
  const double evaporation = -p[5] / kBowenCoefficient * weather.wind * (saturationVapourPressure(tw) - p[2]);
  return incomingRadiation(p, weather) - backRadiation - conduction + evaporation;
}

double heatExchangeRate(const double* p, const SurfaceWeather& weather, double tw) {
  return surfaceHeatFlux(p, weather, tw - 0.5) - surfaceHeatFlux(p, weather, tw + 0.5);
}

double fastestHeatExchange(const double* p) {
  double fastest = 0;
  for (double t : kTemperatures)
    for (double wind : kWinds) fastest = std::max(fastest, std::fabs(heatExchangeRate(p, {0, t, wind}, t)));
  return fastest;
}

double strongestAirRadiation(const double* p) {
  double strongest = 0;
  for (double t : kTemperatures) strongest = std::max(strongest, std::fabs(incomingRadiation(p, {0, t, 0})));
  return strongest;
}

}  // namespace quelm
