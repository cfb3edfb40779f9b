#include "common/stop.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common/arrays.h"
#include "common/log.h"

namespace quelm {

void stopRun(int code, const char* fmt, ...) {
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    logWriteV(fmt, args);
    va_end(args);
  }
  std::fflush(nullptr);
#ifdef QUELM_FUZZ_BUILD
  throw RunStopped{code == 1 ? RefusedStatus : code};
#else
  std::exit(code == 1 ? RefusedStatus : code);
#endif
}

void indexFault(const char* what, long index, long size) {
  std::fprintf(stderr, "index fault: %s index %ld outside 0..%ld\n", what, index, size - 1);
  std::abort();
}

}  // namespace quelm
