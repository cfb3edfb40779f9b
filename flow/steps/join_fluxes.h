// The fluxes through the faces of a join between two processes of a chain,
// held to the chain's discharge.
#pragma once

namespace quelm {

// Brings the n face fluxes of a join (kg/s, with the faces' areas) to add
// up to the discharge q. Faces that all carry water the way q does keep the
// shape of their profile, scaled by q over their sum. Where some face
// carries water back (a return current under a wind along the reach) that
// factor multiplies the forward and the backward fluxes alike: with a sum
// near 0 it grows without bound and turns the profile over where the sum is
// negative. There the difference between q and the sum is spread over the
// faces by area. Fluxes whose sum is not a number are replaced by q spread
// by area; without area the faces are scaled.
void holdJoinFluxesToDischarge(double* flux, const double* area, int n, double q);

}  // namespace quelm
