// Stopping a run by a signal. SIGTERM, SIGINT and SIGHUP end the process at
// once, cleanly: the temporary files being written are removed (the files
// they were to replace stay as they were), the log, the standard error and
// the standard output say which signal stopped the run, and the process
// exits with StoppedBySignalStatus.
#pragma once

namespace quelm {

inline constexpr int StoppedBySignalStatus = -30;

// Ignores SIGXFSZ and SIGPIPE: a file-size limit and a closed standard
// output become write errors. Called first thing in main, before MPI starts.
void ignoreWriteSignals();

// Installs the handlers (and ignores SIGXFSZ and SIGPIPE again). Called once
// the process knows its rank and name (after MPI has started), as the lines
// it writes are prepared here. Until logStopSignalsIn names the log, a
// stop writes to the standard error and output alone: a process that has
// not claimed the folder may not write a file there, and the log of its
// name may be another run's.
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
