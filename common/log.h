// Log writers. Every message opens its file for appending, writes and closes
// it again, so a log is complete whenever a process stops.
#pragma once

#include <cstdarg>
#include <string>

namespace quelm {

// Sets LogFileName to this process's log name ("rezizo.mpi%d" with
// MpiRank + 1) and returns it.
const char* formatLogName();

// Claims the working directory for this run (common/log_claim.h): another
// run there ends this process with -1, a lock file that cannot be made with
// -3, both with the reason on the standard error alone and no file written,
// since the folder may be another run's. Called before the process writes
// anything into the folder; again by startProcessLog, which keeps the claim.
void claimFolder();

// Starts the process log of a run in the working directory: claims the
// folder for this run (claimFolder), creates the log with its first line (a log that cannot be
// created ends the process with -3 and the reason) and removes the stray temporary files
// that stopped runs left (removeStrayTemporaries), naming each in the log.
void startProcessLog();

// Ends the process with -3 and the reason when the process log cannot be
// opened for appending: before work whose messages would have nowhere to go.
void requireLogReachable();

// Appends a printf-style message to the process log. When the log cannot be
// opened or written the message goes to the standard error and the process
// ends with exit code -3.
void logWrite(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWriteV(const char* fmt, va_list args);

// As logWriteV, but a log that cannot be written gives false instead of
// ending the process: for the error stop, which reports that itself.
bool tryLogWriteV(const char* fmt, va_list args);

// The text of the last message this process appended to its log (empty
// before the first).
const char* lastLogMessage();

// The error report: the messages logged since the last one whose first line
// names an error ("Error ...", "Input error ..."), up to 60 messages; empty
// when there is none or it grew past that. The error stop writes it to the
// standard error when it is given no message of its own.
std::string errorReport();
// Ends the report in progress: later messages (a table after the reason)
// are not part of it, and it stays the report until the next error.
void closeErrorReport();
// logWrite for a line that belongs to the report in progress even when it
// names an error itself (a summary after the reader's own reason).
void logWriteContinued(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends a printf-style message to the log shared by all processes
// ("rezizo"); a log that cannot be opened or written ends the run with -3
// and the reason.
void sharedLogWrite(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends a printf-style message to a named file in the working directory
// (see common/output_file.h: a link at the name is replaced, never written
// through). Returns false, with errno set, when the file cannot be opened or
// written.
bool appendToFile(const char* fileName, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// appendToFile; a file that cannot be opened or written ends the run with -3,
// naming the file and the reason.
void appendToFileOrStop(const char* fileName, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quelm

namespace quelm {

// Appends a printf-style text (one line of at most 511 characters) to
// `text`: parallel parts collect their log lines this way and write them
// in a fixed order afterwards.
void appendFormat(std::string& text, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendFormatV(std::string& text, const char* fmt, va_list args);

}  // namespace quelm
