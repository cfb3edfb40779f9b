// One run per folder. Two runs started in the same folder would append to
// the same logs and replace each other's result files, so each process holds
// an advisory lock on its log "rezizo.mpiN" for the whole run, and a process
// that finds its log held by a running process ends before it writes a file.
#pragma once

namespace quelm {

// Before the log `name` is created: ends the process with -1, the reason on
// the standard error alone (the log is the other run's), when a running
// process holds `name`.
void refuseLogHeldByAnotherRun(const char* name);

// After the log `name` is created: locks it until the process ends. A lock
// taken by another process in between ends the process as above.
void holdLogForThisRun(const char* name);

}  // namespace quelm
