// SPDX-License-Identifier: GPL-3.0-or-later
// What the window benchmarks share: the one application they run in, and a port that
// answers the editor's questions without a dialog.
#pragma once

#include <QApplication>
#include <optional>
#include <string>

#include "window/qt_port.h"

namespace otbench {

// Opens `path` whenever a file is asked for.
class BenchPort : public WindowPort {
 public:
  std::string path;
  std::optional<std::string> ChooseFile(ot::FileDialog) override { return path; }
  void ShowMessage(std::string_view, std::string_view) override {}
  void ShowError(const QString&) override {}
  // A question would mean a changed page, which is dropped.
  UnsavedAnswer AskUnsaved(const QString&) override { return UnsavedAnswer::Discard; }
  std::optional<int> AskRow(int, int) override { return std::nullopt; }
};

// The application of ot-bench, made on first use.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "ot-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance()
                                 ? static_cast<QApplication*>(QApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

}  // namespace otbench
