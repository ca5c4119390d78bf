// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: runs the benchmarks, prints each figure with its baseline, ratio, spread and
// target, and writes them to a JSON file (--results FILE). It exits 0 when every figure that
// has a target meets it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "figures.h"

namespace {

std::optional<std::regex> figurePattern;

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

namespace otbench {
bool Selected(const std::string& name) { return !figurePattern || std::regex_search(name, *figurePattern); }
}  // namespace otbench

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--measure-peak") == 0)
    return otbench::MeasurePeakChild(argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "--editor-memory") == 0)
    return otbench::EditorMemoryChild(argv[2]);
  std::string results = "results.json";
  bool onlyWindow = false;  // --only-window: the window's paint and memory figures alone, for profiling
  // --only-window-ops: the figures of the window's commands alone, without the benchmarks
  // and the other figures.
  bool onlyWindowOps = false;
  // --figures PATTERN: only the figures whose names the pattern finds, and the Google
  // Benchmark runs only if --benchmark_filter is given too.
  bool benchmarkFilter = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--figures") == 0 && i + 1 < argc) {
      try {
        figurePattern.emplace(argv[++i]);
      } catch (const std::regex_error& e) {
        std::fprintf(stderr, "ot-bench: --figures %s: %s\n", argv[i], e.what());
        return 2;
      }
      continue;
    }
    if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) benchmarkFilter = true;
    if (std::strcmp(argv[i], "--results") == 0 && i + 1 < argc) {
      results = argv[++i];
      continue;
    }
    if (std::strcmp(argv[i], "--only-window") == 0) {
      onlyWindow = true;
      continue;
    }
    if (std::strcmp(argv[i], "--only-window-ops") == 0) {
      onlyWindowOps = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  std::vector<otbench::Figure> figures;
  if (!onlyWindow && !onlyWindowOps) {
    int n = static_cast<int>(args.size());
    // The Google Benchmark runs of the core's work, for reading; the figures time the same
    // work and their baselines in alternate rounds.
    benchmark::Initialize(&n, args.data());
    if (!figurePattern || benchmarkFilter) benchmark::RunSpecifiedBenchmarks();
    figures = otbench::CoreFigures();
  }
  if (!onlyWindowOps)
    for (auto& f : otbench::WindowFigures()) figures.push_back(f);
  if (!onlyWindow)
    for (auto& f : otbench::WindowOperationFigures()) figures.push_back(f);

  std::printf("\n%-62s %14s %14s %8s %7s %8s  %s\n", "figure", "value", "baseline", "ratio",
              "spread", "target", "met");
  bool all = true;
  std::ofstream json(results);
  json << "[\n";
  // Figures measured together with a selected one are left out too.
  std::erase_if(figures, [](const otbench::Figure& f) { return !otbench::Selected(f.name); });
  for (size_t i = 0; i < figures.size(); ++i) {
    const auto& f = figures[i];
    all = all && f.Met();
    char spread[16] = "";
    if (f.spread > 0) std::snprintf(spread, sizeof spread, "%.1f%%", 100 * f.spread);
    char target[16] = "-";
    if (!f.context) std::snprintf(target, sizeof target, "%.3f", f.target);
    std::printf("%-62s %10.1f %-3s %10.1f %-3s %8.3f %7s %8s  %s\n", f.name.c_str(), f.value,
                f.unit.c_str(), f.baseline, f.baseline > 0 ? f.unit.c_str() : "", f.Ratio(), spread,
                target, f.context ? "context" : f.Met() ? "yes" : "NO");
    json << "  {\"name\": " << Json(f.name) << ", \"value\": " << f.value
         << ", \"baseline\": " << (f.baseline > 0 ? std::to_string(f.baseline) : "null")
         << ", \"ratio\": " << f.Ratio() << ", \"spread\": " << f.spread
         << ", \"target\": " << (f.context ? std::string("null") : std::to_string(f.target))
         << ", \"unit\": " << Json(f.unit) << "}" << (i + 1 < figures.size() ? "," : "") << "\n";
  }
  json << "]\n";
  std::printf("\nresults written to %s\n", results.c_str());
  return all ? 0 : 1;
}
