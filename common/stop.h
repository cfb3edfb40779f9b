// The one way a process ends on an error or on the stop letter.
#pragma once

namespace quelm {

// The exit status that replaces code 1 on an error stop.
inline constexpr int RefusedStatus = -1;

// Appends the message (printf-style, may be null) to the process log and ends
// the process with the given exit code. MPI is not finished.
// Status 1 is the status of a normal run, so an error given code 1 (a refused
// control value, a fixed table that is full) ends with -1 instead: a calling
// script must be able to tell a refusal from a finished run.
[[noreturn]] void stopRun(int code, const char* fmt = nullptr, ...) __attribute__((format(printf, 2, 3)));

#ifdef QUELM_FUZZ_BUILD
// Fuzz builds only: the error stop throws this instead of ending the process,
// so that a fuzz target can run the next input in the same process. The
// message is logged as in a normal build.
struct RunStopped {
  int code;
};
#endif

}  // namespace quelm
