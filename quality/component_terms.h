// Internal to quality/: the pure forms of the component sources, shared by
// the source routine and its tests.
#pragma once

namespace quelm {

// Weather over the water surface: irradiance, air temperature (degrees C)
// and wind speed (m/s).
struct SurfaceWeather {
  double irradiance = 0, airTemp = 0, wind = 0;
};

// The weather of the time series at Time: linear between the entries around
// Time, the first interval extrapolated before it, the last entry's values
// after it, a single entry's values throughout; all 0 without a series.
SurfaceWeather weatherNow();

// Saturation vapour pressure (mmHg) over water at temperature t (degrees C),
// by the Magnus-Tetens formula.
double saturationVapourPressure(double t);

// Heat flux density into the water through its surface (temperature unit
// times m/s, scaled by the record's parameters p[0..5] = p1..p6) for water
// at temperature tw: the irradiance and atmospheric radiation minus the back
// radiation, conduction and evaporation.
double surfaceHeatFlux(const double* p, const SurfaceWeather& weather, double tw);

// How fast the heat flux falls as the water warms, -dH/dtw (m/s), from the
// flux half a degree either side of tw: divided by a cell's height, the rate
// per second at which its temperature approaches the air's.
double heatExchangeRate(const double* p, const SurfaceWeather& weather, double tw);

}  // namespace quelm
