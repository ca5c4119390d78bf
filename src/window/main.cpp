// SPDX-License-Identifier: GPL-3.0-or-later
// ot-editor: starts the application, creates the main window and runs the message loop.
// ot-editor FILE opens FILE as Open does. The hidden option --screenshots DIR writes a
// picture of every page into DIR, and one of the item page with a table and the record
// inspector, and exits.
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>

#include "window/application.h"
#include "window/file_open.h"
#include "window/main_form.h"
#include "window/screenshots.h"

namespace {

// Whether Qt has anywhere to open the window: a platform chosen by the user, or an X or
// Wayland display. Without one Qt aborts with a page about its platform plugins.
bool HasDisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay(argc, argv)) {
    std::fputs("ot-editor: no display (DISPLAY and WAYLAND_DISPLAY are unset): start it in a "
               "desktop session, or as xvfb-run ot-editor\n",
               stderr);
    return 1;
  }
  OtApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("io.orveltarn.ClientTools"));
  try {
    TMainForm form;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype shots = args.indexOf(QStringLiteral("--screenshots"));
    if (shots > 0 && shots + 1 < args.size()) {
      form.show();
      QCoreApplication::processEvents();
      const QString dir = args[shots + 1];
      const bool pages = form.saveScreenshots(dir);
      return pages && SaveItemScreenshots(form, dir) ? 0 : 1;
    }
    // The standard place of the user's settings (~/.config/orveltarn/ot-editor.conf): File ›
    // Recent, the window's size and place, and the columns of each layout.
    QSettings settings(QStringLiteral("orveltarn"), QStringLiteral("ot-editor"));
    form.setSettings(&settings);
    form.show();
    // A file named on the command line opens once the window is up, so that its messages
    // stand over the window.
    const QString file = FileArgument(args);
    if (!file.isEmpty()) QTimer::singleShot(0, &form, [&form, file] { form.openPath(file); });
    return app.exec();
  } catch (const std::exception& e) {
    OtApplication::ShowStandardError(QString::fromUtf8(e.what()));
  } catch (...) {
    OtApplication::ShowStandardError(QString());
  }
  return 1;
}
