// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of ot-editor: an error that escapes an event handler is shown in
// the standard error display (the message with a full stop, captioned with the application
// title) and the window stays usable. It draws with ClippedStyle when the style is Fusion.
#pragma once

#include <QApplication>
#include <QIcon>

// The application's icon: the desktop icon's drawing at every size the build rendered.
QIcon ApplicationIcon();

// Loads Qt's own Chinese texts (standard buttons, file dialogs, the input dialog) so that
// the dialogs Qt draws read in the window's language; false when they are not installed
// (Debian package qt6-translations-l10n), and Qt's English texts stay.
bool LoadQtTranslations(QCoreApplication& app);

class OtApplication : public QApplication {
  Q_OBJECT

 public:
  OtApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  static void ShowStandardError(const QString& message);
};
