// Restores the OpenMP runtime's thread count when a test that changes it
// ends, on every path out of it.
#pragma once

#include <omp.h>

namespace quelm::test {

class ThreadCountGuard {
 public:
  ThreadCountGuard() : max_(omp_get_max_threads()) {}
  ~ThreadCountGuard() { omp_set_num_threads(max_); }
  ThreadCountGuard(const ThreadCountGuard&) = delete;
  ThreadCountGuard& operator=(const ThreadCountGuard&) = delete;

 private:
  int max_;
};

}  // namespace quelm::test
