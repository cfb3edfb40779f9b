// Opening the files the program reads. Only a regular file, or a link to
// one, is read: a FIFO blocks the open or the first read for ever, a device
// such as /dev/zero never ends, and a directory reads as an empty file, so
// each of them is refused with its name instead.
#pragma once

#include <cstdio>
#include <string>

namespace quelm {

// Opens `name` for reading. Null, with errno set, when there is no such
// file or it cannot be opened (the caller decides whether that matters).
// A name that exists but is not a regular file ends the run with
// `refusedStatus`, the name and what it is, in the log and on standard
// error.
std::FILE* openInputFile(const char* name, bool binary = false, int refusedStatus = -3);

// openInputFile for a file that may be left out: null only when there is
// no such file. One that is there but cannot be opened (no permission, a
// loop of links) ends the run with `refusedStatus`, the name and why, as it
// would otherwise be passed over as not given without a word.
std::FILE* openOptionalInputFile(const char* name, bool binary = false, int refusedStatus = -3);

// The same refusal for a reader that opens the file in another way: returns
// when `name` is a regular file or does not exist, and ends the run with
// `refusedStatus` when it is anything else.
void requireRegularFile(const char* name, int refusedStatus = -3);

// At most this many characters of a line of an input file are quoted in a
// message; a longer line is cut and marked with "...".
inline constexpr std::size_t MaxQuotedChars = 120;

// The text of `line` as a message quotes it: control characters shown as
// '?', cut to MaxQuotedChars.
std::string quotedText(const std::string& line);

// The text of `f` from the offset `at` to the end of its line (at most
// MaxQuotedChars + 1 characters are read), as quotedText gives it. The
// reading position of `f` is moved.
std::string quotedLineAt(std::FILE* f, long at);

// Where a record that starts at the offset `at` of `f` stands, for a
// message: line <n>: "<the line from the record on>". The reading position
// of `f` is moved.
std::string recordPlace(std::FILE* f, long at);

}  // namespace quelm
