/*
 * Splits a text file into lines of blank-separated fields and turns fields into range-checked
 * numbers, ending the run at the first fault. A caller advances with next, which replaces the
 * fields of the line before, then checks their count and converts them one by one. The two fault
 * functions parse a field and return the reason it fails, or an empty string; the reader hands
 * that reason to refuse, which adds the file name and the current line number.
 */
#include "common/line_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/stop.h"

namespace quelm {

namespace {

// The carriage return counts as a blank, so lines ending in CR LF split into the same fields as
// those ending in LF.
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// A byte a text line may hold: printable ASCII, a blank, or a byte of a
// UTF-8 sequence (a name in a title).
bool isText(int c) { return isBlank(c) || (c >= 32 && c != 127); }

std::string shown(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string integerFieldFault(const std::string& text, long lo, long hi, long& value) {
  // strtol sets errno on overflow but never clears it; an ERANGE left from an earlier call would
  // refuse a good value.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The parse must consume the whole field: "3.5" stops at the point and is refused.
  if (end == text.c_str() || *end != '\0') return "'" + text + "' is not a whole number";
  if (errno == ERANGE || v < lo || v > hi)
    return text + " lies outside " + std::to_string(lo) + ".." + std::to_string(hi);
  value = v;
  return {};
}

std::string numberFieldFault(const std::string& text, double lo, double hi, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return "'" + text + "' is not a number";
  // strtod accepts "nan" and "inf", and a NaN would pass both range comparisons below.
  if (!std::isfinite(v)) return text + " is not a finite number";
  if (v < lo || v > hi) return text + " lies outside " + shown(lo) + ".." + shown(hi);
  value = v;
  return {};
}

LineReader::LineReader(std::FILE* f, const char* fileName, int refusedStatus)
    : f_(f), name_(fileName), status_(refusedStatus) {}

bool LineReader::next() {
  for (;;) {
    int c = std::fgetc(f_);
    if (c == EOF) return false;
    // Blank lines count too, so the number in a refusal matches the line in the file.
    ++line_;
    fields_.clear();
    std::string text;
    std::size_t length = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(f_)) {
      // Blanks count towards the length but the line end does not: 1000 characters pass, the
      // 1001st is refused.
      if (++length > MaxSideFileLineChars)
        refuse("the line is longer than " + std::to_string(MaxSideFileLineChars) + " characters");
      if (!isText(c)) refuse("the line holds a byte that is not text (" + std::to_string(c) + ")");
      if (isBlank(c)) {
        if (!text.empty()) fields_.push_back(std::move(text));
        text.clear();
      } else {
        text.push_back(static_cast<char>(c));
      }
    }
    // The last field has no blank after it to store it in the loop.
    if (!text.empty()) fields_.push_back(std::move(text));
    if (!fields_.empty()) return true;
  }
}

void LineReader::requireFields(std::size_t count, const char* layout) const {
  if (fields_.size() == count) return;
  refuse("the line holds " + std::to_string(fields_.size()) + " values where " + std::to_string(count) + " (" +
         layout + ") are read");
}

long LineReader::integer(std::size_t k, const char* what, long lo, long hi) const {
  long value = 0;
  // A field index past the end of the line throws std::out_of_range here, so requireFields comes
  // first.
  const std::string fault = integerFieldFault(fields_.at(k), lo, hi, value);
  if (!fault.empty()) refuse(std::string(what) + ": " + fault);
  return value;
}

double LineReader::number(std::size_t k, const char* what, double lo, double hi) const {
  double value = 0;
  const std::string fault = numberFieldFault(fields_.at(k), lo, hi, value);
  if (!fault.empty()) refuse(std::string(what) + ": " + fault);
  return value;
}

void LineReader::refuse(const std::string& reason) const {
  std::string text = reason.size() > 300 ? reason.substr(0, 300) + "..." : reason;
  stopRun(status_, "Error in %s file, line %ld: %s\n", name_, line_, text.c_str());
}

}  // namespace quelm
