// One run per folder. Two runs started in the same folder would append to
// the same logs and replace each other's result files, so each process of a
// run holds, for the whole run, a lock on its own byte (its rank) of the
// folder's lock file "rezizo.lock", and a process that finds its byte held
// by another running process ends before it writes a file. The lock stands
// on a file of its own, not on the log, so renaming, linking or removing the
// log during the run leaves it in place; the empty lock file stays in the
// folder after the run.
#pragma once

namespace quelm {

inline constexpr const char* FolderLockName = "rezizo.lock";

// What claimFolderForThisRun gives when another running process holds the
// byte: the folder is another run's.
inline constexpr int FolderHeldByAnotherRun = -1;

// Takes the lock of process `rank` (0-based) in the working directory before
// its log is created, and keeps it until the process ends (or claims another
// folder). 0 when taken; FolderHeldByAnotherRun when another running process
// holds it (a process started by the holder, a harness re-running its own
// program in the run's folder, belongs to that run and gets 0 without the
// lock); else the reason (an errno value) when the lock file cannot be made
// or locked. Writes nothing: a chain first learns whether every one of its
// processes holds the folder.
int claimFolderForThisRun(int rank);

// Ends the process with -1, the reason on the standard error alone (the log
// `logName` is the other run's): the folder is held by another run.
[[noreturn]] void refuseHeldFolder(const char* logName);

}  // namespace quelm
