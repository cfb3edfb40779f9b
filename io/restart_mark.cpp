// The mark a restart file carries: the grid it was written for and the
// moment it was written at. A restart takes result, its cyclic profile,
// bedres and compres as one set: files of another grid of the same shape, or
// of another moment of the run, would start the flow, the bed and the
// concentrations out of step with each other without a word.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "io/restart.h"
#include "model/state.h"
#include "model/arrays.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

constexpr const char* MarkStart = "restart mark:";

// The text holds no capital U, C or F: a result reader that looks for those
// letters alone passes the line over.
constexpr const char* MarkFormat =
    "restart mark: plan %d positions x %.17g %.17g %.17g y %.17g %.17g %.17g levels %.17g %.17g %.17g time %.17g s "
    "iter %d points %.17g";
// Marks written before the points' checksum end after the iteration.
constexpr const char* MarkScan =
    "restart mark: plan %lld positions x %lf %lf %lf y %lf %lf %lf levels %lf %lf %lf time %lf s iter %lld%n";

// Lowest, highest and mean of a set of values.
struct Spread {
  double low = 0, high = 0, mean = 0;
};

Spread spreadOf(const std::vector<double>& values) {
  Spread s;
  if (values.empty()) return s;
  s.low = *std::min_element(values.begin(), values.end());
  s.high = *std::max_element(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

struct Mark {
  int positions = 0;
  Spread x, y, z;
  double time = 0;
  int iter = 0;
  bool hasPoints = false;  // false in marks written before the checksum
  double points = 0;
};

// Wave numbers (per extent) and phases of the three waves the checksum
// sums: incommensurate, so that no regular grid lies on their nodes.
constexpr double ChecksumWaves[3][3] = {{1.37, 0.61, 0.3}, {0.53, 1.91, 1.1}, {2.71, -1.29, 0.7}};

// The largest slope of the checksum's summand per unit of u or v.
double checksumSlope() {
  double slope = 0;
  for (const auto& w : ChecksumWaves) slope += 2 * M_PI * (std::fabs(w[0]) + std::fabs(w[1]));
  return slope;
}

// Position across an extent, 0..1; 0 on an extent of no length.
double across(double value, const Spread& s) { return s.high > s.low ? (value - s.low) / (s.high - s.low) : 0.0; }

}  // namespace

double planPointsChecksum(const std::vector<std::pair<double, double>>& plan) {
  std::vector<double> xs, ys;
  for (const auto& [x, y] : plan) {
    xs.push_back(x);
    ys.push_back(y);
  }
  const Spread sx = spreadOf(xs), sy = spreadOf(ys);
  double sum = 0;
  for (const auto& [x, y] : plan) {
    const double u = across(x, sx), v = across(y, sy);
    for (const auto& w : ChecksumWaves) sum += std::sin(2 * M_PI * (w[0] * u + w[1] * v) + w[2]);
  }
  return plan.empty() ? 0.0 : sum / static_cast<double>(plan.size());
}

double planChecksumTolerance(double lengthX, double lengthY, double scale) {
  // A point written as text with six decimals and read back moves by up to
  // 5e-7 m, the extent's ends as well: about 2e-6 m across the extent.
  const double moved = 2e-6 + 1e-14 * scale;
  double shortest = 0;
  for (double length : {lengthX, lengthY})
    if (length > 0 && (shortest == 0 || length < shortest)) shortest = length;
  return shortest > 0 ? checksumSlope() * moved / shortest : 1e-9;
}

namespace {

// The grid in memory: its points' distinct plan positions (a column's
// points share one) and their levels.
Mark gridMark() {
  std::vector<std::pair<double, double>> plan;
  std::vector<double> levels;
  plan.reserve(static_cast<std::size_t>(std::max(NoPoints, 0)));
  for (int p = 1; p <= NoPoints; ++p) {
    plan.emplace_back(Px[p], Py[p]);
    levels.push_back(Pz[p]);
  }
  std::sort(plan.begin(), plan.end());
  plan.erase(std::unique(plan.begin(), plan.end()), plan.end());
  std::vector<double> xs, ys;
  for (const auto& [x, y] : plan) {
    xs.push_back(x);
    ys.push_back(y);
  }
  Mark m;
  m.positions = static_cast<int>(plan.size());
  m.x = spreadOf(xs);
  m.y = spreadOf(ys);
  m.z = spreadOf(levels);
  m.time = Time;
  m.iter = Iter;
  m.hasPoints = true;
  m.points = planPointsChecksum(plan);
  return m;
}

bool parseMark(const std::string& line, Mark& m) {
  int used = 0;
  long long positions = -1, iter = -1;
  // Counts beyond an int (or the digits of no count at all) are no mark.
  const int n = std::sscanf(line.c_str(), MarkScan, &positions, &m.x.low, &m.x.high, &m.x.mean, &m.y.low,
                            &m.y.high, &m.y.mean, &m.z.low, &m.z.high, &m.z.mean, &m.time, &iter, &used);
  if (n != 12 || positions < 0 || positions > INT_MAX || iter < 0 || iter > INT_MAX) return false;
  m.positions = static_cast<int>(positions);
  m.iter = static_cast<int>(iter);
  std::string rest = line.substr(static_cast<std::size_t>(used));
  int checksumUsed = 0;
  m.hasPoints = std::sscanf(rest.c_str(), " points %lf%n", &m.points, &checksumUsed) == 1;
  if (m.hasPoints) {
    if (!std::isfinite(m.points)) return false;
    rest = rest.substr(static_cast<std::size_t>(checksumUsed));
  }
  for (const char c : rest)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return m.positions >= 0 && m.iter >= 0 && std::isfinite(m.time) &&
         std::isfinite(m.x.low + m.x.high + m.x.mean + m.y.low + m.y.high + m.y.mean + m.z.low + m.z.high + m.z.mean);
}

// Equal within what a grid written as text and read back may move by.
bool near(const Spread& a, const Spread& b, double scale) {
  const double tol = 1e-6 * (1.0 + scale);
  return std::fabs(a.low - b.low) <= tol && std::fabs(a.high - b.high) <= tol && std::fabs(a.mean - b.mean) <= tol;
}

double extentOf(const Mark& a, const Mark& b) {
  return std::max({std::fabs(a.x.low), std::fabs(a.x.high), std::fabs(a.y.low), std::fabs(a.y.high),
                   std::fabs(b.x.low), std::fabs(b.x.high), std::fabs(b.y.low), std::fabs(b.y.high)});
}

std::string planText(const Mark& m) {
  char text[200];
  std::snprintf(text, sizeof text, "%d plan positions over x %.6g..%.6g m, y %.6g..%.6g m", m.positions, m.x.low,
                m.x.high, m.y.low, m.y.high);
  return text;
}

std::string levelText(const Mark& m) {
  char text[120];
  std::snprintf(text, sizeof text, "levels %.6g..%.6g m (mean %.6g m)", m.z.low, m.z.high, m.z.mean);
  return text;
}

std::string momentText(const Mark& m) {
  char text[100];
  std::snprintf(text, sizeof text, "%.10g s, iteration %d", m.time, m.iter);
  return text;
}

// The first marked file of the restart set read so far, and its moment.
struct SetMember {
  bool held = false;
  std::string file;
  Mark mark;
};
SetMember FirstOfSet;

}  // namespace

std::string restartMarkLine() {
  const Mark m = gridMark();
  char line[700];
  std::snprintf(line, sizeof line, MarkFormat, m.positions, m.x.low, m.x.high, m.x.mean, m.y.low, m.y.high, m.y.mean,
                m.z.low, m.z.high, m.z.mean, m.time, m.iter, m.points);
  return line;
}

bool isRestartMarkLine(const char* text) { return std::strncmp(text, MarkStart, std::strlen(MarkStart)) == 0; }

void checkRestartMark(const char* file, const std::string& line) {
  if (line.empty()) {
    logWrite("Warning: '%s' holds no restart mark (a file written before restart files named their grid and "
             "moment): it is read without a check that it belongs to this grid and to the other restart files\n",
             file);
    return;
  }
  Mark read;
  if (!parseMark(line, read))
    stopRun(-3, "Error: the restart mark of '%s' is damaged: \"%.200s\"\n", file, line.c_str());
  const Mark grid = gridMark();
  if (read.positions != grid.positions || !near(read.x, grid.x, extentOf(read, grid)) ||
      !near(read.y, grid.y, extentOf(read, grid)))
    stopRun(-3,
            "Error: the restart file '%s' was written for another grid: its grid has %s, the grid of this run %s; "
            "give the run the grid the file was written with, or leave the file out\n",
            file, planText(read).c_str(), planText(grid).c_str());
  if (read.hasPoints && std::fabs(read.points - grid.points) >
                            planChecksumTolerance(grid.x.high - grid.x.low, grid.y.high - grid.y.low,
                                                  extentOf(read, grid)))
    stopRun(-3,
            "Error: the restart file '%s' was written for another grid: its grid has %s as this run's, but its "
            "points lie elsewhere (checksum of the plan positions %.10g, this grid's %.10g); give the run the grid "
            "the file was written with, or leave the file out\n",
            file, planText(read).c_str(), read.points, grid.points);
  const double depthScale = std::max({std::fabs(read.z.low), std::fabs(read.z.high), std::fabs(grid.z.low),
                                      std::fabs(grid.z.high)});
  if (!near(read.z, grid.z, depthScale))
    logWrite("Warning: the grid of this run has %s, the grid '%s' was written with %s: a surface or a bed that "
             "moved since; the run goes on from the levels it holds\n",
             levelText(grid).c_str(), file, levelText(read).c_str());
  if (!FirstOfSet.held) {
    FirstOfSet = SetMember{true, file, read};
    return;
  }
  if (read.time != FirstOfSet.mark.time || read.iter != FirstOfSet.mark.iter)
    stopRun(-3,
            "Error: the restart file '%s' was written at %s, '%s' at %s: the restart files belong to different "
            "moments; give the run files written together\n",
            file, momentText(read).c_str(), FirstOfSet.file.c_str(), momentText(FirstOfSet.mark).c_str());
}

void forgetRestartSet() { FirstOfSet = SetMember{}; }

std::string trailingRestartMark(std::FILE* f) {
  const long at = std::ftell(f);
  std::string mark;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    const long tail = std::min<long>(size, 1024);
    std::string text(static_cast<std::size_t>(tail), '\0');
    if (std::fseek(f, size - tail, SEEK_SET) == 0 && std::fread(text.data(), 1, text.size(), f) == text.size()) {
      const std::size_t end = text.find_last_not_of(" \t\r\n");
      if (end != std::string::npos) {
        const std::size_t lineStart = text.find_last_of('\n', end);
        const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        const std::string last = text.substr(from, end + 1 - from);
        if (isRestartMarkLine(last.c_str())) mark = last;
      }
    }
  }
  std::fseek(f, at, SEEK_SET);
  return mark;
}

bool onlyRestartMarkFollows(std::FILE* f) {
  int c = std::fgetc(f);
  while (c != EOF && std::isspace(c)) c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  const long at = std::ftell(f);
  char head[16] = {0};
  if (std::fgets(head, sizeof head, f) && isRestartMarkLine(head)) {
    // The rest of the mark's line, then nothing but white space.
    std::fseek(f, at, SEEK_SET);
    for (c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
    }
    for (c = std::fgetc(f); c != EOF; c = std::fgetc(f))
      if (!std::isspace(c)) return false;
    return true;
  }
  std::fseek(f, at + 1, SEEK_SET);
  return false;
}

}  // namespace quelm
