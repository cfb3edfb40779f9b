// The pass and fail lines of the complete-run test programs: each check
// prints one line with its value and limit, and the program's exit status
// counts the failures.
#pragma once

#include <cstdio>

namespace quelm::test {

inline int failures = 0;

inline void check(bool ok, const char* what, double value, double limit) {
  std::printf("%s %s: %.6g (limit %.6g)\n", ok ? "ok  " : "FAIL", what, value, limit);
  if (!ok) ++failures;
}

}  // namespace quelm::test
