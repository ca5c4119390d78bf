// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/file_open.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The first local file among the dragged data, or an empty string.
QString FirstLocalFile(const QMimeData* data) {
  // Null data, or data without URLs, has no file.
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return {};
}

}  // namespace

std::optional<std::string> OneShotOpenPort::ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) {
  // Only the first Open dialog gets the fixed path. A later Open dialog, and every other dialog,
  // goes to the inner port and asks the user as usual.
  if (dialog == ot::FileDialog::Open && !answered_) {
    answered_ = true;
    return path_;
  }
  return inner_.ChooseFileAs(dialog, choice);
}

void OneShotOpenPort::ShowMessage(std::string_view text, std::string_view caption) {
  inner_.ShowMessage(text, caption);
}

void OneShotOpenPort::ShowError(const QString& text) { inner_.ShowError(text); }

FileDropOpener::FileDropOpener(QWidget* window, std::function<void(const QString&)> open)
    : QObject(window), window_(window), open_(std::move(open)) {
  // Drops are accepted on the window and seen here before the window handles them.
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool FileDropOpener::eventFilter(QObject* watched, QEvent* event) {
  // Events of any other object pass on untouched.
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      // A drag with no local file is ignored, so no drop is offered. Either way the event is
      // consumed.
      if (FirstLocalFile(drag->mimeData()).isEmpty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = FirstLocalFile(drop->mimeData());
      if (file.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Accepted before OPEN runs, so the drop completes even if opening shows a dialog.
      open_(file);
      return true;
    }
    default:
      return false;
  }
}

QString FileArgument(const QStringList& arguments) {
  // Starts at 1 to skip the program's own name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (arg == QLatin1String("--screenshots")) {
      ++i;  // its value is a folder, not a file to open
      continue;
    }
    // "--" ends the options, so the argument after it is taken even if it starts with '-'.
    // ["prog", "--", "-a.bmd"] gives "-a.bmd", and a trailing "--" gives an empty string.
    if (arg == QLatin1String("--")) return i + 1 < arguments.size() ? arguments[i + 1] : QString();
    // Any other option is skipped alone; only --screenshots takes a value.
    if (arg.startsWith(QLatin1Char('-'))) continue;
    return arg;
  }
  return {};
}
