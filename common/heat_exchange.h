// The surface heat exchange of a water body with the air: pure formulas
// shared by the component sources and the reading of their coefficients.
//
// The heat flux density H is in temperature unit times m/s: a flux in W/m2
// over the heat capacity of water, 4.186e6 J/(m3 K), so that H over a
// column's depth is the rate of change of its temperature. The radiation
// terms take 0.0049 (T + 273)^4, the black body's radiation in J/(m2 day);
// their coefficients carry the conversion to H.
#pragma once

namespace quelm {

// Weather over the water surface: irradiance, air temperature (degrees C)
// and wind speed (m/s).
struct SurfaceWeather {
  double irradiance = 0, airTemp = 0, wind = 0;
};

// Saturation vapour pressure (mmHg) over water at temperature t (degrees C),
// by the Magnus-Tetens formula.
double saturationVapourPressure(double t);

// The radiation into the water that does not depend on it: the irradiance
// weighted by p[0] and the air's radiation at its temperature, emissivity
// p[1] + 0.031 sqrt(p[2]) (p[2] the air's vapour pressure in mmHg), less the
// reflected share p[3].
double incomingRadiation(const double* p, const SurfaceWeather& weather);

// Heat flux density into the water through its surface (temperature unit
// times m/s, scaled by the record's parameters p[0..5] = p1..p6) for water
// at temperature tw: the incoming radiation minus the back radiation,
// conduction and evaporation.
double surfaceHeatFlux(const double* p, const SurfaceWeather& weather, double tw);

// How fast the heat flux falls as the water warms, -dH/dtw (m/s), from the
// flux half a degree either side of tw: divided by a cell's height, the rate
// per second at which its temperature approaches the air's.
double heatExchangeRate(const double* p, const SurfaceWeather& weather, double tw);

// The largest exchange velocity (m/s, |heatExchangeRate|) of the
// coefficients p over water and air of 0 to 40 degrees in winds up to
// 20 m/s, and the largest incoming radiation of the air (temperature unit
// times m/s) at those temperatures without irradiance: what the reading of
// the coefficients bounds.
double fastestHeatExchange(const double* p);
double strongestAirRadiation(const double* p);

}  // namespace quelm
