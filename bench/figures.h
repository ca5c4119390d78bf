// SPDX-License-Identifier: GPL-3.0-or-later
// The figures that make bench prints: a measured value against a baseline measured in the
// same run, and the target the ratio (or the value) must meet; figures that are only context
// have no target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ot {
struct RecordLayout;
}

namespace otbench {

struct Figure {
  std::string name;
  double value = 0;
  double baseline = 0;  // 0: no baseline; the target then bounds the value itself
  double target = 0;    // upper bound of value / baseline (or of value)
  std::string unit;
  // Of a figure measured in rounds against its baseline: the median of the rounds' ratios
  // (the figure's ratio, steadier than the ratio of the medians) and their spread, half the
  // interquartile range over that median; 0: one measurement, or no rounds.
  double pairedRatio = 0;
  double spread = 0;
  // Shown beside the others for comparison, with no target to meet.
  bool context = false;
  double Ratio() const {
    if (pairedRatio > 0) return pairedRatio;
    return baseline > 0 ? value / baseline : value;
  }
  bool Met() const { return context || Ratio() <= target; }
};

// The median of measurements (the upper one of an even count).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A figure measured against its baseline in alternate rounds (values[i] and baselines[i]
// taken one after the other, so that what else the machine does weighs on both alike):
// value and baseline are the medians, the ratio is the median of the rounds' ratios.
inline Figure FromRounds(std::string name, const std::vector<double>& values,
                         const std::vector<double>& baselines, double target, std::string unit) {
  std::vector<double> ratios;
  for (size_t i = 0; i < values.size() && i < baselines.size(); ++i)
    if (baselines[i] > 0) ratios.push_back(values[i] / baselines[i]);
  Figure f{std::move(name), Median(values), Median(baselines), target, std::move(unit)};
  if (ratios.empty()) return f;
  std::sort(ratios.begin(), ratios.end());
  f.pairedRatio = Median(ratios);
  const double q1 = ratios[ratios.size() / 4], q3 = ratios[(3 * ratios.size()) / 4];
  f.spread = (q3 - q1) / 2 / f.pairedRatio;
  return f;
}

// Processor time of this process in microseconds: steadier than wall time on a shared
// machine.
double CpuMicroseconds();

// Processor time of the whole process (its threads included) in milliseconds since start().
class CpuTimer {
 public:
  CpuTimer() { start(); }
  void start() { start_ = CpuMicroseconds(); }
  double ms() const { return (CpuMicroseconds() - start_) / 1e3; }

 private:
  double start_ = 0;
};

// Times a figure and its baseline alternately, `rounds` rounds; in each round each of them
// runs as often as it takes to last about `roundMicroseconds` (once at least), so that a short
// figure is measured over many runs and the clock's grain does not count. Returns the
// microseconds of one run in each round, of each.
struct Rounds {
  std::vector<double> values;
  std::vector<double> baselines;
};
Rounds Alternate(const std::function<void()>& figure, const std::function<void()>& baseline,
                 int rounds = 21, double roundMicroseconds = 20000);

// Figures of the core, each against its baseline in alternate rounds, and of child processes.
std::vector<Figure> CoreFigures();
// Figures of the window (empty when the window is not built).
std::vector<Figure> WindowFigures();
// Figures of the window's commands on the largest item table (empty without the window).
std::vector<Figure> WindowOperationFigures();
// The child process that WindowFigures measures for memory; returns its exit status.
int EditorMemoryChild(const char* file);

// Whether a figure is measured: every figure, or those whose names the pattern given with
// --figures finds (an ECMAScript regular expression).
bool Selected(const std::string& name);

// A layout of the table on `page`, by name, as its declaration gives it: the benchmarks make
// their tables from it.
const ot::RecordLayout& LayoutOf(int page, std::string_view name);
// The largest table, the item table's Kor 1.02B layout.
const ot::RecordLayout& Kor();

// A table file of `layout` (scrambled, of its size) for the benchmarks, written once.
std::string BenchTableFile(const ot::RecordLayout& layout);
// A message file of `bytes` bytes (rounded down to whole entries) of empty entries.
std::string BenchMessageFile(size_t bytes);

// A client folder of every table, written once: each fixed-record table in its largest layout
// with its numbers naming records that exist (so that a check finds nothing), and a 1 MiB
// message file. Returns the folder and its files.
struct BenchFolder {
  std::string path;
  std::vector<std::string> files;
};
const BenchFolder& ClientFolder();
// The core's Open command of each of FILES in turn into one editor state, as a folder is
// opened: processor microseconds.
double CoreOpensMicroseconds(const std::vector<std::string>& files);

// Processor microseconds (user and system) of one run of argv, standard output to /dev/null.
double ChildMicroseconds(const std::vector<std::string>& args);

// Peak resident memory in MiB of a child process running argv (stdout to /dev/null).
double PeakMemoryMiB(const std::vector<std::string>& argv);
// The --measure-peak mode of ot-bench: runs argv and prints its peak memory in KiB.
int MeasurePeakChild(char** argv);

}  // namespace otbench
