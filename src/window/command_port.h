// SPDX-License-Identifier: GPL-3.0-or-later
// The port a command runs with in the window (Open, Save, Export, the compare's Open).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "window/qt_port.h"

// The port a command runs with in the window: the window's port, with what the window adds
// around the command: what its file dialogs show, a look at the name chosen for a table file,
// the question about a page whose unsaved changes Open would replace; and a note of what was
// written where.
class CommandPort : public ot::UserPort {
 public:
  explicit CommandPort(WindowPort& inner) : inner_(inner) {}
  std::function<DialogChoice(ot::FileDialog)> choiceOf;
  // The name to write the table file under, given the one chosen; nullopt: write nothing.
  std::function<std::optional<std::string>(const std::string&)> checkName;
  std::function<ot::ReplaceAnswer(int)> mayReplace;
  std::optional<std::string> written;  // the file written last, and how many bytes
  size_t writtenSize = 0;

  std::optional<std::string> ChooseFile(ot::FileDialog dialog) override {
    std::optional<std::string> path = inner_.ChooseFileAs(dialog, choiceOf ? choiceOf(dialog) : DialogChoice{});
    if (path && dialog == ot::FileDialog::Save && checkName) return checkName(*path);
    return path;
  }
  void WriteChosenFile(const std::string& path, std::string_view bytes) override {
    inner_.WriteChosenFile(path, bytes);
    written = path;
    writtenSize = bytes.size();
  }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    inner_.ShowMessage(text, caption);
  }
  ot::ReplaceAnswer MayReplacePage(int page) override {
    return mayReplace ? mayReplace(page) : ot::ReplaceAnswer::Replace;
  }

 private:
  WindowPort& inner_;
};
