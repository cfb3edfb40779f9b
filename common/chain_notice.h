// A notice in the logs of the other processes of a chain when one process
// ends it on an error. The error stop ends the chain at once (MPI_Abort),
// and the partners, stopped in the middle of their work, could not write a
// word of their own: the process that stops writes the notice into their
// logs before it ends them.
#pragma once

#include <string>

namespace quelm {

// Every process of a chain tells the others where its log is (its working
// directory and the file's identity). Called once by every process, at the
// same point, right after it has created and claimed its log; a single
// process does nothing.
void learnChainLogs();

// Appends to the log of every other process of the chain, as learnt by
// learnChainLogs, one line: which process ended the chain, with which
// status and why (`reason`, the whole of it on one line), and where its
// whole report is.
// A log that is no longer the file learnt (moved, replaced, on another
// host) is left alone; nothing is created and no link is followed.
void tellChainPartners(int status, const char* meaning, const std::string& reason);

// Appends `line` to the file open at `fd` (O_APPEND) in one write. A write
// cut short (a full disk) is cut back to where it began, so the file ends on
// its last whole line. True when the whole line was written.
bool appendWholeLine(int fd, const std::string& line);

}  // namespace quelm
