// Reading a text side file line by line, each line whole: the one reader of
// lines and numbers that the grid side files share. A line is read to its
// line end and no further, so a record never takes the numbers of the next
// line; a line that is too long, holds a byte that is not text, a field that
// is not wholly a number, a number that is not finite or lies outside its
// range, or more or fewer fields than its layout, ends the run with the
// file's name, the line's number and the reason, in the process log and on
// the standard error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quelm {

// No line of a side file is longer than this (a koordina line is about 60
// characters); a longer one is damage, never a record.
inline constexpr std::size_t MaxSideFileLineChars = 1000;

// Why a field is not a number within its range; empty when it is one.
std::string integerFieldFault(const std::string& text, long lo, long hi, long& value);
std::string numberFieldFault(const std::string& text, double lo, double hi, double& value);

class LineReader {
 public:
  // Reads `f` (not closed here) under `fileName`; a refusal ends the run
  // with `refusedStatus`.
  LineReader(std::FILE* f, const char* fileName, int refusedStatus);

  // The next line that holds more than white space, split into its fields;
  // false at the end of the file.
  bool next();

  long line() const { return line_; }
  std::size_t fields() const { return fields_.size(); }
  const std::string& field(std::size_t k) const { return fields_[k]; }
  const char* fileName() const { return name_; }

  // Refuses the line unless it holds exactly `count` fields; `layout` names
  // them ("i j x y bed water").
  void requireFields(std::size_t count, const char* layout) const;

  // Field k as an integer within lo..hi, or as a finite number within
  // lo..hi; `what` names the value in the refusal.
  long integer(std::size_t k, const char* what, long lo, long hi) const;
  double number(std::size_t k, const char* what, double lo, double hi) const;

  // Ends the run: "Error in <file> file, line <n>: <reason>".
  [[noreturn]] void refuse(const std::string& reason) const;

 private:
  std::FILE* f_;
  const char* name_;
  int status_;
  long line_ = 0;
  std::vector<std::string> fields_;
};

}  // namespace quelm
