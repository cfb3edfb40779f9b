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

#include <cstddef>
#include <cstdio>

namespace quelm {

// 0 when a run may replace what stands at `name` (nothing, a link, or a
// regular file it may write); else the reason: EISDIR for a directory,
// EACCES for a regular file the run must keep (keptReadOnly: its owner made
// it read-only, whoever the run runs as).
int replaceableOutput(const char* name);

// Creates the temporary file of `name` (with the permissions of the regular
// file it replaces, when there is one, the umask not applied). Null when it
// cannot be created or `name` may not be replaced (replaceableOutput), with
// errno set; nothing is changed then.
std::FILE* openReplacement(const char* name, bool binary = false);

// A new file of a numbered family, written the same way: its name is the
// first of `start` + number (zero-padded to `width` digits) + `suffix`,
// number 0 .. `last`, that does not exist, and goes to `name`. The commit
// puts it in place only where nothing has taken that name meanwhile (another
// process of a chain writing the same family); it then takes the next free
// number and writes the name it got to `name`, which must stay valid until
// the commit. When every number is taken the last name is replaced. A stop
// while it is written leaves no file of the family.
std::FILE* openNumberedReplacement(char* name, std::size_t size, const char* start, int width, const char* suffix,
                                   int last, bool binary = false);

// The numbered files of one moment (the result dispatcher's write: result,
// bedres, the viewer files ...) share one number. Between beginNumberedSet
// and placeNumberedSet a numbered file that is committed waits, whole,
// under its temporary name; placeNumberedSet then puts every file of the
// set under the first number that is free in all their families, so that
// result.N goes with bedres.N. Where every family starts free this is the
// number each would take alone. A stop before the placing leaves none of
// them; a failed placing removes those not placed (false, and the reason).
void beginNumberedSet();
bool placeNumberedSet(const char** reason = nullptr);

// Ends the set without placing it: its files, written whole under their
// temporary names, are removed (a moment that the set placed before holds
// them already).
void discardNumberedSet();

// `name` (a buffer of `size` characters) held the name a numbered file of
// the set placed last was written under: it gets the name the file was
// placed under. Any other name stays.
void placedNumberedName(char* name, std::size_t size);

// openReplacement; a file that cannot be created ends the run with -3 and
// "Error, cannot open file '<name>' (<reason>)".
std::FILE* openReplacementOrStop(const char* name, bool binary = false);

// True when `f` was opened by openReplacement and is not finished yet.
bool isReplacement(std::FILE* f);

// Flushes, syncs and closes `f` and renames its temporary file over its
// name. On any failure the temporary file is removed, the previous file is
// kept and the result is false; the reason is in `reason` (when given).
bool commitReplacement(std::FILE* f, const char** reason = nullptr);

// Commits two files that belong together (a result and its side file,
// under names of their own, not numbered): both are flushed and synced
// before either is renamed, so a failed write keeps both previous files.
// When the second cannot be renamed after the first was, the second's
// previous file is removed, so that it never stands beside the new first.
// False on any failure, with the reason and what stands now (valid until
// the next call).
bool commitReplacementPair(std::FILE* first, std::FILE* second, const char** reason = nullptr);

// commitReplacement; a failure is logged ("Error: could not write the
// '<name>' file (<reason>); " and what stands under the name, as
// whatIsKept gives it) and ends the process with exit code -3.
void commitReplacementOrStop(std::FILE* f);

// What a failed replacement leaves under `name`: "the previous file is kept"
// when a file of that name stands there, else "no file of that name is left"
// (a first write, or a numbered file, which never had one).
const char* whatIsKept(const char* name);

// Closes `f` and removes its temporary file; the previous file stays.
void discardReplacement(std::FILE* f);

// Temporary files still open when the process ends (an error stop while
// writing) are removed at exit.

// Sets the patterns of the names the program writes by replacement (result,
// bedres.t, unstruc, the viewer files ...; '#' stands for a number): the
// writers' own table (io/output_files.cpp), which must outlive the process.
// A name that matches no pattern is still written; only a temporary file it
// leaves behind is not removed by a later run. Returns true.
bool useReplacedOutputNames(const char* const* patterns, std::size_t count);

// True when `name` matches one of those patterns.
bool isReplacedOutputName(const char* name);

// The process id in the temporary name of a replaced output
// ("<name>.tmp<pid>" or "<name>.tmp<pid>.<n>" where isReplacedOutputName
// holds for <name>); 0 for any other name, which a run never removes.
long replacementTemporaryOwner(const char* name);

// Removes the temporary files being written now. Async-signal-safe: the
// handler of a stop signal calls it.
void removeTemporariesNow();

}  // namespace quelm
