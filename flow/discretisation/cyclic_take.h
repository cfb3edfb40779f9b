// When the cyclic inflow (F 174) takes its profile again from the
// downstream cross-section.
#pragma once

namespace quelm {

// Whether iteration `iter` of this run takes the profile, with `interval`
// iterations between takes and `countBefore` iterations counted by the run
// whose result this one continues. A run without a profile of its own takes
// one in its first iterations; a run that read back the profile written with
// the result it continues goes on with it and takes the next at the same
// count as the run it continues would have, so that a continued run equals
// an uninterrupted one.
inline bool cyclicProfileDue(int iter, int interval, int countBefore, bool restored) {
  if (interval < 1) return false;
  if (!restored) return iter < 2 || iter % interval == 0;
  return iter >= 1 && (countBefore + iter) % interval == 0;
}

}  // namespace quelm
