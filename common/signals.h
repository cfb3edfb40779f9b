// Stopping a run by a signal. SIGTERM, SIGINT and SIGHUP end the process at
// once, cleanly: the temporary files being written are removed (the files
// they were to replace stay as they were), the log, the standard error and
// the standard output say which signal stopped the run, and the process
// exits with StoppedBySignalStatus (in a chain of several it ends by the
// signal, see installStopSignals). A stop signal the program was started
// with set to be ignored stays ignored.
#pragma once

namespace quelm {

inline constexpr int StoppedBySignalStatus = -30;

// Blocks SIGTERM, SIGINT and SIGHUP and notes which of them the program was
// started with set to be ignored (nohup ignores SIGHUP): those stay ignored
// for the whole run. Called from the program's earliest entry, before the
// constructors of the libraries it loads (one of them gives SIGHUP a handler
// of its own, which took a signal of the first milliseconds and dropped it).
// Uses only system calls, as the C++ runtime is not ready then.
void holdStopSignalsAtLoad();

// Ignores SIGXFSZ and SIGPIPE: a file-size limit and a closed standard
// output become write errors. Called first thing in main, before MPI starts.
void ignoreWriteSignals();

// Blocks SIGTERM, SIGINT and SIGHUP (again, for a program without the early
// entry) and sets those ignored at the start back to ignored: called first
// thing in main, so that a stop signal that comes before the handlers are
// installed (while the process starts itself again, or MPI starts) waits for
// them instead of killing the process without a word. The block and the
// ignored signals outlive execv.
void holdStopSignals();

// Installs the handlers of the stop signals not ignored at the start (and
// ignores SIGXFSZ and SIGPIPE again), with the
// lines they write prepared from the process's rank, count and host name as
// known now, and then lets the stop signals through. Called before MPI starts
// (the rank from the launcher's environment) and again once MPI has given
// them. In a chain of several processes a stopped process ends by the
// signal itself once it has written its lines, so that the launcher ends its
// partners whatever the moment. Until logStopSignalsIn names the log, a stop writes to the standard
// error and output alone: a process that has not claimed the folder may not
// write a file there, and the log of its name may be another run's.
void installStopSignals();

// From now on a stop signal also appends its line to `logName`: the log
// this process has made in the folder it holds.
void logStopSignalsIn(const char* logName);

// Removes the temporary files "<name>.tmp<pid>" of the working directory
// that a process which no longer runs has left (a run killed while writing
// them), and names each one in the log. Only regular files whose <name> is
// an output the program replaces are taken (replacementTemporaryOwner); a
// link or any other file is left as it is. In a chain of several processes
// only files older than this process are taken, as a partner on another
// machine sharing the directory has a process id this machine cannot see.
void removeStrayTemporaries();

}  // namespace quelm
