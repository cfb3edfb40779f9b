// Writing a file that replaces an existing one. The new content goes to a
// temporary file in the same directory ("<name>.tmp<process id>"); only when
// every write, the flush, the sync to disk and the close have succeeded is it
// renamed over the name. A run that is killed or runs out of disk space
// while writing therefore leaves the previous file whole. The temporary file
// is created exclusively and never through a link: when its name is taken
// (a file or a link this process did not make) "<name>.tmp<pid>.1" and on
// are tried instead. A link standing at the name itself is replaced by the
// new file; its target is not touched.
#pragma once

#include <cstdio>

namespace quelm {

// Creates the temporary file of `name` (with the permissions of the regular
// file it replaces, when there is one). Null when it cannot be created, with errno
// set; nothing is changed then.
std::FILE* openReplacement(const char* name, bool binary = false);

// True when `f` was opened by openReplacement and is not finished yet.
bool isReplacement(std::FILE* f);

// Flushes, syncs and closes `f` and renames its temporary file over its
// name. On any failure the temporary file is removed, the previous file is
// kept and the result is false; the reason is in `reason` (when given).
bool commitReplacement(std::FILE* f, const char** reason = nullptr);

// commitReplacement; a failure is logged ("Error: could not write the
// '<name>' file (<reason>); the previous file is kept") and ends the process
// with exit code -3.
void commitReplacementOrStop(std::FILE* f);

// Closes `f` and removes its temporary file; the previous file stays.
void discardReplacement(std::FILE* f);

// Temporary files still open when the process ends (an error stop while
// writing) are removed at exit.

// True when `name` is one of the names the program writes by replacement
// (result, bedres.t, unstruc, the viewer files ...). A writer of a name that
// is not in the table still works; only a temporary file it leaves behind is
// not removed by a later run.
bool isReplacedOutputName(const char* name);

// The process id in the temporary name of a replaced output
// ("<name>.tmp<pid>" or "<name>.tmp<pid>.<n>" where isReplacedOutputName
// holds for <name>); 0 for any other name, which a run never removes.
long replacementTemporaryOwner(const char* name);

// Removes the temporary files being written now. Async-signal-safe: the
// handler of a stop signal calls it.
void removeTemporariesNow();

}  // namespace quelm
