// The one way a process ends on an error or on the stop letter.
#pragma once

#include <string>

namespace quelm {

// The exit status that replaces code 1 on an error stop.
inline constexpr int RefusedStatus = -1;

// Appends the message (printf-style, may be null) to the process log, writes
// it to the standard error as well, and ends the process with the given exit
// code. Without a message the standard error gets the last message the
// process logged (the caller logged the reason just before). MPI is not
// finished; a process of a chain of several ends the whole chain.
// Status 1 is the status of a normal run, so an error given code 1 (a refused
// control value, a fixed table that is full) ends with -1 instead: a calling
// script must be able to tell a refusal from a finished run.
[[noreturn]] void stopRun(int code, const char* fmt = nullptr, ...) __attribute__((format(printf, 2, 3)));

// Marks the stop under way as one that every process of a chain makes alike,
// at the same point and for the same reason (a check of the control file
// that all of them read): each process then logs its own reason, and none
// writes into the others' logs that it ended the chain for them.
void stopMadeByEveryProcess();

// Ends the process with `status` after its line on the standard output. A
// negative status in a chain of several processes ends every process of the
// chain by MPI_Abort (with that status), so that no partner waits for one
// that has stopped.
[[noreturn]] void endProcess(int status);

// The one line a process writes to the standard output, when it ends: the
// status and what it means. A normal run keeps the line scripts look for,
// "<host>: process <n> of <N> finished ok"; a normal end whose flow did not
// converge (`unconverged`), or whose transient run did not keep its water
// (`waterNotKept`), says so in its place, with its status 1. A transient
// run names its `unconvergedSteps` of its `steps` time steps.
std::string runEndLine(int status, bool unconverged = false, bool waterNotKept = false, int unconvergedSteps = 0,
                       int steps = 0);

// The reason that the notice to the other processes of a chain gives for a
// stop with `text` (its message or error report): the whole of it from its
// first line that begins an error ("Error ..."), else from the first that
// names one ("Input error ..."), else all of it, on one line (its lines
// joined by spaces) without a closing full stop; at most 1500 characters.
std::string stopReason(const std::string& text);

// Writes runEndLine(status, unconverged, waterNotKept, unconvergedSteps,
// steps) to the standard output.
void printRunEnd(int status, bool unconverged = false, bool waterNotKept = false, int unconvergedSteps = 0,
                 int steps = 0);

#ifdef QUELM_FUZZ_BUILD
// Fuzz builds only: the error stop throws this instead of ending the process,
// so that a fuzz target can run the next input in the same process. The
// message is logged as in a normal build.
struct RunStopped {
  int code;
};
#endif

}  // namespace quelm
