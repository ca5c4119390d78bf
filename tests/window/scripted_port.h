// SPDX-License-Identifier: GPL-3.0-or-later
// The window's user port for the window tests: dialogs and questions answered from queues,
// messages and errors recorded.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"
#include "window/qt_port.h"

class ScriptedWindowPort : public WindowPort {
 public:
  std::deque<std::optional<std::string>> answers;  // one per file dialog, in order
  std::vector<ot::FileDialog> dialogs;
  std::vector<ottest::Message> messages;
  std::vector<QString> errors;
  std::deque<UnsavedAnswer> unsavedAnswers;  // Cancel once they run out
  std::vector<QString> unsavedAsked;         // the tables asked about
  std::deque<std::optional<int>> rowAnswers;
  std::vector<DialogChoice> choices;  // one per file dialog, beside `dialogs`
  std::vector<std::pair<QString, QStringList>> questions;  // text and buttons
  std::deque<int> questionAnswers;  // -1 (closed) once they run out
  std::deque<std::optional<std::string>> folderAnswers;  // the folder dialogs, in order
  std::deque<std::optional<std::pair<QString, QString>>> seriesAnswers;
  std::vector<std::pair<QString, bool>> seriesAsked;  // the start proposed, hexadecimal

  std::optional<std::string> ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) override {
    dialogs.push_back(dialog);
    choices.push_back(choice);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    messages.push_back({std::string(text), std::string(caption)});
  }
  void ShowError(const QString& text) override { errors.push_back(text); }
  int Ask(const QString& text, const QStringList& buttons) override {
    questions.emplace_back(text, buttons);
    if (questionAnswers.empty()) return -1;
    const int answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
  }
  UnsavedAnswer AskUnsaved(const QString& table) override {
    unsavedAsked.push_back(table);
    if (unsavedAnswers.empty()) return UnsavedAnswer::Cancel;
    const UnsavedAnswer answer = unsavedAnswers.front();
    unsavedAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseFolder() override {
    if (folderAnswers.empty()) return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }
  std::optional<std::pair<QString, QString>> AskSeries(const QString& start, bool hex) override {
    seriesAsked.emplace_back(start, hex);
    if (seriesAnswers.empty()) return std::nullopt;
    auto answer = seriesAnswers.front();
    seriesAnswers.pop_front();
    return answer;
  }
  std::optional<int> AskRow(int, int) override {
    if (rowAnswers.empty()) return std::nullopt;
    auto answer = rowAnswers.front();
    rowAnswers.pop_front();
    return answer;
  }
};
