// The one way a process ends on an error or on the stop letter.
#pragma once

namespace quelm {

// Appends the message (printf-style, may be null) to the process log and ends
// the process with the given exit code. MPI is not finished.
[[noreturn]] void stopRun(int code, const char* fmt = nullptr, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quelm
