// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/application.h"

#include <QDirIterator>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

#include "frame/version.h"
#include "window/clipped_style.h"

// Adds every PNG found under the ":/icons" resource directory, subdirectories included, to one
// icon, so Qt can pick whichever size suits where the icon is shown.
QIcon ApplicationIcon() {
  QIcon icon;
  QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) icon.addFile(it.next());
  return icon;
}

// The translator is parented to the application, which then owns it; when loading fails it is
// deleted at once and false is returned, otherwise the result of installing it is returned.
bool LoadQtTranslations(QCoreApplication& app) {
  auto* qt = new QTranslator(&app);
  if (!qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  return QCoreApplication::installTranslator(qt);
}

// Qt's translations are loaded first; a missing translation is ignored and Qt's English texts
// stay. The style is replaced only when ForApplication returns a style, that is, when the chosen
// style is Fusion.
OtApplication::OtApplication(int& argc, char** argv) : QApplication(argc, argv) {
  LoadQtTranslations(*this);
  if (QStyle* clipped = ClippedStyle::ForApplication(style())) setStyle(clipped);
  setWindowIcon(ApplicationIcon());
  setApplicationName(QString::fromUtf8(ot::kApplicationTitle.data(),
                                       static_cast<qsizetype>(ot::kApplicationTitle.size())));
  setApplicationVersion(QString::fromLatin1(ot::kVersion.data(),
                                            static_cast<qsizetype>(ot::kVersion.size())));
}

// Any exception thrown while an event is delivered is caught here and shown. The event then counts
// as not handled (false), and the event loop keeps running.
bool OtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowStandardError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowStandardError(QString());  // an error of no known kind carries an empty message
  }
  return false;
}

// The full stop is appended here, so messages are passed without one.
void OtApplication::ShowStandardError(const QString& message) {
  QMessageBox::critical(activeWindow(), applicationName(), message + u'.', QMessageBox::Ok);
}
