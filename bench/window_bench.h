// SPDX-License-Identifier: GPL-3.0-or-later
// What the window benchmarks share: the one application they run in, and a port that
// answers the editor's questions without a dialog.
#pragma once

#include <QApplication>
#include <optional>
#include <string>

#include "window/application.h"
#include "window/main_form.h"
#include "window/qt_port.h"

namespace otbench {

// Opens `path` whenever a file is asked for.
class BenchPort : public WindowPort {
 public:
  std::string path;
  std::optional<std::string> ChooseFileAs(ot::FileDialog, const DialogChoice&) override { return path; }
  // The benchmarks never save, so no question is asked; one would be closed.
  int Ask(const QString&, const QStringList&) override { return -1; }
  void ShowMessage(std::string_view, std::string_view) override {}
  void ShowError(const QString&) override {}
  // A question would mean a changed page, which is dropped.
  UnsavedAnswer AskUnsaved(const QString&) override { return UnsavedAnswer::Discard; }
  std::optional<int> AskRow(int, int) override { return std::nullopt; }
  std::optional<std::pair<QString, QString>> AskSeries(const QString&, bool) override {
    return std::nullopt;
  }
};

// The application of ot-bench, made on first use: the editor's own, so that the window is
// drawn in the editor's style.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "ot-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance()
                                 ? static_cast<QApplication*>(QApplication::instance())
                                 : new OtApplication(argc, argv);
  return *app;
}

// The size of the screen the window benchmarks run on.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// An editor shown at the benchmarks' screen size on its start page; its Open command opens
// `file`.
struct ShownEditor {
  QApplication& app = App();  // before the window is made
  TMainForm form;
  BenchPort port;
  explicit ShownEditor(const std::string& file) {
    port.path = file;
    form.setPort(&port);
    form.resize(kScreenWidth, kScreenHeight);
    form.show();
    App().processEvents();
  }
  ~ShownEditor() { form.setPort(nullptr); }
};

}  // namespace otbench
